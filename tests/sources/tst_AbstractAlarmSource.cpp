/*
 * Tests how an alarm source is shared, feeds its targets and validates requests, using a fake
 * source and fake targets in place of real connections. The fakes write the calls that matter into
 * one string list owned by the test object, so the order of calls across objects can be compared
 * as plain text. A typical test registers a source, adds targets oldest first, triggers the source
 * and compares the recorded events. The tests hold the strong pointers to sources and targets, and
 * dropping one is how they simulate a model or source that has gone. The list and the common log
 * are cleared before each run.
 */
#include "AbstractAlarmSource.h"
#include "AlarmInstance.h"
#include "AlarmModelConfiguration.h"
#include "QueryBuilder.h"
#include "TestLog.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// Builds a configuration from JSON text. Text that is not valid JSON becomes an empty object and
// so acts like "{}". A failed parse only prints a warning and the configuration is still returned,
// so look for that warning when a test fails unexpectedly.
AlarmModelConfiguration modelConfiguration(const MsgLoggingProducer* log, const QString& json)
{
    AlarmModelConfiguration configuration(log);
    if (!configuration.parse({ QStringLiteral("<root>") }, QJsonDocument::fromJson(json.toUtf8()).object()))
        qWarning("bad test configuration: %s", qPrintable(configuration.getError()));
    return configuration;
}

// The three models differ in one respect each: the first sets nothing, the second sets an option
// beside the source configuration, and the third changes the source configuration itself. The
// reuse test needs this split to tell a refusal by the target from a mismatch of the source.
const QString plainModel = QStringLiteral("{}");
const QString keepUnmatchedModel = QStringLiteral(R"({"keepUnmatched": true})");
const QString otherSourceModel = QStringLiteral(R"({"AlarmSourceConfiguration": {"autoConnectIncludes": ["Sys*"]}})");

// A model as a source sees it: records what the source tells it into a shared list as "<name> <what>".
class FakeTarget : public AlarmSourceTarget
{
public:
    FakeTarget(const QString& name, const AlarmModelConfiguration& configuration, QStringList* events)
        : m_name(name)
        , m_configuration(configuration)
        , m_events(events)
    {
    }

    // The state is written as its number: Idle shows up as "state 1" and Connected as "state 4" in
    // the expected lists.
    void newSourceState(Constants::SourceState state) override { record(QStringLiteral("state %1").arg(state)); }
    void newSourceCounts(uint received, uint passed) override
    {
        record(QStringLiteral("counts %1 %2").arg(received).arg(passed));
    }
    // Records the call before looking for a duplicate, so a repeated system still leaves an event
    // while the list keeps one entry. Returns true only when the system is new. Systems stay in
    // the order they were added, which the expected disconnect order in removeTarget relies on.
    bool addConnectedSystem(const QString& system) override
    {
        record(QStringLiteral("system ") + system);
        if (m_systems.contains(system))
            return false;
        m_systems.append(system);
        return true;
    }
    QStringList getConnectedSystems() const override { return m_systems; }
    // Records the batch size and the copy flag instead of storing alarms: two alarms with copy
    // false give "alarms 2 own", and with copy true "alarms 2 copy". This shows which target was
    // given the originals.
    void updateAlarms(const AlarmMap& alarms, bool copy) override
    {
        record(QStringLiteral("alarms %1 %2").arg(alarms.size()).arg(copy ? "copy" : "own"));
    }
    void updateAlarmsBypassAnalyze(const AlarmMap& alarms) override
    {
        record(QStringLiteral("appended %1").arg(alarms.size()));
    }
    void removeSystem(const QString& system, bool finalDisconnect) override
    {
        record(QStringLiteral("remove %1 %2").arg(system).arg(finalDisconnect));
    }
    const AlarmModelConfiguration& getConfig() const override { return m_configuration; }
    // Delegates to the real configuration rule instead of returning a fixed answer, so the reuse
    // rows test the actual sharing condition.
    bool canShareSource(const AlarmModelConfiguration& configuration) const override
    {
        return m_configuration.canShareSourceWith(configuration);
    }
    QString toString() const override { return m_name; }
    const MsgLoggingProducer* targetLogProducer() const override { return &log; }
    void copyAlarmsOfSystemFromOther(const AlarmSourceTarget& other, const QString& system) override
    {
        record(QStringLiteral("copy %1 from %2").arg(system, other.toString()));
    }
    bool isSystemConnected(const QString& system) const override { return m_systems.contains(system); }
    SystemConnectionsControl::AutoConnection getAutoConnection(const QString&) const override
    {
        return SystemConnectionsControl::NoWish;
    }

    // Each target has its own log, separate from the one in the test class, so a test can tell
    // which target a message was reported against. It is public so that tests can read and clear
    // it directly.
    TestLog log;

private:
    // Puts the target name in front, which makes one list enough for several targets: target "a"
    // told of Sys1 adds "a system Sys1".
    void record(const QString& what) { m_events->append(m_name + QLatin1Char(' ') + what); }

    QString m_name;
    AlarmModelConfiguration m_configuration;
    QStringList* m_events; // not owned
    QStringList m_systems;
};

// A source whose connections are only recorded; registered like the sources getInstance makes.
class FakeSource : public AbstractAlarmSource
{
public:
    FakeSource(const AlarmModelConfiguration& configuration, const QMap<QString, QStringList>& params,
        Constants::SourceMode mode, QStringList* events)
        : AbstractAlarmSource(configuration.getSourceConfiguration(), params, mode)
        , m_filter(&configuration)
        , m_events(events)
    {
    }

    // Creates the source and enters it in the instance list, where getInstance can find it. The
    // caller must keep the returned pointer, because the list does not keep a source alive, as
    // registryForgetsDeadSources checks.
    static QSharedPointer<FakeSource> registered(const AlarmModelConfiguration& configuration,
        const QMap<QString, QStringList>& params, Constants::SourceMode mode, QStringList* events)
    {
        QSharedPointer<FakeSource> source(new FakeSource(configuration, params, mode, events));
        getAllInstances().append(source);
        return source;
    }
    static int registrySize() { return getAllInstances().size(); }

    // Ignores the model and does not look for duplicates, so passing a null model is fine here and
    // connecting twice lists the system twice.
    bool connectToSystem(const AlarmSourceTarget*, const QString& system) override
    {
        m_connected.append(system);
        return true;
    }
    bool connectToSystems(const AlarmSourceTarget* model, const QStringList& systems) override
    {
        for (const QString& system : systems)
            connectToSystem(model, system);
        return true;
    }
    // Records the request first, so it is visible even if the system was never connected. The
    // result is true only if at least one entry was removed. The model is used for its name and
    // must not be null.
    bool disconnectFromSystem(const AlarmSourceTarget* model, const QString& system) override
    {
        m_events->append(QStringLiteral("source disconnect ") + model->toString() + QLatin1Char(' ') + system);
        return m_connected.removeAll(system) > 0;
    }
    QStringList getConnectedSystems() const override { return m_connected; }
    bool connectToDps(const AlarmSourceTarget*, const QStringList&) override { return false; }
    bool disconnectFromDps(const AlarmSourceTarget*) override { return false; }
    QString validateFilter(const SourceAndFilter&) const override { return QString(); }
    bool newFilterWillResetData(const SourceAndFilter&) const override { return true; }
    QStringList tryFilter(const SourceAndFilter&) override { return QStringList(); }
    void applyFilter(const SourceAndFilter& filter) override { m_filter = filter; }

    using AbstractAlarmSource::applyFinalFilter;
    using AbstractAlarmSource::findTheOnlyTarget;
    using AbstractAlarmSource::resetStatistics;
    using AbstractAlarmSource::setCounts;
    using AbstractAlarmSource::setState;

protected:
    SourceAndFilter getFilter() const override { return m_filter; }

private:
    // The list has to be copied before it is cleared, since the returned systems are what a later
    // reconnect is given. Clearing first would return an empty list.
    QStringList disconnectForReconnect() override
    {
        const QStringList systems = m_connected;
        m_events->append(QStringLiteral("source disconnect all"));
        m_connected.clear();
        return systems;
    }
    // Replaces the connected list with the given systems and records them in order, so a test can
    // see that the list from disconnectForReconnect came back unchanged.
    void reconnect(const QStringList& systems) override
    {
        m_events->append(QStringLiteral("source reconnect ") + systems.join(QLatin1Char(' ')));
        m_connected = systems;
    }

    SourceAndFilter m_filter;
    QStringList* m_events; // not owned
    QStringList m_connected;
};

// Builds count alarms one second apart, starting at 12:00:00, with the index as second part of the
// ident. Two alarms thus get 12:00:00 with 0 and 12:00:01 with 1. Idents depend only on the index,
// so two calls give equal idents but separate alarm objects, which the duplicate test needs. A
// count of 0 gives an empty map.
AlarmMap alarmsAt(const MsgLoggingProducer* log, int count)
{
    AlarmMap alarms;
    const QDateTime time(QDate(2026, 3, 1), QTime(12, 0));
    for (int i = 0; i < count; ++i) {
        auto alarm = QSharedPointer<AlarmInstance>::create(log, AlarmIdent(time.addSecs(i), i, 1), Constants::Online);
        alarms.insert(alarm->getIdent(), alarm);
    }
    return alarms;
}

// Keeps the events that contain the text anywhere, in their original order. Passing " alarms "
// with its blanks selects the batches of all targets, whatever their names, while "source "
// selects what the fake source recorded.
QStringList withPrefix(const QStringList& events, const QString& what)
{
    QStringList result;
    for (const QString& event : events) {
        if (event.contains(what))
            result.append(event);
    }
    return result;
}

} // namespace

// Data functions supply rows to the test of the same name without "_data". The log and event list
// are members because the fakes keep plain pointers to them, and so they must outlive the fakes
// created inside a test.
class tst_AbstractAlarmSource : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void reuse_data();
    void reuse();
    void unusableModes_data();
    void unusableModes();
    void batchGoesNewestFirst_data();
    void batchGoesNewestFirst();
    void stateAndCountsReachEveryLiveTarget();
    void addingTheSameModelTwice();
    void oracleSourceKeepsItsOnlyTarget();
    void removeTarget();
    void getTarget();
    void setQueryFilterParams();
    void finalFilterReplacesDuplicates();
    void statistics();
    void validateArchiveQueryParms_data();
    void validateArchiveQueryParms();
    void registryForgetsDeadSources();

private:
    TestLog m_log;
    QStringList m_events;
};

// Qt Test calls this before each test function and again before each data row. Without it, events
// of an earlier row would stay in the list and break comparisons of its whole content.
void tst_AbstractAlarmSource::init()
{
    m_log.clear();
    m_events.clear();
}

void tst_AbstractAlarmSource::reuse_data()
{
    QTest::addColumn<int>("sourceMode");
    QTest::addColumn<QString>("targetModel"); // model of the registered source's one target
    QTest::addColumn<bool>("targetAlive");
    QTest::addColumn<int>("requestMode");
    QTest::addColumn<QString>("requestModel");
    QTest::addColumn<QString>("requestParam"); // value of "onlineWhere"; the source has "a"
    QTest::addColumn<bool>("reused");

    // The base case, with mode, configuration, parameters and a live target all matching. The
    // refused rows below each change one condition, so a failing row points to the check that went
    // wrong.
    QTest::newRow("equal everything") << 1 << plainModel << true << 1 << plainModel << "a" << true;
    QTest::newRow("value archive, equal everything") << 3 << plainModel << true << 3 << plainModel << "a" << true;
    QTest::newRow("other mode") << 1 << plainModel << true << 3 << plainModel << "a" << false;
    QTest::newRow("other source configuration") << 1 << plainModel << true << 1 << otherSourceModel << "a" << false;
    QTest::newRow("other parameters") << 1 << plainModel << true << 1 << plainModel << "b" << false;
    // The source itself is still held by the test and still registered here. Having no live target
    // is what rules it out.
    QTest::newRow("only target gone") << 1 << plainModel << false << 1 << plainModel << "a" << false;
    QTest::newRow("target may not share (keepUnmatched)")
        << 1 << keepUnmatchedModel << true << 1 << plainModel << "a" << false;
    // Same as the base case except for mode 2, so equality in all other respects is not enough for
    // an Oracle archive source.
    QTest::newRow("Oracle archive is never shared") << 2 << plainModel << true << 2 << plainModel << "a" << false;
}

void tst_AbstractAlarmSource::reuse()
{
    QFETCH(int, sourceMode);
    QFETCH(QString, targetModel);
    QFETCH(bool, targetAlive);
    QFETCH(int, requestMode);
    QFETCH(QString, requestModel);
    QFETCH(QString, requestParam);
    QFETCH(bool, reused);

    auto target
        = QSharedPointer<FakeTarget>::create(QStringLiteral("t"), modelConfiguration(&m_log, targetModel), &m_events);
    const auto source = FakeSource::registered(modelConfiguration(&m_log, targetModel), { { "onlineWhere", { "a" } } },
        Constants::SourceMode(sourceMode), &m_events);
    source->addTarget(target);
    // This pointer is the only strong reference to the target, so resetting it destroys the target
    // while the source stays alive.
    if (!targetAlive)
        target.reset();

    const QSharedPointer<AbstractAlarmSource> found
        = AbstractAlarmSource::getInstance(Constants::SourceMode(requestMode), modelConfiguration(&m_log, requestModel),
            { { "onlineWhere", { requestParam } } });
    // Only identity counts: a different source with equal settings would still be a failure where
    // reuse is expected.
    QCOMPARE(found == source, reused);
    // The shared source keeps its own parameters.
    QCOMPARE(source->getQueryFilterParams().value(QStringLiteral("onlineWhere")), QStringList { "a" });
}

void tst_AbstractAlarmSource::unusableModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("criticals");

    QTest::newRow("None") << 0 << QStringList { "request to create alarm source of unexpected mode 0" };
    // No row beyond the modes: a SourceMode holds only 0 to 3, and a 7 cast to it is undefined behaviour.
}

// Both factory functions must return null and log the same single critical message. The log is
// cleared between the two calls, otherwise the second comparison would also see the message of the
// first.
void tst_AbstractAlarmSource::unusableModes()
{
    QFETCH(int, mode);
    QFETCH(QStringList, criticals);

    const AlarmModelConfiguration configuration = modelConfiguration(&m_log, plainModel);
    QVERIFY(AbstractAlarmSource::getInstance(Constants::SourceMode(mode), configuration, {}).isNull());
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Critical), criticals);
    m_log.clear();
    QVERIFY(AbstractAlarmSource::getTestInstance(Constants::SourceMode(mode), configuration).isNull());
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Critical), criticals);
}

void tst_AbstractAlarmSource::batchGoesNewestFirst_data()
{
    QTest::addColumn<QString>("gone"); // targets a (oldest) to d (newest) whose model is gone before the batch
    QTest::addColumn<QStringList>("deliveries");

    // Targets are added as a, b, c, d, so d is served first. Only the first live target gets the
    // originals, and the ones after it are told to copy.
    QTest::newRow("all live") << ""
                              << QStringList { "d alarms 2 own", "c alarms 2 copy", "b alarms 2 copy",
                                     "a alarms 2 copy" };
    QTest::newRow("newest gone: the next one takes the originals")
        << "d" << QStringList { "c alarms 2 own", "b alarms 2 copy", "a alarms 2 copy" };
    // Here b and c are gone, so d still gets the originals and a, next in line, a copy. Dead
    // targets leave no gap and do not end the loop.
    QTest::newRow("gone in the middle") << "bc" << QStringList { "d alarms 2 own", "a alarms 2 copy" };
    QTest::newRow("only the oldest live") << "bcd" << QStringList { "a alarms 2 own" };
    QTest::newRow("all gone") << "abcd" << QStringList();
}

void tst_AbstractAlarmSource::batchGoesNewestFirst()
{
    QFETCH(QString, gone);
    QFETCH(QStringList, deliveries);

    const AlarmModelConfiguration configuration = modelConfiguration(&m_log, plainModel);
    QMap<QString, QSharedPointer<FakeTarget>> targets;
    const auto source = FakeSource::registered(configuration, {}, Constants::ArchiveValarch, &m_events);
    for (const QString name : { "a", "b", "c", "d" }) {
        targets[name] = QSharedPointer<FakeTarget>::create(name, configuration, &m_events);
        source->addTarget(targets[name]);
    }
    // The map holds the only strong references, so removing a name destroys that target. For "bc"
    // two targets die while the source still has four additions behind it.
    for (const QChar name : gone)
        targets.remove(name);

    source->updateAlarms(QStringLiteral("Sys1"), alarmsAt(&m_log, 2));
    QCOMPARE(withPrefix(m_events, QStringLiteral(" alarms ")), deliveries);
    // Every live target learns the system before its batch.
    QCOMPARE(withPrefix(m_events, QStringLiteral(" system ")).size(), deliveries.size());
}

// Compares the complete event list, so an extra, missing or reordered call fails the test. Newer
// target b comes before a throughout, and a state goes to both targets before the counts follow.
void tst_AbstractAlarmSource::stateAndCountsReachEveryLiveTarget()
{
    const AlarmModelConfiguration configuration = modelConfiguration(&m_log, plainModel);
    auto older = QSharedPointer<FakeTarget>::create(QStringLiteral("a"), configuration, &m_events);
    auto newer = QSharedPointer<FakeTarget>::create(QStringLiteral("b"), configuration, &m_events);
    const auto source = FakeSource::registered(configuration, {}, Constants::Online, &m_events);
    source->addTarget(older);
    source->addTarget(newer);

    // The repeated Idle is deliberate: the expected list holds "state 1" twice per target, so an
    // unchanged state is passed on again and not suppressed.
    source->setState(Constants::Idle);
    source->setState(Constants::Idle);
    source->setCounts(5, 3);
    source->updateAlarms(QStringLiteral("Sys1"), AlarmMap());
    QCOMPARE(m_events,
        (QStringList { "b state 1", "a state 1", "b state 1", "a state 1", "b counts 5 3", "a counts 5 3",
            // An online batch, even an empty one: Connected, the unchanged counts, the system, the batch.
            "b state 4", "a state 4", "b counts 5 3", "a counts 5 3", "b system Sys1", "b alarms 0 own",
            "a system Sys1", "a alarms 0 copy" }));
    QCOMPARE(source->getState(), Constants::Connected);
}

void tst_AbstractAlarmSource::addingTheSameModelTwice()
{
    const AlarmModelConfiguration configuration = modelConfiguration(&m_log, plainModel);
    auto target = QSharedPointer<FakeTarget>::create(QStringLiteral("a"), configuration, &m_events);
    const auto source = FakeSource::registered(configuration, {}, Constants::ArchiveValarch, &m_events);
    source->addTarget(target);
    // Drops whatever the first addition logged, so the check below sees only messages from the
    // second one.
    target->log.clear();
    source->addTarget(target);
    QCOMPARE(target->log.messages(), QStringList());

    // A target stored twice would show up here as a second batch, "a alarms 1 copy".
    source->updateAlarms(QStringLiteral("Sys1"), alarmsAt(&m_log, 1));
    QCOMPARE(withPrefix(m_events, QStringLiteral(" alarms ")), QStringList { "a alarms 1 own" });
}

// An Oracle archive source accepts one target. The second is refused with a critical message in
// its own log, and the batch afterwards still reaches only the first.
void tst_AbstractAlarmSource::oracleSourceKeepsItsOnlyTarget()
{
    const AlarmModelConfiguration configuration = modelConfiguration(&m_log, plainModel);
    auto first = QSharedPointer<FakeTarget>::create(QStringLiteral("a"), configuration, &m_events);
    auto second = QSharedPointer<FakeTarget>::create(QStringLiteral("b"), configuration, &m_events);
    const auto source = FakeSource::registered(configuration, {}, Constants::ArchiveOracle, &m_events);
    source->addTarget(first);
    source->addTarget(second);

    QCOMPARE(second->log.textsOfSeverity(MsgLoggerEnums::Critical),
        QStringList { "attempt to add next target to alarm source with mode 2" });
    // Lookup by configuration finds nothing for this mode although a matching target is alive, so
    // the target has to be fetched through findTheOnlyTarget.
    QVERIFY(source->getTarget(configuration).isNull());
    QCOMPARE(source->findTheOnlyTarget().data(), static_cast<AlarmSourceTarget*>(first.data()));
    source->updateAlarms(QStringLiteral("Sys1"), alarmsAt(&m_log, 1));
    QCOMPARE(withPrefix(m_events, QStringLiteral(" alarms ")), QStringList { "a alarms 1 own" });
}

void tst_AbstractAlarmSource::removeTarget()
{
    const AlarmModelConfiguration configuration = modelConfiguration(&m_log, plainModel);
    auto kept = QSharedPointer<FakeTarget>::create(QStringLiteral("a"), configuration, &m_events);
    auto leaving = QSharedPointer<FakeTarget>::create(QStringLiteral("b"), configuration, &m_events);
    auto stranger = QSharedPointer<FakeTarget>::create(QStringLiteral("x"), configuration, &m_events);
    const auto source = FakeSource::registered(configuration, {}, Constants::ArchiveValarch, &m_events);
    source->addTarget(kept);
    source->addTarget(leaving);
    // The systems are added in the order Sys2, Sys1 so that the expected disconnects show the
    // target's own order rather than a sorted one. These calls record events too, hence the
    // clearing that follows.
    leaving->addConnectedSystem(QStringLiteral("Sys2"));
    leaving->addConnectedSystem(QStringLiteral("Sys1"));
    m_events.clear();

    // The fake source was never connected to these systems, so both disconnect requests return
    // false. Both are still expected, which means a failed one must not stop the rest.
    source->removeTarget(leaving.data());
    // Removing a target that was never added must leave the others alone and report a critical
    // message to the log of the model passed in.
    source->removeTarget(stranger.data());
    source->updateAlarms(QStringLiteral("Sys1"), alarmsAt(&m_log, 1));

    QCOMPARE(withPrefix(m_events, QStringLiteral("source ")),
        (QStringList { "source disconnect b Sys2", "source disconnect b Sys1" }));
    QCOMPARE(withPrefix(m_events, QStringLiteral(" alarms ")), QStringList { "a alarms 1 own" });
    QCOMPARE(stranger->log.textsOfSeverity(MsgLoggerEnums::Critical),
        QStringList { "Request to remove unknown target model from alarm source" });
    QCOMPARE(leaving->log.texts(MsgLoggerEnums::Critical), QStringList());
}

void tst_AbstractAlarmSource::getTarget()
{
    const AlarmModelConfiguration plain = modelConfiguration(&m_log, plainModel);
    const AlarmModelConfiguration keep = modelConfiguration(&m_log, keepUnmatchedModel);
    auto target = QSharedPointer<FakeTarget>::create(QStringLiteral("a"), plain, &m_events);
    const auto source = FakeSource::registered(plain, {}, Constants::Online, &m_events);
    source->addTarget(target);

    QCOMPARE(source->getTarget(plain).data(), static_cast<AlarmSourceTarget*>(target.data()));
    // The target is alive but has a different model, so the lookup must not return it. After the
    // reset below, even the matching configuration finds nothing.
    QVERIFY(source->getTarget(keep).isNull());
    target.reset();
    QVERIFY(source->getTarget(plain).isNull());
}

void tst_AbstractAlarmSource::setQueryFilterParams()
{
    const AlarmModelConfiguration configuration = modelConfiguration(&m_log, plainModel);
    const auto source
        = FakeSource::registered(configuration, { { "onlineWhere", { "a" } } }, Constants::Online, &m_events);
    // The fake needs systems in its list before the change, otherwise the reconnect event would
    // carry no names and prove nothing about them being restored.
    source->connectToSystems(nullptr, { "Sys1", "Sys2" });

    // Changing a parameter is expected to disconnect all systems, then reconnect the same ones in
    // the same order. The new values must replace "a" both in the source and in its query builder,
    // as the last two checks show.
    source->setQueryFilterParams(QStringLiteral("onlineWhere"), { "b", "c" });
    QCOMPARE(m_events, (QStringList { "source disconnect all", "source reconnect Sys1 Sys2" }));
    QCOMPARE(source->getQueryFilterParams().value(QStringLiteral("onlineWhere")), (QStringList { "b", "c" }));
    QCOMPARE(
        source->getQueryBuilder()->getQueryFilterParams(QStringLiteral("onlineWhere")), (QStringList { "b", "c" }));
}

void tst_AbstractAlarmSource::finalFilterReplacesDuplicates()
{
    const AlarmModelConfiguration configuration = modelConfiguration(&m_log, plainModel);
    const auto source = FakeSource::registered(configuration, {}, Constants::ArchiveValarch, &m_events);
    // Both maps hold one alarm with the same ident but in separate objects, so the second filter
    // call meets an ident that is already in the output.
    const AlarmMap first = alarmsAt(&m_log, 1);
    const AlarmMap again = alarmsAt(&m_log, 1);

    AlarmMap out;
    QVERIFY(source->applyFinalFilter(first.first(), out));
    QVERIFY(m_log.textsOfSeverity(MsgLoggerEnums::Info).isEmpty());
    QVERIFY(source->applyFinalFilter(again.first(), out));
    QCOMPARE(out.size(), 1);
    // Compares shared pointers, so this proves the later object replaced the earlier one.
    // Comparing idents would pass either way.
    QCOMPARE(out.first(), again.first());
    const QStringList infos = m_log.textsOfSeverity(MsgLoggerEnums::Info);
    QCOMPARE(infos.size(), 1);
    QVERIFY(infos.first().startsWith(QStringLiteral("duplicate alarm ID ")));
    QVERIFY(infos.first().contains(QStringLiteral(", already have ")));
}

void tst_AbstractAlarmSource::statistics()
{
    const AlarmModelConfiguration configuration = modelConfiguration(&m_log, plainModel);
    const auto source = FakeSource::registered(configuration, {}, Constants::ArchiveValarch, &m_events);
    // The statistics have no entries at all until they are reset. The reset then creates the full
    // set of keys with invalid times, zero counters and false, and since whole maps are compared,
    // adding or renaming a key requires a change here.
    QVERIFY(source->getStatistics().isEmpty());
    source->resetStatistics();
    const QMap<QString, QVariant> expected { { "timeQueryPrepare", QDateTime() }, { "timeQueryStart", QDateTime() },
        { "timeQueryData", QDateTime() }, { "timeQueryFinish", QDateTime() }, { "inFilters", 0 }, { "queryFilters", 0 },
        { "delayedFiltering", false }, { "outOfQueryLimit", 0 } };
    QCOMPARE(source->getStatistics(), expected);
}

void tst_AbstractAlarmSource::validateArchiveQueryParms_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("error");

    const int valarch = Constants::ArchiveValarch;
    const QDateTime start(QDate(2026, 3, 1), QTime(12, 0, 5, 700));
    // An empty error text means the request is accepted, so an interval of zero length is valid.
    QTest::newRow("start equals end") << start << start << valarch << "";
    // The order is judged by whole seconds: 12:00:05.700 less 400 ms is 12:00:05.300, still second
    // 5, so it passes. The next row ends at 12:00:04.700, which is second 4, and is refused.
    QTest::newRow("end 400 ms before start, same second") << start << start.addMSecs(-400) << valarch << "";
    QTest::newRow("end a second before start") << start << start.addSecs(-1) << valarch
                                               << "Start of time interval 2026.03.01 12:00:05 shall not be after "
                                                  "end of interval 2026.03.01 12:00:04";
    QTest::newRow("a day") << start << start.addDays(1) << valarch << "";
    // No archive settings have arrived in this process: the Oracle archive cannot be asked, whatever the times.
    QTest::newRow("Oracle without settings") << start << start.addDays(1) << int(Constants::ArchiveOracle)
                                             << "Archive query is not possible: Missing connect string for "
                                                "connection to ORACLE archive";
}

void tst_AbstractAlarmSource::validateArchiveQueryParms()
{
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(int, mode);
    QFETCH(QString, error);

    const AlarmModelConfiguration configuration = modelConfiguration(&m_log, plainModel);
    const auto source = FakeSource::registered(configuration, {}, Constants::ArchiveValarch, &m_events);
    // The mode to validate is the argument, not the mode of the source, which is ArchiveValarch in
    // all rows. This lets the Oracle row run on the same kind of source.
    QCOMPARE(source->validateArchiveQueryParms(start, end, Constants::SourceMode(mode)), error);
}

void tst_AbstractAlarmSource::registryForgetsDeadSources()
{
    const AlarmModelConfiguration configuration = modelConfiguration(&m_log, plainModel);
    // The size is measured instead of assumed to be zero, so the test depends only on the change
    // it causes.
    const int before = FakeSource::registrySize();
    auto target = QSharedPointer<FakeTarget>::create(QStringLiteral("a"), configuration, &m_events);
    auto source = FakeSource::registered(configuration, {}, Constants::Online, &m_events);
    source->addTarget(target);
    // The pointer returned by getInstance is temporary and gone after this statement. If it were
    // kept in a variable, resetting source below would not release the last reference and the list
    // would not shrink.
    QCOMPARE(AbstractAlarmSource::getInstance(Constants::Online, configuration, {}),
        source.staticCast<AbstractAlarmSource>());
    // One entry more than before shows that getInstance reused the registered source and did not
    // add another.
    QCOMPARE(FakeSource::registrySize(), before + 1);

    source.reset();
    QCOMPARE(FakeSource::registrySize(), before);
}

// Supplies a main function with a QCoreApplication, so no display is needed. The moc include after
// it is required because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(tst_AbstractAlarmSource)
#include "tst_AbstractAlarmSource.moc"
