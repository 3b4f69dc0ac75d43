/*
 * Tests the counting of colour names in use and the passing on of that usage from a counter to its
 * target. A counter counts every use but tells its target only about the first use and the last
 * release of a name, so a target knows how many counters need a colour, not how often. The tests
 * run short lists of steps on a counter and compare its names, its log and the calls that reach a
 * recording target. They also cover changing the target and destroying a counter, where the names
 * held have to move or be released.
 */
#include "ColorUsageCounter.h"
#include "TestLog.h"

#include <QtTest>

#include <memory>

namespace {

// A target that records the calls it gets as "+name" and "-name" and counts like any counter.
class RecordingCounter : public ColorUsageCounter
{
public:
    using ColorUsageCounter::ColorUsageCounter;

    // Records the call and then counts as the base class does, so a test can check both the order
    // of the calls and the resulting names.
    void incrementColorUsage(const QString& colorName) override
    {
        calls << QLatin1Char('+') + colorName;
        ColorUsageCounter::incrementColorUsage(colorName);
    }
    void decrementColorUsage(const QString& colorName) override
    {
        calls << QLatin1Char('-') + colorName;
        ColorUsageCounter::decrementColorUsage(colorName);
    }

    // Increments and decrements share one list, so that their order relative to each other can be
    // compared.
    QStringList calls;
};

// Runs steps such as "+A" (one more use of A) and "-A" (one use less).
void run(ColorUsageCounter& counter, const QStringList& steps)
{
    // A step of just "+" or "-" passes an empty name, which the row "empty names" relies on.
    // Anything that does not start with "+" is a release.
    for (const QString& step : steps) {
        if (step.startsWith(QLatin1Char('+')))
            counter.incrementColorUsage(step.mid(1));
        else
            counter.decrementColorUsage(step.mid(1));
    }
}

} // namespace

class tst_ColorUsageCounter : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void sequences_data();
    void sequences();
    void newTargetTakesOverEveryName();
    void destroyedCounterReleasesItsNamesOnce();
    void targetCountsCountersNotUses();

private:
    TestLog m_log;
};

void tst_ColorUsageCounter::init()
{
    m_log.clear();
}

void tst_ColorUsageCounter::sequences_data()
{
    QTest::addColumn<bool>("withTarget");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("colors");
    QTest::addColumn<QStringList>("targetCalls");
    QTest::addColumn<QStringList>("debug");
    QTest::addColumn<QStringList>("warnings");

    // The second use and the first release change only the count, from 1 to 2 and back, so the
    // target sees a single "+A" and the log a single message.
    QTest::newRow("two uses, one release")
        << true << QStringList { "+A", "+A", "-A" } << QStringList { "A" } << QStringList { "+A" }
        << QStringList { "New color A for model color counter" } << QStringList();
    QTest::newRow("last release") << true << QStringList { "+A", "+A", "-A", "-A" } << QStringList()
                                  << QStringList { "+A", "-A" }
                                  << QStringList { "New color A for model color counter",
                                         "Color disappeared A in model color counter" }
                                  << QStringList();
    QTest::newRow("used again after its last release")
        << true << QStringList { "+A", "-A", "+A" } << QStringList { "A" } << QStringList { "+A", "-A", "+A" }
        << QStringList { "New color A for model color counter", "Color disappeared A in model color counter",
               "New color A for model color counter" }
        << QStringList();
    // The log calls a counter without a target "engine" and one with a target "model", so the same
    // mistake reads differently in the next row.
    QTest::newRow("unknown name without target")
        << false << QStringList { "-B" } << QStringList() << QStringList() << QStringList()
        << QStringList { "Decrement usage for unknown color B in engine color counter" };
    QTest::newRow("unknown name with target")
        << true << QStringList { "+A", "-B" } << QStringList { "A" } << QStringList { "+A" }
        << QStringList { "New color A for model color counter" }
        << QStringList { "Decrement usage for unknown color B in model color counter" };
    // The third step finds no A any more. It is reported and not passed on, and the count does not
    // drop below zero, so the target stays in balance.
    QTest::newRow("released more often than used")
        << true << QStringList { "+A", "-A", "-A" } << QStringList() << QStringList { "+A", "-A" }
        << QStringList { "New color A for model color counter", "Color disappeared A in model color counter" }
        << QStringList { "Decrement usage for unknown color A in model color counter" };
    // Empty names are ignored completely: not counted, not passed on and not logged, even when
    // released.
    QTest::newRow("empty names") << true << QStringList { "+", "-", "+" } << QStringList() << QStringList()
                                 << QStringList() << QStringList();
    // The order goes by character code, with capitals first: A is 65, a is 97 and b is 98. The log
    // keeps the order of use.
    QTest::newRow("names in ascending order")
        << false << QStringList { "+b", "+A", "+a" } << QStringList { "A", "a", "b" } << QStringList()
        << QStringList { "New color b for engine color counter", "New color A for engine color counter",
               "New color a for engine color counter" }
        << QStringList();
    // The name looks like a marker of QString::arg(). It has to appear in the message unchanged
    // and must not be replaced by another argument.
    QTest::newRow("name holding a place marker")
        << true << QStringList { "+%2 red" } << QStringList { "%2 red" } << QStringList { "+%2 red" }
        << QStringList { "New color %2 red for model color counter" } << QStringList();
}

void tst_ColorUsageCounter::sequences()
{
    QFETCH(bool, withTarget);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, colors);
    QFETCH(QStringList, targetCalls);
    QFETCH(QStringList, debug);
    QFETCH(QStringList, warnings);

    // A log of its own keeps the messages of the target out of the exact comparison of m_log.
    TestLog targetLog;
    // Declared before the counter and so destroyed after it: the counter releases its remaining
    // names to the target when it goes out of scope.
    const QSharedPointer<RecordingCounter> target(new RecordingCounter(&targetLog));
    ColorUsageCounter counter(&m_log);
    if (withTarget)
        counter.setFinalTarget(target);
    QCOMPARE(counter.getFinalTarget(),
        withTarget ? target.staticCast<ColorUsageCounter>() : QSharedPointer<ColorUsageCounter>());

    run(counter, steps);

    QCOMPARE(counter.getColors(), colors);
    for (const QString& color : colors)
        QVERIFY(counter.isColorUsed(color));
    QCOMPARE(target->calls, targetCalls);
    // Without a target the recorder is connected to nothing and has to stay empty.
    QCOMPARE(target->getColors(), withTarget ? colors : QStringList());
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Debug), debug);
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Warning), warnings);
    // A warning here would mean that the counter released a name at the target which it had never
    // announced.
    QCOMPARE(targetLog.texts(MsgLoggerEnums::Warning), QStringList());
}

void tst_ColorUsageCounter::newTargetTakesOverEveryName()
{
    const QSharedPointer<RecordingCounter> first(new RecordingCounter(&m_log));
    const QSharedPointer<RecordingCounter> second(new RecordingCounter(&m_log));
    ColorUsageCounter counter(&m_log);
    // Done before there is a target, so these uses can reach one only through setFinalTarget().
    run(counter, { "+B", "+A", "+A" });

    counter.setFinalTarget(first);
    // The names held are handed over in ascending order and once each, although B was used first
    // and A twice.
    QCOMPARE(first->calls, QStringList({ "+A", "+B" }));
    counter.setFinalTarget(second);
    // Changing the target releases every name at the old one, which is left with none, and
    // announces them all to the new one.
    QCOMPARE(first->calls, QStringList({ "+A", "+B", "-A", "-B" }));
    QCOMPARE(first->getColors(), QStringList());
    QCOMPARE(second->calls, QStringList({ "+A", "+B" }));
    counter.setFinalTarget(QSharedPointer<ColorUsageCounter>());
    QCOMPARE(second->calls, QStringList({ "+A", "+B", "-A", "-B" }));
    // Taking the target away affects only the target. The counter keeps its own names and could
    // hand them to the next one.
    QCOMPARE(counter.getColors(), QStringList({ "A", "B" }));
    QCOMPARE(m_log.texts(MsgLoggerEnums::Warning), QStringList());
}

void tst_ColorUsageCounter::destroyedCounterReleasesItsNamesOnce()
{
    const QSharedPointer<RecordingCounter> target(new RecordingCounter(&m_log));
    {
        // The inner block ends the life of the counter while the target remains for the checks.
        ColorUsageCounter counter(&m_log);
        counter.setFinalTarget(target);
        run(counter, { "+A", "+A", "+A", "+B", "-B" });
        QCOMPARE(target->calls, QStringList({ "+A", "+B", "-B" }));
    }
    // A was used three times but announced once, so it is released once. B was already released
    // and is not repeated.
    QCOMPARE(target->calls, QStringList({ "+A", "+B", "-B", "-A" }));
    QCOMPARE(target->getColors(), QStringList());
    QCOMPARE(m_log.texts(MsgLoggerEnums::Warning), QStringList());
}

void tst_ColorUsageCounter::targetCountsCountersNotUses()
{
    const QSharedPointer<ColorUsageCounter> engine(new ColorUsageCounter(&m_log));
    // Held by pointer so that it can be destroyed in the middle of the test, while the other model
    // is still in use.
    std::unique_ptr<ColorUsageCounter> model1(new ColorUsageCounter(&m_log));
    ColorUsageCounter model2(&m_log);
    model1->setFinalTarget(engine);
    model2.setFinalTarget(engine);

    run(*model1, { "+A", "+A", "+A" });
    run(model2, { "+A" });
    // At the target, A counts 1 for each model: 2 after the steps above, although there were four
    // uses. Destroying this model brings it to 1, so A stays in use until the other model releases
    // it.
    model1.reset();
    QVERIFY(engine->isColorUsed("A"));
    run(model2, { "-A" });
    QVERIFY(!engine->isColorUsed("A"));
    QCOMPARE(m_log.texts(MsgLoggerEnums::Warning), QStringList());
}

// Nothing here needs a window system, so a core application is enough.
QTEST_GUILESS_MAIN(tst_ColorUsageCounter)
#include "tst_ColorUsageCounter.moc"
