/*
 * Raises, clears and acknowledges alerts directly on SimAlerts and checks what a query callback
 * then receives through the Manager calls. A test starts from a reset runtime with a freshly
 * installed two-system project, changes some alerts, runs Manager::dispatch until no work is left
 * and compares the recorded deliveries with expected strings. AlertRecorder and the text helpers
 * turn a whole delivery into one string, and they depend on the column order of the shared SELECT
 * text. Deliveries wait for dispatch, so a recorder read too early looks just like one that
 * received nothing.
 */
#include "AnswerGroup.h"
#include "AnyTypeVar.h"
#include "BitVar.h"
#include "DpHLGroup.h"
#include "DpMsgAnswer.h"
#include "DynVar.h"
#include "ErrClass.h"
#include "HotLinkWaitForAnswer.h"
#include "IntegerVar.h"
#include "Manager.h"
#include "SimAlerts.h"
#include "SimProjectBuilder.h"
#include "SimRuntime.h"
#include "TextVar.h"
#include "TimeVar.h"

#include <QDateTime>
#include <QtTest>

// Alerts of the simulated project seen through the manager's alert query calls: online connections (first answer,
// one group per change transaction, closing), one-shot queries over the current table and the history, REMOTE
// scopes and refused queries.
class tst_AlertSimulation : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these slots by name. initTestCase() runs once, init() runs before each test
    // function and each of its data rows, and a slot ending in _data fills the table for the test
    // of the same name.
    void initTestCase();
    void init();
    void cameWentAcknowledgeThroughAnOnlineConnection();
    void oneTransactionIsOneGroup();
    void rowLeavingTheSelectionIsPushedOnce();
    void acknowledgeOneRecord();
    void acknowledgeByName_data();
    void acknowledgeByName();
    void colourOfTheAlertsState_data();
    void colourOfTheAlertsState();
    void closedConnectionGetsNothingMore();
    void unparsableQueryAnswersAnErrorGroup_data();
    void unparsableQueryAnswersAnErrorGroup();
    void remoteScope_data();
    void remoteScope();
    void timeRangeReadsTheHistory();
    void newProjectForgetsAlerts();
    void operationsRefuse_data();
    void operationsRefuse();
};

namespace {

// Attributes every query of this test selects; rows are summarised from them.
const QString head = QStringLiteral(
    "SELECT ALERT '_alert_hdl.._direction', '_alert_hdl.._ack_state', '_alert_hdl.._partner' FROM '*'");

// Result columns are AnyTypeVar wrappers, so the value inside is fetched with getVar(). A missing
// item or one that is not a wrapper gives null, which rowsText() reports as a bad row. Callers
// only read through the pointer and do not delete it.
const Variable* cell(const DynVar& row, unsigned index)
{
    const Variable* item = row.getAt(index);
    return item && item->isA() == ANYTYPE_VAR ? static_cast<const AnyTypeVar*>(item)->getVar() : nullptr;
}

// "Sys1:pump1.state:_alert_hdl.1. CAME ack0 paired" per row, rows joined by "; ".
QString rowsText(const Variable* value)
{
    // The type tag is tested before the static_cast below, which has no runtime check of its own.
    // An unexpected result kind thus becomes a readable mismatch in the comparison.
    if (!value || value->isA() != DYNDYNANYTYPE_VAR) {
        return QStringLiteral("<not rows>");
    }
    const DynVar& rows = *static_cast<const DynVar*>(value);
    QStringList texts;
    // Starts at 1, so row 0 never becomes text. A result without matching alerts therefore gives
    // an empty string, as in the expected "answer: ".
    for (unsigned r = 1; r < rows.getNumberOfItems(); ++r) {
        const DynVar& row = *static_cast<const DynVar*>(rows.getAt(r));
        // Column 0 holds the alert identifier and columns 2, 3 and 4 hold the attributes in the
        // order in which head selects them; column 1 is not read. A change to that SELECT list has
        // to be matched here.
        const Variable* alert = cell(row, 0);
        const Variable* direction = cell(row, 2);
        const Variable* ackState = cell(row, 3);
        const Variable* partner = cell(row, 4);
        if (!alert || !direction || !ackState || !partner) {
            texts.append(QStringLiteral("<bad row>"));
            continue;
        }
        QString text = QStringLiteral("%1 %2 ack%3")
                           .arg(QString::fromUtf8(static_cast<const TextVar*>(alert)->getValue()),
                               static_cast<const BitVar*>(direction)->getValue() ? QStringLiteral("CAME")
                                                                                 : QStringLiteral("WENT"))
                           .arg(static_cast<const IntegerVar*>(ackState)->getValue());
        // A partner time other than 0 means that the came or went record has its counterpart. A
        // lone alert prints "CAME ack0"; once it has gone, both its rows end in "paired".
        if (static_cast<const TimeVar*>(partner)->getMSecsSinceEpoch() != 0) {
            text += QStringLiteral(" paired");
        }
        texts.append(text);
    }
    return texts.join(QStringLiteral("; "));
}

// A group with an error is shown by its item count and error text, and its items are not rendered.
// The count lets a test demand that an error comes without rows, as in "error(0 items): ...".
// Otherwise the items, numbered from 0 unlike the rows, are joined by " + ".
QString groupText(const DpItemGroup& group)
{
    if (group.getErrorPtr()) {
        return QStringLiteral("error(%1 items): %2")
            .arg(group.getNumberOfItems())
            .arg(group.getErrorPtr()->toString().toQString());
    }
    QStringList items;
    for (unsigned i = 0; i < group.getNumberOfItems(); ++i) {
        items.append(rowsText(group.getItem(i)->getValuePtr()));
    }
    return items.join(QStringLiteral(" + "));
}

// Keeps one string per delivery, with a prefix that tells which overload was called: "answer: "
// for the first result and "group: " for a later change. Expected lists thereby check the kind,
// the number and the order of deliveries along with their contents.
class AlertRecorder : public HotLinkWaitForAnswer
{
public:
    // The flag, if given, is set by the destructor, which lets query() see that the manager has
    // deleted the callback. It must outlive the recorder.
    explicit AlertRecorder(bool* destroyed = nullptr)
        : m_destroyed(destroyed)
    {
    }
    ~AlertRecorder() override
    {
        if (m_destroyed) {
            *m_destroyed = true;
        }
    }

    void hotLinkCallBack(DpMsgAnswer& answer) override
    {
        QStringList groups;
        for (unsigned g = 0; g < answer.getNumberOfGroups(); ++g) {
            groups.append(groupText(*answer.getGroup(g)));
        }
        m_events.append(QStringLiteral("answer: ") + groups.join(QStringLiteral(" / ")));
    }
    void hotLinkCallBack(DpHLGroup& group) override { m_events.append(QStringLiteral("group: ") + groupText(group)); }

    // Events delivered since the last call.
    QStringList take()
    {
        // The copy has to be taken before clear(). Qt's implicit sharing leaves it intact when
        // m_events is emptied.
        const QStringList events = m_events;
        m_events.clear();
        return events;
    }

private:
    QStringList m_events;
    bool* m_destroyed = nullptr; // not owned
};

// Builds two acknowledgeable ranges, details 1 and 2, with the second ten priority steps above the
// first: 60 and 70 for alertConfig(60), 10 and 20 for alertConfig(10). The query for a priority of
// at least 50 relies on this, since both ranges of pump1 pass it and neither of pump2 does.
SimElementAlertConfig alertConfig(int firstPrior)
{
    SimElementAlertConfig config;
    for (int detail : { 1, 2 }) {
        SimElementAlertConfig::Range range;
        range.detail = detail;
        range.text = LangText(CharString(detail == 1 ? "high" : "very high"));
        range.prior = firstPrior + 10 * (detail - 1);
        range.ackable = true;
        // The four states get distinct colour pairs, so colourOfTheAlertsState() can tell from a
        // record which one was chosen. The first string appears as the record's alertColor, the
        // second as its alertForeColor.
        range.cameUnack = { QStringLiteral("cameUnack"), QStringLiteral("cameUnackText") };
        range.cameAck = { QStringLiteral("cameAck"), QStringLiteral("cameAckText") };
        range.wentUnack = { QStringLiteral("wentUnack"), QStringLiteral("wentUnackText") };
        range.wentAck = { QStringLiteral("wentAck"), QStringLiteral("wentAckText") };
        config.ranges.append(range);
    }
    return config;
}

// Names without a system prefix belong to Sys1, so pump1 and pump2 live there, while pump3 is
// placed on Sys2 and has to be addressed as Sys2:pump3. Besides init(), newProjectForgetsAlerts()
// calls this to replace a project in use.
void installProject()
{
    SimProjectBuilder builder;
    builder.addSystem(1, QStringLiteral("Sys1"), true)
        .addSystem(2, QStringLiteral("Sys2"))
        .addType(QStringLiteral("Pump"), { { QStringLiteral("state"), INTEGER_VAR } })
        .addDp(QStringLiteral("pump1"), QStringLiteral("Pump"))
        .addDp(QStringLiteral("pump2"), QStringLiteral("Pump"))
        .addDp(QStringLiteral("pump3"), QStringLiteral("Pump"), QStringLiteral("Sys2"))
        .setAlertConfig(QStringLiteral("pump1.state"), alertConfig(60))
        .setAlertConfig(QStringLiteral("pump2.state"), alertConfig(10))
        .setAlertConfig(QStringLiteral("Sys2:pump3.state"), alertConfig(60));
    QString error;
    // On failure QVERIFY2 returns from this helper alone. The caller carries on, but Qt Test has
    // already recorded the failure.
    QVERIFY2(builder.install(&error), qPrintable(error));
}

// Folds the call's result and the connection id into one value, with 0 for failure. The last
// argument is false because the recorder stays the caller's object; query() passes true there and
// expects its callback to be deleted.
unsigned openConnection(const QString& query, AlertRecorder& recorder)
{
    unsigned connId = 0;
    const int result = Manager::dpQueryConnectSingle(
        CharString(query.toLocal8Bit()), connId, true, Manager::eventId, &recorder, false);
    return result != 0 ? connId : 0;
}

// Answer of a one-shot query, delivered to a callback the manager owns.
QStringList query(const QString& text)
{
    // The callback is gone by the time dispatch has finished, so its texts cannot be read from it
    // afterwards. The flag and the list live here instead and the Keeper writes to them through
    // pointers, which stay valid because the dispatch loop runs before this function returns.
    bool destroyed = false;
    QStringList events;
    struct Keeper : AlertRecorder
    {
        Keeper(bool* destroyed, QStringList* events)
            : AlertRecorder(destroyed)
            , m_out(events)
        {
        }
        // Runs before the base destructor, so m_events still exists and its texts can be handed
        // over. The base destructor then sets the destroyed flag.
        ~Keeper() override { *m_out = take(); }
        QStringList* m_out;
    };
    // A call that fails outright gives the single text "refused". No expectation in these tests
    // contains it, so the caller's comparison fails with a clear reason.
    if (!Manager::dpQuery(CharString(text.toLocal8Bit()), Manager::eventId, new Keeper(&destroyed, &events), true)) {
        return { QStringLiteral("refused") };
    }
    while (Manager::dispatch(0) > 0) { }
    // Without deletion the list is still empty, because ~Keeper is what fills it. This text then
    // stands alone and cannot match an expected answer.
    if (!destroyed) {
        events.append(QStringLiteral("callback not deleted"));
    }
    return events;
}

// Repeats until a call reports no more work, which also covers deliveries queued by earlier ones.
// It must run before a test expects an empty take(), or an event still waiting would pass for no
// event.
void dispatchAll()
{
    while (Manager::dispatch(0) > 0) { }
}

} // namespace

void tst_AlertSimulation::initTestCase()
{
    // The simulation registers itself with the application.
    QVERIFY(SimRuntime::instance().alertQueryHandler() == &SimAlerts::instance());
}

void tst_AlertSimulation::init()
{
    // The runtime and the alert table are shared instances, so alerts, connections or a fixed time
    // left by one test would reach the next. A fixed time of 0 does not pin the clock to the
    // epoch: acknowledgeOneRecord() runs with it and expects an acknowledgement time above 0.
    SimRuntime::instance().reset();
    SimAlerts::instance().setFixedTime(0);
    installProject();
}

void tst_AlertSimulation::cameWentAcknowledgeThroughAnOnlineConnection()
{
    // This alert is raised before the connection opens, so it has to arrive in the first answer;
    // the later changes arrive as groups.
    SimAlerts& alerts = SimAlerts::instance();
    QVERIFY(alerts.came(QStringLiteral("pump1.state"), 1));

    AlertRecorder recorder;
    const unsigned connId = openConnection(head + QStringLiteral(" WHERE '_alert_hdl.._prior' >= 50"), recorder);
    QVERIFY(connId != 0);
    QVERIFY2(recorder.take().isEmpty(), "answers wait for dispatch");
    dispatchAll();
    QCOMPARE(recorder.take(), QStringList { "answer: Sys1:pump1.state:_alert_hdl.1. CAME ack0" });

    // Below the connection's priority: no group at all.
    QVERIFY(alerts.came(QStringLiteral("pump2.state"), 1));
    dispatchAll();
    QCOMPARE(recorder.take(), QStringList());

    // Going adds a second record and pairs it with the first. That changes both rows, so both come
    // in the group.
    QVERIFY(alerts.went(QStringLiteral("pump1.state")));
    dispatchAll();
    QCOMPARE(recorder.take(),
        QStringList { "group: Sys1:pump1.state:_alert_hdl.1. CAME ack0 paired; "
                      "Sys1:pump1.state:_alert_hdl.1. WENT ack0 paired" });

    // Acknowledging by element name covers both halves of the pair, and each goes from 0 to 2. An
    // alert acknowledged while still active gets 1 instead, as the end of this test shows.
    QVERIFY(alerts.acknowledge(QStringLiteral("pump1.state")));
    dispatchAll();
    QCOMPARE(recorder.take(),
        QStringList { "group: Sys1:pump1.state:_alert_hdl.1. CAME ack2 paired; "
                      "Sys1:pump1.state:_alert_hdl.1. WENT ack2 paired" });
    // The acknowledged pair has left the current table.
    QCOMPARE(alerts.currentAlerts().size(), 1);
    // The alert on pump2 is still in the table: the WHERE clause kept it from this recorder, not
    // from the current alerts.
    QCOMPARE(alerts.currentAlerts().first().dpName, QStringLiteral("pump2"));

    // An active alert acknowledged stays current; a new range makes the old one go first.
    QVERIFY(alerts.came(QStringLiteral("pump1.state"), 1));
    QVERIFY(alerts.acknowledge(QStringLiteral("pump1.state")));
    // Changing from range 1 to range 2 without went() makes the went record by itself, so one call
    // touches three rows: the old came, its went and the new came. The went record starts at ack2
    // because the alert was already acknowledged.
    QVERIFY(alerts.came(QStringLiteral("pump1.state"), 2));
    dispatchAll();
    // Three changes before a single dispatch still give three groups, since each is a transaction
    // of its own. The rows show the state at the time of the change: the first group says ack0
    // although the acknowledgement came before delivery. The outer parentheses keep the commas of
    // the list from splitting the macro's arguments.
    QCOMPARE(recorder.take(),
        (QStringList { "group: Sys1:pump1.state:_alert_hdl.1. CAME ack0",
            "group: Sys1:pump1.state:_alert_hdl.1. CAME ack1",
            "group: Sys1:pump1.state:_alert_hdl.1. CAME ack1 paired; "
            "Sys1:pump1.state:_alert_hdl.1. WENT ack2 paired; "
            "Sys1:pump1.state:_alert_hdl.2. CAME ack0" }));

    // The connection is closed while the recorder still exists. Destroying the callback first is a
    // separate case with a warning, covered by closedConnectionGetsNothingMore().
    QCOMPARE(Manager::dpQueryDisconnect(connId, Manager::eventId, nullptr), 1);
}

void tst_AlertSimulation::oneTransactionIsOneGroup()
{
    SimAlerts& alerts = SimAlerts::instance();
    AlertRecorder recorder;
    // REMOTE ALL is needed for the row of pump3, because a query without a REMOTE clause covers
    // just the own system.
    const unsigned connId = openConnection(head + QStringLiteral(" REMOTE ALL"), recorder);
    dispatchAll();
    // With no alerts yet, the first answer has no rows but is still delivered. Taking it here
    // leaves the transaction's group alone for the next check.
    QCOMPARE(recorder.take(), QStringList { "answer: " });

    // Changes up to endChange() are collected into one group. The comment alters the record that
    // was raised two calls earlier, yet pump1 appears once: three changes, two rows.
    alerts.beginChange();
    QVERIFY(alerts.came(QStringLiteral("pump1.state"), 2));
    QVERIFY(alerts.came(QStringLiteral("Sys2:pump3.state"), 1));
    QVERIFY(alerts.addComment(QStringLiteral("pump1.state"), QStringLiteral("seen")));
    alerts.endChange();
    dispatchAll();
    QCOMPARE(recorder.take(),
        QStringList { "group: Sys1:pump1.state:_alert_hdl.2. CAME ack0; "
                      "Sys2:pump3.state:_alert_hdl.1. CAME ack0" });
    // The comment is not among the selected columns, so it is checked on the record itself.
    QCOMPARE(alerts.currentAlerts().first().comments, QStringList { "seen" });
    QCOMPARE(Manager::dpQueryDisconnect(connId, Manager::eventId, nullptr), 1);
}

void tst_AlertSimulation::rowLeavingTheSelectionIsPushedOnce()
{
    SimAlerts& alerts = SimAlerts::instance();
    QVERIFY(alerts.came(QStringLiteral("pump1.state"), 1));
    AlertRecorder recorder;
    const unsigned connId = openConnection(head + QStringLiteral(" WHERE ('_alert_hdl.._ack_state' = 0)"), recorder);
    dispatchAll();
    recorder.take();

    // The state goes from 0 to 1, so the row matched before the change and no longer matches after
    // it. It is sent once more with its new state, which is how a receiver learns that it has left
    // the selection.
    QVERIFY(alerts.acknowledge(QStringLiteral("pump1.state")));
    dispatchAll();
    QCOMPARE(recorder.take(), QStringList { "group: Sys1:pump1.state:_alert_hdl.1. CAME ack1" });
    // Neither before nor after this change does the row match.
    QVERIFY(alerts.setObsolete(QStringLiteral("pump1.state"), true));
    dispatchAll();
    QCOMPARE(recorder.take(), QStringList());
    QCOMPARE(Manager::dpQueryDisconnect(connId, Manager::eventId, nullptr), 1);
}

void tst_AlertSimulation::acknowledgeOneRecord()
{
    SimAlerts& alerts = SimAlerts::instance();
    QVERIFY(alerts.came(QStringLiteral("pump1.state"), 1));
    QVERIFY(alerts.came(QStringLiteral("pump2.state"), 2, 4));
    // Current alerts come in the order in which they were raised here, pump1 before pump2. The
    // record is a copy, so its key stays usable after the table has changed.
    const SimAlertRecord pump2 = alerts.currentAlerts().last();
    QCOMPARE(pump2.dpName, QStringLiteral("pump2"));
    QVERIFY(pump2.value);
    QCOMPARE(pump2.value->toText().toQString(), QStringLiteral("4"));

    // The key names one record, so pump1 must stay at 0 while pump2 goes to 1.
    QVERIFY(alerts.acknowledge(pump2.key));
    const QVector<SimAlertRecord> current = alerts.currentAlerts();
    QCOMPARE(current.size(), 2);
    QCOMPARE(current.first().ackState, 0);
    QCOMPARE(current.last().ackState, 1);
    QVERIFY(!current.last().ackable);
    QVERIFY(current.last().ackTimeMs > 0);

    QString error;
    // The alert is still current, as it is active, but it is no longer ackable. A second
    // acknowledgement with the same key therefore fails and leaves its reason in error.
    QVERIFY(!alerts.acknowledge(pump2.key, &error));
    QCOMPARE(error, QStringLiteral("the alert does not wait for an acknowledgement"));
}

// As a panel names the alert it acknowledges: the alert config of its element, the alert time and its count.
void tst_AlertSimulation::acknowledgeByName_data()
{
    // shiftMs and countShift are added to the time and count of the alert that the test raises, so
    // 0 and 0 name it exactly. An empty error marks the rows that must succeed.
    QTest::addColumn<QString>("alert");
    QTest::addColumn<qint64>("shiftMs");
    QTest::addColumn<int>("countShift");
    QTest::addColumn<QString>("error");
    QTest::newRow("with system") << "Sys1:pump2.state:_alert_hdl.2." << qint64(0) << 0 << "";
    QTest::newRow("own system") << "pump2.state:_alert_hdl.2." << qint64(0) << 0 << "";
    // Range 1 exists on pump2, but the raised alert is in range 2. The name resolves and merely
    // finds no waiting alert, just as with a wrong time or count.
    QTest::newRow("other range") << "pump2.state:_alert_hdl.1." << qint64(0) << 0
                                 << "the alert does not wait for an acknowledgement";
    QTest::newRow("other time") << "pump2.state:_alert_hdl.2." << qint64(1) << 0
                                << "the alert does not wait for an acknowledgement";
    QTest::newRow("other count") << "pump2.state:_alert_hdl.2." << qint64(0) << 1
                                 << "the alert does not wait for an acknowledgement";
    // A name without a range number, with another config or with an unknown element does not
    // denote an alert at all. It gets a different message, which quotes the name.
    QTest::newRow("no range") << "pump2.state:_alert_hdl.." << qint64(0) << 0
                              << "unknown alert \"pump2.state:_alert_hdl..\"";
    QTest::newRow("not an alert") << "pump2.state:_online.._value" << qint64(0) << 0
                                  << "unknown alert \"pump2.state:_online.._value\"";
    QTest::newRow("unknown element") << "pump9.state:_alert_hdl.2." << qint64(0) << 0
                                     << "unknown alert \"pump9.state:_alert_hdl.2.\"";
    // A negative shift stands for a time before the epoch.
    QTest::newRow("before the epoch") << "pump2.state:_alert_hdl.2." << qint64(-1) << 0
                                      << "alert \"pump2.state:_alert_hdl.2.\": no valid time and count";
}

void tst_AlertSimulation::acknowledgeByName()
{
    QFETCH(QString, alert);
    QFETCH(qint64, shiftMs);
    QFETCH(int, countShift);
    QFETCH(QString, error);
    SimAlerts& alerts = SimAlerts::instance();
    alerts.setFixedTime(1700000000123);
    QVERIFY(alerts.came(QStringLiteral("pump2.state"), 2));
    const SimAlertRecord came = alerts.currentAlerts().first();
    // A negative shift replaces the time with five seconds before the epoch, since adding -1 to
    // the alert's time would give just another valid one. A shift of 1 asks for one millisecond
    // later, so the match has to be exact to the millisecond.
    const QDateTime time
        = shiftMs < 0 ? QDateTime::fromMSecsSinceEpoch(-5000) : QDateTime::fromMSecsSinceEpoch(came.timeMs() + shiftMs);

    QString failure;
    QCOMPARE(alerts.acknowledge(alert, time, came.key.count + countShift, &failure), error.isEmpty());
    QCOMPARE(failure, error);
    // The record is checked after a refusal too: it must still be at 0. Success gives 1, not 2,
    // because the alert has not gone.
    QCOMPARE(alerts.currentAlerts().first().ackState, error.isEmpty() ? 1 : 0);
}

// An alert shows the colours of its state: its direction and whether it waits for an acknowledgement.
void tst_AlertSimulation::colourOfTheAlertsState_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("colours");
    QTest::newRow("came") << QStringList { "came" } << "CAME cameUnack/cameUnackText";
    QTest::newRow("came, acknowledged") << QStringList { "came", "ack" } << "CAME cameAck/cameAckText";
    QTest::newRow("came, went") << QStringList { "came", "went" }
                                << "CAME cameUnack/cameUnackText; WENT wentUnack/wentUnackText";
    QTest::newRow("came, went, acknowledged")
        << QStringList { "came", "went", "ack" } << "CAME cameAck/cameAckText; WENT wentAck/wentAckText";
    // Ends with the same colours as the row before, so the order of the last two steps makes no
    // difference to the result.
    QTest::newRow("came, acknowledged, went")
        << QStringList { "came", "ack", "went" } << "CAME cameAck/cameAckText; WENT wentAck/wentAckText";
}

void tst_AlertSimulation::colourOfTheAlertsState()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, colours);
    SimAlerts& alerts = SimAlerts::instance();
    const QString element = QStringLiteral("pump1.state");
    for (const QString& step : steps) {
        // QVERIFY expands to a single statement, so it can stand as a branch without braces. The
        // last branch takes the remaining step text, "ack".
        if (step == QLatin1String("came"))
            QVERIFY(alerts.came(element, 1));
        else if (step == QLatin1String("went"))
            QVERIFY(alerts.went(element));
        else
            QVERIFY(alerts.acknowledge(element));
    }
    QStringList shown;
    // Reads the history because an acknowledged pair leaves the current table and would be missing
    // there.
    for (const SimAlertRecord& record : alerts.history())
        shown.append(QStringLiteral("%1 %2/%3")
                         .arg(record.direction ? QStringLiteral("CAME") : QStringLiteral("WENT"), record.alertColor,
                             record.alertForeColor));
    QCOMPARE(shown.join(QStringLiteral("; ")), colours);
}

void tst_AlertSimulation::closedConnectionGetsNothingMore()
{
    SimAlerts& alerts = SimAlerts::instance();
    AlertRecorder recorder;
    // Nothing is dispatched between opening and closing. The first answer and the group of the new
    // alert are both undelivered at that point, and the empty take() below covers the two of them.
    const unsigned connId = openConnection(head, recorder);
    QVERIFY(connId != 0);
    QCOMPARE(alerts.connectionCount(), 1);
    // Queued but not yet delivered: closing drops it.
    QVERIFY(alerts.came(QStringLiteral("pump1.state"), 1));
    QCOMPARE(Manager::dpQueryDisconnect(connId, Manager::eventId, nullptr), 1);
    QCOMPARE(alerts.connectionCount(), 0);
    QVERIFY(alerts.went(QStringLiteral("pump1.state")));
    dispatchAll();
    QCOMPARE(recorder.take(), QStringList());
    // A second disconnect with the same id finds nothing to close and returns 0 instead of 1.
    QCOMPARE(Manager::dpQueryDisconnect(connId, Manager::eventId, nullptr), 0);

    // A callback destroyed with its connection open: the connection is forgotten.
    {
        AlertRecorder shortLived;
        QVERIFY(openConnection(head, shortLived) != 0);
        QCOMPARE(alerts.connectionCount(), 1);
        // Has to be announced before the warning is issued. Qt Test fails the test if the message
        // never comes, so this line also checks that the warning is given.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("connection is forgotten")));
    }
    // The new alert and the dispatch would reach the destroyed recorder if its connection were
    // still served.
    QVERIFY(alerts.came(QStringLiteral("pump2.state"), 1));
    dispatchAll();
    QCOMPARE(alerts.connectionCount(), 0);
}

void tst_AlertSimulation::unparsableQueryAnswersAnErrorGroup_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    // The bracket is never closed, so the error lies at the end of the text. The expected position
    // is therefore the length of the string and follows a change to head.
    const QString unclosed = head + QStringLiteral(" WHERE (_DPT = \"A\"");
    QTest::newRow("syntax")
        << unclosed << QStringLiteral("alert query syntax error at position %1: expected ')'").arg(unclosed.size());
    // Positions count from 0: "SELECT ALERT " fills 0 to 12, which puts the attribute's opening
    // quote at 13.
    QTest::newRow("unknown attribute") << QStringLiteral("SELECT ALERT '_alert_hdl.._nothing'")
                                       << "alert query syntax error at position 13: unknown attribute";
    QTest::newRow("unknown system") << head + QStringLiteral(" REMOTE 'Nowhere'")
                                    << "alert query: unknown system \"Nowhere\"";
}

void tst_AlertSimulation::unparsableQueryAnswersAnErrorGroup()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    // The call itself succeeds and the error comes as the answer, in a group without items. The
    // online connection below behaves alike: it gets a valid id first and the error on dispatch.
    const QStringList answer = query(text);
    QCOMPARE(answer.size(), 1);
    QVERIFY2(answer.first().startsWith(QStringLiteral("answer: error(0 items): ") + error), qPrintable(answer.first()));

    AlertRecorder recorder;
    const unsigned connId = openConnection(text, recorder);
    QVERIFY(connId != 0);
    dispatchAll();
    const QStringList events = recorder.take();
    QCOMPARE(events.size(), 1);
    QVERIFY2(events.first().startsWith(QStringLiteral("answer: error(0 items): ") + error), qPrintable(events.first()));
    // Nothing follows, and the connection closes as any other.
    QVERIFY(SimAlerts::instance().came(QStringLiteral("pump1.state"), 1));
    dispatchAll();
    QCOMPARE(recorder.take(), QStringList());
    QCOMPARE(Manager::dpQueryDisconnect(connId, Manager::eventId, nullptr), 1);
}

void tst_AlertSimulation::remoteScope_data()
{
    QTest::addColumn<QString>("remote");
    QTest::addColumn<bool>("sys2Connected");
    QTest::addColumn<QString>("expected");
    const QString sys1 = QStringLiteral("Sys1:pump1.state:_alert_hdl.1. CAME ack0");
    const QString sys2 = QStringLiteral("Sys2:pump3.state:_alert_hdl.2. CAME ack0");
    QTest::newRow("own system") << "" << true << "answer: " + sys1;
    QTest::newRow("named") << " REMOTE 'Sys2'" << true << "answer: " + sys2;
    QTest::newRow("named with colon") << " REMOTE 'Sys2:'" << true << "answer: " + sys2;
    QTest::newRow("all") << " REMOTE ALL " << true << "answer: " + sys1 + "; " + sys2;
    // REMOTE ALL silently leaves out a system that is not connected, whereas naming that system
    // gives an error, as the next row expects.
    QTest::newRow("all connected") << " REMOTE ALL " << false << "answer: " + sys1;
    QTest::newRow("disconnected") << " REMOTE 'Sys2'" << false
                                  << "answer: error(0 items): alert query: system \"Sys2\" is not connected";
}

void tst_AlertSimulation::remoteScope()
{
    QFETCH(QString, remote);
    QFETCH(bool, sys2Connected);
    QFETCH(QString, expected);
    QVERIFY(SimAlerts::instance().came(QStringLiteral("pump1.state"), 1));
    QVERIFY(SimAlerts::instance().came(QStringLiteral("Sys2:pump3.state"), 2));
    // Both alerts exist before system 2 may be cut off, so a missing row comes from the query's
    // scope and not from a missing alert.
    SimRuntime::instance().setSystemConnected(2, sys2Connected);
    dispatchAll();
    QCOMPARE(query(head + remote), QStringList { expected });
}

void tst_AlertSimulation::timeRangeReadsTheHistory()
{
    SimAlerts& alerts = SimAlerts::instance();
    // Without a zone the text is read as local time. The alert times thus agree with the times
    // written in the query as long as that reads them as local time too.
    const QDateTime start
        = QDateTime::fromString(QStringLiteral("2024.02.03 10:00:00.000"), QStringLiteral("yyyy.MM.dd HH:mm:ss.zzz"));
    // The clock is set before each step to give the records known times: 60 seconds before the
    // start, then 0, 30, 60 and 61 seconds after it. The queried range spans 0 to 60.
    alerts.setFixedTime(start.addSecs(-60).toMSecsSinceEpoch());
    QVERIFY(alerts.came(QStringLiteral("pump2.state"), 1)); // before the range
    alerts.setFixedTime(start.toMSecsSinceEpoch());
    QVERIFY(alerts.came(QStringLiteral("pump1.state"), 1)); // on the start: included
    alerts.setFixedTime(start.addSecs(30).toMSecsSinceEpoch());
    QVERIFY(alerts.went(QStringLiteral("pump1.state")));
    QVERIFY(alerts.acknowledge(QStringLiteral("pump1.state")));
    alerts.setFixedTime(start.addSecs(60).toMSecsSinceEpoch());
    QVERIFY(alerts.came(QStringLiteral("pump1.state"), 2)); // on the end: included
    alerts.setFixedTime(start.addSecs(61).toMSecsSinceEpoch());
    QVERIFY(alerts.came(QStringLiteral("pump2.state"), 2)); // after the range

    const QString range = QStringLiteral(" TIMERANGE(\"2024.02.03 10:00:00.000\", \"2024.02.03 10:01:00.000\", 1, 0)"
                                         "  ORDER BY 0");
    const QString pair = QStringLiteral("Sys1:pump1.state:_alert_hdl.1. CAME ack2 paired; "
                                        "Sys1:pump1.state:_alert_hdl.1. WENT ack2 paired");
    QCOMPARE(query(head + QStringLiteral("  REMOTE 'Sys1'") + range),
        QStringList { "answer: " + pair + "; Sys1:pump1.state:_alert_hdl.2. CAME ack0" });
    // The three pump1 records lie in the range, and FIRST 2 cuts the ordered result after the
    // pair, dropping the range 2 alert.
    QCOMPARE(query(head + QStringLiteral("  REMOTE 'Sys1'") + range + QStringLiteral(" FIRST 2")),
        QStringList { "answer: " + pair });
    // Of those three records just one is a went record, and that is what a direction of FALSE
    // selects.
    QCOMPARE(query(head + QStringLiteral(" WHERE ('_alert_hdl.._direction' = \"FALSE\")") + range),
        QStringList { "answer: Sys1:pump1.state:_alert_hdl.1. WENT ack2 paired" });
    // Without a time range: the alerts present now, the gone pair not among them.
    QCOMPARE(query(head + QStringLiteral(" WHERE (_DP LIKE \"pump1\")")),
        QStringList { "answer: Sys1:pump1.state:_alert_hdl.2. CAME ack0" });
}

void tst_AlertSimulation::newProjectForgetsAlerts()
{
    SimAlerts& alerts = SimAlerts::instance();
    QVERIFY(alerts.came(QStringLiteral("pump1.state"), 1));
    AlertRecorder recorder;
    QVERIFY(openConnection(head, recorder) != 0);
    // Installed over the running project without a runtime reset, so the installation alone has to
    // clear the alerts and the connection.
    installProject();
    QCOMPARE(alerts.connectionCount(), 0);
    QVERIFY(alerts.history().isEmpty());
    // The first answer was never dispatched before the new project came, so the empty take() shows
    // that it was dropped as well.
    dispatchAll();
    QCOMPARE(recorder.take(), QStringList());
    QString error;
    QVERIFY(!alerts.went(QStringLiteral("pump1.state"), QVariant(), &error));
    QCOMPARE(error, QStringLiteral("no active alert on \"pump1.state\""));
}

void tst_AlertSimulation::operationsRefuse_data()
{
    // The operation text is a key that operationsRefuse() maps to a call; "came5" stands for
    // came() with range 5, which alertConfig() does not create.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("error");
    QTest::newRow("unknown element") << "came"
                                     << "pump9.state"
                                     << "unknown element \"pump9.state\"";
    // installProject() does not add this element, yet the message speaks of a missing alert config
    // and not of an unknown element, so the project has it anyway.
    QTest::newRow("no alert config") << "came"
                                     << "_DistManager.State.SystemNums"
                                     << "element \"_DistManager.State.SystemNums\" has no alert config";
    QTest::newRow("unknown range") << "came5"
                                   << "pump1.state"
                                   << "element \"pump1.state\" has no alert range 5";
    QTest::newRow("nothing to go") << "went"
                                   << "pump2.state"
                                   << "no active alert on \"pump2.state\"";
    // The test raises and acknowledges an alert on pump1 beforehand. There is a current alert,
    // then, but none that waits.
    QTest::newRow("nothing to acknowledge") << "ack"
                                            << "pump1.state"
                                            << "no alert on \"pump1.state\" waits for an acknowledgement";
    QTest::newRow("nothing to comment") << "comment"
                                        << "pump2.state"
                                        << "no current alert on \"pump2.state\"";
}

void tst_AlertSimulation::operationsRefuse()
{
    QFETCH(QString, operation);
    QFETCH(QString, element);
    QFETCH(QString, error);
    SimAlerts& alerts = SimAlerts::instance();
    QVERIFY(alerts.came(QStringLiteral("pump1.state"), 1));
    QVERIFY(alerts.acknowledge(QStringLiteral("pump1.state")));
    // Counted after the preparation, so the later comparison shows that the refused call added no
    // record. The empty take() at the end shows likewise that it sent no group.
    const int rows = alerts.history().size();

    AlertRecorder recorder;
    const unsigned connId = openConnection(head, recorder);
    QVERIFY(connId != 0);
    dispatchAll();
    recorder.take();

    QString message;
    bool ok = true;
    if (operation == QLatin1String("came")) {
        ok = alerts.came(element, 1, QVariant(), &message);
    } else if (operation == QLatin1String("came5")) {
        ok = alerts.came(element, 5, QVariant(), &message);
    } else if (operation == QLatin1String("went")) {
        ok = alerts.went(element, QVariant(), &message);
    } else if (operation == QLatin1String("ack")) {
        ok = alerts.acknowledge(element, &message);
    } else {
        ok = alerts.addComment(element, QStringLiteral("x"), &message);
    }
    QVERIFY(!ok);
    QCOMPARE(message, error);
    QCOMPARE(alerts.history().size(), rows);
    dispatchAll();
    QCOMPARE(recorder.take(), QStringList());
    QCOMPARE(Manager::dpQueryDisconnect(connId, Manager::eventId, nullptr), 1);
}

// Creates a QCoreApplication, so the test runs without a display. The .moc include after it is
// needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(tst_AlertSimulation)
#include "tst_AlertSimulation.moc"
