/*
 * Files each alarm under the identity it has when held, and looks it up by that.
 */
#include "TestAlarmTable.h"

#include "AlarmInstance.h"

void TestAlarmTable::hold(const QSharedPointer<AlarmInstance>& alarm)
{
    m_alarms.insert(alarm->getIdent(), alarm);
}

const QSharedPointer<AlarmInstance> TestAlarmTable::getAlarmByIdent(const AlarmIdent& ident) const
{
    return m_alarms.value(ident);
}
