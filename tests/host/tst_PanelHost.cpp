#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QDir>
#include <QFileInfo>
#include <QtTest>

// The panel host as a user runs it over the demo project: off screen, dumping every cell's statistics.
class tst_PanelHost : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void dumpsTheDemoCells();
    void savesAScreenshot();
    void showsApplyConfigErrors();
    void refusesBadOptions_data();
    void refusesBadOptions();

private:
    // Runs the host with `arguments`; its exit code, standard output and error.
    int run(const QStringList& arguments, QByteArray* out = nullptr, QByteArray* err = nullptr);

    // The demo project with its folders made absolute and only the alarm script's steps up to `untilMs`, each run
    // once, written to `file`.
    static bool writeDemoProjectUntil(int untilMs, const QString& file);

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
    QFile in(demo);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QJsonObject project = QJsonDocument::fromJson(in.readAll()).object();
    const QDir demoDir = QFileInfo(demo).absoluteDir();
    QJsonArray projectPaths;
    for (const QJsonValue& path : project.value(QStringLiteral("projectPaths")).toArray())
        projectPaths.append(demoDir.absoluteFilePath(path.toString()));
    project.insert(QStringLiteral("projectPaths"), projectPaths);
    project.insert(QStringLiteral("productPath"),
        demoDir.absoluteFilePath(project.value(QStringLiteral("productPath")).toString()));
    QJsonArray script;
    for (const QJsonValue& value : project.value(QStringLiteral("alarmScript")).toArray()) {
        QJsonObject step = value.toObject();
        const bool periodic = step.contains(QStringLiteral("every"));
        const int at = step.value(periodic ? QStringLiteral("start") : QStringLiteral("at")).toInt();
        if (at > untilMs)
            continue;
        step.remove(QStringLiteral("every"));
        step.remove(QStringLiteral("start"));
        step.insert(QStringLiteral("at"), at);
        script.append(step);
    }
    project.insert(QStringLiteral("alarmScript"), script);
    QFile out(file);
    return out.open(QIODevice::WriteOnly) && out.write(QJsonDocument(project).toJson()) > 0;
}

int tst_PanelHost::run(const QStringList& arguments, QByteArray* out, QByteArray* err)
{
    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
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
// steps, so that a slow start cannot let a later step in before the dump; after 7 s the cells count them, and "All"
// counts what the host's alarm table shows.
void tst_PanelHost::dumpsTheDemoCells()
{
    QByteArray out;
    QByteArray err;
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("demo-first-six-seconds.json"));
    QVERIFY(writeDemoProjectUntil(6000, project));
    QCOMPARE(run({ QStringLiteral("--project"), project, QStringLiteral("--dump"), QStringLiteral("--after"),
                 QStringLiteral("7000") },
                 &out, &err),
        0);
    QJsonParseError parseError;
    const QJsonObject dump = QJsonDocument::fromJson(out, &parseError).object();
    QVERIFY2(parseError.error == QJsonParseError::NoError, out.constData());

    const QJsonObject cells = dump.value(QStringLiteral("cells")).toObject();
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
    QCOMPARE(dump.value(QStringLiteral("tableRows")).toInt(), 6);
}

void tst_PanelHost::savesAScreenshot()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("host.png"));
    QCOMPARE(run({ QStringLiteral("--screenshot"), file, QStringLiteral("--after"), QStringLiteral("500"),
                 QStringLiteral("--orientation"), QStringLiteral("horizontal"), QStringLiteral("--spoiler"),
                 QStringLiteral("--set"), QStringLiteral("StatisticsSet1") }),
        0);
    QImage image(file);
    QVERIFY(!image.isNull());
    QVERIFY(image.width() > 100 && image.height() > 100);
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
    QCOMPARE(run({ QStringLiteral("--project"), file, QStringLiteral("--dump"), QStringLiteral("--after"),
                 QStringLiteral("100") },
                 &out, &err),
        0);
    const QJsonObject dump = QJsonDocument::fromJson(out).object();
    QCOMPARE(dump.value(QStringLiteral("cells")).toObject(), QJsonObject());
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
    QTest::newRow("missing project") << QStringList { "--project", "/nonexistent/project.json" } << 1
                                     << "cannot load project /nonexistent/project.json";
    QTest::newRow("missing library") << QStringList { "--ewo", "/nonexistent/x.ewo" } << 1
                                     << "cannot load /nonexistent/x.ewo";
}

void tst_PanelHost::refusesBadOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QByteArray err;
    QTEST(run(arguments, nullptr, &err), "code");
    QVERIFY2(QString::fromUtf8(err).contains(message), err.constData());
}

QTEST_MAIN(tst_PanelHost)
#include "tst_PanelHost.moc"
