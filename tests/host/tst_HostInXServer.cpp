#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The real host in a real X server (Xvfb, started here on a free display): what the screen shows, read from the
// X server's pixels and from the host's dump, and what a click on it does (xdotool). Skipped only when Xvfb or
// xdotool is not installed.
class tst_HostInXServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void showsBlinkingAlarmColoursNewestFirst();
    void acknowledgedAlarmStopsBlinking();

private:
    // The demo project with its folders made absolute and the given alarm script, written to `name` in the
    // test's folder; its path, empty on failure.
    QString writeProject(const QString& name, const QJsonArray& script);
    // For the host: this test's X server, no GL.
    QProcessEnvironment hostEnvironment() const;
    // How many pixels along the row's middle show the colour.
    static int count(const QImage& image, const QJsonObject& row, QRgb colour);

    QProcess m_xvfb;
    QString m_xdotool;
    QString m_display;
    QString m_host;
    QTemporaryDir m_dir;
};

void tst_HostInXServer::initTestCase()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        QSKIP("Xvfb is not installed (Debian package xvfb)");
    m_xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (m_xdotool.isEmpty())
        QSKIP("xdotool is not installed (Debian package xdotool)");
    const QString buildDir = qEnvironmentVariable("ALARMSCREEN_BUILD_DIR");
    QVERIFY2(!buildDir.isEmpty(), "ALARMSCREEN_BUILD_DIR is not set");
    m_host = buildDir + QStringLiteral("/bin/alarmscreen-host");
    QVERIFY2(QFileInfo(m_host).isExecutable(), qPrintable(m_host));
    QVERIFY(m_dir.isValid());

    // -displayfd: the server takes the first free display number and writes it to its standard output.
    m_xvfb.start(xvfb,
        { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
            QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp") });
    QVERIFY2(m_xvfb.waitForStarted(5000), qPrintable(m_xvfb.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(m_xvfb.canReadLine() || m_xvfb.state() != QProcess::Running, 10000);
    const QByteArray number = m_xvfb.readLine().trimmed();
    QVERIFY2(!number.isEmpty(), m_xvfb.readAllStandardError().constData());
    m_display = QStringLiteral(":") + QString::fromLatin1(number);
}

void tst_HostInXServer::cleanupTestCase()
{
    if (m_xvfb.state() != QProcess::NotRunning) {
        m_xvfb.terminate();
        if (!m_xvfb.waitForFinished(5000))
            m_xvfb.kill();
    }
}

QString tst_HostInXServer::writeProject(const QString& name, const QJsonArray& script)
{
    QFile demo(QFINDTESTDATA("../../platform/demo/demo-project.json"));
    if (!demo.open(QIODevice::ReadOnly))
        return QString();
    QJsonObject project = QJsonDocument::fromJson(demo.readAll()).object();
    const QDir demoDir = QFileInfo(demo).absoluteDir();
    project.insert(QStringLiteral("projectPaths"), QJsonArray { demoDir.absoluteFilePath(QStringLiteral("project")) });
    project.insert(QStringLiteral("productPath"), demoDir.absoluteFilePath(QStringLiteral("product")));
    project.insert(QStringLiteral("alarmScript"), script);
    const QString file = m_dir.filePath(name);
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(project).toJson()) <= 0)
        return QString();
    return file;
}

QProcessEnvironment tst_HostInXServer::hostEnvironment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    // The host draws no OpenGL: loading the machine's GL driver would only add that driver's leaks to the run.
    environment.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
    return environment;
}

int tst_HostInXServer::count(const QImage& image, const QJsonObject& row, QRgb colour)
{
    const int y = row.value(QStringLiteral("y")).toInt();
    int found = 0;
    for (int x = row.value(QStringLiteral("x")).toInt(); x < qMin(image.width(), 600); ++x)
        found += (image.pixel(x, y) & 0xffffff) == (colour & 0xffffff) ? 1 : 0;
    return found;
}

// Two alarms of the demo project: pump1 in the blinking colour of an unacknowledged CAME alarm, then tank1, which
// its script acknowledges, in a steady warning colour. Screenshots half a blink period apart, the first of both
// pages: while the host takes one, the blink timer's ticks wait, so under load the phase may stay over a few
// screenshots, but not over all of them.
void tst_HostInXServer::showsBlinkingAlarmColoursNewestFirst()
{
    const int Shots = 8;
    const QString projectFile = writeProject(QStringLiteral("two-alarms.json"),
        QJsonArray { QJsonObject { { "came", "pump1.state" }, { "range", 1 }, { "at", 0 } },
            QJsonObject { { "came", "tank1.level" }, { "range", 1 }, { "at", 300 } },
            QJsonObject { { "ack", "tank1.level" }, { "at", 400 } } });
    QVERIFY(!projectFile.isEmpty());

    QProcess host;
    host.setProcessEnvironment(hostEnvironment());
    QStringList arguments { QStringLiteral("--project"), projectFile, QStringLiteral("--dump"),
        QStringLiteral("--after"), QStringLiteral("1500") };
    for (int shot = 0; shot < Shots; ++shot) {
        arguments << QStringLiteral("--screenshot")
                  << m_dir.filePath(
                         shot == 0 ? QStringLiteral("shot0-%p.png") : QStringLiteral("shot%1-screen.png").arg(shot));
    }
    host.start(m_host, arguments);
    QVERIFY(host.waitForFinished(60000));
    const QByteArray err = host.readAllStandardError();
    QCOMPARE(host.exitStatus(), QProcess::NormalExit);
    QVERIFY2(host.exitCode() == 0, err.constData());

    const QJsonObject dump = QJsonDocument::fromJson(host.readAllStandardOutput()).object();
    QCOMPARE(dump.value(QStringLiteral("problems")).toArray(), QJsonArray());
    const QJsonObject screen = dump.value(QStringLiteral("screen")).toObject();
    QCOMPARE(screen.value(QStringLiteral("panel")).toString(), QStringLiteral("DemoPanel"));
    const QJsonArray rows = screen.value(QStringLiteral("visibleRows")).toArray();
    QCOMPARE(rows.size(), 2);
    const QJsonObject newest = rows.at(0).toObject();
    const QJsonObject oldest = rows.at(1).toObject();
    QCOMPARE(newest.value(QStringLiteral("cells")).toArray().at(2).toString(), QStringLiteral("System1:tank1.level"));
    QCOMPARE(oldest.value(QStringLiteral("cells")).toArray().at(2).toString(), QStringLiteral("System1:pump1.state"));
    QCOMPARE(oldest.value(QStringLiteral("backgroundName")).toString(), QStringLiteral("AlarmCameUnack"));

    // Along each row's middle: the acknowledged warning's colour stays; the unacknowledged alarm blinks between red
    // and white.
    const QRgb warning = qRgb(255, 204, 0);
    const QRgb red = qRgb(255, 0, 0);
    const QRgb white = qRgb(255, 255, 255);
    QVector<int> redCounts;
    QVector<int> whiteCounts;
    for (int shot = 0; shot < Shots; ++shot) {
        const QImage image(m_dir.filePath(QStringLiteral("shot%1-screen.png").arg(shot)));
        QVERIFY(!image.isNull());
        if (shot == 0)
            QCOMPARE(QImage(m_dir.filePath(QStringLiteral("shot0-statistics.png"))).size(), image.size());
        QVERIFY2(count(image, newest, warning) > 300, qPrintable(QString::number(count(image, newest, warning))));
        redCounts.append(count(image, oldest, red));
        whiteCounts.append(count(image, oldest, white));
    }
    QStringList reds;
    QStringList whites;
    for (int shot = 0; shot < Shots; ++shot) {
        reds.append(QString::number(redCounts[shot]));
        whites.append(QString::number(whiteCounts[shot]));
    }
    const QString counts = QStringLiteral("red pixels %1, white pixels %2").arg(reds.join('/'), whites.join('/'));
    qInfo("%s", qPrintable(counts));
    QVERIFY2(*std::max_element(redCounts.begin(), redCounts.end()) > 300, qPrintable(counts));
    QVERIFY2(*std::min_element(redCounts.begin(), redCounts.end()) == 0, qPrintable(counts));
}

// An operator clicks "Acknowledge all" on the tool bar: the alarm that blinked red and white stays red. The host takes
// a screenshot every 500 ms (bitmaps: cheap to write, so that the host's blink timer keeps its pace), as many as the
// test may need on a loaded machine, where the blink phases may stretch over several screenshots. The test clicks once
// it has seen both colours, and judges the screenshots after the click by the blink phases it saw before: the row has
// stopped blinking when it stays red over a run of screenshots longer than two of the longest phases it saw.
void tst_HostInXServer::acknowledgedAlarmStopsBlinking()
{
    const int Shots = 24;
    const int MinimumSteadyShots = 6; // three seconds: the blink period is one
    const QString projectFile = writeProject(QStringLiteral("one-alarm.json"),
        QJsonArray { QJsonObject { { "came", "pump1.state" }, { "range", 1 }, { "at", 0 } } });
    QVERIFY(!projectFile.isEmpty());

    QProcess host;
    host.setProcessEnvironment(hostEnvironment());
    QStringList arguments { QStringLiteral("--project"), projectFile, QStringLiteral("--dump"),
        QStringLiteral("--after"), QStringLiteral("1500") };
    const auto shotFile = [this](int shot) { return m_dir.filePath(QStringLiteral("ack%1.bmp").arg(shot)); };
    for (int shot = 0; shot < Shots; ++shot)
        arguments << QStringLiteral("--screenshot") << shotFile(shot);
    host.start(m_host, arguments);
    QVERIFY(host.waitForStarted());

    // The dump comes with the first screenshot: where the row and the tool button are.
    QByteArray out;
    QJsonObject dump;
    QTRY_VERIFY_WITH_TIMEOUT(
        (out += host.readAllStandardOutput(), dump = QJsonDocument::fromJson(out).object(), !dump.isEmpty())
            || host.state() == QProcess::NotRunning,
        30000);
    const QJsonObject screen = dump.value(QStringLiteral("screen")).toObject();
    const QJsonArray rows = screen.value(QStringLiteral("visibleRows")).toArray();
    QCOMPARE(rows.size(), 1);
    const QJsonObject row = rows.at(0).toObject();
    QCOMPARE(row.value(QStringLiteral("backgroundName")).toString(), QStringLiteral("AlarmCameUnack"));
    const QJsonObject button
        = screen.value(QStringLiteral("toolButtons")).toObject().value(QStringLiteral("Acknowledge all")).toObject();
    QVERIFY2(!button.isEmpty(), out.constData());

    // Each screenshot as "R" (steady red), "W" (white) or "?" (neither: half painted or half written), read once it is
    // complete: a screenshot is done when the next one exists or the host has ended.
    const QRgb red = qRgb(255, 0, 0);
    const QRgb white = qRgb(255, 255, 255);
    QString seen;
    const auto readShots = [&] {
        while (seen.size() < Shots
            && (QFileInfo::exists(shotFile(seen.size() + 1)) || host.state() == QProcess::NotRunning)) {
            const QImage image(shotFile(seen.size()));
            const int reds = image.isNull() ? 0 : count(image, row, red);
            const int whites = image.isNull() ? 0 : count(image, row, white);
            seen += reds > 300 && whites == 0 ? QLatin1Char('R') : whites > 300 ? QLatin1Char('W') : QLatin1Char('?');
        }
        return seen;
    };
    // Blinking: red and white, however long the machine takes to show both.
    QTRY_VERIFY_WITH_TIMEOUT((readShots().contains(QLatin1Char('R')) && seen.contains(QLatin1Char('W')))
            || host.state() == QProcess::NotRunning,
        60000);
    const int clickedAfter = seen.size();
    QVERIFY2(seen.contains(QLatin1Char('R')) && seen.contains(QLatin1Char('W')), qPrintable(seen));
    QVERIFY2(clickedAfter < Shots - MinimumSteadyShots, qPrintable(seen));

    // The click, and the pointer away from the tool bar again.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    const auto xdotool = [this, &environment](const QStringList& commands, QByteArray& output) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(m_xdotool, commands);
        const bool done
            = process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        output = process.readAllStandardOutput() + process.readAllStandardError();
        return done;
    };
    QByteArray window;
    QVERIFY2(xdotool({ QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                         QString::number(host.processId()) },
                 window),
        window.constData());
    window = window.split('\n').first();
    QByteArray clicked;
    QVERIFY2(
        xdotool({ QStringLiteral("mousemove"), QStringLiteral("--window"), QString::fromLatin1(window),
                    QString::number(button.value(QStringLiteral("x")).toInt()),
                    QString::number(button.value(QStringLiteral("y")).toInt()), QStringLiteral("click"),
                    QStringLiteral("1"), QStringLiteral("mousemove"), QStringLiteral("1270"), QStringLiteral("790") },
            clicked),
        clicked.constData());

    QVERIFY(host.waitForFinished(120000));
    const QByteArray err = host.readAllStandardError();
    QCOMPARE(host.exitStatus(), QProcess::NormalExit);
    QVERIFY2(host.exitCode() == 0, err.constData());
    readShots();
    QCOMPARE(seen.size(), Shots);

    // Before the click: the longest run of one colour, the blink phase as this machine showed it. After it: the
    // screenshots end in a run of steady red longer than two such phases, and at least three seconds long.
    int longestPhase = 1;
    for (int shot = 1, run = 1; shot < clickedAfter; ++shot) {
        run = seen.at(shot) == seen.at(shot - 1) ? run + 1 : 1;
        longestPhase = qMax(longestPhase, run);
    }
    int steady = 0;
    while (steady < Shots - clickedAfter && seen.at(Shots - 1 - steady) == QLatin1Char('R'))
        ++steady;
    const QString shots = QStringLiteral("screenshots %1 (clicked after %2, longest phase %3, steady %4)")
                              .arg(seen)
                              .arg(clickedAfter)
                              .arg(longestPhase)
                              .arg(steady);
    qInfo("%s", qPrintable(shots));
    QVERIFY2(steady >= qMax(MinimumSteadyShots, 2 * longestPhase + 1), qPrintable(shots));
}

QTEST_GUILESS_MAIN(tst_HostInXServer)
#include "tst_HostInXServer.moc"
