/*
 * Drives a settings singleton from one JSON text element of the simulated runtime and checks the
 * fields, signals and log it leaves. A value written with setValue reaches the settings only at
 * Manager::dispatch; they read the JSON, ask through passwordDecodeRequested for the encoded
 * password to be decoded, and signal changed. The test plays the host and answers with
 * setPassWord, untied or tied to the encoded text. The singleton and the runtime outlive a case,
 * so the runtime is reset around each one and the singleton deleted after it.
 */
#include "OracleRdbSettings.h"
#include "SimTestProject.h"
#include "TestLog.h"

#include <Manager.h>
#include <SimAnswerFault.h>
#include <SimRuntime.h>

#include <QtTest>

namespace {

const char* const Element = "_MrnPellAdmin.ArchiveAccess";

// "connect|user|password|alarms limit|batch size|max batches|filled or missing text".
QString fieldsText(const OracleRdbSettings* settings)
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
        .arg(settings->getConnect(), settings->getUserName(), settings->getPassWord())
        .arg(settings->getAlarmsLimit())
        .arg(settings->getBatchSize())
        .arg(settings->getMaxBatches())
        .arg(settings->isFilled() ? QStringLiteral("filled") : settings->getMissingDescr());
}

} // namespace

class tst_OracleRdbSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void beforeAnyText();
    void sequences_data();
    void sequences();
    void secretsNeverLogged();
    void initRetriesRefusedConnection();
    void answerErrors();

private:
    // Installs the project, connects a new instance and delivers the element's first (empty) value.
    OracleRdbSettings* connectSettings();
    // "T:<text>" writes the element and dispatches, "P:<decoded>" answers untied, "E:<encoded>|<decoded>" tied.
    void runStep(OracleRdbSettings* settings, const QString& step);

    TestLog m_log;
    QStringList m_events;
};

void tst_OracleRdbSettings::init()
{
    m_log.clear();
    m_events.clear();
    SimRuntime::instance().reset();
    QString error;
    QVERIFY2(SimTestProject::builder()
                 .addType("_MrnPellAdmin", { { "ArchiveAccess", TEXT_VAR } })
                 .addDp("_MrnPellAdmin", "_MrnPellAdmin")
                 .setValue(Element, QString())
                 .install(&error),
        qPrintable(error));
}

void tst_OracleRdbSettings::cleanup()
{
    SimRuntime::instance().reset(); // closes the connection first
    // Without this, fields and the remembered password would carry over into the next case.
    delete OracleRdbSettings::getInstance(&m_log);
}

OracleRdbSettings* tst_OracleRdbSettings::connectSettings()
{
    OracleRdbSettings::init(&m_log);
    OracleRdbSettings* settings = OracleRdbSettings::getInstance(&m_log);
    // Both signals go into one list, so a case also checks their order against each other.
    connect(settings, &OracleRdbSettings::changed, this, [this] { m_events << "changed"; });
    connect(settings, &OracleRdbSettings::passwordDecodeRequested, this,
        [this](const QString& encoded) { m_events << "decode " + encoded; });
    // Delivers the empty text that init stored, which signals changed; the lists are emptied after
    // it, so that they hold only what the steps cause.
    Manager::dispatch(0);
    m_events.clear();
    m_log.clear();
    return settings;
}

void tst_OracleRdbSettings::runStep(OracleRdbSettings* settings, const QString& step)
{
    const QString argument = step.mid(2);
    if (step.startsWith("T:")) {
        QVERIFY(SimRuntime::instance().setValue(Element, argument));
        Manager::dispatch(0);
    } else if (step.startsWith("P:")) {
        settings->setPassWord(argument);
    } else if (step.startsWith("E:")) {
        // For "E:E1|D1" the decoded part is D1 and the encoded one E1. section('|', 1) runs to the
        // end of the text, so a decoded password may hold further bars.
        settings->setPassWord(argument.section('|', 1), argument.section('|', 0, 0));
    } else {
        QFAIL(qPrintable("bad step " + step));
    }
}

void tst_OracleRdbSettings::beforeAnyText()
{
    const OracleRdbSettings* settings = OracleRdbSettings::getInstance(&m_log);
    // The log handler plays no part in finding the instance: a null one yields the same object.
    QCOMPARE(OracleRdbSettings::getInstance(nullptr), settings);
    // Before any text the limits already have their defaults 50000, 500 and 20, and the connect
    // string is the first field reported as missing.
    QCOMPARE(fieldsText(settings),
        QStringLiteral("|||50000|500|20|Missing connect string for connection to ORACLE archive"));
    // Not connected: a value written now does not arrive.
    QVERIFY(SimRuntime::instance().setValue(Element, R"({"connect": "db"})"));
    Manager::dispatch(0);
    QCOMPARE(settings->getConnect(), QString());
}

// Each row is a list of steps for runStep, the signals they must cause in order, the fields left
// at the end and the warnings. Keys are worked through in sorted order (batchSize, connect,
// maxAlarms, maxBatches, pass, user) and the reading stops at the first bad one, so a failed text
// leaves the fields of the keys before it and none of those after it.
void tst_OracleRdbSettings::sequences_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QStringList>("warnings");

    const QString first = R"(T:{"connect": "db", "user": "u", "pass": "E1"})";
    const QString second = R"(T:{"connect": "db", "user": "u", "pass": "E2"})";
    const QString full = "db|u|D1|50000|500|20|filled";
    const QString noPassword = "db|u||50000|500|20|Missing password for connection to ORACLE archive";
    const QString noConnect = "|||50000|500|20|Missing connect string for connection to ORACLE archive";
    const QStringList none;
    const QString jsonError = "error parsing ORACLE archive settings JSON: ";
    const QString stringError = "error parsing ORACLE archive settings string: ";

    // The request goes out before changed, and the password counts as missing until it is
    // answered.
    QTest::newRow("first text asks for the password")
        << QStringList { first } << QStringList { "decode E1", "changed" } << noPassword << none;
    QTest::newRow("the host answers") << QStringList { first, "P:D1" }
                                      << QStringList { "decode E1", "changed", "changed" } << full << none;
    // Same pass as the one already answered: D1 stays and no second request goes out.
    QTest::newRow("same text again keeps the password")
        << QStringList { first, "P:D1", first } << QStringList { "decode E1", "changed", "changed", "changed" } << full
        << none;
    // D1 belongs to E1; kept beside E2 it would be a wrong password for the new text, so it goes
    // before the answer arrives.
    QTest::newRow("changed pass drops the old password at once")
        << QStringList { first, "P:D1", second }
        << QStringList { "decode E1", "changed", "changed", "decode E2", "changed" } << noPassword << none;
    QTest::newRow("text without pass") << QStringList { first, "P:D1", R"(T:{"connect": "db", "user": "u"})" }
                                       << QStringList { "decode E1", "changed", "changed", "changed" } << noPassword
                                       << none;
    // The text without pass also makes the settings forget E1, so E1 must be decoded anew although
    // it was answered before.
    QTest::newRow("the earlier text back after one without pass asks again")
        << QStringList { first, "P:D1", R"(T:{"connect": "db", "user": "u"})", first }
        << QStringList { "decode E1", "changed", "changed", "changed", "decode E1", "changed" } << noPassword << none;
    // A text that fails at batchSize, before pass is reached, drops the password and E1 as well.
    QTest::newRow("the earlier text back after a failed one asks again")
        << QStringList { first, "P:D1", R"(T:{"batchSize": 0, "connect": "db", "user": "u", "pass": "E1"})", first }
        << QStringList { "decode E1", "changed", "changed", "changed", "decode E1", "changed" } << noPassword
        << QStringList { jsonError + "The value must be positive at <root>.batchSize" };
    // Sorted, extra comes second, after connect and before pass and user: connect is kept, and no
    // decode request goes out.
    QTest::newRow("extra key stops before pass and user")
        << QStringList { R"(T:{"connect": "db", "user": "u", "pass": "E1", "extra": 1})" } << QStringList { "changed" }
        << "db|||50000|500|20|Missing user name for connection to ORACLE archive"
        << QStringList { jsonError
               + "Unexpected key number 2 (keys in sorted order) in <root>, no parser for such "
                 "value found" };
    QTest::newRow("numbers") << QStringList { R"(T:{"connect": "db", "user": "u", "pass": "E1", "maxAlarms": 7,)"
                                              R"( "batchSize": 100, "maxBatches": 3})",
        "P:D1" } << QStringList { "decode E1", "changed", "changed" }
                             << "db|u|D1|7|100|3|filled" << none;
    // batchSize sorts before connect, so not even the connect string is taken.
    QTest::newRow("batch size 0") << QStringList { R"(T:{"batchSize": 0, "connect": "db", "user": "u", "pass": "E1"})" }
                                  << QStringList { "changed" } << noConnect
                                  << QStringList { jsonError + "The value must be positive at <root>.batchSize" };
    // maxBatches sorts after connect and maxAlarms, so db and 9 are already in place when it
    // fails.
    QTest::newRow("max batches -3")
        << QStringList { R"(T:{"maxAlarms": 9, "maxBatches": -3, "connect": "db", "user": "u", "pass": "E1"})" }
        << QStringList { "changed" } << "db|||9|500|20|Missing user name for connection to ORACLE archive"
        << QStringList { jsonError + "The value must be positive at <root>.maxBatches" };
    QTest::newRow("batch size 2.5") << QStringList { R"(T:{"batchSize": 2.5, "connect": "db"})" }
                                    << QStringList { "changed" } << noConnect
                                    << QStringList { jsonError + "The value must be positive at <root>.batchSize" };
    QTest::newRow("max alarms as text") << QStringList { R"(T:{"maxAlarms": "x", "connect": "db"})" }
                                        << QStringList { "changed" }
                                        << "db|||50000|500|20|Missing user name for connection to ORACLE archive"
                                        << QStringList { jsonError + "the value of <root>.maxAlarms is not number" };
    // No key is bad here; the lack of user shows only after the keys are read, when the request
    // for E1 is already out.
    QTest::newRow("missing user") << QStringList { R"(T:{"connect": "db", "pass": "E1"})" }
                                  << QStringList { "decode E1", "changed" }
                                  << "db|||50000|500|20|Missing user name for connection to ORACLE archive"
                                  << QStringList { jsonError + "Missing user name for connection to ORACLE archive" };
    // Refused before any field is touched: no changed signal, and the old password stays. The same
    // goes for the next two rows.
    QTest::newRow("an array changes nothing")
        << QStringList { first, "P:D1", R"(T:["db"])" } << QStringList { "decode E1", "changed", "changed" } << full
        << QStringList { stringError + "the root of the ORACLE archive settings is not a JSON object" };
    QTest::newRow("not JSON changes nothing")
        << QStringList { first, "P:D1", R"(T:{"connect": "x")" } << QStringList { "decode E1", "changed", "changed" }
        << full << QStringList { stringError + "unterminated string" };
    // The frame around the long value, {"connect": ""}, has 15 characters, so the text is 15 above
    // the limit.
    const QString tooLong = QStringLiteral(R"({"connect": "%1"})").arg(QString(JsonParser::MaxDocumentTextLength, 'd'));
    QTest::newRow("a text above the limit changes nothing")
        << QStringList { first, "P:D1", "T:" + tooLong } << QStringList { "decode E1", "changed", "changed" } << full
        << QStringList { stringError
               + QStringLiteral("the JSON text has %1 characters, more than the limit of %2")
                     .arg(tooLong.size())
                     .arg(JsonParser::MaxDocumentTextLength) };
    // Here changed is signalled although no field alters, unlike the refused texts above.
    QTest::newRow("empty text only signals")
        << QStringList { first, "P:D1", "T:" } << QStringList { "decode E1", "changed", "changed", "changed" } << full
        << none;
    // When D1 arrives the text already asks for E2, so the answer tied to E1 is ignored without a
    // signal; only D2 is taken.
    QTest::newRow("a late tied answer to an earlier pass is dropped")
        << QStringList { first, second, "E:E1|D1", "E:E2|D2" }
        << QStringList { "decode E1", "changed", "decode E2", "changed", "changed" } << "db|u|D2|50000|500|20|filled"
        << none;
}

void tst_OracleRdbSettings::sequences()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, events);
    QFETCH(QString, fields);
    QFETCH(QStringList, warnings);

    OracleRdbSettings* settings = connectSettings();
    for (const QString& step : steps) {
        runStep(settings, step);
    }
    QCOMPARE(m_events, events);
    QCOMPARE(fieldsText(settings), fields);
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Warning), warnings);
}

void tst_OracleRdbSettings::secretsNeverLogged()
{
    // Lets debug messages through too, since a secret could slip out at any level.
    m_log.temporaryChangeLogThreshold(MsgLoggerEnums::Debug, 60000);
    OracleRdbSettings* settings = connectSettings();
    // The secrets share the word SECRET and sit in different places: good texts, a wrong type for
    // user, unterminated JSON, an array, an array as pass, a bad batch size, a missing connect, a
    // late answer and a bare string.
    const QStringList steps { R"(T:{"connect": "db", "user": "u", "pass": "SECRET-E1"})", "P:SECRET-D1",
        R"(T:{"connect": "db", "user": "u", "pass": "SECRET-E1"})", R"(T:{"pass": "SECRET-E2", "user": 5})",
        R"(T:{"pass": "SECRET-E3")", R"(T:["SECRET-E4"])", R"(T:{"pass": ["SECRET-E5"]})",
        R"(T:{"batchSize": 0, "pass": "SECRET-E6"})", R"(T:{"pass": "SECRET-E7"})", "E:SECRET-E1|SECRET-D7",
        R"(T:"SECRET-E8")",
        // A password holding unescaped quotes turns its second half into a key.
        R"(T:{"connect": "db", "pass": "E9","SECRET-E9":"x", "user": "u"})",
        R"(T:{"connect": "db", "pass": "E10", "user": "u","zSECRET-E10":""})" };
    for (const QString& step : steps) {
        runStep(settings, step);
        QVERIFY2(!settings->getError().contains("SECRET"), qPrintable(step));
    }
    // More messages than steps: the check below would prove nothing on an empty log.
    QVERIFY(m_log.messages().size() > steps.size());
    for (const QString& message : m_log.messages()) {
        QVERIFY2(!message.contains("SECRET"), qPrintable(message.left(20)));
    }
}

void tst_OracleRdbSettings::initRetriesRefusedConnection()
{
    QVERIFY(SimRuntime::instance().setValue(Element, R"({"connect": "db", "user": "u", "pass": "E1"})"));
    // Refuses one DpConnect call, so the first init fails and the second goes through.
    SimRuntime::instance().faults().refuse(SimCall::DpConnect, QString(), 1);
    OracleRdbSettings::init(&m_log);
    Manager::dispatch(0);
    OracleRdbSettings* settings = OracleRdbSettings::getInstance(&m_log);
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Warning),
        QStringList { "Connection failed for DPE _MrnPellAdmin.ArchiveAccess" });
    QCOMPARE(settings->getConnect(), QString());

    QSignalSpy decode(settings, &OracleRdbSettings::passwordDecodeRequested);
    OracleRdbSettings::init(&m_log);
    Manager::dispatch(0);
    QCOMPARE(settings->getConnect(), QStringLiteral("db"));
    QCOMPARE(decode.count(), 1);

    // Connected for good: another init connects no second time.
    OracleRdbSettings::init(&m_log);
    QVERIFY(SimRuntime::instance().setValue(Element, R"({"connect": "db2", "user": "u", "pass": "E1"})"));
    Manager::dispatch(0);
    QCOMPARE(settings->getConnect(), QStringLiteral("db2"));
    // The pass is still E1, but no answer has come for it: the new text asks a second time.
    QCOMPARE(decode.count(), 2);
}

void tst_OracleRdbSettings::answerErrors()
{
    SimAnswerFault fault;
    fault.errorGroup = SimAnswerFault::ErrorGroup::First;
    // Set before init, because the answer to its connect call is what carries the error group.
    SimRuntime::instance().faults().shapeAnswers(SimCall::DpConnect, fault);
    OracleRdbSettings::init(&m_log);
    QSignalSpy changed(OracleRdbSettings::getInstance(&m_log), &OracleRdbSettings::changed);
    Manager::dispatch(0);
    // An answer with an error brings no value to read, so nothing is signalled.
    QCOMPARE(changed.count(), 0);
    const QStringList critical = m_log.textsOfSeverity(MsgLoggerEnums::Critical);
    QCOMPARE(critical.size(), 1);
    QVERIFY2(
        critical.first().startsWith("[OracleRdbSettings] Receiving DpMsgAnswer error: "), qPrintable(critical.first()));
}

QTEST_GUILESS_MAIN(tst_OracleRdbSettings)
#include "tst_OracleRdbSettings.moc"
