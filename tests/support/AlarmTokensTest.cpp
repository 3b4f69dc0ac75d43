/*
 * Installs the project once for the whole test class, but renews the log contents, the token names
 * and the fake factory before each test function.
 */
#include "AlarmTokensTest.h"

#include "FilterRuleContainer.h"
#include "WildcardConfig.h"

#include <SimRuntime.h>

#include <QtTest>

void AlarmTokensTest::initTestCase()
{
    QString error;
    QVERIFY2(AlarmTokens::installProject(&error), qPrintable(error));
}

void AlarmTokensTest::cleanupTestCase()
{
    SimRuntime::instance().reset();
}

void AlarmTokensTest::init()
{
    m_log.setLogUserLogThreshold(m_threshold);
    m_log.clear();
    m_alarms.reset(new AlarmTokens(&m_log));
    m_fakes.reset(new FakeAlarmSource::Install());
}

void AlarmTokensTest::cleanup()
{
    releaseModels();
    // Emptied here because reset in init creates the new Install before it deletes an old one,
    // whose destructor would then put the earlier factory back.
    m_fakes.reset();
}

SourceAndFilter AlarmTokensTest::filter(const QString& json, Constants::SourceMode mode)
{
    QString error;
    SourceAndFilter made = json.isEmpty() ? SourceAndFilter(&m_log)
                                          : FilterRuleContainer::createFromJson(WildcardConfig(&m_log), json, error);
    if (!error.isEmpty()) {
        qWarning() << "filter refused:" << error;
    }
    made.setSourceMode(mode);
    return made;
}

void AlarmTokensTest::deliverTokens(const QString& tokens)
{
    QMap<QString, QStringList> bySystem;
    for (const QString& token : tokens.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The tokens a1c x1c b1w become a1c b1w for Sys1 and x1c for Sys2.
        bySystem[AlarmTokens::systemOf(token.at(0))] << token;
    }
    for (auto it = bySystem.cbegin(); it != bySystem.cend(); ++it) {
        // Needs a live fake, so the test must have made its model before.
        FakeAlarmSource::last()->updateAlarms(it.key(), m_alarms->batch(it.value().join(QLatin1Char(' '))));
    }
}
