/*
 * Runs SynchDpAccess::dpGet() against a simulated runtime and checks both its return value and the
 * one QVariant that carries either the values read or the error text. init() installs a small
 * project and a 300 ms limit before every test row, and cleanup() resets the runtime and drains
 * the manager's queue. Tests that need a fault or a latency set it before the read starts. The
 * last two tests deal with lifetime: an answer that arrives after its wait has ended, and a reader
 * deleted while its own dpGet() is still running.
 */
#include "MsgLoggingOwner.h"
#include "SynchDpAccess.h"

#include <DpIdentList.h>
#include <ErrHdl.h>
#include <Manager.h>
#include <SimProjectBuilder.h>
#include <SimRuntime.h>
#include <WaitForAnswer.h>

#include <QtTest>

// Lets the faults travel through addColumn() and QFETCH inside a QVariant. The macro specializes a
// Qt template, so it has to stay outside the anonymous namespace.
Q_DECLARE_METATYPE(SimAnswerFault)

namespace {

// The delays in the tests are fractions or multiples of this limit, such as 150 ms for in time and
// 600 ms for too late. TimeoutText spells out the 300, so the two must change together.
const int TimeLimitMs = 300;
const QString TimeoutText = QStringLiteral("Callback from EV did not arrive after 300 msec, timeout");

// A list as "[a, b]", anything else as its text.
QString resultText(const QVariant& result)
{
    // A failed read puts a plain error text into the result even when several names were asked
    // for, so it takes this branch and compares without brackets.
    if (result.type() != QVariant::List) {
        return result.toString();
    }
    QStringList texts;
    for (const QVariant& value : result.toList()) {
        texts << value.toString();
    }
    return QLatin1Char('[') + texts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// Starts from a default fault and lets the lambda set just the fields a row is about, so that a
// whole fault fits into one expression of a data row.
SimAnswerFault fault(const std::function<void(SimAnswerFault&)>& shape)
{
    SimAnswerFault f;
    shape(f);
    return f;
}

// Deletes a reader from inside the manager's dispatch, as a callback of the library might.
class ReaderKiller : public WaitForAnswer
{
public:
    // The pointer is taken by reference, so the caller's variable must outlive this waiter. That
    // is how the test learns that the deletion has happened.
    explicit ReaderKiller(SynchDpAccess*& reader)
        : m_reader(reader)
    {
    }
    void callBack(DpMsgAnswer&) override
    {
        // The reader's dpGet() is still on the stack below this call, so it must not touch its own
        // members once the dispatch returns.
        delete m_reader;
        m_reader = nullptr;
    }

private:
    SynchDpAccess*& m_reader; // not owned
};

} // namespace

class tst_SynchDpAccess : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void read_data();
    void read();
    void readOfNamesThatFailBeforeSending_data();
    void readOfNamesThatFailBeforeSending();
    void lateAnswerReachesNeitherReaderNorNextRequest();
    void readerDeletedDuringItsWait_data();
    void readerDeletedDuringItsWait();

private:
    // Shared by the readers of all tests. As a member of the test object it outlives each of them.
    MsgLoggingOwner m_logOwner;
};

void tst_SynchDpAccess::init()
{
    // The limit is static and outlasts a test. lateAnswerReachesNeitherReaderNorNextRequest()
    // raises it to 1200 ms, and this call brings it back for the next row.
    SynchDpAccess::setTimeLimit(TimeLimitMs);
    QString error;
    // The data rows spell these values out in their expected texts, for example [{"a":1}, 5] for
    // json and count, so a change here has to be repeated there.
    const bool installed = SimProjectBuilder()
                               .addSystem(1, QStringLiteral("Sys1"), true)
                               .addType(QStringLiteral("Cfg"),
                                   { { QStringLiteral("json"), TEXT_VAR }, { QStringLiteral("count"), INTEGER_VAR },
                                       { QStringLiteral("name"), TEXT_VAR } })
                               .addDp(QStringLiteral("cfg1"), QStringLiteral("Cfg"))
                               .setValue(QStringLiteral("cfg1.json"), QStringLiteral("{\"a\":1}"))
                               .setValue(QStringLiteral("cfg1.count"), 5)
                               .setValue(QStringLiteral("cfg1.name"), QStringLiteral("main"))
                               .install(&error);
    // A failed check in init() makes QtTest skip the test function, so no read runs on a
    // half-installed project.
    QVERIFY2(installed, qPrintable(error));
    // read() expects exactly one reported error, so reports from the installation must not be
    // counted.
    ErrHdl::clearReported();
}

void tst_SynchDpAccess::cleanup()
{
    SimRuntime::instance().reset();
    // Owned callbacks of closed requests are released here.
    while (Manager::dispatch(0) > 0) { }
}

void tst_SynchDpAccess::read_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<SimAnswerFault>("answerFault");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("result");

    const QStringList one { QStringLiteral("cfg1.json") };
    const QStringList two { QStringLiteral("cfg1.json"), QStringLiteral("cfg1.count") };
    const QStringList three = two + QStringList { QStringLiteral("cfg1.name") };
    const SimAnswerFault whole;

    QTest::newRow("one element") << one << whole << true << "{\"a\":1}";
    QTest::newRow("two elements in order") << two << whole << true << "[{\"a\":1}, 5]";
    // The answer is split over two messages. The reader has to go on waiting after the first and
    // still return the values in the order of the names.
    QTest::newRow("two messages") << two << fault([](SimAnswerFault& f) { f.splitMessages = 2; }) << true
                                  << "[{\"a\":1}, 5]";
    QTest::newRow("answer within the limit")
        << one << fault([](SimAnswerFault& f) { f.delayMs = TimeLimitMs / 2; }) << true << "{\"a\":1}";
    QTest::newRow("error group") << two
                                 << fault([](SimAnswerFault& f) { f.errorGroup = SimAnswerFault::ErrorGroup::First; })
                                 << false << "simulated error";
    // The values are delivered before the error, yet the read must fail as a whole: the result is
    // the error text, not a partial list.
    QTest::newRow("error group after values")
        << two << fault([](SimAnswerFault& f) { f.errorGroup = SimAnswerFault::ErrorGroup::Last; }) << false
        << "simulated error";
    // Messages [json] [count, error] [name], delivered in one dispatch: the last must not turn the failure round.
    QTest::newRow("error message before the last values") << three << fault([](SimAnswerFault& f) {
        f.errorGroup = SimAnswerFault::ErrorGroup::Middle;
        f.splitMessages = 3;
    }) << false << "simulated error";
    // One null value spoils the read of both elements, although json has a proper value.
    QTest::newRow("null value") << two
                                << fault([](SimAnswerFault& f) { f.nullValueElements = QStringLiteral("*count"); })
                                << false << "NULL value pointer in callback data";
    // The passed-over item is not counted, so the read ends by timeout, after the manager deleted the waiter.
    QTest::newRow("passed-over item") << two
                                      << fault([](SimAnswerFault& f) { f.flaggedElements = QStringLiteral("*count"); })
                                      << false << TimeoutText;
    QTest::newRow("never answers") << one << fault([](SimAnswerFault& f) { f.neverAnswer = true; }) << false
                                   << TimeoutText;
    // At 600 ms the answer misses the 300 ms limit, and the caller gets the same text as for an
    // answer that never comes.
    QTest::newRow("answer after the limit")
        << one << fault([](SimAnswerFault& f) { f.delayMs = TimeLimitMs * 2; }) << false << TimeoutText;
}

void tst_SynchDpAccess::read()
{
    QFETCH(QStringList, names);
    QFETCH(SimAnswerFault, answerFault);
    QFETCH(bool, ok);
    QFETCH(QString, result);

    SimRuntime::instance().faults().shapeAnswers(SimCall::DpGet, answerFault);
    SynchDpAccess reader(&m_logOwner);
    QVariant value;
    // A single name goes through the overload that returns the bare value, several names through
    // the one that returns a list.
    const bool answered = names.size() == 1 ? reader.dpGet(names.first(), value) : reader.dpGet(names, value);

    // QCOMPARE leaves the function at the first mismatch. With the text compared first, a failing
    // row shows the received message and not just a wrong bool.
    QCOMPARE(resultText(value), result);
    QCOMPARE(answered, ok);
    // Rows with an error group must also leave one entry in ErrHdl with the same text the caller
    // got. The other rows make no check on the reports.
    if (answerFault.errorGroup != SimAnswerFault::ErrorGroup::None) {
        QCOMPARE(ErrHdl::reported().size(), 1);
        QCOMPARE(ErrHdl::reported().first().getErrorText(-1).toQString(), result);
    }
}

void tst_SynchDpAccess::readOfNamesThatFailBeforeSending_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("refuse");
    QTest::addColumn<QString>("result");

    QTest::newRow("empty list") << QStringList() << false << "Empty list of DPE names passed to dpGet()";
    // The first name resolves, but one unknown name fails the whole read. The message names the
    // culprit with the config and attribute that were added to it.
    QTest::newRow("unknown element") << QStringList { QStringLiteral("cfg1.json"), QStringLiteral("nope.x") } << false
                                     << "Failed to find DpIdentifier for DPE 'nope.x:_online.._value'";
    // Both names resolve here, so the message lists them in full form with the system prefix,
    // joined by a bar.
    QTest::newRow("refused request") << QStringList { QStringLiteral("cfg1.json"), QStringLiteral("cfg1.count") }
                                     << true
                                     << "dpGet() call failed for DPE(s): Sys1:cfg1.json:_online.._value | "
                                        "Sys1:cfg1.count:_online.._value";
}

void tst_SynchDpAccess::readOfNamesThatFailBeforeSending()
{
    QFETCH(QStringList, names);
    QFETCH(bool, refuse);
    QFETCH(QString, result);

    if (refuse) {
        SimRuntime::instance().faults().refuse(SimCall::DpGet);
    }
    SynchDpAccess reader(&m_logOwner);
    QVariant value;
    QVERIFY(!reader.dpGet(names, value));
    QCOMPARE(value.toString(), result);
}

// Measured from the start, the first wait ends at about 300 ms and its answer is due at 600 ms.
// The second request leaves at about 300 ms and is answered at about 900 ms, within its limit of
// 1200 ms. The stale answer therefore lands in the middle of the second wait, which must pass it
// over and end with the new value 6.
void tst_SynchDpAccess::lateAnswerReachesNeitherReaderNorNextRequest()
{
    SimRuntime& runtime = SimRuntime::instance();
    // The first answer comes after the first wait has ended, but before the answer of the second request.
    runtime.faults().shapeAnswers(SimCall::DpGet, fault([](SimAnswerFault& f) {
        f.delayMs = 2 * TimeLimitMs;
        // Limits the delay to the first request. The second gets its timing from setLatency()
        // below.
        f.remaining = 1;
    }));
    SynchDpAccess reader(&m_logOwner);
    QVariant value;
    QVERIFY(!reader.dpGet(QStringLiteral("cfg1.count"), value));
    QCOMPARE(value.toString(), TimeoutText);

    QVERIFY(runtime.setValue(QStringLiteral("cfg1.count"), 6));
    runtime.setLatency(SimCall::DpGet, 2 * TimeLimitMs);
    SynchDpAccess::setTimeLimit(4 * TimeLimitMs);

    QVERIFY(reader.dpGet(QStringLiteral("cfg1.count"), value));
    QCOMPARE(value.toInt(), 6);
}

// Both rows delete the reader within its 300 ms wait, in opposite orders. In the first the killer
// is answered at once and the reader's answer is due at 100 ms. In the second the reader's only
// item is passed over, so it keeps waiting until the killer is answered at 100 ms.
void tst_SynchDpAccess::readerDeletedDuringItsWait_data()
{
    QTest::addColumn<SimAnswerFault>("readerAnswer");
    QTest::addColumn<int>("killerLatencyMs");

    // The reader's answer then reaches a waiter whose link was cut.
    QTest::newRow("before its answer") << fault([](SimAnswerFault& f) { f.delayMs = TimeLimitMs / 3; }) << 0;
    // The manager has deleted the waiter after the answer; the reader must not reach for it.
    QTest::newRow("after a passed-over answer")
        << fault([](SimAnswerFault& f) { f.flaggedElements = QStringLiteral("*json"); }) << TimeLimitMs / 3;
}

void tst_SynchDpAccess::readerDeletedDuringItsWait()
{
    QFETCH(SimAnswerFault, readerAnswer);
    QFETCH(int, killerLatencyMs);

    SimRuntime& runtime = SimRuntime::instance();
    readerAnswer.remaining = 1; // for the reader's request, which is sent first
    runtime.faults().shapeAnswers(SimCall::DpGet, readerAnswer);
    // The killer asks for count and the reader for json, so a latency on the element times the
    // killer's answer alone.
    runtime.setElementLatency(QStringLiteral("*count"), killerLatencyMs);
    DpIdentifier countId;
    QVERIFY(Manager::getId("cfg1.count", countId));
    DpIdentList killerIds;
    killerIds.append(countId);

    // Created with new because ReaderKiller deletes it. The test itself has no delete for it.
    SynchDpAccess* reader = new SynchDpAccess(&m_logOwner);
    // Sent from the reader's first dispatch, after the reader's own request.
    runtime.postTask(0, [&] { Manager::dpGet(killerIds, Manager::eventId, new ReaderKiller(reader), true); });
    // A marker value: a dpGet() whose reader is gone must return false and leave the caller's
    // variable alone.
    QVariant value(QStringLiteral("untouched"));
    const bool answered = reader->dpGet(QStringLiteral("cfg1.json"), value);

    // Checked first, since the other two checks say nothing about deletion unless the killer
    // really ran during the wait.
    QVERIFY(!reader);
    QVERIFY(!answered);
    QCOMPARE(value.toString(), QStringLiteral("untouched"));
    // What is still queued for the dead reader is dropped.
    while (runtime.pendingEvents() > 0) {
        Manager::dispatch(0.1);
    }
}

// Supplies a main() with a QCoreApplication and no GUI. The moc include after it is needed because
// the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(tst_SynchDpAccess)
#include "tst_SynchDpAccess.moc"
