/*
 * A bypassing update goes through updateAlarms with copy off, so the target takes the alarm
 * objects themselves.
 */
#include "AlarmSourceTarget.h"

AlarmSourceTarget::~AlarmSourceTarget() = default;

void AlarmSourceTarget::updateAlarmsBypassAnalyze(const AlarmMap& alarms)
{
    updateAlarms(alarms, false);
}

bool AlarmSourceTarget::removeSystem(const QString& system, bool finalDisconnect)
{
    Q_UNUSED(system)
    Q_UNUSED(finalDisconnect)
    return false;
}
