/*
 * Checks how the online alarm source opens, shares and closes alert connections for the models
 * attached to it. A source made from the fixture's configuration gets FakeModel targets, and its
 * queries run through CountingQueries into the simulated alerts, so a test can compare connection
 * counts with what each model was told. Answers take two steps: deliver() hands them to the hot
 * links, then parsed batches arrive as queued events, which is why alarm counts are awaited with
 * QTRY macros. The models of a test share one event list, which also shows the order in which they
 * were called.
 */
#include "AlarmInstance.h"
#include "AlarmModelConfiguration.h"
#include "AlarmSourceOnline.h"
#include "SimTestProject.h"
#include "SystemConnectionsControl.h"
#include "TestLog.h"

#include <AlertQueryHandler.h>
#include <Manager.h>
#include <SimAlerts.h>
#include <SimRuntime.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// A model as the online source sees it, behaving as the shared model does: it records its wish before it asks the
// source, holds the alarms it is given per system and drops them when the system is removed. What the source makes
// it do goes into a shared list as "<name> <what>".
struct LogHolder
{
    // Sits in a base of its own because FakeModel passes its address to the
    // SystemConnectionsControl constructor. As a plain member of FakeModel it would be constructed
    // only after that base.
    TestLog log;
};

// LogHolder has to stay the first base: bases are constructed in the order listed here and
// destroyed in reverse, so the log exists before SystemConnectionsControl receives its address and
// outlives it. The private inheritance keeps the holder an implementation detail, while the log
// itself is made public again further down.
class FakeModel : private LogHolder, public SystemConnectionsControl, public AlarmSourceTarget
{
public:
    // Name and configuration are copied, but only the pointer to the event list is kept, so that
    // list must outlive the model. The tests pass the fixture's m_events, which does.
    FakeModel(const QString& name, const AlarmModelConfiguration& configuration, QStringList* events)
        : SystemConnectionsControl(&log)
        , m_name(name)
        , m_configuration(configuration)
        , m_events(events)
    {
    }

    // What AlarmsModel::connectToSystem does.
    bool connect(AbstractAlarmSource& source, const QString& system)
    {
        setAutoConnection(system, Connect);
        const bool connected = source.connectToSystem(this, system);
        // A refused connection leaves the system out of the model's own list, which
        // refusedConnect() checks. When the source served the request by copying from another
        // model, copyAlarmsOfSystemFromOther() has already added the system and this adds it
        // again.
        if (connected)
            addConnectedSystem(system);
        return connected;
    }
    // What AlarmsModel::disconnectFromSystem does.
    bool disconnect(AbstractAlarmSource& source, const QString& system)
    {
        setAutoConnection(system, Disconnect);
        // The model drops its alarms itself, since the source may keep the connection open for
        // another model and then has no reason to call removeSystem() here. The wish is set to
        // Disconnect beforehand, so updateAlarms() ignores whatever that connection still
        // delivers.
        dropAlarms(system);
        return source.disconnectFromSystem(this, system);
    }
    // An unknown system yields a default-constructed, empty map and so counts as 0. Alarms are
    // keyed by identity, so an update of a known alarm does not raise the count.
    int alarmCount(const QString& system) const { return m_alarms.value(system).size(); }

    void newSourceState(Constants::SourceState) override { }
    void newSourceCounts(uint, uint) override { }
    // This override and the similar ones below name the base class in the call. Without the
    // qualifier each would call itself without end.
    bool addConnectedSystem(const QString& system) override
    {
        return SystemConnectionsControl::addConnectedSystem(system);
    }
    QStringList getConnectedSystems() const override { return SystemConnectionsControl::getConnectedSystems(); }
    bool isSystemConnected(const QString& system) const override
    {
        return SystemConnectionsControl::isSystemConnected(system);
    }
    AutoConnection getAutoConnection(const QString& system) const override
    {
        return SystemConnectionsControl::getAutoConnection(system);
    }
    // Notes the batch as one string of data point names before storing anything, so batches and
    // events show what the source handed over, even for alarms the model then ignores. Two alarms
    // in map order pump1, pump2 give the entry "pump1 pump2" and the event "alarms 2".
    void updateAlarms(const AlarmMap& alarms, bool) override
    {
        QStringList names;
        for (const QSharedPointer<AlarmInstance>& alarm : alarms)
            names.append(alarm->getIdent().getDataPointName(Qt::DisplayRole).toString());
        batches.append(names.join(QLatin1Char(' ')));
        for (const QSharedPointer<AlarmInstance>& alarm : alarms) {
            const QString system = alarm->getIdent().getSystemName(Qt::DisplayRole).toString();
            // Tests for Disconnect rather than for Connect on purpose: dataPointListMode() calls
            // connectToDps() on the source without recording a wish through connect(), and those
            // alarms must still be kept.
            if (getAutoConnection(system) != Disconnect)
                m_alarms[system].insert(alarm->getIdent(), alarm);
        }
        record(QStringLiteral("alarms %1").arg(alarms.size()));
    }
    // QFAIL marks the running test as failed but returns only from this function, so the test goes
    // on to its next statement.
    void updateAlarmsBypassAnalyze(const AlarmMap&) override { QFAIL("the online source pairs its alarms"); }
    // The flag is recorded as 1 or 0, as in "a remove System3 0". With 0 the alarms go but the
    // system stays in the model's connected list, because the source keeps or renews the
    // connection; only 1 takes the system off the list.
    void removeSystem(const QString& system, bool finalDisconnect) override
    {
        record(QStringLiteral("remove %1 %2").arg(system).arg(finalDisconnect));
        dropAlarms(system);
        if (finalDisconnect)
            removeConnectedSystem(system);
    }
    void copyAlarmsOfSystemFromOther(const AlarmSourceTarget& other, const QString& system) override
    {
        // The reference cast throws std::bad_cast if the other target is not a FakeModel, so all
        // targets of one source must be of this class in these tests.
        const auto& from = dynamic_cast<const FakeModel&>(other);
        record(QStringLiteral("copy %1 from %2").arg(system, from.m_name));
        // Replaces the system's alarms instead of merging them. The maps hold shared pointers, so
        // both models then refer to the same AlarmInstance objects.
        m_alarms[system] = from.m_alarms.value(system);
        addConnectedSystem(system);
    }
    const AlarmModelConfiguration& getConfig() const override { return m_configuration; }
    bool canShareSource(const AlarmModelConfiguration& configuration) const override
    {
        return m_configuration.canShareSourceWith(configuration);
    }
    QString toString() const override { return m_name; }
    const MsgLoggingProducer* targetLogProducer() const override { return &log; }

    using LogHolder::log;
    QStringList batches; // the data points of each batch taken, in its order

protected:
    QString instanceTypeName() const override { return QStringLiteral("FakeModel"); }

private:
    void record(const QString& what) { m_events->append(m_name + QLatin1Char(' ') + what); }
    void dropAlarms(const QString& system) { m_alarms.remove(system); }

    QString m_name;
    AlarmModelConfiguration m_configuration;
    QStringList* m_events; // not owned
    QMap<QString, AlarmMap> m_alarms;
};

// Passes the alert queries on to the simulation, counting them; refuses the connections whose text holds a given
// part.
class CountingQueries : public AlertQueryHandler
{
public:
    // Counts and stores the query before deciding on refusal, so refused attempts are part of
    // connects and queries. A refusal returns 0 without reaching the simulation and leaves connId
    // untouched.
    int dpQueryConnectSingle(
        const CharString& query, unsigned& connId, bool wantAnswer, HotLinkWaitForAnswer* callback, bool del) override
    {
        ++connects;
        const QString text = query.toQString();
        queries.append(text);
        // The empty check is needed because QString::contains() is true for an empty string:
        // without it the default refuseWith would refuse every connection.
        if (!refuseWith.isEmpty() && text.contains(refuseWith))
            return 0;
        return SimAlerts::instance().dpQueryConnectSingle(query, connId, wantAnswer, callback, del);
    }
    int dpQueryDisconnect(unsigned connId, HotLinkWaitForAnswer* callback) override
    {
        ++disconnects;
        return SimAlerts::instance().dpQueryDisconnect(connId, callback);
    }
    int dpQuery(const CharString& query, HotLinkWaitForAnswer* callback, bool del) override
    {
        return SimAlerts::instance().dpQuery(query, callback, del);
    }

    int connects = 0;
    int disconnects = 0;
    QStringList queries;
    QString refuseWith;
};

SimElementAlertConfig oneRange()
{
    SimElementAlertConfig config;
    SimElementAlertConfig::Range range;
    range.detail = 1;
    range.text = LangText(CharString("high"));
    range.prior = 60;
    config.ranges.append(range);
    return config;
}

using ModelPtr = QSharedPointer<FakeModel>;

// The parsing pool of a source, reached as a class derived from it would reach it.
struct PoolAccess : AlarmSourceProject
{
    using AlarmSourceProject::threadPool;
};

// Waits until the source has parsed every answer delivered so far; their results then wait for the UI thread
// together.
void waitForParsing(AbstractAlarmSource& source)
{
    // The cast gives null for a source not derived from AlarmSourceProject. The check after it
    // then leaves this helper only, not the calling test.
    auto* project = dynamic_cast<AlarmSourceProject*>(&source);
    QVERIFY(project);
    // The using declaration makes the name accessible in PoolAccess, yet the function still
    // belongs to AlarmSourceProject, so its address has the base's member pointer type. It can
    // therefore be called on the real source, which is no PoolAccess, without casting the object
    // to a type it does not have.
    QThreadPool& (AlarmSourceProject::*pool)() = &PoolAccess::threadPool;
    (project->*pool)().waitForDone();
}

} // namespace

// Fixture whose simulation, query counters, log and event list start afresh for each test function
// and each data row, through init() and cleanup(). Sources and models are locals of the tests,
// while the counters and the event list they write to live here and outlast them.
class tst_AlarmSourceOnline : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanupTestCase();

    void getInstanceMakesAnOnlineSource();
    void secondModelOnAConnectedSystem_data();
    void secondModelOnAConnectedSystem();
    void disconnectKeepsASystemAnotherModelWishes();
    void lastDisconnectClosesTheConnectionOnce();
    void dataPointListMode();
    void connectToDpsWithoutConnections_data();
    void connectToDpsWithoutConnections();
    void refusedConnect();
    void errorAnswerKeepsTheConnection();
    void testInstanceCannotConnect();
    void newQueryFilterParamsReconnectForTheNewestModel();
    void updatesThatWaitTogether_data();
    void updatesThatWaitTogether();

private:
    QSharedPointer<AbstractAlarmSource> makeSource();
    ModelPtr addModel(AbstractAlarmSource& source, const QString& name);
    // Delivers every answer that is due to its hot link.
    void deliver();

    TestLog m_log;
    QStringList m_events;
    // Registered by address in init(), so cleanup() has to put the simulation's own handler back
    // before the fixture goes away.
    CountingQueries m_queries;
    // Must stay below m_log: members are initialised in declaration order and this one takes the
    // log's address.
    AlarmModelConfiguration m_configuration { &m_log };
};

void tst_AlarmSourceOnline::init()
{
    SimTestProject::install();
    QString error;
    QVERIFY2(SimTestProject::builder()
                 .setAlertConfig(QStringLiteral("pump1.state"), oneRange())
                 .setAlertConfig(QStringLiteral("pump2.state"), oneRange())
                 .setAlertConfig(QStringLiteral("System2:pump1.state"), oneRange())
                 .install(&error),
        qPrintable(error));
    SimRuntime::instance().setAlertQueryHandler(&m_queries);
    m_configuration = AlarmModelConfiguration(&m_log);
    QVERIFY(m_configuration.parse({ QStringLiteral("<root>") }, QJsonObject()));
    // Cleared last, after project and configuration are set up, because several tests compare the
    // complete list of critical messages and must not see any from the setup.
    m_log.clear();
    m_events.clear();
}

void tst_AlarmSourceOnline::cleanup()
{
    // The fixed time is set on a singleton by updatesThatWaitTogether() and could otherwise carry
    // over into the next test.
    SimAlerts::instance().setFixedTime(0);
    SimRuntime::instance().setAlertQueryHandler(&SimAlerts::instance());
    // Assigning a fresh object resets the counters, the stored queries and refuseWith in one go
    // while the address stays the same. The tests compare absolute counts, so leftovers would
    // break them.
    m_queries = CountingQueries();
}

void tst_AlarmSourceOnline::cleanupTestCase()
{
    SimRuntime::instance().reset();
}

QSharedPointer<AbstractAlarmSource> tst_AlarmSourceOnline::makeSource()
{
    return AbstractAlarmSource::getInstance(Constants::Online, m_configuration, {});
}

// The order of these calls matters to the tests: the source goes through its targets from the
// newest to the oldest, so with "a" added before "b" the expected events and messages list "b"
// first.
ModelPtr tst_AlarmSourceOnline::addModel(AbstractAlarmSource& source, const QString& name)
{
    const auto model = ModelPtr::create(name, m_configuration, &m_events);
    source.addTarget(model);
    return model;
}

void tst_AlarmSourceOnline::deliver()
{
    // Answers reach the hot links inside dispatch; their parsed batches come back later as queued events, for
    // which the tests wait with QTRY_*.
    while (Manager::dispatch(0) > 0) { }
}

void tst_AlarmSourceOnline::getInstanceMakesAnOnlineSource()
{
    const QSharedPointer<AbstractAlarmSource> source = makeSource();
    QVERIFY(source.dynamicCast<AlarmSourceOnline>());
    QCOMPARE(source->getMode(), Constants::Online);
    QCOMPARE(source->getState(), Constants::Idle);
}

void tst_AlarmSourceOnline::secondModelOnAConnectedSystem_data()
{
    QTest::addColumn<bool>("firstReportsConnected");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QStringList>("critical");

    QTest::newRow("copies the first model's alarms") << true << true << QStringList();
    QTest::newRow("no other model reports the system connected")
        << false << false
        << QStringList { "INTERNAL: the model to copy alarms for system System1 is not found: Total 2 targets:\n"
                         "    b\n    a" };
}

void tst_AlarmSourceOnline::secondModelOnAConnectedSystem()
{
    QFETCH(bool, firstReportsConnected);
    QFETCH(bool, connected);
    QFETCH(QStringList, critical);

    QVERIFY(SimAlerts::instance().came(QStringLiteral("pump1.state"), 1));
    QVERIFY(SimAlerts::instance().came(QStringLiteral("pump2.state"), 1));
    const QSharedPointer<AbstractAlarmSource> source = makeSource();
    const ModelPtr a = addModel(*source, QStringLiteral("a"));
    QVERIFY(a->connect(*source, QStringLiteral("System1")));
    deliver();
    // The wait must come before the second model connects: that model copies what the first one
    // holds at that moment, and a copy taken too early would have fewer than two alarms.
    QTRY_COMPARE(a->alarmCount(QStringLiteral("System1")), 2);
    const ModelPtr b = addModel(*source, QStringLiteral("b"));
    // Only the model forgets the system; the source still has its connection. That leaves the
    // source connected with no model to copy from, the case of the second data row.
    if (!firstReportsConnected)
        a->removeConnectedSystem(QStringLiteral("System1"));
    m_log.clear();
    QCOMPARE(b->connect(*source, QStringLiteral("System1")), connected);

    // Stays at 1 in both rows: the second model never causes a query of its own, neither when it
    // is served by a copy nor when the copy has no origin.
    QCOMPARE(m_queries.connects, 1);
    // Compared without waiting, since the copy happens inside the connect call and not through
    // queued events.
    QCOMPARE(b->alarmCount(QStringLiteral("System1")), connected ? 2 : 0);
    QCOMPARE(m_events.contains(QStringLiteral("b copy System1 from a")), connected);
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Critical), critical);
}

void tst_AlarmSourceOnline::disconnectKeepsASystemAnotherModelWishes()
{
    const QSharedPointer<AbstractAlarmSource> source = makeSource();
    const ModelPtr a = addModel(*source, QStringLiteral("a"));
    const ModelPtr b = addModel(*source, QStringLiteral("b"));
    QVERIFY(a->connect(*source, QStringLiteral("System1")));
    deliver();
    QVERIFY(b->connect(*source, QStringLiteral("System1")));

    // Succeeds although nothing is closed. The first model's wish is withdrawn, but the second
    // one's still stands, so the source keeps the system and no disconnect reaches the handler.
    QVERIFY(a->disconnect(*source, QStringLiteral("System1")));
    QCOMPARE(m_queries.disconnects, 0);
    QCOMPARE(source->getConnectedSystems(), QStringList { "System1" });
    QVERIFY(a->log.texts(MsgLoggerEnums::Debug)
                .contains(QStringLiteral("disconnectFromSystem(): system System1 is still needed for others")));

    // The connection still delivers to the model that wishes it.
    QVERIFY(SimAlerts::instance().came(QStringLiteral("pump1.state"), 1));
    deliver();
    QTRY_COMPARE(b->alarmCount(QStringLiteral("System1")), 1);
}

void tst_AlarmSourceOnline::lastDisconnectClosesTheConnectionOnce()
{
    const QSharedPointer<AbstractAlarmSource> source = makeSource();
    const ModelPtr a = addModel(*source, QStringLiteral("a"));
    const ModelPtr b = addModel(*source, QStringLiteral("b"));
    QVERIFY(a->connect(*source, QStringLiteral("System1")));
    deliver();
    QVERIFY(b->connect(*source, QStringLiteral("System1")));
    QVERIFY(a->disconnect(*source, QStringLiteral("System1")));
    m_events.clear();

    QVERIFY(b->disconnect(*source, QStringLiteral("System1")));
    QCOMPARE(m_queries.disconnects, 1);
    QCOMPARE(SimAlerts::instance().connectionCount(), 0);
    QCOMPARE(source->getConnectedSystems(), QStringList());
    // The first model is told as well, although it had disconnected before: a final removal goes
    // to both targets, newest first.
    QCOMPARE(m_events, (QStringList { "b remove System1 1", "a remove System1 1" }));
    QVERIFY(
        m_log.textsOfSeverity(MsgLoggerEnums::Info).contains(QStringLiteral("final disconnect from system System1")));

    // Nothing left to close.
    QVERIFY(a->disconnect(*source, QStringLiteral("System1")));
    QCOMPARE(m_queries.disconnects, 1);
}

void tst_AlarmSourceOnline::dataPointListMode()
{
    QVERIFY(SimAlerts::instance().came(QStringLiteral("pump1.state"), 1));
    QVERIFY(SimAlerts::instance().came(QStringLiteral("pump2.state"), 1));
    QVERIFY(SimAlerts::instance().came(QStringLiteral("System2:pump1.state"), 1));
    const QSharedPointer<AbstractAlarmSource> source = makeSource();
    const ModelPtr a = addModel(*source, QStringLiteral("a"));

    // Two names on two systems make two connections, one per system. A name may end in a dot or
    // carry an element; "System1:pump1." ends up in the System1 query as plain "pump1".
    QVERIFY(source->connectToDps(a.data(), { "System1:pump1.", "System2:pump1.state" }));
    QCOMPARE(source->getConnectedSystems(), (QStringList { "System1", "System2" }));
    QCOMPARE(m_queries.queries.size(), 2);
    QVERIFY2(m_queries.queries.at(0).endsWith(QStringLiteral(" REMOTE 'System1' WHERE  (_DP IN (\"pump1\")) ")),
        qPrintable(m_queries.queries.at(0)));
    deliver();
    // pump2 is not on the list.
    QTRY_COMPARE(a->alarmCount(QStringLiteral("System1")), 1);
    QTRY_COMPARE(a->alarmCount(QStringLiteral("System2")), 1);

    // One system of the list asked for as a whole: every data point connection closes first.
    QVERIFY(a->connect(*source, QStringLiteral("System1")));
    // Both list connections are closed, including that of System2, which was not asked for again.
    // With the two opened for the list, the new one for the whole of System1 makes three connects.
    QCOMPARE(m_queries.disconnects, 2);
    QCOMPARE(m_queries.connects, 3);
    QVERIFY(!m_queries.queries.last().contains(QStringLiteral("_DP IN")));
    QCOMPARE(source->getConnectedSystems(), QStringList { "System1" });
    deliver();
    QTRY_COMPARE(a->alarmCount(QStringLiteral("System1")), 2);

    // Back to a list; disconnecting one of its systems closes all of them.
    QVERIFY(source->connectToDps(a.data(), { "System1:pump2.", "System2:pump1." }));
    // Switching back to a list closes the whole-system connection first: 2 + 1 = 3. The disconnect
    // that follows names only System2 but ends both connections of the list, hence 5.
    QCOMPARE(m_queries.disconnects, 3);
    QVERIFY(a->disconnect(*source, QStringLiteral("System2")));
    QCOMPARE(m_queries.disconnects, 5);
    QCOMPARE(source->getConnectedSystems(), QStringList());
    QCOMPARE(SimAlerts::instance().connectionCount(), 0);
}

// Neither row opens a connection, but they differ in the result: an empty list is a valid request,
// while a list in which no name resolves is a failure.
void tst_AlarmSourceOnline::connectToDpsWithoutConnections_data()
{
    QTest::addColumn<QStringList>("dpNames");
    QTest::addColumn<bool>("result");

    QTest::newRow("empty list") << QStringList() << true;
    QTest::newRow("no name resolves") << QStringList { "nowhere.", "System2:nothing." } << false;
}

void tst_AlarmSourceOnline::connectToDpsWithoutConnections()
{
    QFETCH(QStringList, dpNames);
    QFETCH(bool, result);

    const QSharedPointer<AbstractAlarmSource> source = makeSource();
    const ModelPtr a = addModel(*source, QStringLiteral("a"));
    // Gives connectToDps() an existing connection to close, so that the count of 1 below shows it
    // is closed even when the call returns false.
    QVERIFY(a->connect(*source, QStringLiteral("System2")));

    QCOMPARE(source->connectToDps(a.data(), dpNames), result);
    QCOMPARE(m_queries.disconnects, 1);
    QCOMPARE(source->getConnectedSystems(), QStringList());
    // Not in data-point-list mode: connecting a system closes nothing.
    QVERIFY(a->connect(*source, QStringLiteral("System1")));
    QCOMPARE(m_queries.disconnects, 1);
}

void tst_AlarmSourceOnline::refusedConnect()
{
    const QSharedPointer<AbstractAlarmSource> source = makeSource();
    const ModelPtr a = addModel(*source, QStringLiteral("a"));
    m_queries.refuseWith = QStringLiteral("REMOTE 'System2'");

    QVERIFY(!a->connect(*source, QStringLiteral("System2")));
    QCOMPARE(source->getState(), Constants::Prepare);
    // The failure is reported in the model's log, not in the fixture's m_log, because the model is
    // the one that asked.
    QCOMPARE(a->log.textsOfSeverity(MsgLoggerEnums::Critical),
        QStringList { "AlarmSource::addConnectionToSystem(): connection failed for System2" });
    QCOMPARE(a->getConnectedSystems(), QStringList());

    // The systems after a refused one are still tried.
    QVERIFY(!source->connectToSystems(a.data(), { "System1", "System2", "System3" }));
    // One refused attempt from before plus three from this call; the refused System2 is counted
    // too. The call returns false because of it, yet the state is Connect since System1 and
    // System3 succeeded.
    QCOMPARE(m_queries.connects, 4);
    QCOMPARE(source->getConnectedSystems(), (QStringList { "System1", "System3" }));
    QCOMPARE(source->getState(), Constants::Connect);
}

void tst_AlarmSourceOnline::errorAnswerKeepsTheConnection()
{
    const QSharedPointer<AbstractAlarmSource> source = makeSource();
    const ModelPtr a = addModel(*source, QStringLiteral("a"));
    // System3 is not connected: its alert query is answered with an error.
    QVERIFY(a->connect(*source, QStringLiteral("System3")));
    deliver();
    // The 0 means the removal is not final: the model loses its alarms of the system, while the
    // source keeps the connection, as the two checks below confirm.
    QTRY_VERIFY(m_events.contains(QStringLiteral("a remove System3 0")));
    QCOMPARE(source->getConnectedSystems(), QStringList { "System3" });
    QCOMPARE(m_queries.disconnects, 0);
}

void tst_AlarmSourceOnline::testInstanceCannotConnect()
{
    const QSharedPointer<AbstractAlarmSource> source
        = AbstractAlarmSource::getTestInstance(Constants::Online, m_configuration);
    QVERIFY(source.dynamicCast<AlarmSourceOnline>());
    const ModelPtr a = addModel(*source, QStringLiteral("a"));

    QVERIFY(!a->connect(*source, QStringLiteral("System1")));
    // The request is turned down before any query is made, so this is not the same as a refusal by
    // the handler, which would count as a connect.
    QCOMPARE(m_queries.connects, 0);
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Critical),
        QStringList { "Request to connect system System1 for unknown AlarmSourceOnline instance" });
}

void tst_AlarmSourceOnline::newQueryFilterParamsReconnectForTheNewestModel()
{
    const QSharedPointer<AbstractAlarmSource> source = makeSource();
    const ModelPtr a = addModel(*source, QStringLiteral("a"));
    QVERIFY(a->connect(*source, QStringLiteral("System1")));
    QVERIFY(a->connect(*source, QStringLiteral("System2")));
    deliver();
    // Added after the connections were made, so it is the newest model without having asked for a
    // system itself. The events are cleared next to leave only what the new parameters cause.
    const ModelPtr b = addModel(*source, QStringLiteral("b"));
    m_events.clear();

    source->setQueryFilterParams(QStringLiteral("onlineWhere"), { "x" });
    // Each of the two systems is closed once and opened again: 2 disconnects, and 2 + 2 = 4
    // connects.
    QCOMPARE(m_queries.disconnects, 2);
    QCOMPARE(m_queries.connects, 4);
    QCOMPARE(source->getConnectedSystems(), (QStringList { "System1", "System2" }));
    // Only the first four events are compared, as alarm batches may follow them. The removals
    // carry 0 because the systems are connected again at once.
    QCOMPARE(m_events.mid(0, 4),
        (QStringList { "b remove System1 0", "a remove System1 0", "b remove System2 0", "a remove System2 0" }));
    // Only the newest model is told, through the log of its connections.
    QVERIFY(b->log.texts(MsgLoggerEnums::Debug)
                .contains(QStringLiteral("AlarmSource::addConnectionToSystem(): connected to System1")));
}

void tst_AlarmSourceOnline::updatesThatWaitTogether_data()
{
    // "pump2+1": pump2 comes 1 ms after the first alert; each alert is an update of its own.
    QTest::addColumn<QStringList>("arrivals");
    // One string per batch in the form FakeModel::updateAlarms() notes it, so "pump1 pump2" is a
    // single batch of two alarms and two strings are two batches.
    QTest::addColumn<QStringList>("batches");
    QTest::newRow("one millisecond, in identity order: one batch")
        << QStringList { "pump1+0", "pump2+0" } << QStringList { "pump1 pump2" };
    // A batch is a map ordered by identity, in which pump1 would come before pump2 for the same
    // millisecond. Putting both in one batch would lose the order of arrival, so they have to stay
    // apart.
    QTest::newRow("one millisecond, against it: a batch each, in arrival order")
        << QStringList { "pump2+0", "pump1+0" } << QStringList { "pump2", "pump1" };
    // The later time sorts pump1 behind pump2, so map order and arrival order agree and one batch
    // is enough.
    QTest::newRow("later times: one batch") << QStringList { "pump2+0", "pump1+1" } << QStringList { "pump2 pump1" };
}

void tst_AlarmSourceOnline::updatesThatWaitTogether()
{
    QFETCH(QStringList, arrivals);
    QFETCH(QStringList, batches);
    const QSharedPointer<AbstractAlarmSource> source = makeSource();
    const ModelPtr a = addModel(*source, QStringLiteral("a"));
    QVERIFY(a->connect(*source, QStringLiteral("System1")));
    deliver();
    waitForParsing(*source);
    // A single call suffices because parsing is done and its result is already queued. A QTRY on
    // the count would not help: 0 holds before the answer arrives, so it would not wait for it.
    QCoreApplication::processEvents(); // the first answer, empty
    QCOMPARE(a->alarmCount(QStringLiteral("System1")), 0);
    // Removes what the first answer may have noted; even an empty batch would add an entry and
    // spoil the comparison at the end.
    a->batches.clear();

    const qint64 start = QDateTime(QDate(2026, 12, 18), QTime(6, 0), Qt::UTC).toMSecsSinceEpoch();
    for (const QString& arrival : arrivals) {
        // "pump1+1" splits at the plus sign: the part behind it moves the clock to start + 1 ms,
        // and the part before it becomes "pump1.state". The time must be set before came(), which
        // raises the alert.
        SimAlerts::instance().setFixedTime(start + arrival.section(QLatin1Char('+'), 1).toInt());
        QVERIFY(SimAlerts::instance().came(arrival.section(QLatin1Char('+'), 0, 0) + QStringLiteral(".state"), 1));
    }
    deliver();
    // The UI thread takes no result meanwhile: all of them wait for the same hand-over.
    waitForParsing(*source);
    // This wait runs the event loop for the first time since the alerts came, so the hand-over
    // happens here with both results waiting.
    QTRY_COMPARE(a->alarmCount(QStringLiteral("System1")), arrivals.size());
    QCOMPARE(a->batches, batches);
}

// Runs with a QCoreApplication only, so no display is needed; its event loop is what brings the
// queued results to the models.
QTEST_GUILESS_MAIN(tst_AlarmSourceOnline)
#include "tst_AlarmSourceOnline.moc"
