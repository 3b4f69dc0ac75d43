#pragma once

#include "AlarmMap.h"
#include "AlarmModelsExport.h"
#include "GrowAheadArray.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSharedPointer>
#include <QVariant>
#include <QVector>

class AbstractAlarmSource;
class AlarmInstance;
class AlarmsModel;
class ColorUsageCounter;
class LiveValuesSource;
class SystemConnectionsControl;

// What the tests reach of the shared alarm model's private side: its rows and alarms, the queues of a batch, its
// source and consumers, its colour counter and live values, and the live-value slots, which they drive themselves.
class ALARMMODELS_INTERNAL_EXPORT AlarmsModelInspector
{
public:
    using AlarmPtr = QSharedPointer<AlarmInstance>;

    // Row r shows rows(model)[r] whenever no removal is under way.
    static const GrowAheadArray<AlarmPtr>& rows(const AlarmsModel& model);
    static const AlarmMap& alarms(const AlarmsModel& model);
    // The queues of a batch being turned into rows; empty between batches.
    static const QVector<AlarmPtr>& rowsToRemove(const AlarmsModel& model);
    static const QVector<AlarmPtr>& rowsToAppend(const AlarmsModel& model);
    static const QMap<AlarmIdent, bool>& keptIdents(const AlarmsModel& model);
    static const QMap<AlarmIdent, bool>& modifiedIdents(const AlarmsModel& model);

    static const QSharedPointer<AbstractAlarmSource>& source(const AlarmsModel& model);
    static const QMap<SystemConnectionsControl*, bool>& consumers(const AlarmsModel& model);
    // Writable, so that a test can age the last batch.
    static QDateTime& lastProcessing(AlarmsModel& model);
    static ColorUsageCounter& colorUsage(AlarmsModel& model);

    static const QSharedPointer<LiveValuesSource>& liveValues(const AlarmsModel& model);
    static int liveValueColumn(const AlarmsModel& model);
    static int liveUpdatedCount(const AlarmsModel& model);
    static void newLiveDpeValue(AlarmsModel& model, const QList<AlarmIdent>& alarmIds, const QVariant& rawValue,
        const QString& fmtValue, const QDateTime& valueTime);
    static void updateLiveValuesBatchDone(AlarmsModel& model);
};
