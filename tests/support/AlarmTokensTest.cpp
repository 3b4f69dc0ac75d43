#include "AlarmTokensTest.h"

#include <SimRuntime.h>

void AlarmTokensTest::removeProject()
{
    SimRuntime::instance().reset();
}

void AlarmTokensTest::startTest(MsgLoggerEnums::LogSeverity threshold)
{
    m_log.setLogUserLogThreshold(threshold);
    m_log.clear();
    m_alarms.reset(new AlarmTokens(&m_log));
    m_fakes.reset(new FakeAlarmSource::Install());
}
