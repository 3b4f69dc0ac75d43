/*
 * Checks how the monitor keeps its record of the connected systems up to date against a simulated
 * platform. The record changes in two ways: a hotlink callback brings the full list of connected
 * numbers, and a sysConnect notification reports one event. The tests feed either way directly or
 * through Manager::dispatch, then compare the record as text together with the emitted signals and
 * the log. The monitor is obtained through getInstance after the test project is installed, and it
 * is deleted after each test so that the next one starts afresh.
 */
#include "SimTestProject.h"
#include "SysConnectMonitor.h"
#include "TestLog.h"

#include <DpHLGroup.h>
#include <DynVar.h>
#include <Manager.h>
#include <SimAnswerFault.h>
#include <SimRuntime.h>
#include <TextVar.h>
#include <UIntegerVar.h>

#include <QtTest>

namespace {

// "<id> <name> [connected] [current]" per system, in number order.
QStringList systemsText(const SysConnectMonitor* monitor)
{
    // One line per system makes a whole record comparable at once, so an unwanted change to a
    // system the test did not touch fails as well.
    QStringList result;
    for (const SystemInfo& system : monitor->getSystems()) {
        // A system without a name leaves the space behind its number, so system 9 appears as "9 "
        // in the expected lists.
        QString line = QStringLiteral("%1 %2").arg(system.getId()).arg(system.getName());
        if (system.isConnected()) {
            line += QStringLiteral(" connected");
        }
        if (system.isCurrent()) {
            line += QStringLiteral(" current");
        }
        result << line;
    }
    return result;
}

// The value of a change of the system list: numbers as a dyn_uint; a negative number makes the value a text.
Variable* listValue(const QList<int>& numbers)
{
    // The elements are created as unsigned values to match the element type of the list. The
    // caller receives a new object and has to hand it on.
    auto* list = new DynVar(UINTEGER_VAR);
    for (const int number : numbers) {
        if (number < 0) {
            // The list built so far is dropped before the text takes its place, so exactly one
            // object is returned in every case.
            delete list;
            return new TextVar("1");
        }
        list->append(new UIntegerVar(unsigned(number)));
    }
    return list;
}

} // namespace

class tst_SysConnectMonitor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstAnswer();
    void oneMonitorLogsIntoEveryCaller();
    void listChanges_data();
    void listChanges();
    void errorGroupChangesNothing();
    void notifications_data();
    void notifications();
    void runtimeNotificationsKeepOtherSystems();
    void emptyNameIsNeverKnown();
    void connectionFailures_data();
    void connectionFailures();
    void errorInFirstAnswer();
    void removeConsumer();

private:
    // Makes the monitor over the test project and delivers its first answer; records its signals.
    SysConnectMonitor* makeMonitor();

    TestLog m_log;
    SysConnectMonitor* m_monitor = nullptr; // owned by the test, deleted in cleanup
    // The names of the emitted signals in the order they arrived, so that tests can check order as
    // well as number.
    QStringList m_signals;
};

void tst_SysConnectMonitor::init()
{
    m_log.clear();
    m_signals.clear();
    // The project has to be in place before a test asks for the monitor, which reads the systems
    // as soon as it is created.
    SimTestProject::install();
}

void tst_SysConnectMonitor::cleanup()
{
    SimRuntime::instance().reset(); // closes the connection first
    // Deleting a null pointer does nothing, so this also works when a test stopped before it got a
    // monitor. Setting the pointer back to null keeps a later cleanup from deleting the same
    // object twice.
    delete m_monitor;
    m_monitor = nullptr;
}

// Afterwards system 1 is connected as the own system, system 2 is connected through the first
// answer, and system 3 is known but disconnected. The expectations of the change tests start from
// this state.
SysConnectMonitor* tst_SysConnectMonitor::makeMonitor()
{
    m_monitor = SysConnectMonitor::getInstance(&m_log);
    // The lambdas write into one common list; two separate signal spies could not tell which
    // signal came first.
    connect(m_monitor, &SysConnectMonitor::systemListChanged, this, [this] { m_signals << "systemListChanged"; });
    connect(m_monitor, &SysConnectMonitor::allDisconnected, this, [this] { m_signals << "allDisconnected"; });
    // Delivers the waiting first answer. What it emits and logs is cleared next, so a test sees
    // only the effects of its own step.
    Manager::dispatch(0);
    m_signals.clear();
    m_log.clear();
    return m_monitor;
}

void tst_SysConnectMonitor::firstAnswer()
{
    m_monitor = SysConnectMonitor::getInstance(&m_log);
    // Before any answer arrives, the names are known and the own system already counts as
    // connected; the others wait for the list.
    QCOMPARE(systemsText(m_monitor), QStringList({ "1 System1 connected current", "2 System2", "3 System3" }));
    // The spy must exist before the dispatch, or the signal of the first answer would be lost.
    QSignalSpy changed(m_monitor, &SysConnectMonitor::systemListChanged);
    Manager::dispatch(0);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(
        systemsText(m_monitor), QStringList({ "1 System1 connected current", "2 System2 connected", "3 System3" }));
    QCOMPARE(m_log.texts(MsgLoggerEnums::Info), QStringList { "got 3 systems, initial system list contains 3" });
    QVERIFY(m_monitor->getError().isEmpty());
}

// A second call of getInstance gives the same object and adds its logger to those already served,
// so one event is reported in both logs.
void tst_SysConnectMonitor::oneMonitorLogsIntoEveryCaller()
{
    TestLog second;
    m_monitor = SysConnectMonitor::getInstance(&m_log);
    QCOMPARE(SysConnectMonitor::getInstance(&second), m_monitor);
    // Creating the monitor may log as well; clearing leaves only the warning that the empty
    // notification causes.
    m_log.clear();
    m_monitor->processSysConnectDist({});
    const QStringList expected { "callback data for sysConnect does not contain reason" };
    QCOMPARE(m_log.texts(MsgLoggerEnums::Warning), expected);
    QCOMPARE(second.texts(MsgLoggerEnums::Warning), expected);
}

// Each row gives the numbers of a complete new list. A number left out means disconnected, and a
// signal is expected only if the record really differs afterwards.
void tst_SysConnectMonitor::listChanges_data()
{
    QTest::addColumn<QList<int>>("numbers"); // -1: a value that is no list of numbers
    QTest::addColumn<QStringList>("systems");
    QTest::addColumn<int>("signalCount");
    QTest::addColumn<QStringList>("log");

    const QString own = "1 System1 connected current";
    QTest::newRow("same list") << QList<int> { 2 } << QStringList { own, "2 System2 connected", "3 System3" } << 0
                               << QStringList();
    // The own system may be listed or left out; its state does not depend on the list, so neither
    // case counts as a change.
    QTest::newRow("own system listed too")
        << QList<int> { 1, 2 } << QStringList { own, "2 System2 connected", "3 System3" } << 0 << QStringList();
    QTest::newRow("another system connects")
        << QList<int> { 2, 3 } << QStringList { own, "2 System2 connected", "3 System3 connected" } << 1
        << QStringList();
    // Two systems change here, 2 goes and 3 comes, but one list gives one signal.
    QTest::newRow("one left out is disconnected")
        << QList<int> { 3 } << QStringList { own, "2 System2", "3 System3 connected" } << 1 << QStringList();
    QTest::newRow("empty list leaves the own system")
        << QList<int>() << QStringList { own, "2 System2", "3 System3" } << 1 << QStringList();
    // The name look-up for 9 fails. The number is still recorded, without name and without the
    // connected flag, and the new entry alone is a reason for the signal.
    QTest::newRow("unknown number is kept disconnected without name")
        << QList<int> { 2, 9 } << QStringList { own, "2 System2 connected", "3 System3", "9 " } << 1
        << QStringList { "Failed to get system name for ID 9" };
    // A text instead of a list must not be read as an empty list, which would disconnect system 2.
    QTest::newRow("not a list changes nothing")
        << QList<int> { -1 } << QStringList { own, "2 System2 connected", "3 System3" } << 0 << QStringList();
}

void tst_SysConnectMonitor::listChanges()
{
    QFETCH(QList<int>, numbers);
    QFETCH(QStringList, systems);
    QFETCH(int, signalCount);
    QFETCH(QStringList, log);

    makeMonitor();
    DpHLGroup group;
    group.appendItem(DpIdentifier(), listValue(numbers));
    m_monitor->hotLinkCallBack(group);
    QCOMPARE(systemsText(m_monitor), systems);
    QCOMPARE(m_signals.size(), signalCount);
    QCOMPARE(m_log.texts(MsgLoggerEnums::Info), log);
}

// Covers two kinds of unusable callback in turn: a group that carries an error, then one whose
// value is null. Each must leave a warning and keep the record.
void tst_SysConnectMonitor::errorGroupChangesNothing()
{
    makeMonitor();
    DpHLGroup group;
    group.setError(ErrClass(ErrClass::PRIO_WARNING, 7, "system list lost"));
    // The group carries an empty list on purpose. If the monitor read it despite the error, system
    // 2 would become disconnected.
    group.appendItem(DpIdentifier(), listValue({}));
    m_monitor->hotLinkCallBack(group);
    QCOMPARE(
        systemsText(m_monitor), QStringList({ "1 System1 connected current", "2 System2 connected", "3 System3" }));
    QVERIFY(m_signals.isEmpty());
    QCOMPARE(m_log.texts(MsgLoggerEnums::Warning).size(), 1);
    QVERIFY(
        m_log.texts(MsgLoggerEnums::Warning).first().startsWith("error in hotLinkCallBack (group) for system list: "));

    DpHLGroup nullValue;
    nullValue.appendItem(DpIdentifier(), nullptr);
    m_monitor->hotLinkCallBack(nullValue);
    // The warning of the first half is still in the log, so the new one is the last entry.
    QCOMPARE(
        m_log.texts(MsgLoggerEnums::Warning).last(), QStringLiteral("NULL value arrived in callback for system list"));
    QCOMPARE(systemsText(m_monitor).at(1), QStringLiteral("2 System2 connected"));
    QVERIFY(m_signals.isEmpty());
}

void tst_SysConnectMonitor::notifications_data()
{
    QTest::addColumn<QVariantMap>("data");
    QTest::addColumn<QStringList>("systems");
    QTest::addColumn<QStringList>("emitted");
    QTest::addColumn<QStringList>("log");

    const QString own = "1 System1 connected current";
    const QStringList unchanged { own, "2 System2 connected", "3 System3" };
    // Builds a complete notification; the rows that leave out a key write their map by hand.
    const auto notice = [](const QString& reason, int system, const QString& name) {
        return QVariantMap { { "reason", reason }, { "system", system }, { "systemName", name } };
    };
    // A notification speaks about its own system only. System 2 stays connected although it is not
    // named, unlike in a list, where being left out means disconnected.
    QTest::newRow("connected: the other systems keep their state")
        << notice("connected", 3, "System3") << QStringList { own, "2 System2 connected", "3 System3 connected" }
        << QStringList { "systemListChanged" } << QStringList();
    QTest::newRow("disconnected") << notice("disconnected", 2, "System2")
                                  << QStringList { own, "2 System2", "3 System3" }
                                  << QStringList { "systemListChanged" } << QStringList();
    // The record already says so, and a repeated notification must not cause a signal.
    QTest::newRow("connected again changes nothing")
        << notice("connected", 2, "System2") << unchanged << QStringList() << QStringList();
    // An unknown system is added under the number and name that the notification carries.
    QTest::newRow("new system") << notice("connected", 7, "System7")
                                << QStringList { own, "2 System2 connected", "3 System3", "7 System7 connected" }
                                << QStringList { "systemListChanged" } << QStringList();
    // This reason needs no system. The own system stays connected, and allDisconnected is emitted
    // before systemListChanged.
    QTest::newRow("all disconnected") << QVariantMap { { "reason", "allDisconnected" } }
                                      << QStringList { own, "2 System2", "3 System3" }
                                      << QStringList { "allDisconnected", "systemListChanged" } << QStringList();
    QTest::newRow("no reason") << QVariantMap { { "system", 3 }, { "systemName", "System3" } } << unchanged
                               << QStringList()
                               << QStringList { "callback data for sysConnect does not contain reason" };
    // An incomplete notification is ignored as a whole. The message names the absent key, even if
    // the number alone would identify the system.
    QTest::newRow("no system name") << QVariantMap { { "reason", "connected" }, { "system", 3 } } << unchanged
                                    << QStringList()
                                    << QStringList { "callback data for sysConnect does not contain systemName" };
    QTest::newRow("no system number") << QVariantMap { { "reason", "connected" }, { "systemName", "System3" } }
                                      << unchanged << QStringList()
                                      << QStringList { "callback data for sysConnect does not contain system" };
    // An unknown reason must not be taken for a disconnection, so the flags stay and only a
    // message is logged.
    QTest::newRow("unexpected reason keeps every flag")
        << notice("rebooted", 3, "System3") << unchanged << QStringList()
        << QStringList { "unexpected reason 'rebooted' in callback data for sysConnect()" };
}

void tst_SysConnectMonitor::notifications()
{
    QFETCH(QVariantMap, data);
    QFETCH(QStringList, systems);
    QFETCH(QStringList, emitted);
    QFETCH(QStringList, log);

    makeMonitor();
    m_monitor->processSysConnectDist(data);
    QCOMPARE(systemsText(m_monitor), systems);
    QCOMPARE(m_signals, emitted);
    // Asking for Info also returns warnings, since the message about the absent reason is found
    // under Warning elsewhere. An empty list therefore means that neither was logged.
    QCOMPARE(m_log.texts(MsgLoggerEnums::Info), log);
}

void tst_SysConnectMonitor::runtimeNotificationsKeepOtherSystems()
{
    // The platform sends both a notification and a new list; either way the record ends the same.
    makeMonitor();
    // Returns the notification as data, so the test passes it on itself; the new list waits until
    // the dispatch below.
    const QVariantMap notice = SimRuntime::instance().setSystemConnected(3, true);
    QVERIFY(!notice.isEmpty());
    m_monitor->processSysConnectDist(notice);
    QCOMPARE(systemsText(m_monitor),
        QStringList({ "1 System1 connected current", "2 System2 connected", "3 System3 connected" }));
    QCOMPARE(m_signals, QStringList { "systemListChanged" });
    Manager::dispatch(0);
    QCOMPARE(systemsText(m_monitor),
        QStringList({ "1 System1 connected current", "2 System2 connected", "3 System3 connected" }));
    // The list repeats what the notification already said, so still only one signal has been
    // emitted.
    QCOMPARE(m_signals, QStringList { "systemListChanged" });
}

// System 9 has no name in the record. A plain comparison would find it when asked for an empty
// name, so isSystemKnown has to rule that out. Names are also compared with their case.
void tst_SysConnectMonitor::emptyNameIsNeverKnown()
{
    makeMonitor();
    DpHLGroup group;
    group.appendItem(DpIdentifier(), listValue({ 9 }));
    m_monitor->hotLinkCallBack(group);
    QVERIFY(m_monitor->getSystems().contains(9));
    QVERIFY(!m_monitor->isSystemKnown(QString()));
    QVERIFY(m_monitor->isSystemKnown("System3"));
    QVERIFY(!m_monitor->isSystemKnown("system3"));
}

void tst_SysConnectMonitor::connectionFailures_data()
{
    QTest::addColumn<int>("call");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("critical");
    QTest::addColumn<QStringList>("systems");

    const QString element = "System1:_DistManager.State.SystemNums:_online.._value";
    // No answer is dispatched in these tests, so system 2 stays disconnected even where the own
    // system was recognised.
    const QStringList withOwn { "1 System1 connected current", "2 System2", "3 System3" };
    // Without the identifier or the connection no list can ever arrive, so the failure is kept in
    // getError as well as logged.
    QTest::newRow("no identifier") << int(SimCall::GetId) << "Failed to get DP identifier for " + element
                                   << QStringList { "Failed to get DP identifier for " + element } << withOwn;
    QTest::newRow("connect refused") << int(SimCall::DpConnect) << "Failed dpConnect to " + element
                                     << QStringList { "Failed dpConnect to " + element } << withOwn;
    // When the own system cannot be determined, no system gets the flags connected and current.
    // The failure is logged as critical but leaves getError empty.
    QTest::newRow("no own system name") << int(SimCall::GetSystemName) << ""
                                        << QStringList { "Failed to get name of current system" }
                                        << QStringList { "1 System1", "2 System2", "3 System3" };
    // The message contains System1 because the name was read successfully and only the number was
    // refused.
    QTest::newRow("no own system number")
        << int(SimCall::GetSystemId) << "" << QStringList { "Failed to get ID of current system System1" }
        << QStringList { "1 System1", "2 System2", "3 System3" };
}

void tst_SysConnectMonitor::connectionFailures()
{
    QFETCH(int, call);
    QFETCH(QString, error);
    QFETCH(QStringList, critical);
    QFETCH(QStringList, systems);

    // Has to be set before the monitor is created, because creating it makes the calls that are to
    // fail.
    SimRuntime::instance().faults().refuse(SimCall(call), QString(), 1);
    m_monitor = SysConnectMonitor::getInstance(&m_log);
    QCOMPARE(m_monitor->getError(), error);
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Critical), critical);
    QCOMPARE(systemsText(m_monitor), systems);
}

void tst_SysConnectMonitor::errorInFirstAnswer()
{
    // Shapes the answer so that its first group carries an error, which tests the way the first
    // answer is read and not a later change.
    SimAnswerFault fault;
    fault.errorGroup = SimAnswerFault::ErrorGroup::First;
    SimRuntime::instance().faults().shapeAnswers(SimCall::DpConnect, fault);
    m_monitor = SysConnectMonitor::getInstance(&m_log);
    Manager::dispatch(0);
    const QStringList warnings = m_log.textsOfSeverity(MsgLoggerEnums::Warning);
    QCOMPARE(warnings.size(), 1);
    // Only the start is compared, as the text of the error follows it. The word answer tells this
    // path from the one for groups.
    QVERIFY2(warnings.first().startsWith("error in hotLinkCallBack (answer) for system list: "),
        qPrintable(warnings.first()));
    // The groups after the error are read all the same.
    QCOMPARE(
        systemsText(m_monitor), QStringList({ "1 System1 connected current", "2 System2 connected", "3 System3" }));
}

void tst_SysConnectMonitor::removeConsumer()
{
    // No monitor exists yet, and removing a logger is then refused with false instead of creating
    // one.
    QVERIFY(!SysConnectMonitor::removeConsumer(&m_log));
    TestLog second;
    m_monitor = SysConnectMonitor::getInstance(&m_log);
    SysConnectMonitor::getInstance(&second);
    QVERIFY(SysConnectMonitor::removeConsumer(&second));
    // The second removal finds nothing, so the result tells whether the logger was really
    // registered.
    QVERIFY(!SysConnectMonitor::removeConsumer(&second));
    // The warning must reach the logger that stayed and not the removed one, which shows that
    // removal affects a single consumer.
    m_monitor->processSysConnectDist({});
    QVERIFY(second.texts(MsgLoggerEnums::Warning).isEmpty());
    QCOMPARE(m_log.texts(MsgLoggerEnums::Warning).size(), 1);
}

QTEST_GUILESS_MAIN(tst_SysConnectMonitor)
#include "tst_SysConnectMonitor.moc"
