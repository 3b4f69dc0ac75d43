/*
 * Tests a producer that passes messages on to the buffers of several other producers. It keeps a
 * count per buffer of the producers that bring it, so a shared buffer stores a message once and
 * stays until its last sharer is removed. Its thresholds are the lowest among its buffers and are
 * merged again when a producer is added or removed or when a buffer reports changed settings. The
 * tests change the owners behind the multi-producer and then read the merged answers from it.
 */
#include "ModelTesters.h"
#include "MsgLoggerModel.h"
#include "MsgLoggingMultiProducer.h"
#include "MsgLoggingOwner.h"

#include <QtTest>

// Attaches model testers to its buffer when constructed, so tests that only look at the
// multi-producer check the row signals of the buffers too. The using-declarations make the setters
// public for the tests.
class TestOwner : public MsgLoggingOwner
{
public:
    // Copies share the buffer and its tester.
    TestOwner() { attachModelTesters(getLogBuffer().data()); }

    using MsgLoggingOwner::setLogAddTime;
    using MsgLoggingOwner::setLogFunc;
    using MsgLoggingOwner::setLogThreshold;
    using MsgLoggingOwner::setLogUserLogThreshold;
};

// Opens adding, removing and the temporary threshold to the tests. The first producer may be null,
// which gives a multi-producer without buffers.
class TestMulti : public MsgLoggingMultiProducer
{
public:
    explicit TestMulti(const MsgLoggingProducer* first)
        : MsgLoggingMultiProducer(first)
    {
    }
    using MsgLoggingMultiProducer::addLogProducer;
    using MsgLoggingMultiProducer::removeLogProducer;
    using MsgLoggingMultiProducer::temporaryChangeLogThreshold;
};

// "count" per buffer, in the order of the given owners; absent buffers show as 0.
static QString counts(const MsgLoggingProducer& multi, const QList<const MsgLoggingProducer*>& owners)
{
    // Looks each owner up by its buffer, so two owners sharing a buffer would show the same count.
    QStringList parts;
    for (const MsgLoggingProducer* owner : owners)
        parts << QString::number(multi.getUniqueLogBuffers().value(owner->getLogBuffer(), 0));
    return parts.join(' ');
}

class tst_MsgLoggingMultiProducer : public QObject
{
    Q_OBJECT

private slots:
    void sharedBufferCountedOnce();
    void addAndRemoveAnswers();
    void mergedThresholds();
    void withoutBuffers();
    void followsEveryBuffer_data();
    void followsEveryBuffer();
    void mergeLogsNewThresholds();
    void prefixSettingsWaitForNextMerge();
    void temporaryThresholdOfProducers();
};

void tst_MsgLoggingMultiProducer::sharedBufferCountedOnce()
{
    TestOwner owner;
    MsgLoggingProducer a(&owner);
    MsgLoggingProducer b(&owner);
    TestMulti multi(&a);
    QVERIFY(multi.addLogProducer(&b));
    // Both producers log into the owner's buffer, so the map has one entry with the count 2.
    QCOMPARE(counts(multi, { &owner }), QString("2"));
    // The answer is the number of buffers that stored the message, not the number of producers: 1
    // here, with a single row.
    QCOMPARE(multi.addMessage(QDateTime::currentDateTime(), MsgLoggerEnums::Warning, "w"), 1);
    QCOMPARE(owner.getLogBuffer()->rowCount(), 1);

    QVERIFY(multi.removeLogProducer(&a));
    // One sharer is left, so the buffer stays in the map with its count lowered from 2 to 1.
    QCOMPARE(counts(multi, { &owner }), QString("1"));
    QCOMPARE(multi.getLogBuffer(), owner.getLogBuffer());
}

void tst_MsgLoggingMultiProducer::addAndRemoveAnswers()
{
    TestOwner first;
    TestOwner second;
    TestMulti multi(&first);
    QVERIFY(multi.isMulti());
    QVERIFY(multi.addLogProducer(&second));
    // A producer already added and a null one are both refused, and neither changes the counts.
    QVERIFY(!multi.addLogProducer(&second));
    QVERIFY(!multi.addLogProducer(nullptr));
    QCOMPARE(counts(multi, { &first, &second }), QString("1 1"));

    // A multi-producer brings all of its buffers.
    TestMulti outer(&multi);
    QCOMPARE(counts(outer, { &first, &second }), QString("1 1"));
    // "first" is new to outer as a producer, although its buffer already came with multi; it is
    // accepted and raises that buffer's count to 2.
    QVERIFY(outer.addLogProducer(&first));
    QCOMPARE(counts(outer, { &first, &second }), QString("2 1"));

    // Only a producer that was added can be removed, so the multi-producer itself and one already
    // removed both answer false.
    QVERIFY(!multi.removeLogProducer(&multi));
    QVERIFY(multi.removeLogProducer(&second));
    QVERIFY(!multi.removeLogProducer(&second));
    QCOMPARE(counts(multi, { &first, &second }), QString("1 0"));
}

// Console thresholds Warning and Info, user thresholds Critical and Warning: Info is printed, Warning stored
// only in the second buffer.
void tst_MsgLoggingMultiProducer::mergedThresholds()
{
    TestOwner first;
    first.setLogThreshold(MsgLoggerEnums::Warning);
    first.setLogUserLogThreshold(MsgLoggerEnums::Critical);
    first.setLogFunc(MsgLoggerEnums::ShortFuncName);
    TestOwner second;
    second.setLogThreshold(MsgLoggerEnums::Info);
    second.setLogUserLogThreshold(MsgLoggerEnums::Warning);
    second.setLogAddTime(true);
    TestMulti multi(&first);
    multi.addLogProducer(&second);

    // The lower value wins for each kind of threshold: Info of Warning and Info, then Warning of
    // Critical and Warning.
    QCOMPARE(multi.getLogThreshold(), MsgLoggerEnums::Info);
    QCOMPARE(multi.getLogUserLogThreshold(), MsgLoggerEnums::Warning);
    // It is enough that one producer asks for a function name or a time; the other keeps its
    // default here.
    QCOMPARE(multi.getLogFunc(), MsgLoggerEnums::ShortFuncName);
    QVERIFY(multi.isLogAddTime());
    // Info passes because of the console threshold alone, as no buffer would store it: both user
    // thresholds are higher.
    QVERIFY(multi.isLogged(MsgLoggerEnums::Info));
    QVERIFY(!multi.isLogged(MsgLoggerEnums::Debug));

    // Each buffer applies its own user threshold: the first wants Critical and refuses, the second
    // takes Warning, so the answer is 1. The critical message below reaches both and answers 2.
    QCOMPARE(multi.addMessage(QDateTime::currentDateTime(), MsgLoggerEnums::Warning, "w"), 1);
    QCOMPARE(first.getLogBuffer()->rowCount(), 0);
    QCOMPARE(second.getLogBuffer()->rowCount(), 1);
    QCOMPARE(multi.addMessage(QDateTime::currentDateTime(), MsgLoggerEnums::Critical, "c"), 2);

    // Removing the producer of the lower thresholds raises the merged ones again.
    multi.removeLogProducer(&second);
    QCOMPARE(multi.getLogThreshold(), MsgLoggerEnums::Warning);
    QCOMPARE(multi.getLogUserLogThreshold(), MsgLoggerEnums::Critical);
    QVERIFY(!multi.isLogAddTime());
}

void tst_MsgLoggingMultiProducer::withoutBuffers()
{
    TestMulti multi(nullptr);
    QVERIFY(!multi.getLogBuffer());
    QVERIFY(multi.getUniqueLogBuffers().isEmpty());
    // With no buffer to merge, both thresholds rest at the highest severity, so Warning is
    // refused. Even a critical message is stored nowhere and answers 0.
    QCOMPARE(multi.getLogThreshold(), MsgLoggerEnums::Critical);
    QCOMPARE(multi.getLogUserLogThreshold(), MsgLoggerEnums::Critical);
    QVERIFY(!multi.isLogged(MsgLoggerEnums::Warning));
    QCOMPARE(multi.addMessage(QDateTime::currentDateTime(), MsgLoggerEnums::Critical, "c"), 0);
}

// The merged thresholds follow every buffer of the map, however it got there, and only those.
void tst_MsgLoggingMultiProducer::followsEveryBuffer_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<MsgLoggerEnums::LogSeverity>("merged");
    QTest::newRow("buffer of the first producer") << "first" << MsgLoggerEnums::Debug;
    QTest::newRow("shared buffer after one sharer left") << "shared" << MsgLoggerEnums::Debug;
    QTest::newRow("second buffer of an added multi-producer") << "nested" << MsgLoggerEnums::Debug;
    QTest::newRow("buffer that left the map") << "left" << MsgLoggerEnums::Critical;
}

void tst_MsgLoggingMultiProducer::followsEveryBuffer()
{
    QFETCH(QString, setup);
    QFETCH(MsgLoggerEnums::LogSeverity, merged);

    TestOwner x;
    TestOwner y;
    // Both owners start at the highest severity, so a merged Debug can only come from the one
    // change made below.
    for (TestOwner* owner : { &x, &y }) {
        owner->setLogThreshold(MsgLoggerEnums::Critical);
        owner->setLogUserLogThreshold(MsgLoggerEnums::Critical);
    }
    TestOwner* watched = &x; // the owner whose buffer changes its threshold
    MsgLoggingProducer a(&x);
    MsgLoggingProducer b(&x);
    TestMulti inner(&x);
    inner.addLogProducer(&y);
    TestMulti multi(nullptr);
    if (setup == "first") {
        multi.addLogProducer(&a);
    } else if (setup == "shared") {
        multi.addLogProducer(&a);
        multi.addLogProducer(&b);
        // b still brings the same buffer, so removing a must not stop the multi-producer from
        // following it.
        multi.removeLogProducer(&a);
    } else if (setup == "nested") {
        // inner brings two buffers but getLogBuffer() names only one. Changing the other shows
        // that each buffer is followed, not just the named one.
        multi.addLogProducer(&inner);
        // Not the buffer that inner's getLogBuffer() names.
        watched = inner.getLogBuffer() == x.getLogBuffer() ? &y : &x;
    } else if (setup == "left") {
        multi.addLogProducer(&a);
        multi.addLogProducer(&y);
        // a was the only producer that brought x's buffer, so x must no longer have a say: the
        // merged threshold stays Critical.
        multi.removeLogProducer(&a);
    }
    // Changed only after the setup, so the new value has to arrive through the signal of the
    // buffer and not through a merge made while adding.
    watched->setLogThreshold(MsgLoggerEnums::Debug);
    QCOMPARE(multi.getLogThreshold(), merged);
    QCOMPARE(multi.isLogged(MsgLoggerEnums::Debug), merged == MsgLoggerEnums::Debug);
}

void tst_MsgLoggingMultiProducer::mergeLogsNewThresholds()
{
    TestOwner owner;
    TestMulti multi(&owner);
    owner.setLogUserLogThreshold(MsgLoggerEnums::Debug);
    QCOMPARE(multi.getLogUserLogThreshold(), MsgLoggerEnums::Debug);
    const QSharedPointer<MsgLoggerModel> buffer = owner.getLogBuffer();
    QCOMPARE(buffer->rowCount(), 1);
    // The merge reports its result as a Debug message, which is stored because the user threshold
    // is now Debug. The numbers are severities: common 2 is Warning, user 0 is Debug.
    QCOMPARE(buffer->index(0, 2).data().toString(), QString("new logging thesholds: common 2, user 0"));
    QCOMPARE(buffer->index(0, 1).data().toString(), QString("Debug"));
}

void tst_MsgLoggingMultiProducer::prefixSettingsWaitForNextMerge()
{
    TestOwner owner;
    TestMulti multi(&owner);
    owner.setLogFunc(MsgLoggerEnums::LongFuncName);
    owner.setLogAddTime(true);
    // Neither of the two prefix setters makes the multi-producer merge, so it still answers with
    // the old values.
    QCOMPARE(multi.getLogFunc(), MsgLoggerEnums::NoFuncName);
    QVERIFY(!multi.isLogAddTime());
    // Setting a threshold does cause a merge, even to Warning, the value it already had, and that
    // merge picks up the prefix settings as well.
    owner.setLogThreshold(MsgLoggerEnums::Warning);
    QCOMPARE(multi.getLogFunc(), MsgLoggerEnums::LongFuncName);
    QVERIFY(multi.isLogAddTime());
}

void tst_MsgLoggingMultiProducer::temporaryThresholdOfProducers()
{
    TestOwner first;
    TestOwner second;
    TestMulti multi(&first);
    multi.addLogProducer(&second);
    // The temporary threshold is handed on to the buffers of all producers, so each owner reports
    // it as its own.
    multi.temporaryChangeLogThreshold(MsgLoggerEnums::Debug, 60000);
    QCOMPARE(first.getLogThreshold(), MsgLoggerEnums::Debug);
    QCOMPARE(second.getLogThreshold(), MsgLoggerEnums::Debug);
    // settingsChanged of both buffers made the multi-producer merge again.
    QCOMPARE(multi.getLogThreshold(), MsgLoggerEnums::Debug);
    QVERIFY(multi.isLogged(MsgLoggerEnums::Debug));
}

QTEST_MAIN(tst_MsgLoggingMultiProducer)
#include "tst_MsgLoggingMultiProducer.moc"
