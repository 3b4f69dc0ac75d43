#include "LocalTimeZone.h"

#include <QDateTime>
#include <QFileInfo>
#include <QtTest>

#include <time.h>

class tst_LocalTimeZone : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void namesTheSystemZoneWhenUnset();
    void leavesASetZone();

private:
    QByteArray m_savedTz;
    bool m_hadTz = false;
};

namespace {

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

QTEST_GUILESS_MAIN(tst_LocalTimeZone)
#include "tst_LocalTimeZone.moc"
