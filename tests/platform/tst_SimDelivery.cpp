/*
 * Sends requests to the simulated manager and checks when, in what order and to which callback the
 * answers go, and when the manager deletes a callback. A request only queues its answer;
 * Manager::dispatch delivers it, and the recording callback then appends one line to m_log, which
 * the tests compare with the expected lines. Faults, latencies and value changes are set through
 * the SimRuntime singleton, before the request or change they should affect. Since a deleted
 * callback cannot be asked anything, tests take its alive() flag beforehand and read that instead.
 */
#include "SimAnswerText.h"
#include "SimRecordingCallback.h"
#include "SimTestProject.h"

#include <AnswerGroup.h>
#include <DpIdentList.h>
#include <DpMsgAnswer.h>
#include <Manager.h>
#include <SimRuntime.h>

#include <QtTest>

// Allows a whole fault description to be a column of answerFaults_data.
Q_DECLARE_METATYPE(SimAnswerFault)

namespace {

// An unknown name gives only a warning, so a mistyped element shows up in the test output ahead of
// the comparison that then fails.
DpIdentifier id(const char* name)
{
    DpIdentifier result;
    if (!Manager::getId(name, result))
        qWarning("test element %s does not resolve", name);
    return result;
}

// Keeps the order of the names, which is also the order of the items in the recorded answers.
DpIdentList ids(std::initializer_list<const char*> names)
{
    DpIdentList list;
    for (const char* name : names)
        list.append(id(name));
    return list;
}

// Dispatches until nothing is due any more.
void dispatchAll()
{
    // dispatch returns how many events it delivered, and 0 means it does not wait. An event whose
    // latency has not passed yet therefore stays queued. A callback that posts a new request on
    // every delivery would keep this loop going forever.
    while (Manager::dispatch(0) > 0) { }
}

// Lets a data row name just the fields that differ from a default fault, inside a single
// expression.
SimAnswerFault fault(const std::function<void(SimAnswerFault&)>& shape)
{
    SimAnswerFault result;
    shape(result);
    return result;
}

} // namespace

class tst_SimDelivery : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before each test function and before each data row, and
    // cleanupTestCase() once after the last test.
    void init();
    void cleanupTestCase();

    void answersWaitForDispatch();
    void connectionSendsFirstAnswerThenWholeGroups();
    void ownershipFlags_data();
    void ownershipFlags();
    void ownedCallbackSurvivesItsOwnDisconnect();
    void reentrantDispatch();
    void closedOrDestroyedCallbacksLoseTheirEvents();
    void eventsPostedDuringDispatchWaitForTheNextCall();
    void deliveryOrder_data();
    void deliveryOrder();
    void latencyOrdersDeliveries();
    void dispatchWaitsForTheNextAnswer();
    void answerFaults_data();
    void answerFaults();
    void refusalsCountDown();
    void hotLinkFaults();
    void disconnectedSystem();
    void alertQueryWithoutHandler();

private:
    // Callbacks get a pointer to this list, so several of them in one test write into one log and
    // their lines show the order of delivery across callbacks.
    QStringList m_log;
};

void tst_SimDelivery::init()
{
    m_log.clear();
    SimTestProject::install();
}

void tst_SimDelivery::cleanupTestCase()
{
    SimRuntime::instance().reset();
}

void tst_SimDelivery::answersWaitForDispatch()
{
    // Passed with the flag true below, so the manager owns it from then on and the test must not
    // delete it.
    auto* waiter = new SimRecordingCallback(QStringLiteral("get"), &m_log);
    const auto alive = waiter->alive();
    // Three spellings of an element: with the attribute, with the system name, and bare. All
    // resolve, and the log shows the short name for each.
    const DpIdentList request = ids({ "pump1.speed:_online.._value", "System1:pump1.state", "pump2.state" });

    QCOMPARE(Manager::dpGet(request, Manager::eventId, waiter, true), 1);
    QVERIFY(m_log.isEmpty());

    QCOMPARE(Manager::dispatch(0), 1);
    QCOMPARE(m_log, QStringList { "get callBack: pump1.speed=1450.5 pump1.state=1 pump2.state=0" });
    QVERIFY(!*alive);
}

void tst_SimDelivery::connectionSendsFirstAnswerThenWholeGroups()
{
    // Both callbacks live on the stack, so their connections are made with the flag false; the
    // manager must never delete them.
    SimRecordingCallback callback(QStringLiteral("c"), &m_log);
    SimRecordingCallback other(QStringLiteral("o"), &m_log);
    QCOMPARE(Manager::dpConnect(ids({ "pump1.state", "pump1.speed" }), Manager::eventId, &callback, false), 1);
    QCOMPARE(Manager::dpConnect(id("pump2.state"), Manager::eventId, &other, false), 1);
    dispatchAll();

    SimRuntime& runtime = SimRuntime::instance();
    // Outside a transaction each change makes a group of its own. The group holds all elements of
    // the connection, so pump1.state=1 is sent along although only the speed changed.
    QVERIFY(runtime.setValue(QStringLiteral("pump1.speed"), 10.0));
    // One transaction: one group per affected connection, with all its elements.
    runtime.beginChange();
    QVERIFY(runtime.setValue(QStringLiteral("pump1.state"), 2));
    QVERIFY(runtime.setValue(QStringLiteral("pump1.speed"), 20.0));
    QVERIFY(runtime.setValue(QStringLiteral("pump2.state"), 5));
    runtime.endChange();
    // The element holds a number, so the text is refused and no group is queued for it.
    QVERIFY(!runtime.setValue(QStringLiteral("pump1.state"), QStringLiteral("text")));
    dispatchAll();

    // The second group for "c" already has speed 20, yet the first still says 10: values are
    // captured when the change is made, not when the group is delivered.
    QCOMPARE(m_log,
        (QStringList { "c answer: pump1.state=1 pump1.speed=1450.5", "o answer: pump2.state=0",
            "c group: pump1.state=1 pump1.speed=10", "c group: pump1.state=2 pump1.speed=20",
            "o group: pump2.state=5" }));
    QCOMPARE(Manager::dpDisconnect(ids({ "pump1.state", "pump1.speed" }), &callback, Manager::eventId), 1);
    // The connection is found by its elements and callback; once closed, it is not found again and
    // the result is 0.
    QCOMPARE(Manager::dpDisconnect(ids({ "pump1.state", "pump1.speed" }), &callback, Manager::eventId), 0);
    QCOMPARE(Manager::dpDisconnect(ids({ "pump2.state" }), &other, Manager::eventId), 1);
}

// aliveAfterAnswer is the state once the queue is empty, aliveAfterDisconnect the state at the
// very end. Single requests and refused ones have nothing to disconnect, so both columns are equal
// in those rows.
void tst_SimDelivery::ownershipFlags_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<bool>("del");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("aliveAfterAnswer");
    QTest::addColumn<bool>("aliveAfterDisconnect");

    QTest::newRow("dpGet, flag 1: deleted after its answer") << "get" << true << false << false << false;
    QTest::newRow("dpConnect, flag 1: deleted after disconnect") << "connect" << true << false << true << false;
    QTest::newRow("dpConnect, flag 0: never deleted") << "connect" << false << false << true << true;
    // With flag 1 the manager takes the callback over even if it refuses the request. A caller
    // that sees the result 0 must not delete it.
    QTest::newRow("refused dpGet, flag 1: deleted by the next dispatch") << "get" << true << true << false << false;
    QTest::newRow("refused dpConnect, flag 0: left to the caller") << "connect" << false << true << true << true;
    QTest::newRow("dpQuery, flag 1: deleted after its answer") << "query" << true << false << false << false;
    QTest::newRow("refused dpQuery, flag 1: deleted by the next dispatch") << "query" << true << true << false << false;
    QTest::newRow("alert connection, flag 0: never deleted") << "queryConnect" << false << false << true << true;
    QTest::newRow("alert connection, flag 1: deleted after disconnect")
        << "queryConnect" << true << false << true << false;
    QTest::newRow("refused alert connection, flag 0: left to the caller")
        << "queryConnect" << false << true << true << true;
    QTest::newRow("refused alert connection, flag 1: deleted by the next dispatch")
        << "queryConnect" << true << true << false << false;
}

void tst_SimDelivery::ownershipFlags()
{
    QFETCH(QString, request);
    QFETCH(bool, del);
    QFETCH(bool, refused);
    QFETCH(bool, aliveAfterAnswer);
    QFETCH(bool, aliveAfterDisconnect);

    const QMap<QString, SimCall> calls { { "get", SimCall::DpGet }, { "connect", SimCall::DpConnect },
        { "query", SimCall::DpQuery }, { "queryConnect", SimCall::DpQueryConnectSingle } };
    // Has to be set before the request, and for exactly the call that this row makes.
    if (refused)
        SimRuntime::instance().faults().refuse(calls.value(request));
    auto* callback = new SimRecordingCallback(QStringLiteral("cb"), &m_log);
    // Owns the callback only when the flag is 0. With flag 1 the manager deletes it, and a second
    // owner here would delete it twice.
    std::unique_ptr<SimRecordingCallback> keeper(del ? nullptr : callback);
    const auto alive = callback->alive();
    const DpIdentList list = ids({ "pump1.state" });
    const CharString query("SELECT ALERT '_alert_hdl.._text' FROM '*'");
    // Filled by dpQueryConnectSingle and needed to close that connection; the other requests leave
    // it at 0.
    unsigned connId = 0;
    int result = 0;
    if (request == "get")
        result = Manager::dpGet(list, Manager::eventId, callback, del);
    else if (request == "connect")
        result = Manager::dpConnect(list, Manager::eventId, callback, del);
    else if (request == "query")
        result = Manager::dpQuery(query, Manager::eventId, callback, del);
    else
        result = Manager::dpQueryConnectSingle(query, connId, true, Manager::eventId, callback, del);
    QCOMPARE(result != 0, !refused);
    // Never inside the request call, not even for a refusal.
    QVERIFY(*alive);
    QVERIFY(m_log.isEmpty());

    dispatchAll();
    QCOMPARE(*alive, aliveAfterAnswer);
    // A refusal is reported by the return value alone: the callback gets no delivery, not even
    // when it is about to be deleted.
    QCOMPARE(m_log.size(), refused ? 0 : 1);
    if (!refused && (request == "connect" || request == "queryConnect")) {
        const int closed = request == "connect" ? Manager::dpDisconnect(list, callback, Manager::eventId)
                                                : Manager::dpQueryDisconnect(connId, Manager::eventId, callback);
        QCOMPARE(closed, 1);
        // Disconnecting only marks the end of the connection; an owned callback is deleted by the
        // dispatch that follows.
        QVERIFY(*alive);
        dispatchAll();
    }
    QCOMPARE(*alive, aliveAfterDisconnect);
}

void tst_SimDelivery::ownedCallbackSurvivesItsOwnDisconnect()
{
    auto* callback = new SimRecordingCallback(QStringLiteral("cb"), &m_log);
    const auto alive = callback->alive();
    const DpIdentList list = ids({ "pump1.state" });
    // Captures locals by reference, which is fine because every delivery happens before this
    // function returns.
    callback->onDelivery = [&](SimRecordingCallback* self) {
        QCOMPARE(Manager::dpDisconnect(list, self, Manager::eventId), 1);
        // Still running: the manager must not have deleted it.
        m_log.append(*alive ? QStringLiteral("alive after disconnect") : QStringLiteral("deleted too early"));
    };
    QCOMPARE(Manager::dpConnect(list, Manager::eventId, callback, true), 1);
    // Queued behind the first answer. The disconnect inside that answer drops it, so no "cb group"
    // line is expected.
    QVERIFY(SimRuntime::instance().setValue(QStringLiteral("pump1.state"), 3));

    dispatchAll();
    QCOMPARE(m_log, (QStringList { "cb answer: pump1.state=1", "alive after disconnect" }));
    QVERIFY(!*alive);
}

void tst_SimDelivery::reentrantDispatch()
{
    auto* outer = new SimRecordingCallback(QStringLiteral("outer"), &m_log);
    const auto outerAlive = outer->alive();
    // The flag is captured by value, so the lambda holds its own handle to it and does not depend
    // on the callback to read it.
    outer->onDelivery = [this, outerAlive](SimRecordingCallback*) {
        auto* inner = new SimRecordingCallback(QStringLiteral("inner"), &m_log);
        QCOMPARE(Manager::dpGet(ids({ "pump2.state" }), Manager::eventId, inner, true), 1);
        // A blocking read inside a callback dispatches again.
        while (Manager::dispatch(0.1) > 0) { }
        // The nested dispatch may clean up after the inner request, but the outer callback is
        // still on the call stack and has to stay.
        m_log.append(*outerAlive ? QStringLiteral("outer still alive") : QStringLiteral("outer deleted"));
    };
    QCOMPARE(Manager::dpGet(ids({ "pump1.state" }), Manager::eventId, outer, true), 1);

    // Counts only the outer answer; the inner one was counted by the nested call. The outer
    // callback is deleted once its own delivery has returned.
    QCOMPARE(Manager::dispatch(0), 1);
    QCOMPARE(
        m_log, (QStringList { "outer callBack: pump1.state=1", "inner callBack: pump2.state=0", "outer still alive" }));
    QVERIFY(!*outerAlive);
}

void tst_SimDelivery::closedOrDestroyedCallbacksLoseTheirEvents()
{
    SimRecordingCallback closed(QStringLiteral("closed"), &m_log);
    const DpIdentList list = ids({ "pump1.state" });
    QCOMPARE(Manager::dpConnect(list, Manager::eventId, &closed, false), 1);
    // Now both the first answer and a group are waiting, and the disconnect has to discard both.
    QVERIFY(SimRuntime::instance().setValue(QStringLiteral("pump1.state"), 4));
    QCOMPARE(Manager::dpDisconnect(list, &closed, Manager::eventId), 1);

    auto* destroyed = new SimRecordingCallback(QStringLiteral("destroyed"), &m_log);
    QCOMPARE(Manager::dpConnect(list, Manager::eventId, destroyed, false), 1);
    QCOMPARE(Manager::dpGet(list, Manager::eventId, destroyed, false), 1);
    // Must be registered before the delete that causes the warning. Qt Test also fails the test if
    // the message never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("connection is forgotten"));
    delete destroyed;
    // The connection went away with its callback, so this change has no one to notify.
    QVERIFY(SimRuntime::instance().setValue(QStringLiteral("pump1.state"), 5));

    dispatchAll();
    QVERIFY2(m_log.isEmpty(), qPrintable(m_log.join('\n')));
    // Discarded events must leave the queue as well, not merely stay silent.
    QCOMPARE(SimRuntime::instance().pendingEvents(), 0);
}

void tst_SimDelivery::eventsPostedDuringDispatchWaitForTheNextCall()
{
    // A callback that asks again on every answer must not keep one dispatch busy.
    SimRecordingCallback callback(QStringLiteral("again"), &m_log);
    const DpIdentList list = ids({ "pump1.state" });
    // Each answer posts the next request, so there is always one more event waiting. A dispatch
    // that went on until the queue was empty would not return.
    callback.onDelivery = [&list](SimRecordingCallback* self) { Manager::dpGet(list, Manager::eventId, self, false); };
    QCOMPARE(Manager::dpGet(list, Manager::eventId, &callback, false), 1);

    QCOMPARE(Manager::dispatch(0), 1);
    QCOMPARE(Manager::dispatch(0), 1);
    QCOMPARE(m_log.size(), 2);
    // Must come before dispatchAll, which would otherwise never end. The last request is then
    // delivered while the callback still exists.
    callback.onDelivery = nullptr;
    dispatchAll();
}

void tst_SimDelivery::deliveryOrder_data()
{
    // "b@5": task b is posted with a latency of 5 ms; the others are due at once. The clock stands still.
    QTest::addColumn<QStringList>("posted");
    // "a=b c": task a posts tasks b and c when it runs; "[" in its place dispatches again inside task a; "t5" moves
    // the clock to 5 ms after the start.
    QTest::addColumn<QStringList>("plan");
    QTest::addColumn<int>("rounds");
    QTest::addColumn<QString>("log"); // tasks as they run, "|" after each dispatch of the test

    QTest::newRow("equal times keep the order of posting")
        << QStringList { "a", "b", "c" } << QStringList() << 1 << "a b c |";
    QTest::newRow("posted while a dispatch delivers waits for the next call")
        << QStringList { "a", "b" } << QStringList { "a=c d", "c=e" } << 3 << "a b | c d | e |";
    // Task a posts c and then dispatches, so the nested call finds b and c and runs both. Nothing
    // is left for the second round, which gives the bare "|".
    QTest::newRow("a nested dispatch delivers what was queued before it, in order")
        << QStringList { "a", "b" } << QStringList { "a=c [" } << 2 << "a [ b c ] | |";
    // d is posted while the nested dispatch is already delivering, so neither that call nor the
    // outer one may run it.
    QTest::newRow("what a nested dispatch posts waits for the next call of the outer one")
        << QStringList { "a", "b", "c" } << QStringList { "a=[", "b=d" } << 2 << "a [ b c ] | d |";
    // The first nested call begins with b and c queued. b posts x and dispatches again, and this
    // inner call takes c and x. y is posted by x, after all three calls had begun, and waits for
    // round two.
    QTest::newRow("two levels of nesting")
        << QStringList { "a", "b", "c" } << QStringList { "a=[", "b=x [", "x=y" } << 2 << "a [ b [ c x ] ] | y |";
    QTest::newRow("falls due while a dispatch delivers: waits for the next call")
        << QStringList { "a", "b@5", "c@5" } << QStringList { "a=t5" } << 2 << "a | b c |";
    // c is posted at 3 ms without latency and so is due at 3, b is due at 5. The due time counts
    // first, although b was posted earlier.
    QTest::newRow("falls due meanwhile: after what was posted meanwhile and is due earlier")
        << QStringList { "a", "b@5" } << QStringList { "a=t3 c t5" } << 2 << "a | c b |";
    QTest::newRow("falls due meanwhile: equal times keep the order of posting")
        << QStringList { "a", "b@5" } << QStringList { "a=t5 c" } << 2 << "a | b c |";
    // At 5 ms the nested call may run b. The clock reaches 9 only after that call has ended, so c
    // waits for the next round.
    QTest::newRow("a nested dispatch delivers what fell due before it began")
        << QStringList { "a", "b@5", "c@9" } << QStringList { "a=t5 [ t9" } << 2 << "a [ b ] | c |";
    // Round two begins at 4 ms with only c due. c moves the clock to 5, but b was not due when
    // that round began and runs in round three.
    QTest::newRow("not due when a dispatch begins: stays queued, however soon it falls due")
        << QStringList { "a", "b@5" } << QStringList { "a=t4 c", "c=t5" } << 3 << "a | c | b |";
}

void tst_SimDelivery::deliveryOrder()
{
    QFETCH(QStringList, posted);
    QFETCH(QStringList, plan);
    QFETCH(int, rounds);
    QFETCH(QString, log);

    QMap<QString, QStringList> steps;
    // "a=c d" becomes the key "a" with the steps "c" and "d". A task name must not start with "t"
    // or be "[", since those steps are read as instructions.
    for (const QString& entry : plan)
        steps.insert(entry.section('=', 0, 0), entry.section('=', 1).split(' ', Qt::SkipEmptyParts));
    QStringList ran;
    // The clock moves only where the plan says: the order is the queue's alone, however fast the machine runs.
    SimRuntime& runtime = SimRuntime::instance();
    const qint64 start = 1000;
    runtime.holdClockAt(start);
    // A std::function rather than auto, because the task calls post again for the tasks it posts
    // itself.
    std::function<void(const QString&)> post = [&](const QString& entry) {
        const QString name = entry.section('@', 0, 0);
        // Without "@" the section is empty and toInt gives 0, so the task is due at once. The name
        // is captured by value because it is a local of post, which has returned by the time the
        // task runs.
        runtime.postTask(entry.section('@', 1).toInt(), [&, name] {
            ran.append(name);
            for (const QString& step : steps.value(name)) {
                if (step.startsWith(QLatin1Char('t'))) {
                    // Times in a plan count from the start, not from the present: "t5" sets the
                    // clock to 1005 even if it already stood at 1003.
                    runtime.holdClockAt(start + step.mid(1).toInt());
                } else if (step == QLatin1String("[")) {
                    ran.append(step);
                    Manager::dispatch(0);
                    ran.append(QStringLiteral("]"));
                } else {
                    post(step);
                }
            }
        });
    };
    for (const QString& name : posted)
        post(name);
    for (int round = 0; round < rounds; ++round) {
        Manager::dispatch(0);
        // Added after empty rounds too, so the log also shows a dispatch that delivered nothing.
        ran.append(QStringLiteral("|"));
    }
    QCOMPARE(ran.join(' '), log);
    // The tasks refer to locals of this function, so none may stay queued when it returns.
    QCOMPARE(runtime.pendingEvents(), 0);
}

void tst_SimDelivery::latencyOrdersDeliveries()
{
    SimRuntime& runtime = SimRuntime::instance();
    // The pattern is written with the system name, while the request below uses the bare element
    // name.
    runtime.setElementLatency(QStringLiteral("System1:pump2.*"), 40);
    SimRecordingCallback slow(QStringLiteral("slow"), &m_log);
    SimRecordingCallback first(QStringLiteral("first"), &m_log);
    SimRecordingCallback second(QStringLiteral("second"), &m_log);
    // Held, so that a slow machine cannot make the slow answer due before the first dispatch.
    const qint64 start = runtime.nowMs();
    runtime.holdClockAt(start);
    // Posted first and delivered last: the latency outweighs the order of posting.
    QCOMPARE(Manager::dpGet(ids({ "pump2.state" }), Manager::eventId, &slow, false), 1);
    QCOMPARE(Manager::dpGet(ids({ "pump1.state" }), Manager::eventId, &first, false), 1);
    QCOMPARE(Manager::dpGet(ids({ "pump1.speed" }), Manager::eventId, &second, false), 1);

    // Equal times keep their order; the slow answer is not due yet.
    QCOMPARE(Manager::dispatch(0), 2);
    QCOMPARE(m_log, (QStringList { "first callBack: pump1.state=1", "second callBack: pump1.speed=1450.5" }));
    runtime.holdClockAt(start + 39);
    QCOMPARE(Manager::dispatch(0), 0);
    // An answer is due at exactly its time: nothing arrives at 39 ms, and at 40 it does.
    runtime.holdClockAt(start + 40);
    QCOMPARE(Manager::dispatch(0), 1);
    QCOMPARE(m_log.last(), QStringLiteral("slow callBack: pump2.state=0"));
}

// On the running clock: dispatch sleeps until the next answer is due, however long the machine took to get there.
void tst_SimDelivery::dispatchWaitsForTheNextAnswer()
{
    SimRuntime::instance().setElementLatency(QStringLiteral("System1:pump2.*"), 40);
    SimRecordingCallback slow(QStringLiteral("slow"), &m_log);
    QCOMPARE(Manager::dpGet(ids({ "pump2.state" }), Manager::eventId, &slow, false), 1);
    // The argument is an upper limit for the wait, far above the latency of 40 ms, so the call is
    // expected to return with one answer instead of running out.
    QCOMPARE(Manager::dispatch(5.0), 1);
    QCOMPARE(m_log, QStringList { "slow callBack: pump2.state=0" });
}

void tst_SimDelivery::answerFaults_data()
{
    QTest::addColumn<SimAnswerFault>("answerFault");
    QTest::addColumn<QStringList>("expected");

    // The answer without any fault. pump2.speed has no value in the test project and is recorded
    // as null.
    const QString items = QStringLiteral("pump1.state=1 pump1.speed=1450.5 pump2.state=0 pump2.speed=null");
    QTest::newRow("none") << SimAnswerFault() << QStringList { "w callBack: " + items };
    QTest::newRow("error group first") << fault([](SimAnswerFault& f) {
        f.errorGroup = SimAnswerFault::ErrorGroup::First;
    }) << QStringList { "w callBack: ERR(simulated error) | " + items };
    // The error group splits the items: two of the four come before it and two after it, each half
    // in a group of its own. "|" separates the groups.
    QTest::newRow("error group in the middle") << fault([](SimAnswerFault& f) {
        f.errorGroup = SimAnswerFault::ErrorGroup::Middle;
        f.errorText = "broken";
    }) << QStringList { "w callBack: pump1.state=1 pump1.speed=1450.5 | ERR(broken) | pump2.state=0 pump2.speed=null" };
    QTest::newRow("error group last") << fault([](SimAnswerFault& f) {
        f.errorGroup = SimAnswerFault::ErrorGroup::Last;
    }) << QStringList { "w callBack: " + items + " | ERR(simulated error)" };
    // A null item keeps its place, while a missing one disappears from the answer. "!4" shows the
    // flags, which an item without a value can carry too.
    QTest::newRow("null, flagged and missing items") << fault([](SimAnswerFault& f) {
        f.nullValueElements = "*:pump1.state";
        f.flaggedElements = "*.speed";
        f.flagValue = 4;
        f.missingElements = "System1:pump2.state";
    }) << QStringList { "w callBack: pump1.state=null pump1.speed=1450.5!4 pump2.speed=null!4" };
    // Four items over three messages make parts of 2, 1 and 1. The waiter is called once for each
    // message and so must not be deleted before the third.
    QTest::newRow("split over messages, error in the last")
        << fault([](SimAnswerFault& f) {
               f.splitMessages = 3;
               f.errorGroup = SimAnswerFault::ErrorGroup::Last;
           })
        << QStringList { "w callBack: pump1.state=1 pump1.speed=1450.5", "w callBack: pump2.state=0",
               "w callBack: pump2.speed=null | ERR(simulated error)" };
    QTest::newRow("never answered") << fault([](SimAnswerFault& f) { f.neverAnswer = true; }) << QStringList();
}

void tst_SimDelivery::answerFaults()
{
    QFETCH(SimAnswerFault, answerFault);
    QFETCH(QStringList, expected);

    // Shapes answers to dpGet only, and has to be in place before the request is made.
    SimRuntime::instance().faults().shapeAnswers(SimCall::DpGet, answerFault);
    auto* waiter = new SimRecordingCallback(QStringLiteral("w"), &m_log);
    const auto alive = waiter->alive();
    const DpIdentList list = ids({ "pump1.state", "pump1.speed", "pump2.state", "pump2.speed" });
    QCOMPARE(Manager::dpGet(list, Manager::eventId, waiter, true), 1);
    dispatchAll();

    QCOMPARE(m_log, expected);
    // The manager releases its waiter also when it never answers.
    QVERIFY(!*alive);
}

void tst_SimDelivery::refusalsCountDown()
{
    SimFaults& faults = SimRuntime::instance().faults();
    // Refuses one request that touches pump2. A request that does not match the pattern, like the
    // first one below, leaves the count alone.
    faults.refuse(SimCall::DpGet, QStringLiteral("*:pump2.*"), 1);
    SimRecordingCallback callback(QStringLiteral("cb"), &m_log);

    QCOMPARE(Manager::dpGet(ids({ "pump1.state" }), Manager::eventId, &callback, false), 1);
    // One matching element is enough to refuse the whole request, and this uses up the single
    // refusal. The next request for pump2 is accepted again.
    QCOMPARE(Manager::dpGet(ids({ "pump1.state", "pump2.state" }), Manager::eventId, &callback, false), 0);
    QCOMPARE(Manager::dpGet(ids({ "pump2.state" }), Manager::eventId, &callback, false), 1);
    // Refused for another reason: the request goes to a different manager number than eventId.
    QCOMPARE(Manager::dpGet(ids({ "pump2.state" }), Manager::eventId + 1, &callback, false), 0);
    dispatchAll();
    QCOMPARE(m_log.size(), 2);
}

void tst_SimDelivery::hotLinkFaults()
{
    SimRecordingCallback callback(QStringLiteral("c"), &m_log);
    // The first answer of the connection is not a hot link, so the fault set below leaves it
    // unchanged.
    QCOMPARE(Manager::dpConnect(ids({ "pump1.state" }), Manager::eventId, &callback, false), 1);
    SimRuntime& runtime = SimRuntime::instance();
    runtime.faults().shapeAnswers(SimCall::HotLink, fault([](SimAnswerFault& f) {
        f.errorGroup = SimAnswerFault::ErrorGroup::First;
        // Only the next group is affected: the change to 8 carries the error and the change to 9
        // does not.
        f.remaining = 1;
    }));
    QVERIFY(runtime.setValue(QStringLiteral("pump1.state"), 8));
    QVERIFY(runtime.setValue(QStringLiteral("pump1.state"), 9));
    dispatchAll();

    // Error and value share one group here, so no "|" stands between them as it does in the
    // answers to dpGet.
    QCOMPARE(m_log,
        (QStringList {
            "c answer: pump1.state=1", "c group: ERR(simulated error) pump1.state=8", "c group: pump1.state=9" }));
    QCOMPARE(Manager::dpDisconnect(ids({ "pump1.state" }), &callback, Manager::eventId), 1);
}

void tst_SimDelivery::disconnectedSystem()
{
    SimRecordingCallback systems(QStringLiteral("nums"), &m_log);
    QCOMPARE(
        Manager::dpConnect(id("_DistManager.State.SystemNums:_online.._value"), Manager::eventId, &systems, false), 1);
    SimRecordingCallback waiter(QStringLiteral("get"), &m_log);
    // Accepted although system 3 is not connected yet; the error comes with the answer.
    QCOMPARE(Manager::dpGet(ids({ "System3:pump9.state" }), Manager::eventId, &waiter, false), 1);
    dispatchAll();

    SimRuntime& runtime = SimRuntime::instance();
    // Returns the notification as a map. The same call again changes nothing and returns an empty
    // map.
    const QVariantMap notification = runtime.setSystemConnected(3, true);
    QCOMPARE(notification.value("reason").toString(), QStringLiteral("connected"));
    QCOMPARE(notification.value("system").toUInt(), 3u);
    QCOMPARE(notification.value("systemName").toString(), QStringLiteral("System3"));
    QVERIFY(runtime.setSystemConnected(3, true).isEmpty());
    QCOMPARE(runtime.setSystemConnected(2, false).value("reason").toString(), QStringLiteral("disconnected"));
    // Static, and only builds the map: no further group follows in the log.
    QCOMPARE(SimRuntime::allDisconnectedNotification().value("reason").toString(), QStringLiteral("allDisconnected"));
    dispatchAll();

    // The connected systems go from 2 to 2 and 3, and then to 3 alone. Here "|" joins the items of
    // the list value, not groups.
    QCOMPARE(m_log,
        (QStringList { "nums answer: _DistManager.State.SystemNums=2",
            "get callBack: ERR(system System3 is not connected)", "nums group: _DistManager.State.SystemNums=2 | 3",
            "nums group: _DistManager.State.SystemNums=3" }));
    QCOMPARE(
        Manager::dpDisconnect(ids({ "_DistManager.State.SystemNums:_online.._value" }), &systems, Manager::eventId), 1);
}

void tst_SimDelivery::alertQueryWithoutHandler()
{
    SimRuntime& runtime = SimRuntime::instance();
    // The runtime is shared by all tests, so the handler is kept here and put back at the end.
    AlertQueryHandler* const handler = runtime.alertQueryHandler();
    runtime.setAlertQueryHandler(nullptr);
    SimRecordingCallback online(QStringLiteral("online"), &m_log);
    unsigned connId = 0;
    // Without a handler the request still succeeds and yields a connection number. The failure
    // arrives later as an error answer, which does not close the connection.
    QVERIFY(Manager::dpQueryConnectSingle(
                "SELECT ALERT '_alert_hdl.._text' FROM '*'", connId, true, Manager::eventId, &online, false)
        != 0);
    QVERIFY(connId != 0);
    auto* oneShot = new SimRecordingCallback(QStringLiteral("query"), &m_log);
    const auto alive = oneShot->alive();
    QVERIFY(Manager::dpQuery("SELECT ALERT '_alert_hdl.._text' FROM '*'", Manager::eventId, oneShot, true) != 0);
    dispatchAll();

    QCOMPARE(m_log,
        (QStringList { "online answer: ERR(alert queries are not simulated)",
            "query answer: ERR(alert queries are not simulated)" }));
    QVERIFY(!*alive);
    // The connection is found by its number, so no callback has to be given. The second call no
    // longer finds it and returns 0.
    QCOMPARE(Manager::dpQueryDisconnect(connId, Manager::eventId, nullptr), 1);
    QCOMPARE(Manager::dpQueryDisconnect(connId, Manager::eventId, nullptr), 0);
    runtime.setAlertQueryHandler(handler);
}

QTEST_GUILESS_MAIN(tst_SimDelivery)
#include "tst_SimDelivery.moc"
