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
// X server's pixels and from the host's dump. Skipped only when Xvfb is not installed.
class tst_HostInXServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void showsBlinkingAlarmColoursNewestFirst();

private:
    QProcess m_xvfb;
    QString m_display;
    QString m_host;
    QTemporaryDir m_dir;
};

void tst_HostInXServer::initTestCase()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        QSKIP("Xvfb is not installed (Debian package xvfb)");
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

// Two alarms of the demo project: pump1 in the blinking colour of an unacknowledged CAME alarm, then tank1 in a
// steady warning colour. Screenshots half a blink period apart: the blink timer's ticks may come late, so two
// neighbours can catch the same phase, but not all of them.
void tst_HostInXServer::showsBlinkingAlarmColoursNewestFirst()
{
    const int Shots = 4;
    QFile demo(QFINDTESTDATA("../../platform/demo/demo-project.json"));
    QVERIFY(demo.open(QIODevice::ReadOnly));
    QJsonObject project = QJsonDocument::fromJson(demo.readAll()).object();
    const QDir demoDir = QFileInfo(demo).absoluteDir();
    project.insert(QStringLiteral("projectPaths"), QJsonArray { demoDir.absoluteFilePath(QStringLiteral("project")) });
    project.insert(QStringLiteral("productPath"), demoDir.absoluteFilePath(QStringLiteral("product")));
    project.insert(QStringLiteral("alarmScript"),
        QJsonArray { QJsonObject { { "came", "pump1.state" }, { "range", 1 }, { "at", 0 } },
            QJsonObject { { "came", "tank1.level" }, { "range", 1 }, { "at", 300 } } });
    const QString projectFile = m_dir.filePath(QStringLiteral("two-alarms.json"));
    QFile out(projectFile);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(QJsonDocument(project).toJson());
    out.close();

    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    // The host draws no OpenGL: loading the machine's GL driver would only add that driver's leaks to the run.
    environment.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
    host.setProcessEnvironment(environment);
    QStringList arguments { QStringLiteral("--project"), projectFile, QStringLiteral("--dump"),
        QStringLiteral("--after"), QStringLiteral("1500") };
    for (int shot = 0; shot < Shots; ++shot)
        arguments << QStringLiteral("--screenshot") << m_dir.filePath(QStringLiteral("shot%1-%p.png").arg(shot));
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

    // Along each row's middle: how many pixels show a colour. The warning colour stays; the unacknowledged alarm
    // blinks between red and white.
    auto count = [](const QImage& image, const QJsonObject& row, QRgb colour) {
        const int y = row.value(QStringLiteral("y")).toInt();
        int found = 0;
        for (int x = row.value(QStringLiteral("x")).toInt(); x < qMin(image.width(), 600); ++x)
            found += (image.pixel(x, y) & 0xffffff) == (colour & 0xffffff) ? 1 : 0;
        return found;
    };
    const QRgb warning = qRgb(255, 204, 0);
    const QRgb red = qRgb(255, 0, 0);
    const QRgb white = qRgb(255, 255, 255);
    QVector<int> redCounts;
    QVector<int> whiteCounts;
    for (int shot = 0; shot < Shots; ++shot) {
        const QImage image(m_dir.filePath(QStringLiteral("shot%1-screen.png").arg(shot)));
        QVERIFY(!image.isNull());
        QVERIFY(QImage(m_dir.filePath(QStringLiteral("shot%1-statistics.png").arg(shot))).size() == image.size());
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

QTEST_GUILESS_MAIN(tst_HostInXServer)
#include "tst_HostInXServer.moc"
