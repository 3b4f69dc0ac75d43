/*
 * Runs scripted alert steps through the simulated runtime and checks the alert history they leave.
 * project() builds a small JSON project around a script, load() hands it to SimProjectLoader, and
 * the steps then wait as pending events of SimRuntime until dispatchUntil() lets Manager dispatch
 * them. Results are read from SimAlerts, usually as the short text of historyText(). SimAlerts and
 * SimRuntime are single shared instances, so init() has to put them back before each test.
 */
#include "Manager.h"
#include "SimAlerts.h"
#include "SimProjectLoader.h"
#include "SimRuntime.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

// The "alarmScript" section of a JSON project file: alert operations at given times and rates, its errors naming
// the place, and a new project stopping the steps of the old one.
class tst_AlertScript : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void stepsRunAtTheirTimes();
    void periodicStepRunsItsTimes();
    void stepsWithNothingToDoSayNothing();
    void historyStepsRunFirstInThePast();
    void refusedScriptsNameThePlace_data();
    void refusedScriptsNameThePlace();
    void newProjectStopsTheSteps();
    void scriptFileRunsOnTheInstalledProject();
    void demoAlarmsFitTheDemoProject();
};

namespace {

// One system and two pumps of the same type. Only the element "state" has an alert config, with
// ranges 1 and 2. "speed" has none, and the rows for refused scripts need that difference.
QJsonObject project(const QJsonArray& script)
{
    const QJsonObject range1 { { "detail", 1 }, { "prior", 60 }, { "text", "high" } };
    const QJsonObject range2 { { "detail", 2 }, { "prior", 80 }, { "text", "very high" } };
    const QJsonObject alert { { "ranges", QJsonArray { range1, range2 } } };
    QJsonObject root {
        { "systems", QJsonArray { QJsonObject { { "number", 1 }, { "name", "Sys1" }, { "own", true } } } },
        { "types",
            QJsonArray { QJsonObject { { "name", "Pump" },
                { "elements",
                    QJsonArray { QJsonObject { { "path", "state" }, { "type", "int" } },
                        QJsonObject { { "path", "speed" }, { "type", "float" } } } } } } },
        { "dps",
            QJsonArray { QJsonObject { { "name", "pump1" }, { "type", "Pump" },
                             { "elements", QJsonObject { { "state", QJsonObject { { "alert", alert } } } } } },
                QJsonObject { { "name", "pump2" }, { "type", "Pump" },
                    { "elements", QJsonObject { { "state", QJsonObject { { "alert", alert } } } } } } } },
    };
    // An empty script leaves the key out altogether. refusedScriptsNameThePlace() uses this to
    // insert a value of its own, which need not be an array.
    if (!script.isEmpty()) {
        root.insert("alarmScript", script);
    }
    return root;
}

// Passes the project on as JSON text, so the loader's parsing is tested too. On failure it returns
// false and the reason is in error.
bool load(const QJsonObject& root, QString& error)
{
    return SimProjectLoader::loadJson(QJsonDocument(root).toJson(), QString(), error);
}

// Dispatches until the condition holds or the time is up; the runtime waits for its next event.
bool dispatchUntil(const std::function<bool()>& condition, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the time, so one that already holds returns without
    // dispatching, and one fulfilled by the last dispatch counts even if the time is up by then.
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        Manager::dispatch(0.05);
    }
    return true;
}

// One word per record of the data point, in history order: C for came or W for went, the number of
// the range, and "a" if acknowledged. "C2a W1" would be an acknowledged CAME of range 2 and an
// open WENT of range 1. A data point without records gives an empty text.
QString historyText(const QString& dp)
{
    QStringList rows;
    for (const SimAlertRecord& record : SimAlerts::instance().history()) {
        if (record.dpName == dp) {
            rows.append(QStringLiteral("%1%2%3")
                            .arg(record.direction ? QStringLiteral("C") : QStringLiteral("W"))
                            .arg(record.key.id.getDetail())
                            .arg(record.ackState > 0 ? QStringLiteral("a") : QString()));
        }
    }
    return rows.join(QLatin1Char(' '));
}

} // namespace

// QtTest calls this before every test function and every data row.
void tst_AlertScript::init()
{
    // historyStepsRunFirstInThePast() fixes the clock at another time, which must not carry over
    // into the next test.
    SimAlerts::instance().setFixedTime(0);
    SimRuntime::instance().reset();
}

void tst_AlertScript::stepsRunAtTheirTimes()
{
    const QJsonArray script {
        QJsonObject { { "came", "pump1.state" }, { "range", 2 }, { "value", 5 }, { "at", 0 } },
        QJsonObject { { "comment", "pump1.state" }, { "text", "seen" }, { "at", 10 } },
        QJsonObject { { "went", "Sys1:pump1.state" }, { "at", 20 } },
        QJsonObject { { "ack", "pump1.state" }, { "at", 30 } },
        QJsonObject { { "setValue", "pump2.speed" }, { "value", 2.5 }, { "at", 30 } },
        QJsonObject { { "came", "pump2.state" }, { "range", 1 }, { "at", 40 } },
        QJsonObject { { "obsolete", "pump2.state" }, { "at", 50 } },
    };
    QString error;
    QVERIFY2(load(project(script), error), qPrintable(error));
    // Nothing runs before the runtime dispatches.
    QCOMPARE(SimAlerts::instance().history().size(), 0);
    // No step repeats here, so the script is finished once no event is pending.
    QVERIFY(dispatchUntil([] { return SimRuntime::instance().pendingEvents() == 0; }));

    // The ACK at 30 comes after the WENT at 20 and marks both records of pump1.
    QCOMPARE(historyText("pump1"), QStringLiteral("C2a W2a"));
    // The one record is the CAME at 40. The earlier setValue goes to "speed", which has no alert
    // config, and adds none.
    QCOMPARE(historyText("pump2"), QStringLiteral("C1"));
    const QVector<SimAlertRecord> history = SimAlerts::instance().history();
    // At 10 the CAME was the only record, so the comment belongs to the first one and not to the
    // later WENT.
    QCOMPARE(history.first().comments, QStringList { "seen" });
    // The value may be absent, and this check ends the test before the next line dereferences it.
    QVERIFY(history.first().value);
    QCOMPARE(history.first().value->toText().toQString(), QStringLiteral("5"));
    // The last record is the CAME of pump2, which the step at 50 makes obsolete.
    QVERIFY(history.last().obsolete);
}

void tst_AlertScript::periodicStepRunsItsTimes()
{
    // Each CAME of a new period makes the active alert go first.
    const QJsonArray script { QJsonObject {
        { "came", "pump1.state" }, { "range", 1 }, { "every", 5 }, { "start", 0 }, { "times", 3 } } };
    QString error;
    QVERIFY2(load(project(script), error), qPrintable(error));
    // "times" limits the repetition. Without it events would stay pending and this wait would run
    // out.
    QVERIFY(dispatchUntil([] { return SimRuntime::instance().pendingEvents() == 0; }));
    // Three CAMEs give five records: the first adds one, and each of the two others adds a WENT
    // for the active alert and then its own CAME.
    QCOMPARE(historyText("pump1"), QStringLiteral("C1 W1 C1 W1 C1"));
}

// Global because a Qt message handler is a plain function and cannot carry an object of its own.
QStringList scriptMessages;

void collectScriptMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    scriptMessages.append(message);
}

// An operator or a test may have done a step's work first: the step finds nothing to do and says nothing. A step that
// fails otherwise says why.
void tst_AlertScript::stepsWithNothingToDoSayNothing()
{
    // The four pump1 steps meet no alert at all, and the second ACK of pump2 meets one already
    // acknowledged; all five must stay silent. The last step names a data point without an
    // element. It passes loading but fails when it runs, and gives the only message.
    const QJsonArray script {
        QJsonObject { { "ack", "pump1.state" }, { "at", 0 } },
        QJsonObject { { "went", "pump1.state" }, { "value", 1 }, { "at", 0 } },
        QJsonObject { { "comment", "pump1.state" }, { "text", "seen" }, { "at", 0 } },
        QJsonObject { { "obsolete", "pump1.state" }, { "at", 0 } },
        QJsonObject { { "came", "pump2.state" }, { "range", 1 }, { "at", 1 } },
        QJsonObject { { "ack", "pump2.state" }, { "at", 2 } },
        QJsonObject { { "ack", "pump2.state" }, { "at", 3 } },
        QJsonObject { { "setValue", "pump2" }, { "value", 1 }, { "at", 4 } },
    };
    QString error;
    QVERIFY2(load(project(script), error), qPrintable(error));
    scriptMessages.clear();
    // Installed after loading and only for the dispatching, so that just the messages of running
    // steps are collected.
    const QtMessageHandler previous = qInstallMessageHandler(collectScriptMessage);
    const bool done = dispatchUntil([] { return SimRuntime::instance().pendingEvents() == 0; });
    // The old handler goes back before anything is verified. A failing QVERIFY returns from the
    // function at once and would leave the collecting handler in place for later tests, which is
    // why the result waits in done.
    qInstallMessageHandler(previous);
    QVERIFY(done);
    QCOMPARE(historyText("pump1"), QString());
    // The ACK at 2 sets the "a", and the one at 3 leaves the record as it was.
    QCOMPARE(historyText("pump2"), QStringLiteral("C1a"));
    QCOMPARE(scriptMessages.size(), 1);
    QVERIFY2(
        scriptMessages.first().startsWith(QStringLiteral("alarmScript: pump2")), qPrintable(scriptMessages.join('\n')));
}

// "ago" steps make history: they run before the step at 0 ms, oldest first, with their times in the past.
void tst_AlertScript::historyStepsRunFirstInThePast()
{
    // The order in the array is deliberately not the order of time. By "ago" the pump2 steps must
    // run as came (3600000), went (60000), ack (1000), and the pump1 step follows although it is
    // listed first.
    const QJsonArray script {
        QJsonObject { { "came", "pump1.state" }, { "range", 2 }, { "at", 0 } },
        QJsonObject { { "ack", "pump2.state" }, { "ago", 1000 } },
        QJsonObject { { "came", "pump2.state" }, { "range", 1 }, { "ago", 3600000 } },
        QJsonObject { { "went", "pump2.state" }, { "ago", 60000 } },
    };
    const qint64 now = 1700000000000;
    // With a fixed clock the times below can be compared to the exact millisecond.
    SimAlerts::instance().setFixedTime(now);
    QString error;
    QVERIFY2(load(project(script), error), qPrintable(error));
    QVERIFY(dispatchUntil([] { return SimRuntime::instance().pendingEvents() == 0; }));

    // Run in the listed order, the ACK would come before the CAME and find nothing. Both records
    // carry "a" only if the steps were sorted by age.
    QCOMPARE(historyText("pump2"), QStringLiteral("C1a W1a"));
    const QVector<SimAlertRecord> history = SimAlerts::instance().history();
    QCOMPARE(history.size(), 3);
    QCOMPARE(history.at(0).timeMs(), now - 3600000);
    QCOMPARE(history.at(1).timeMs(), now - 60000);
    QCOMPARE(history.at(1).ackTimeMs, now - 1000);
    // The clock is the script's again: the step at 0 ms has the time of now.
    QCOMPARE(history.at(2).dpName, QStringLiteral("pump1"));
    QCOMPARE(history.at(2).timeMs(), now);
    // The history steps move the clock into the past, and it must be back at the value set above.
    QCOMPARE(SimAlerts::instance().fixedTime(), now);
    // Only the CAME of pump1 is still current. The pump2 alert has gone and is acknowledged.
    QCOMPARE(SimAlerts::instance().currentAlerts().size(), 1);
}

// Each row gives a value for "alarmScript" and a part of the expected message. The place is
// written as the index of the step, counted from 0, followed by the key if one is to blame.
void tst_AlertScript::refusedScriptsNameThePlace_data()
{
    // The column is a QJsonValue and not an array, because the first row passes an object.
    QTest::addColumn<QJsonValue>("script");
    QTest::addColumn<QString>("error");

    QTest::newRow("not an array") << QJsonValue(QJsonObject {}) << "alarmScript: expected an array of steps";
    QTest::newRow("no operation") << QJsonValue(QJsonArray { QJsonObject { { "at", 1 } } })
                                  << "alarmScript[0]: needs one of came, went, ack, comment, obsolete, setValue";
    // This step has no timing either, but the message about its operations is the one expected.
    QTest::newRow("two operations") << QJsonValue(
        QJsonArray { QJsonObject { { "came", "pump1.state" }, { "went", "pump1.state" } } })
                                    << "alarmScript[0]: more than one operation";
    QTest::newRow("unknown key") << QJsonValue(
        QJsonArray { QJsonObject { { "ack", "pump1.state" }, { "at", 1 }, { "when", 2 } } })
                                 << "alarmScript[0]: unknown key \"when\"";
    // The first step is correct, so the message has to count to index 1.
    QTest::newRow("unknown element") << QJsonValue(QJsonArray {
        QJsonObject { { "ack", "pump1.state" }, { "at", 1 } }, QJsonObject { { "went", "pump9.state" }, { "at", 1 } } })
                                     << "alarmScript[1].went: unknown element \"pump9.state\"";
    QTest::newRow("no alert config") << QJsonValue(QJsonArray { QJsonObject { { "ack", "pump1.speed" }, { "at", 1 } } })
                                     << "alarmScript[0].ack: element \"pump1.speed\" has no alert config";
    // The alert config from project() has only the ranges 1 and 2.
    QTest::newRow("unknown range") << QJsonValue(
        QJsonArray { QJsonObject { { "came", "pump1.state" }, { "range", 3 }, { "at", 1 } } })
                                   << "alarmScript[0].range: expected a range of the alert config of \"pump1.state\"";
    QTest::newRow("no timing") << QJsonValue(QJsonArray { QJsonObject { { "went", "pump1.state" } } })
                               << "alarmScript[0]: needs one of \"at\", \"every\" or \"ago\"";
    // Two timings give the same message as none: exactly one is wanted.
    QTest::newRow("two timings") << QJsonValue(
        QJsonArray { QJsonObject { { "went", "pump1.state" }, { "at", 5 }, { "ago", 5 } } })
                                 << "alarmScript[0]: needs one of \"at\", \"every\" or \"ago\"";
    // "ago" starts at 1, while "at" also accepts 0. A step for the present is written with "at".
    QTest::newRow("history now") << QJsonValue(QJsonArray { QJsonObject { { "went", "pump1.state" }, { "ago", 0 } } })
                                 << "alarmScript[0].ago: expected a number of milliseconds of at least 1";
    QTest::newRow("zero period") << QJsonValue(QJsonArray { QJsonObject { { "went", "pump1.state" }, { "every", 0 } } })
                                 << "alarmScript[0].every: expected a number of milliseconds of at least 1";
    QTest::newRow("negative time") << QJsonValue(QJsonArray { QJsonObject { { "went", "pump1.state" }, { "at", -5 } } })
                                   << "alarmScript[0].at: expected a number of milliseconds of at least 0";
    QTest::newRow("comment without text")
        << QJsonValue(QJsonArray { QJsonObject { { "comment", "pump1.state" }, { "at", 1 } } })
        << "alarmScript[0].text: expected the comment text";
    // setValue accepts "speed" without an alert config, which ack refuses above, so only the
    // missing value is reported.
    QTest::newRow("value without value") << QJsonValue(
        QJsonArray { QJsonObject { { "setValue", "pump1.speed" }, { "at", 1 } } })
                                         << "alarmScript[0].value: missing";
    // The value is checked against the float element while loading, not when the step would run at
    // 4.
    QTest::newRow("a value the element cannot take")
        << QJsonValue(QJsonArray { QJsonObject { { "setValue", "pump2.speed" }, { "value", "fast" }, { "at", 4 } } })
        << "alarmScript[0].value: expected a number";
    // "state" is a whole number, and a list with a single number in it is not unpacked.
    QTest::newRow("a list for a whole number") << QJsonValue(QJsonArray {
        QJsonObject { { "came", "pump1.state" }, { "range", 1 }, { "value", QJsonArray { 3 } }, { "at", 1 } } })
                                               << "alarmScript[0].value: expected a whole number, got a list";
}

void tst_AlertScript::refusedScriptsNameThePlace()
{
    QFETCH(QJsonValue, script);
    QFETCH(QString, error);
    QString loaded;
    // A correct project with one waiting step goes in first, so that there is something a refused
    // load could damage.
    QVERIFY2(
        load(project(QJsonArray { QJsonObject { { "came", "pump2.state" }, { "range", 1 }, { "at", 0 } } }), loaded),
        qPrintable(loaded));

    QJsonObject root = project(QJsonArray());
    root.insert("alarmScript", script);
    QString message;
    QVERIFY(!load(root, message));
    // Only a part is compared, so the loader may put more text around the message.
    QVERIFY2(message.contains(error), qPrintable(message));
    // The running project and its script stay as they were.
    QVERIFY(dispatchUntil([] { return SimRuntime::instance().pendingEvents() == 0; }));
    // The step that was waiting before the refused load still runs, and it runs once.
    QCOMPARE(historyText("pump2"), QStringLiteral("C1"));
    // Most rows name pump1 in their steps, so any record here would come from a refused script.
    QCOMPARE(historyText("pump1"), QString());
}

void tst_AlertScript::newProjectStopsTheSteps()
{
    QString error;
    // "every" without "times" has no end, so the step would go on for as long as its project is
    // loaded.
    QVERIFY2(
        load(project(QJsonArray { QJsonObject { { "came", "pump1.state" }, { "range", 1 }, { "every", 1 } } }), error),
        qPrintable(error));
    // Waits for a first record, which proves that the old step was really running before it is
    // replaced.
    QVERIFY(dispatchUntil([] { return !SimAlerts::instance().history().isEmpty(); }));
    QVERIFY2(load(project(QJsonArray()), error), qPrintable(error));
    // If the endless step outlived its project, an event would stay pending and this would time
    // out.
    QVERIFY(dispatchUntil([] { return SimRuntime::instance().pendingEvents() == 0; }));
    // The records of the old project are gone as well, and no late step has added a new one.
    QCOMPARE(SimAlerts::instance().history().size(), 0);
}

void tst_AlertScript::scriptFileRunsOnTheInstalledProject()
{
    QString error;
    QVERIFY2(load(project(QJsonArray()), error), qPrintable(error));
    // The directory is deleted with this object, so it has to live until the script has been
    // loaded.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("alarms.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file holds nothing but the "alarmScript" section. The data points it names come from the
    // project loaded above.
    file.write(QJsonDocument(
        QJsonObject {
            { "alarmScript", QJsonArray { QJsonObject { { "came", "pump2.state" }, { "range", 2 }, { "at", 0 } } } } })
                   .toJson());
    // Closing writes out the buffered text, which loadScript() then reads through the path.
    file.close();

    QVERIFY2(SimAlerts::instance().loadScript(path, error), qPrintable(error));
    QVERIFY(dispatchUntil([] { return SimRuntime::instance().pendingEvents() == 0; }));
    QCOMPARE(historyText("pump2"), QStringLiteral("C2"));

    // A file that does not exist is reported by the return value, with its name in the error text.
    QVERIFY(!SimAlerts::instance().loadScript(dir.filePath(QStringLiteral("missing.json")), error));
    QVERIFY(error.contains(QLatin1String("missing.json")));
}

void tst_AlertScript::demoAlarmsFitTheDemoProject()
{
    const QString project = QFINDTESTDATA("../../platform/demo/demo-project.json");
    const QString alarms = QFINDTESTDATA("../../platform/demo/demo-alarms.json");
    // QFINDTESTDATA gives an empty string for a file it cannot find, so a wrong path shows up here
    // and not as a loading error.
    QVERIFY(!project.isEmpty() && !alarms.isEmpty());
    QString error;
    QVERIFY2(SimProjectLoader::loadFile(project, error), qPrintable(error));
    // The demo project carries the alarm script itself, so that it is live as loaded.
    QVERIFY(SimRuntime::instance().pendingEvents() > 0);
    // The separate alarm file must also fit the data points and ranges of the demo project, or
    // loading it is refused.
    QVERIFY2(SimAlerts::instance().loadScript(alarms, error), qPrintable(error));
    QVERIFY(SimRuntime::instance().pendingEvents() > 0);
}

// Creates a QCoreApplication without a GUI, so the test also runs where there is no display.
QTEST_GUILESS_MAIN(tst_AlertScript)
#include "tst_AlertScript.moc"
