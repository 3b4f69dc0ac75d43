#pragma once

#include "AlarmLookup.h"
#include "AlarmMap.h"

// The model side of alarms under test: holds alarms by identity and answers their partner look-ups, without a
// source. The test sets each alarm's model (AlarmInstance::setModel) as a model would. Test thread only.
class TestAlarmTable : public AlarmLookup
{
public:
    void hold(const QSharedPointer<AlarmInstance>& alarm);
    void clear() { m_alarms.clear(); }

    const QSharedPointer<AlarmInstance> getAlarmByIdent(const AlarmIdent& ident) const override;
    const QVector<AlarmProp> getAlarmProperties() const override { return {}; }

private:
    AlarmMap m_alarms;
};
