#pragma once

#include "OaStubExport.h"

#include <QString>
#include <QVector>

// The alert attributes that an alert query can select or compare ("_alert_hdl.._prior" and so on), in the order
// of the library's property catalogue. Read-only tables: safe on every thread.
class OASTUB_EXPORT AlertAttribute
{
public:
    enum Id {
        Abbr,
        AckType,
        AckState,
        AckTime,
        Ackable,
        AlertColor,
        AlertFontStyle,
        AlertForeColor,
        AlertId,
        Comment,
        Dest,
        Direction,
        Filtered,
        ForceFiltered,
        MultiInstance,
        Obsolete,
        Partner,
        PartnIdx,
        Prior,
        Sum,
        Text,
        Value,
        Visible,
        OldestAck,
        AckOblig,
        Panel,
        PanelParam,
        Count,
        Invalid = -1
    };

    // "_alert_hdl.._prior" for Prior.
    static QString name(Id id);
    // Invalid for a text that names no attribute.
    static Id fromName(const QString& name);
    static QVector<Id> all();
};
