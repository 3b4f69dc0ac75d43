#pragma once

#include "AlarmModelsExport.h"
#include "AlarmProp.h"

#include <QSharedPointer>
#include <QVector>

class AlarmIdent;
class AlarmInstance;

// What an alarm and the configuration read of the model that holds alarms: an alarm by identity (an alarm finds its
// CAME/WENT partner this way) and the column catalogue. AlarmsModel implements it; it is declared here so that the
// layers below the models can ask a model without knowing it.
//
// Threads: as the implementing model (UI thread only).
class ALARMMODELS_EXPORT AlarmLookup
{
public:
    virtual ~AlarmLookup();

    // The alarm held under that identity, shown or hidden; null when there is none.
    virtual const QSharedPointer<AlarmInstance> getAlarmByIdent(const AlarmIdent& ident) const = 0;
    // The column catalogue: column c shows property c.
    virtual const QVector<AlarmProp> getAlarmProperties() const = 0;

protected:
    AlarmLookup() = default;
    AlarmLookup(const AlarmLookup&) = default;
    AlarmLookup& operator=(const AlarmLookup&) = default;
};
