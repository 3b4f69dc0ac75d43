/*
 * Declares the shared id strings under which property values are stored and looked up, so that
 * code names a member instead of repeating its text.
 */
#pragma once

#include "AlarmModelsExport.h"

#include <QString>

// Ids of the built-in alarm properties: keys of PropertiesSet and the ids used in JSON documents (columns, filters,
// grouping). Plug-ins add ids of their own. Read-only after load; any thread.
class ALARMMODELS_EXPORT PropertyId
{
public:
    // These are QString objects defined outside the class, so a static object in another
    // translation unit must not read them during its own initialization: they may not be
    // constructed yet.
    static const QString Abbreviation;
    static const QString AckOblig;
    static const QString AckState;
    static const QString AckStateSummary;
    static const QString AckTime;
    static const QString AckType;
    static const QString Ackable;
    static const QString AlarmDetails;
    static const QString AlarmId;
    static const QString AlarmTime;
    static const QString AlertColor;
    static const QString AlertFontStyle;
    static const QString AlertForeColor;
    static const QString Comment;
    static const QString CommentsCount;
    static const QString DataPointName;
    static const QString Destination;
    static const QString Direction;
    static const QString DpElement;
    static const QString ElementName;
    static const QString Filtered;
    static const QString ForceFiltered;
    static const QString FullAlarmDpe;
    static const QString Index;
    static const QString LiveDpeValue;
    static const QString MultiInstance;
    static const QString NoPartnerData;
    static const QString NonExistent;
    static const QString Obsolete;
    static const QString OldestAck;
    static const QString Panel;
    static const QString PanelParam;
    static const QString PartnerTime;
    static const QString PartnerTimeIdx;
    static const QString Priority;
    static const QString Sum;
    static const QString SystemName;
    static const QString Text;
    static const QString ThisToAck;
    static const QString Value;
    // A further id needs a declaration here and one definition with a text of its own. Keys are
    // told apart by the id's text, role and old flag, not by the member used, so two members with
    // equal text would reach the same stored value.
    static const QString Visible;
};
