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
// sources in place of the real ones, fresh for each test function; its slots set them up and take them down for the
// derived test, whose log shows messages from the threshold on.
class AlarmTokensTest : public QObject
{
    Q_OBJECT

protected:
    explicit AlarmTokensTest(MsgLoggerEnums::LogSeverity threshold)
        : m_threshold(threshold)
    {
    }

    // Drops what a test function made over the models; the fake sources go after it.
    virtual void releaseModels() { }

    // A configuration read from its JSON text; a refused one is reported and comes back as parsed so far.
    template <class Configuration> Configuration configuration(const QString& json)
    {
        Configuration made(&m_log);
        if (!made.parse({ QStringLiteral("<root>") }, QJsonDocument::fromJson(json.toUtf8()).object())) {
            qWarning() << "configuration refused:" << made.getError();
        }
        return made;
    }
    // A filter of the source mode read from its JSON document, no filter for an empty text; a refused one is
    // reported.
    SourceAndFilter filter(const QString& json, Constants::SourceMode mode = Constants::Online);
    // The alarms of the tokens, those of each system in one batch, through the newest fake source.
    void deliverTokens(const QString& tokens);

    TestLog m_log;
    QScopedPointer<AlarmTokens> m_alarms;
    QScopedPointer<FakeAlarmSource::Install> m_fakes;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

private:
    const MsgLoggerEnums::LogSeverity m_threshold;
};
