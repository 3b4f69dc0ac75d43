#include "DemoProjectCopy.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The panel host as a user runs it over the demo project, off screen: its dump of both pages, its options, and a
// failure for every input it cannot serve.
class tst_PanelHost : public QObject
{
    // How much faster than the demo the copies of the demo run their steps.
    static constexpr int SpeedUp = 10;

    Q_OBJECT

private slots:
    void initTestCase();
    void dumpsTheDemoCells();
    void demoAcknowledgementShowsInTheRowsColour();
    void savesAScreenshot_data();
    void savesAScreenshot();
    void showsApplyConfigErrors();
    void refusesBadOptions_data();
    void refusesBadOptions();
    void runsWithoutDisplay();
    void saysNothingBesideItsWork();
    void reportsMissingColourDatabase();
    void reportsDamagedColourDatabase_data();
    void reportsDamagedColourDatabase();
    void sleepsWhenIdle();
    void screenWithoutOracleArchiveSaysSo();
    void refusesHugeTextsWithoutEchoingThem_data();
    void refusesHugeTextsWithoutEchoingThem();
    void refusesAScriptValueTheElementCannotTake();

private:
    // Runs the host with `arguments`; its exit code, standard output and error.
    int run(const QStringList& arguments, QByteArray* out = nullptr, QByteArray* err = nullptr,
        bool withoutDisplay = false);

    // The demo project, written to `file`, with the alarm script's steps up to `untilMs`, each run once and ten times
    // as fast: after the last step nothing changes.
    static bool writeDemoProjectUntil(int untilMs, const QString& file);
    // Sets the value of the element `dpe` ("FilterAll.FilterJSON") in the project file.
    static bool setElementValue(const QString& file, const QString& dpe, const QJsonValue& value);

    QString m_host;
};

void tst_PanelHost::initTestCase()
{
    const QString buildDir = qEnvironmentVariable("ALARMSCREEN_BUILD_DIR");
    QVERIFY2(!buildDir.isEmpty(), "ALARMSCREEN_BUILD_DIR is not set");
    m_host = buildDir + QStringLiteral("/bin/alarmscreen-host");
    QVERIFY2(QFileInfo(m_host).isExecutable(), qPrintable(m_host));
}

bool tst_PanelHost::writeDemoProjectUntil(int untilMs, const QString& file)
{
    const QString demo = QFINDTESTDATA("../../platform/demo/demo-project.json");
    return DemoProjectCopy::write(demo, file, DemoProjectCopy::scriptUntil(demo, untilMs, SpeedUp));
}

bool tst_PanelHost::setElementValue(const QString& file, const QString& dpe, const QJsonValue& value)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QJsonObject project = QJsonDocument::fromJson(in.readAll()).object();
    in.close();
    const QString dp = dpe.section(QLatin1Char('.'), 0, 0);
    const QString element = dpe.section(QLatin1Char('.'), 1);
    QJsonArray dps = project.value(QStringLiteral("dps")).toArray();
    bool found = false;
    for (int i = 0; i < dps.size(); ++i) {
        QJsonObject entry = dps.at(i).toObject();
        if (entry.value(QStringLiteral("name")).toString() != dp)
            continue;
        QJsonObject elements = entry.value(QStringLiteral("elements")).toObject();
        elements.insert(element, QJsonObject { { QStringLiteral("value"), value } });
        entry.insert(QStringLiteral("elements"), elements);
        dps.replace(i, entry);
        found = true;
    }
    project.insert(QStringLiteral("dps"), dps);
    return found && in.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && in.write(QJsonDocument(project).toJson(QJsonDocument::Compact)) > 0;
}

int tst_PanelHost::run(const QStringList& arguments, QByteArray* out, QByteArray* err, bool withoutDisplay)
{
    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR")); // as in a root session, whatever this one has
    if (withoutDisplay) {
        // As on a machine without display: the host has to find out itself.
        for (const char* name : { "QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY" })
            environment.remove(QLatin1String(name));
    } else {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    host.setProcessEnvironment(environment);
    host.start(m_host, arguments);
    if (!host.waitForFinished(120000)) {
        host.kill();
        host.waitForFinished();
        return -1;
    }
    if (out)
        *out = host.readAllStandardOutput();
    if (err)
        *err = host.readAllStandardError();
    return host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1;
}

// The demo alarm script raises six alarms in its first 6 s: pump1 (priority 80), tank1 (50), valve1 (70), System2's
// pump1 (40), a BRISOL device (110) and pump2 (80), none acknowledged. The host runs the demo project with only those
// steps, ten times as fast, so that a slow start cannot let a later step in before the dump; 1.4 s after the last one
// the cells count them, and "All" counts what the host's alarm table shows.
void tst_PanelHost::dumpsTheDemoCells()
{
    QByteArray out;
    QByteArray err;
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("demo-first-six-seconds.json"));
    QVERIFY(writeDemoProjectUntil(6000, project));
    QCOMPARE(run({ QStringLiteral("--project"), project, QStringLiteral("--dump"), QStringLiteral("--after"),
                     QStringLiteral("2000") },
                 &out, &err),
        0);
    QJsonParseError parseError;
    const QJsonObject dump = QJsonDocument::fromJson(out, &parseError).object();
    QVERIFY2(parseError.error == QJsonParseError::NoError, out.constData());

    const QJsonObject statistics = dump.value(QStringLiteral("statistics")).toObject();
    const QJsonObject cells = statistics.value(QStringLiteral("cells")).toObject();
    QCOMPARE(cells.keys(), (QStringList { "FilterAll", "FilterHighPrio", "FilterPumps" }));
    for (const QJsonValue& cell : cells)
        QVERIFY2(!cell.toObject().contains(QStringLiteral("error")), err.constData());
    QCOMPARE(dump.value(QStringLiteral("problems")).toArray(), QJsonArray());

    auto counts = [&cells](const QString& id) {
        const QJsonObject cell = cells.value(id).toObject();
        QStringList parts { cell.value(QStringLiteral("%{name}")).toString() };
        for (const char* key : { "%{total}", "%{came}", "%{went}", "%{notAck}" })
            parts << QString::number(cell.value(QLatin1String(key)).toInt(-1));
        return parts.join(QLatin1Char(' '));
    };
    QCOMPARE(counts(QStringLiteral("FilterAll")), QStringLiteral("All 6 6 0 6"));
    QCOMPARE(counts(QStringLiteral("FilterPumps")), QStringLiteral("Pumps 3 3 0 3"));
    QCOMPARE(counts(QStringLiteral("FilterHighPrio")), QStringLiteral("High priority 3 3 0 3"));
    QCOMPARE(statistics.value(QStringLiteral("tableRows")).toInt(), 6);
    // What each cell shows, through the view set's templates.
    const QJsonObject all = cells.value(QStringLiteral("FilterAll")).toObject();
    QCOMPARE(all.value(QStringLiteral("text")).toString(), QStringLiteral("All: 6 (6)"));
    QVERIFY2(all.value(QStringLiteral("toolTip")).toString().startsWith(QStringLiteral("came 6, went 0, newest ")),
        qPrintable(all.value(QStringLiteral("toolTip")).toString()));

    // The alarm screen shows the same six alarms, newest first, in their alarm colours.
    const QJsonObject screen = dump.value(QStringLiteral("screen")).toObject();
    QCOMPARE(screen.value(QStringLiteral("panel")).toString(), QStringLiteral("DemoPanel"));
    QCOMPARE(screen.value(QStringLiteral("sourceMode")).toString(), QStringLiteral("Online"));
    QCOMPARE(screen.value(QStringLiteral("alarmsShown")).toInt(), 6);
    const QJsonArray rows = screen.value(QStringLiteral("visibleRows")).toArray();
    QCOMPARE(rows.size(), 6);
    QStringList elements;
    QStringList times;
    for (const QJsonValue& row : rows) {
        const QJsonArray cellTexts = row.toObject().value(QStringLiteral("cells")).toArray();
        times.append(cellTexts.at(0).toString());
        elements.append(cellTexts.at(2).toString());
        // Each row in a colour of the colour database, never the black of an unknown name.
        const QString background = row.toObject().value(QStringLiteral("background")).toArray().at(0).toString();
        QVERIFY2(background != QLatin1String("#000000") && !background.isEmpty(), qPrintable(background));
    }
    // Every action of the screen in sight at the window's width, none behind an overflow arrow.
    QCOMPARE(screen.value(QStringLiteral("toolButtons")).toObject().keys(),
        (QStringList { "Acknowledge all", "Acknowledge selected", "Collapse all", "Expand all", "Export to CSV…",
            "Group by system and priority", "System connections…" }));
    // pump2 came last and pump1 first. Steps that a loaded host runs in one pass get one millisecond, and rows of one
    // time keep the model's order: each is found by its time.
    const int pump2 = elements.indexOf(QStringLiteral("System1:pump2.state"));
    const int pump1 = elements.indexOf(QStringLiteral("System1:pump1.state"));
    QVERIFY2(pump2 >= 0 && pump1 >= 0, qPrintable(elements.join(' ')));
    QCOMPARE(times.at(pump2), times.first());
    QCOMPARE(times.at(pump1), times.last());
    QVERIFY(times.first() > times.last());
    QStringList sorted = times;
    std::sort(sorted.begin(), sorted.end(), std::greater<QString>());
    QCOMPARE(times, sorted);
}

// The demo's script acknowledges valve1's alarm at 10 s (here at 1 s): its row says so in the steady colour of an
// acknowledged CAME alarm, while pump1's, never acknowledged, keeps the blinking one.
void tst_PanelHost::demoAcknowledgementShowsInTheRowsColour()
{
    QByteArray out;
    QByteArray err;
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("demo-first-ten-seconds.json"));
    QVERIFY(writeDemoProjectUntil(10000, project));
    QCOMPARE(run({ QStringLiteral("--project"), project, QStringLiteral("--dump"), QStringLiteral("--after"),
                     QStringLiteral("2500") },
                 &out, &err),
        0);
    QStringList rows;
    const QJsonObject screen = QJsonDocument::fromJson(out).object().value(QStringLiteral("screen")).toObject();
    for (const QJsonValue& value : screen.value(QStringLiteral("visibleRows")).toArray()) {
        const QJsonObject row = value.toObject();
        const QJsonArray cells = row.value(QStringLiteral("cells")).toArray();
        const QString element = cells.at(2).toString();
        if (element == QLatin1String("System1:valve1.fault") || element == QLatin1String("System1:pump1.state"))
            rows.append(QStringLiteral("%1 %2 %3 %4")
                            .arg(element, cells.at(4).toString(), cells.at(5).toString(),
                                row.value(QStringLiteral("backgroundName")).toString()));
    }
    QCOMPARE(rows,
        (QStringList { "System1:valve1.fault CAME Yes AlarmCameAck", "System1:pump1.state CAME No AlarmCameUnack" }));
}

// The suffix of the name chooses the format; the file's first bytes tell which was written.
void tst_PanelHost::savesAScreenshot_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("start");
    QTest::newRow("png") << "host.png" << QByteArray("\x89PNG");
    QTest::newRow("no suffix") << "host" << QByteArray("\x89PNG");
    QTest::newRow("jpg") << "host.JPG" << QByteArray("\xff\xd8\xff");
    QTest::newRow("bmp") << "host.bmp" << QByteArray("BM");
}

void tst_PanelHost::savesAScreenshot()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, start);
    QTemporaryDir dir;
    const QString file = dir.filePath(name);
    QByteArray err;
    QCOMPARE(run({ QStringLiteral("--screenshot"), file, QStringLiteral("--after"), QStringLiteral("100"),
                     QStringLiteral("--orientation"), QStringLiteral("horizontal"), QStringLiteral("--spoiler"),
                     QStringLiteral("--set"), QStringLiteral("StatisticsSet1") },
                 nullptr, &err),
        0);
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.read(start.size()), start);
    written.close();
    if (start.startsWith("\x89PNG")) {
        const QImage image(file, "png");
        QVERIFY(image.width() > 100 && image.height() > 100);
    }
}

// A view set whose layout does not parse: the host runs on and says why the grid is empty.
void tst_PanelHost::showsApplyConfigErrors()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("project.json"));
    QFile project(file);
    QVERIFY(project.open(QIODevice::WriteOnly));
    project.write(R"({
        "systems": [{"number": 1, "name": "System1", "own": true}],
        "types": [{"name": "MrnPellStatisticsSet", "elements": [
            {"path": "SetName", "type": "text"}, {"path": "ConfigDp", "type": "text"},
            {"path": "SetJSON", "type": "text"}]}],
        "dps": [{"name": "BadSet", "type": "MrnPellStatisticsSet", "elements": {
            "SetName": {"value": "Bad"}, "ConfigDp": {"value": "Screen"}, "SetJSON": {"value": "{\"grid\": ["}}}]
    })");
    project.close();
    QByteArray out;
    QByteArray err;
    // Problems at dump time fail the run.
    QCOMPARE(run({ QStringLiteral("--project"), file, QStringLiteral("--dump"), QStringLiteral("--after"),
                     QStringLiteral("100") },
                 &out, &err),
        3);
    const QJsonObject dump = QJsonDocument::fromJson(out).object();
    QCOMPARE(
        dump.value(QStringLiteral("statistics")).toObject().value(QStringLiteral("cells")).toObject(), QJsonObject());
    const QStringList problems = dump.value(QStringLiteral("problems")).toVariant().toStringList();
    const QStringList failed = problems.filter(QStringLiteral("applyConfig of BadSet failed: "));
    QCOMPARE(failed.size(), 1);
    QVERIFY(failed.first().size() > QStringLiteral("applyConfig of BadSet failed: ").size());
    QVERIFY(QString::fromUtf8(err).contains(failed.first()));
}

void tst_PanelHost::refusesBadOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown orientation") << QStringList { "--orientation", "diagonal" } << 2
                                         << "unknown orientation diagonal";
    QTest::newRow("bad delay") << QStringList { "--dump", "--after", "soon" } << 2 << "--after needs";
    QTest::newRow("delay beyond a day") << QStringList { "--dump", "--after", "2147483647" } << 2
                                        << "--after needs a number of milliseconds from 0 to 86400000";
    QTest::newRow("negative delay") << QStringList { "--dump", "--after", "-1" } << 2
                                    << "--after needs a number of milliseconds from 0 to 86400000";
    QTest::newRow("missing project") << QStringList { "--project", "/nonexistent/project.json", "--dump" } << 1
                                     << "cannot load project /nonexistent/project.json";
    QTest::newRow("missing library") << QStringList { "--ewo", "/nonexistent/x.ewo", "--dump" } << 1
                                     << "cannot load /nonexistent/x.ewo: no such file";
    QTest::newRow("unknown option") << QStringList { "--colour", "red" } << 2 << "Unknown option 'colour'";
    QTest::newRow("unknown page") << QStringList { "--page", "tables", "--dump" } << 2 << "unknown page tables";
    QTest::newRow("wait without output") << QStringList { "--after", "500" } << 2
                                         << "--after needs --dump or --screenshot FILE";
    QTest::newRow("nothing to show") << QStringList {} << 2 << "give --dump or --screenshot FILE";
    QTest::newRow("empty project name") << QStringList { "--project", "", "--dump" } << 2
                                        << "--project needs a file name";
    QTest::newRow("blank project name") << QStringList { "--project", " ", "--dump" } << 2
                                        << "--project needs a file name";
    const QString readme = QFINDTESTDATA("../../README.md");
    QTest::newRow("not a project file")
        << QStringList { "--project", readme, "--dump" } << 1
        << QStringLiteral("cannot load project %1: not a project file (a project is a JSON object): offset ")
               .arg(readme);
    // Refused before the wait: a run that fails after it would take 30 s.
    QTest::newRow("screenshot folder not writable") << QStringList { "--screenshot", "/proc/shot.png", "--after",
        "30000" } << 2 << "cannot save a screenshot to /proc/shot.png: no file can be made in the folder /proc (";
    QTest::newRow("empty screenshot name")
        << QStringList { "--screenshot", "" } << 2 << "--screenshot needs a file name";
    QTest::newRow("screenshot folder missing")
        << QStringList { "--screenshot", "/nonexistent/shot.png" } << 2
        << "cannot save a screenshot to /nonexistent/shot.png: the folder /nonexistent does not exist";
    QTest::newRow("screenshot format unknown")
        << QStringList { "--screenshot", "/nonexistent/shot.xyz" } << 2
        << "cannot save a screenshot as /nonexistent/shot.xyz: no image format of that suffix (the host writes ";
    QTest::newRow("unknown screen configuration")
        << QStringList { "--screen-config", "Nope", "--dump" } << 1
        << "--screen-config Nope: no such alarm screen configuration (the project's alarm screen configurations: "
           "AlarmScreen1, AlarmScreenOracle)";
    QTest::newRow("filter as screen configuration")
        << QStringList { "--screen-config", "FilterAll", "--dump" } << 1
        << "--screen-config FilterAll: a data point of type MrnPellFilter, not an alarm screen configuration";
    QTest::newRow("unknown view set") << QStringList { "--set", "NoSuchSet", "--dump" } << 1
                                      << "--set NoSuchSet: no such view set (the project's view sets: StatisticsSet1)";
    QTest::newRow("filter as view set")
        << QStringList { "--set", "FilterAll", "--dump" } << 1
        << "--set FilterAll: a data point of type MrnPellFilter, not a view set (the project's view sets: "
           "StatisticsSet1)";
}

void tst_PanelHost::refusesBadOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QByteArray err;
    QTEST(run(arguments, nullptr, &err), "code");
    QVERIFY2(QString::fromUtf8(err).contains(message), err.constData());
    // The host's own words only, once.
    QVERIFY2(!err.contains("QFSFileEngine"), err.constData());
    QCOMPARE(err.count(message.toUtf8()), 1);
}

// Without a display (and no platform chosen) the host reads its options and runs off screen by itself.
void tst_PanelHost::runsWithoutDisplay()
{
    QByteArray out;
    QByteArray err;
    QCOMPARE(run({ QStringLiteral("--help") }, &out, &err, true), 0);
    QVERIFY2(out.contains("--page") && out.contains("--screenshot"), out.constData());
    QCOMPARE(run({ QStringLiteral("--dump"), QStringLiteral("--after"), QStringLiteral("100") }, &out, &err, true), 0);
    QVERIFY2(QJsonDocument::fromJson(out).object().contains(QStringLiteral("screen")), err.constData());
}

// A run without problems writes nothing on standard error of its own, of the platform stand-in or of what Qt says
// about the off-screen platform and the session; the closing included.
void tst_PanelHost::saysNothingBesideItsWork()
{
    QTemporaryDir dir;
    QByteArray out;
    QByteArray err;
    QCOMPARE(run({ QStringLiteral("--dump"), QStringLiteral("--screenshot"), dir.filePath(QStringLiteral("a.png")),
                     QStringLiteral("--after"), QStringLiteral("500") },
                 &out, &err),
        0);
    for (const QByteArray& line : err.split('\n')) {
        for (const char* noise : { "platform:", "propagateSizeHints", "XDG_RUNTIME_DIR" })
            QVERIFY2(!line.contains(noise), err.constData());
    }
    QVERIFY2(err.isEmpty(), err.constData());
}

// A project file copied away from its folders finds no colour database: every alarm colour would be black.
void tst_PanelHost::reportsMissingColourDatabase()
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("moved.json"));
    QVERIFY(QFile::copy(QFINDTESTDATA("../../platform/demo/demo-project.json"), copy));
    QByteArray out;
    QByteArray err;
    QCOMPARE(run({ QStringLiteral("--project"), copy, QStringLiteral("--dump"), QStringLiteral("--after"),
                     QStringLiteral("100") },
                 &out, &err),
        3);
    const QStringList problems
        = QJsonDocument::fromJson(out).object().value(QStringLiteral("problems")).toVariant().toStringList();
    QCOMPARE(problems.filter(QStringLiteral("no colour database found")).size(), 1);
    QVERIFY2(problems.first().contains(dir.path()), qPrintable(problems.join('\n')));
    QCOMPARE(err.count("no colour database found"), 1);

    // A screenshot with problems fails the same way, after saving the picture.
    const QString shot = dir.filePath(QStringLiteral("shot.png"));
    QCOMPARE(run({ QStringLiteral("--project"), copy, QStringLiteral("--screenshot"), shot, QStringLiteral("--after"),
                     QStringLiteral("100") },
                 nullptr, &err),
        3);
    QVERIFY(QFileInfo::exists(shot));
    QVERIFY2(err.contains("problems:") && err.contains("no colour database found"), err.constData());
}

// The demo's own colour database damaged: the host says so and fails, and no row comes out black on black.
void tst_PanelHost::reportsDamagedColourDatabase_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("problem");

    QFile demo(QFINDTESTDATA("../../platform/demo/project/colorDB/colorDB_demo"));
    QVERIFY(demo.open(QIODevice::ReadOnly));
    const QByteArray whole = demo.readAll();
    QByteArray random(8192, '\0');
    quint32 state = 4711; // a fixed sequence: the same bytes every run
    for (char& byte : random) {
        state = state * 1103515245u + 12345u;
        byte = char(state >> 24);
    }
    QTest::newRow("random bytes") << random << " lines not read";
    // Cut inside a line of the second half, the rest of the file lost.
    const int lineStart = whole.indexOf('\n', whole.size() / 2) + 1;
    const int lineEnd = whole.indexOf('\n', lineStart);
    QVERIFY(lineStart > 0 && lineEnd > lineStart + 4);
    QTest::newRow("cut in half") << whole.left((lineStart + lineEnd) / 2) << " line not read";
    QTest::newRow("emptied") << QByteArray() << " defines no colour";
}

void tst_PanelHost::reportsDamagedColourDatabase()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, problem);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("project.json"));
    QVERIFY(writeDemoProjectUntil(1000, file));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("project/colorDB"))));
    const QString colorDb = dir.filePath(QStringLiteral("project/colorDB/colorDB_demo"));
    QFile damaged(colorDb);
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    QCOMPARE(damaged.write(content), qint64(content.size()));
    damaged.close();
    QFile in(file);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QJsonObject project = QJsonDocument::fromJson(in.readAll()).object();
    in.close();
    project.insert(QStringLiteral("projectPaths"), QJsonArray { dir.filePath(QStringLiteral("project")) });
    QVERIFY(in.open(QIODevice::WriteOnly | QIODevice::Truncate));
    in.write(QJsonDocument(project).toJson());
    in.close();

    QByteArray out;
    QByteArray err;
    QCOMPARE(run({ QStringLiteral("--project"), file, QStringLiteral("--dump"), QStringLiteral("--after"),
                     QStringLiteral("1500") },
                 &out, &err),
        3);
    const QJsonObject dump = QJsonDocument::fromJson(out).object();
    const QStringList problems = dump.value(QStringLiteral("problems")).toVariant().toStringList();
    const QStringList damage = problems.filter(QStringLiteral("colour database file ") + colorDb);
    QCOMPARE(damage.size(), 1);
    QVERIFY2(damage.first().contains(problem), qPrintable(damage.first()));
    // Once on standard error: in the closing list.
    QCOMPARE(err.count(damage.first().toUtf8()), 1);
    QCOMPARE(problems.filter(QStringLiteral("colour names the colour database does not resolve")).size(), 1);
    QVERIFY2(err.contains("problems:"), err.constData());
    // Each file once, not each line it could not read.
    QVERIFY2(!err.contains("the syntax of color line was not recognized"), err.constData());

    // Rows whose colour names do not resolve keep the window's colours, never black.
    const QJsonArray rows
        = dump.value(QStringLiteral("screen")).toObject().value(QStringLiteral("visibleRows")).toArray();
    QVERIFY(!rows.isEmpty());
    for (const QJsonValue& row : rows) {
        const QJsonArray backgrounds = row.toObject().value(QStringLiteral("background")).toArray();
        const QJsonArray foregrounds = row.toObject().value(QStringLiteral("foreground")).toArray();
        for (int i = 0; i < backgrounds.size(); ++i) {
            const QString background = backgrounds.at(i).toString();
            QVERIFY2(background != QLatin1String("#000000")
                    && (background.isEmpty() || background != foregrounds.at(i).toString()),
                qPrintable(QJsonDocument(row.toObject()).toJson()));
        }
    }
}

// A project without alarm script has nothing to dispatch once started: the host does not wake for it.
void tst_PanelHost::sleepsWhenIdle()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("idle.json"));
    QFile demo(QFINDTESTDATA("../../platform/demo/demo-project.json"));
    QVERIFY(demo.open(QIODevice::ReadOnly));
    QJsonObject project = QJsonDocument::fromJson(demo.readAll()).object();
    project.remove(QStringLiteral("alarmScript"));
    project.insert(QStringLiteral("projectPaths"), QJsonArray { QFileInfo(demo).absolutePath() + "/project" });
    project.insert(QStringLiteral("productPath"), QFileInfo(demo).absolutePath() + "/product");
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(QJsonDocument(project).toJson());
    out.close();
    QByteArray dump;
    QByteArray err;
    QCOMPARE(run({ QStringLiteral("--project"), file, QStringLiteral("--dump"), QStringLiteral("--after"),
                     QStringLiteral("2000") },
                 &dump, &err),
        0);
    // A 20 ms timer would have woken 100 times; what remains are the start-up answers.
    const int wakeups = QJsonDocument::fromJson(dump).object().value(QStringLiteral("dispatchWakeups")).toInt(-1);
    QVERIFY2(wakeups >= 0 && wakeups < 30, qPrintable(QString::number(wakeups)));
}

// The demo's second screen reads its history from the Oracle archive, which no machine here has.
void tst_PanelHost::screenWithoutOracleArchiveSaysSo()
{
    QByteArray out;
    QByteArray err;
    QCOMPARE(run({ QStringLiteral("--screen-config"), QStringLiteral("AlarmScreenOracle"), QStringLiteral("--dump"),
                     QStringLiteral("--after"), QStringLiteral("100") },
                 &out, &err),
        0);
    const QJsonObject screen = QJsonDocument::fromJson(out).object().value(QStringLiteral("screen")).toObject();
    QVERIFY2(screen.value(QStringLiteral("notice"))
                 .toString()
                 .startsWith(QStringLiteral("No Oracle archive is configured here")),
        out.constData());
}

// A view set or a filter of 10 MB is refused; the problem is listed, the run fails, and standard error does not get
// the text back whole.
void tst_PanelHost::refusesHugeTextsWithoutEchoingThem_data()
{
    QTest::addColumn<QString>("dpe");
    QTest::addColumn<QString>("problem");
    QTest::newRow("view set") << "StatisticsSet1.SetJSON"
                              << "applyConfig of StatisticsSet1 failed: ";
    QTest::newRow("filter") << "FilterAll.FilterJSON"
                            << "filter FilterAll of the statistics cell: Error parsing filter config: ";
}

void tst_PanelHost::refusesHugeTextsWithoutEchoingThem()
{
    QFETCH(QString, dpe);
    QFETCH(QString, problem);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("project.json"));
    QVERIFY(writeDemoProjectUntil(1000, file));
    const QString huge = QStringLiteral("{\"x\": \"%1\"}").arg(QString(10 * 1024 * 1024, QLatin1Char('a')));
    QVERIFY(setElementValue(file, dpe, huge));
    QByteArray out;
    QByteArray err;
    QCOMPARE(run({ QStringLiteral("--project"), file, QStringLiteral("--dump"), QStringLiteral("--after"),
                     QStringLiteral("1500") },
                 &out, &err),
        3);
    const QJsonObject dump = QJsonDocument::fromJson(out).object();
    const QStringList problems = dump.value(QStringLiteral("problems")).toVariant().toStringList().filter(problem);
    QCOMPARE(problems.size(), 1);
    QVERIFY2(problems.first().size() > problem.size() && problems.first().size() < 1000, qPrintable(problems.first()));
    QVERIFY2(err.size() < 100000, err.left(2000).constData());
    QVERIFY2(err.contains(problems.first().toUtf8()), err.left(2000).constData());
    QVERIFY(!err.contains(QByteArray(1000, 'a')));
}

// A step of the alarm script whose value the element cannot take fails the project with the step and the reason.
void tst_PanelHost::refusesAScriptValueTheElementCannotTake()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("project.json"));
    QVERIFY(writeDemoProjectUntil(2000, file));
    QFile in(file);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QJsonObject project = QJsonDocument::fromJson(in.readAll()).object();
    in.close();
    QJsonArray script = project.value(QStringLiteral("alarmScript")).toArray();
    int step = -1;
    for (int i = 0; i < script.size() && step < 0; ++i) {
        QJsonObject entry = script.at(i).toObject();
        if (entry.value(QStringLiteral("came")).toString() == QLatin1String("pump1.state")
            && entry.contains(QStringLiteral("value"))) {
            entry.insert(QStringLiteral("value"), QJsonArray { 3 });
            script.replace(i, entry);
            step = i;
        }
    }
    QVERIFY(step >= 0);
    project.insert(QStringLiteral("alarmScript"), script);
    QVERIFY(in.open(QIODevice::WriteOnly | QIODevice::Truncate));
    in.write(QJsonDocument(project).toJson());
    in.close();

    QByteArray err;
    QCOMPARE(run({ QStringLiteral("--project"), file, QStringLiteral("--dump"), QStringLiteral("--after"),
                     QStringLiteral("1000") },
                 nullptr, &err),
        1);
    const QString expected
        = QStringLiteral("cannot load project %1: alarmScript[%2].value: expected a whole number, got a list")
              .arg(file)
              .arg(step);
    QVERIFY2(QString::fromUtf8(err).contains(expected), err.constData());
}

QTEST_MAIN(tst_PanelHost)
#include "tst_PanelHost.moc"
