#pragma once

#include "AlarmMap.h"
#include "AlarmModelsExport.h"
#include "Constants.h"
#include "SystemConnectionsControl.h"

#include <QString>
#include <QStringList>

class AlarmModelConfiguration;
class MsgLoggingProducer;

// What an alarm source needs of a model it feeds: the shared alarm model implements it. Sources hold their targets
// only as weak references (QWeakPointer to this interface, made from the model's QSharedPointer) and never own
// them.
//
// Threads: every call comes from the UI thread.
class ALARMMODELS_EXPORT AlarmSourceTarget
{
public:
    virtual ~AlarmSourceTarget();

    virtual void newSourceState(Constants::SourceState state) = 0;
    virtual void newSourceCounts(uint received, uint passed) = 0;
    // The source delivered alarms of the system; false when the model does not take it as connected.
    virtual bool addConnectedSystem(const QString& system) = 0;
    virtual QStringList getConnectedSystems() const = 0;
    // copy: the model makes its own deep copies; otherwise it takes the alarm objects themselves.
    virtual void updateAlarms(const AlarmMap& alarms, bool copy) = 0;
    // The archive sources: the alarms only become new rows, without CAME/WENT partner analysis or removals.
    virtual void updateAlarmsBypassAnalyze(const AlarmMap& alarms) = 0;
    // Drops the alarms of the system; finalDisconnect: the source no longer serves the system at all.
    virtual void removeSystem(const QString& system, bool finalDisconnect) = 0;
    virtual const AlarmModelConfiguration& getConfig() const = 0;
    // Whether a model of that configuration may be fed by the same source.
    virtual bool canShareSource(const AlarmModelConfiguration& configuration) const = 0;
    // A text of the model for log lines.
    virtual QString toString() const = 0;
    // The producer whose log buffers also receive the messages of the source while the model is a target.
    virtual const MsgLoggingProducer* targetLogProducer() const = 0;

    // What the online source needs besides: it shares one connection per system between its targets.
    // Takes copies of the other target's alarms of the system, as if they had arrived from the source.
    virtual void copyAlarmsOfSystemFromOther(const AlarmSourceTarget& other, const QString& system) = 0;
    virtual bool isSystemConnected(const QString& system) const = 0;
    // The target's own wish for the system (a lookup records NoWish for a system without entry).
    virtual SystemConnectionsControl::AutoConnection getAutoConnection(const QString& system) const = 0;

protected:
    AlarmSourceTarget() = default;
    AlarmSourceTarget(const AlarmSourceTarget&) = default;
    AlarmSourceTarget& operator=(const AlarmSourceTarget&) = default;
};
