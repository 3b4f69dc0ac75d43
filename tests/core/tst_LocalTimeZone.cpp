#include "LocalTimeZone.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QtTest>

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

class tst_LocalTimeZone : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void namesTheSystemZoneWhenUnset();
    void leavesASetZone();
    void countsTheThreads();
    void namedTheZoneAsThisProgramLoaded();
    void leavesTheEnvironmentWhileOtherThreadsRun();
    void fixesWhenTheOnlyThread();

private:
    QByteArray m_savedTz;
    bool m_hadTz = false;
};

namespace {

// TZ as the process was started with it, null when it was not set.
QByteArray startZone()
{
    QFile environment(QStringLiteral("/proc/self/environ"));
    if (!environment.open(QIODevice::ReadOnly)) {
        return QByteArray();
    }
    for (const QByteArray& entry : environment.readAll().split('\0')) {
        if (entry.startsWith("TZ=")) {
            return entry.mid(3);
        }
    }
    return QByteArray();
}

// Local times around both daylight-saving changes of a year and far from them, as texts.
QStringList localTexts()
{
    QStringList texts;
    for (const qint64 secs : { 1585443600LL, 1603587600LL, 1593561600LL, 1577836800LL, 0LL }) {
        for (const int delta : { -1, 0, 1 }) {
            texts << QDateTime::fromSecsSinceEpoch(secs + delta).toString(Qt::ISODateWithMs);
        }
    }
    return texts;
}

} // namespace

void tst_LocalTimeZone::init()
{
    m_hadTz = qEnvironmentVariableIsSet("TZ");
    m_savedTz = qgetenv("TZ");
}

void tst_LocalTimeZone::cleanup()
{
    if (m_hadTz) {
        qputenv("TZ", m_savedTz);
    } else {
        qunsetenv("TZ");
    }
    tzset();
}

void tst_LocalTimeZone::namesTheSystemZoneWhenUnset()
{
    if (!QFileInfo(QStringLiteral("/etc/localtime")).isReadable()) {
        QSKIP("no system zone file");
    }
    qunsetenv("TZ");
    tzset();
    const QStringList before = localTexts();

    QVERIFY(LocalTimeZone::fix());

    QCOMPARE(qgetenv("TZ"), QByteArray(":/etc/localtime"));
    QCOMPARE(localTexts(), before);
    QVERIFY(!LocalTimeZone::fix());
}

void tst_LocalTimeZone::leavesASetZone()
{
    qputenv("TZ", "Europe/Berlin");
    tzset();
    const QStringList before = localTexts();

    QVERIFY(!LocalTimeZone::fix());

    QCOMPARE(qgetenv("TZ"), QByteArray("Europe/Berlin"));
    QCOMPARE(localTexts(), before);
    QVERIFY(before.contains(QStringLiteral("2020-03-29T03:00:00.000")));
}

void tst_LocalTimeZone::countsTheThreads()
{
    const int before = LocalTimeZone::threadCount();
    QVERIFY(before >= 1);
    QThread thread;
    thread.start();
    QCOMPARE(LocalTimeZone::threadCount(), before + 1);
    thread.quit();
    QVERIFY(thread.wait());
    QTRY_COMPARE(LocalTimeZone::threadCount(), before);
}

// A program that links the library runs one thread while its libraries load: the library names the zone then.
void tst_LocalTimeZone::namedTheZoneAsThisProgramLoaded()
{
    const QByteArray started = startZone();
    if (!started.isNull()) {
        QCOMPARE(qgetenv("TZ"), started);
    } else if (QFileInfo(QStringLiteral("/etc/localtime")).isReadable()) {
        QCOMPARE(qgetenv("TZ"), QByteArray(":/etc/localtime"));
    } else {
        QVERIFY(!qEnvironmentVariableIsSet("TZ"));
    }
}

// What a process does when it loads the library while it runs threads: nothing to its environment.
void tst_LocalTimeZone::leavesTheEnvironmentWhileOtherThreadsRun()
{
    qunsetenv("TZ");
    tzset();
    QThread thread;
    thread.start();

    QVERIFY(!LocalTimeZone::fixWhileOnlyThread());

    QVERIFY(!qEnvironmentVariableIsSet("TZ"));
    thread.quit();
    QVERIFY(thread.wait());
}

// A forked child runs one thread, as a program does while its libraries are loaded; it answers in its exit status.
void tst_LocalTimeZone::fixesWhenTheOnlyThread()
{
    qunsetenv("TZ");
    tzset();
    const bool zoneFile = QFileInfo(QStringLiteral("/etc/localtime")).isReadable();
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        const bool alone = LocalTimeZone::threadCount() == 1;
        const bool fixed = LocalTimeZone::fixWhileOnlyThread();
        const QByteArray expectedTz = zoneFile ? QByteArray(":/etc/localtime") : QByteArray();
        _exit(alone && fixed == zoneFile && qgetenv("TZ") == expectedTz ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    QVERIFY(!qEnvironmentVariableIsSet("TZ"));
}

QTEST_GUILESS_MAIN(tst_LocalTimeZone)
#include "tst_LocalTimeZone.moc"
