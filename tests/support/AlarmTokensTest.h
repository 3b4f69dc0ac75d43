#pragma once

#include "AlarmTokens.h"
#include "FakeAlarmSource.h"
#include "MsgLoggerEnums.h"
#include "SourceAndFilter.h"
#include "TestLog.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QScopedPointer>
#include <QString>
#include <QtDebug>

// The base of the tests of models over the alarm tokens' stand-in project: a log, alarms made from tokens and fake
// sources in place of the real ones, fresh for each test function. The test's own slots call the steps.
class AlarmTokensTest : public QObject
{
protected:
    // initTestCase: false, with the reason in error, when the project cannot be installed.
    static bool installProject(QString* error) { return AlarmTokens::installProject(error); }
    // cleanupTestCase.
    static void removeProject();
    // init: the log cleared and logging from threshold on, fresh alarms, fake sources.
    void startTest(MsgLoggerEnums::LogSeverity threshold);
    // cleanup, after the test's own models and views are gone: the fake sources go.
    void stopTest() { m_fakes.reset(); }

    // A configuration read from its JSON text; a refused one is reported and comes back as parsed so far.
    template <class Configuration> Configuration configuration(const QString& json)
    {
        Configuration made(&m_log);
        if (!made.parse({ QStringLiteral("<root>") }, QJsonDocument::fromJson(json.toUtf8()).object())) {
            qWarning() << "configuration refused:" << made.getError();
        }
        return made;
    }

    // A filter read from its JSON document, no filter for an empty text; a refused one is reported.
    SourceAndFilter filterOf(const QString& json);
    // The alarms of the tokens, those of each system in one batch, through the newest fake source.
    void deliverTokens(const QString& tokens);

    TestLog m_log;
    QScopedPointer<AlarmTokens> m_alarms;
    QScopedPointer<FakeAlarmSource::Install> m_fakes;
};
