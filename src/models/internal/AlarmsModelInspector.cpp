#include "AlarmsModelInspector.h"

#include "AlarmsModel.h"

const QVector<AlarmsModelInspector::AlarmPtr>& AlarmsModelInspector::rows(const AlarmsModel& model)
{
    return model.m_rows;
}

const AlarmMap& AlarmsModelInspector::alarms(const AlarmsModel& model)
{
    return model.m_alarms;
}

const QVector<AlarmsModelInspector::AlarmPtr>& AlarmsModelInspector::rowsToRemove(const AlarmsModel& model)
{
    return model.m_rowsToRemove;
}

const QVector<AlarmsModelInspector::AlarmPtr>& AlarmsModelInspector::rowsToAppend(const AlarmsModel& model)
{
    return model.m_rowsToAppend;
}

const QMap<AlarmIdent, bool>& AlarmsModelInspector::keptIdents(const AlarmsModel& model)
{
    return model.m_keptIdents;
}

const QMap<AlarmIdent, bool>& AlarmsModelInspector::modifiedIdents(const AlarmsModel& model)
{
    return model.m_modifiedIdents;
}

const QSharedPointer<AbstractAlarmSource>& AlarmsModelInspector::source(const AlarmsModel& model)
{
    return model.m_source;
}

const QMap<SystemConnectionsControl*, bool>& AlarmsModelInspector::consumers(const AlarmsModel& model)
{
    return model.m_consumers;
}

QDateTime& AlarmsModelInspector::lastProcessing(AlarmsModel& model)
{
    return model.m_lastProcessing;
}

ColorUsageCounter& AlarmsModelInspector::colorUsage(AlarmsModel& model)
{
    return model.m_colorUsage;
}

const QSharedPointer<LiveValuesSource>& AlarmsModelInspector::liveValues(const AlarmsModel& model)
{
    return model.m_liveValues;
}

int AlarmsModelInspector::liveValueColumn(const AlarmsModel& model)
{
    return model.m_liveValueColumn;
}

int AlarmsModelInspector::liveUpdatedCount(const AlarmsModel& model)
{
    return model.m_liveUpdatedCount;
}

void AlarmsModelInspector::newLiveDpeValue(AlarmsModel& model, const QList<AlarmIdent>& alarmIds,
    const QVariant& rawValue, const QString& fmtValue, const QDateTime& valueTime)
{
    model.newLiveDpeValue(alarmIds, rawValue, fmtValue, valueTime);
}

void AlarmsModelInspector::updateLiveValuesBatchDone(AlarmsModel& model)
{
    model.updateLiveValuesBatchDone();
}
