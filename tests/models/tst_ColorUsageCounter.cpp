#include "ColorUsageCounter.h"
#include "TestLog.h"

#include <QtTest>

class tst_ColorUsageCounter : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_log.clear(); }
    void sequences_data();
    void sequences();
    void retargetMovesReferences();
    void destructionReleasesTarget();

private:
    TestLog m_log;
};

void tst_ColorUsageCounter::sequences_data()
{
    QTest::addColumn<QStringList>("steps"); // "+name" or "-name"
    QTest::addColumn<bool>("withTarget");
    QTest::addColumn<QStringList>("modelColors");
    QTest::addColumn<QStringList>("engineColors");
    QTest::addColumn<QStringList>("messages"); // Debug and above

    QTest::newRow("two uses, one release") << QStringList { "+red", "+red", "-red" } << true << QStringList { "red" }
                                           << QStringList { "red" }
                                           << QStringList { "0 New color red for model color counter" };
    QTest::newRow("last release reaches the engine")
        << QStringList { "+red", "+red", "-red", "-red" } << true << QStringList() << QStringList()
        << QStringList { "0 New color red for model color counter", "0 Color disappeared red in model color counter" };
    QTest::newRow("release of an unknown name")
        << QStringList { "-red" } << false << QStringList() << QStringList()
        << QStringList { "2 Decrement usage for unknown color red in engine color counter" };
    QTest::newRow("empty names are ignored")
        << QStringList { "+", "-" } << true << QStringList() << QStringList() << QStringList();
    QTest::newRow("names in order") << QStringList { "+red", "+blue" } << false << QStringList { "blue", "red" }
                                    << QStringList()
                                    << QStringList { "0 New color red for engine color counter",
                                           "0 New color blue for engine color counter" };
}

void tst_ColorUsageCounter::sequences()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, withTarget);
    QFETCH(QStringList, modelColors);
    QFETCH(QStringList, engineColors);
    QFETCH(QStringList, messages);

    TestLog engineLog;
    const QSharedPointer<ColorUsageCounter> engine(new ColorUsageCounter(&engineLog));
    ColorUsageCounter counter(&m_log);
    m_log.setLogUserLogThreshold(MsgLoggerEnums::Debug);
    if (withTarget) {
        counter.setFinalTarget(engine);
    }
    for (const QString& step : steps) {
        if (step.startsWith(QLatin1Char('+'))) {
            counter.incrementColorUsage(step.mid(1));
        } else {
            counter.decrementColorUsage(step.mid(1));
        }
    }
    QCOMPARE(counter.getColors(), modelColors);
    QCOMPARE(engine->getColors(), engineColors);
    for (const QString& name : engineColors) {
        QCOMPARE(engine->getUsage(name), 1);
    }
    QCOMPARE(m_log.messages(), messages);
}

void tst_ColorUsageCounter::retargetMovesReferences()
{
    const QSharedPointer<ColorUsageCounter> first(new ColorUsageCounter(&m_log));
    const QSharedPointer<ColorUsageCounter> second(new ColorUsageCounter(&m_log));
    ColorUsageCounter counter(&m_log);
    counter.setFinalTarget(first);
    counter.incrementColorUsage(QStringLiteral("red"));
    counter.incrementColorUsage(QStringLiteral("blue"));
    counter.incrementColorUsage(QStringLiteral("blue"));
    counter.setFinalTarget(second);
    QCOMPARE(first->getColors(), QStringList());
    QCOMPARE(second->getColors(), (QStringList { "blue", "red" }));
    QCOMPARE(second->getUsage(QStringLiteral("blue")), 1);
}

void tst_ColorUsageCounter::destructionReleasesTarget()
{
    const QSharedPointer<ColorUsageCounter> engine(new ColorUsageCounter(&m_log));
    engine->incrementColorUsage(QStringLiteral("red")); // another model's use
    {
        ColorUsageCounter counter(&m_log);
        counter.setFinalTarget(engine);
        for (int i = 0; i < 3; ++i) {
            counter.incrementColorUsage(QStringLiteral("red"));
        }
        QCOMPARE(engine->getUsage(QStringLiteral("red")), 2);
    }
    QCOMPARE(engine->getUsage(QStringLiteral("red")), 1);
}

QTEST_GUILESS_MAIN(tst_ColorUsageCounter)
#include "tst_ColorUsageCounter.moc"
