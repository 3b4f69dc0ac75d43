/*
 * Gives outside code access to the alarm model's protected members without a cast or a friend
 * declaration. The using-declarations make the names accessible in a derived struct, but a pointer
 * to member formed through them still has the base class's type, so it applies to any plain
 * AlarmsModel. Most accessors return references into the model: they show its current state, not a
 * snapshot, and must not outlive it. The last two functions call the model's live-value methods
 * directly, on the caller's thread.
 */
#include "AlarmsModelInspector.h"

#include "AlarmsModel.h"

namespace {
// The model's protected side, reached as a derived class does; never instantiated.
struct InspectedAlarmsModel : AlarmsModel
{
    using AlarmsModel::m_alarms;
    using AlarmsModel::m_colorUsage;
    using AlarmsModel::m_consumers;
    using AlarmsModel::m_keptIdents;
    using AlarmsModel::m_lastProcessing;
    using AlarmsModel::m_liveUpdatedCount;
    using AlarmsModel::m_liveValueColumn;
    using AlarmsModel::m_liveValues;
    using AlarmsModel::m_modifiedIdents;
    using AlarmsModel::m_rows;
    using AlarmsModel::m_rowsToAppend;
    using AlarmsModel::m_rowsToRemove;
    using AlarmsModel::m_source;
    using AlarmsModel::newLiveDpeValue;
    using AlarmsModel::updateLiveValuesBatchDone;
};
} // namespace

const GrowAheadArray<AlarmsModelInspector::AlarmPtr>& AlarmsModelInspector::rows(const AlarmsModel& model)
{
    // m_rows is itself dereferenced, unlike the other members, so it must point to an array here.
    // The caller's reference is to that array and not to the member.
    return *(model.*(&InspectedAlarmsModel::m_rows));
}

const AlarmMap& AlarmsModelInspector::alarms(const AlarmsModel& model)
{
    return model.*(&InspectedAlarmsModel::m_alarms);
}

const QVector<AlarmsModelInspector::AlarmPtr>& AlarmsModelInspector::rowsToRemove(const AlarmsModel& model)
{
    return model.*(&InspectedAlarmsModel::m_rowsToRemove);
}

const QVector<AlarmsModelInspector::AlarmPtr>& AlarmsModelInspector::rowsToAppend(const AlarmsModel& model)
{
    return model.*(&InspectedAlarmsModel::m_rowsToAppend);
}

const QMap<AlarmIdent, bool>& AlarmsModelInspector::keptIdents(const AlarmsModel& model)
{
    return model.*(&InspectedAlarmsModel::m_keptIdents);
}

const QMap<AlarmIdent, bool>& AlarmsModelInspector::modifiedIdents(const AlarmsModel& model)
{
    return model.*(&InspectedAlarmsModel::m_modifiedIdents);
}

const QSharedPointer<AbstractAlarmSource>& AlarmsModelInspector::source(const AlarmsModel& model)
{
    return model.*(&InspectedAlarmsModel::m_source);
}

const QMap<SystemConnectionsControl*, bool>& AlarmsModelInspector::consumers(const AlarmsModel& model)
{
    return model.*(&InspectedAlarmsModel::m_consumers);
}

// Takes a non-const model because the reference is writable: an assignment through it changes the
// model's own member at once, with no signal from here.
QDateTime& AlarmsModelInspector::lastProcessing(AlarmsModel& model)
{
    return model.*(&InspectedAlarmsModel::m_lastProcessing);
}

ColorUsageCounter& AlarmsModelInspector::colorUsage(AlarmsModel& model)
{
    return model.*(&InspectedAlarmsModel::m_colorUsage);
}

const QSharedPointer<LiveValuesSource>& AlarmsModelInspector::liveValues(const AlarmsModel& model)
{
    return model.*(&InspectedAlarmsModel::m_liveValues);
}

int AlarmsModelInspector::liveValueColumn(const AlarmsModel& model)
{
    // Returned by value, as is the updated count: a caller that feeds further live values has to
    // ask again to see a change.
    return model.*(&InspectedAlarmsModel::m_liveValueColumn);
}

int AlarmsModelInspector::liveUpdatedCount(const AlarmsModel& model)
{
    return model.*(&InspectedAlarmsModel::m_liveUpdatedCount);
}

// The member is called through its pointer, so no signal connection is involved and the model has
// handled the value when this returns.
void AlarmsModelInspector::newLiveDpeValue(AlarmsModel& model, const QList<AlarmIdent>& alarmIds,
    const QVariant& rawValue, const QString& fmtValue, const QDateTime& valueTime)
{
    (model.*(&InspectedAlarmsModel::newLiveDpeValue))(alarmIds, rawValue, fmtValue, valueTime);
}

void AlarmsModelInspector::updateLiveValuesBatchDone(AlarmsModel& model)
{
    (model.*(&InspectedAlarmsModel::updateLiveValuesBatchDone))();
}
