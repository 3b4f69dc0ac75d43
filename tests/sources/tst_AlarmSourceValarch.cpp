/*
 * Tests AlarmSourceValarch from applyFilter() to the alarm batches it appends, against a simulated
 * runtime. installHistory() puts alerts with fixed times into the simulator, makeSource() and
 * makeFilter() build the two inputs, and finish() drives the dispatch until the source leaves the
 * Prepare and Query states. A FakeTarget added to the source records what comes out, so a test can
 * compare the state per system, the state of the whole source and the appended alarms. The
 * simulator outlives a single test, so init() installs the project afresh and cleanup() takes back
 * faults, clock and environment.
 */
#include "AbstractAlarmSource.h"
#include "AlarmInstance.h"
#include "AlarmModelConfiguration.h"
#include "AlarmSourceValarch.h"
#include "ArchiveTargetBase.h"
#include "FilterRuleContainer.h"
#include "PropertiesSet.h"
#include "QueryBuilder.h"
#include "SimTestProject.h"
#include "SourceAndFilter.h"
#include "TestLog.h"
#include "WildcardConfig.h"

#include <LangText.h>
#include <Manager.h>
#include <SimAlerts.h>
#include <SimElementAlertConfig.h>
#include <SimRuntime.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const qint64 t0 = 1700000000; // seconds

// A model as the source sees it: records the states, the last counts and every appended batch.
class FakeTarget : public ArchiveTargetBase
{
public:
    // The same log serves the configuration and targetLogProducer(). Only the pointer is kept
    // here, so the log has to outlive the target.
    explicit FakeTarget(const MsgLoggingProducer* log)
        : m_configuration(log)
        , m_log(log)
    {
    }

    // Every report is appended, repeats included, because queryStates() compares the whole
    // sequence and not just the last state.
    void newSourceState(Constants::SourceState state) override { states.append(int(state)); }
    // Overwrites the earlier counts, so after a run the two fields hold the last report only.
    void newSourceCounts(uint receivedCount, uint passedCount) override
    {
        received = receivedCount;
        passed = passedCount;
    }
    bool addConnectedSystem(const QString&) override { return true; }
    QStringList getConnectedSystems() const override { return {}; }
    // Reaching this method fails the running test: archived alarms have to arrive through
    // updateAlarmsBypassAnalyze().
    void updateAlarms(const AlarmMap&, bool) override { QFAIL("an archive source appends without analysis"); }
    // One list entry per call, so batches.size() tells how many deliveries were made and
    // appendedCount() how many alarms they held.
    void updateAlarmsBypassAnalyze(const AlarmMap& alarms) override { batches.append(alarms); }
    void removeSystem(const QString& system, bool finalDisconnect) override
    {
        // The flag is written as 0 or 1, so a final disconnect of System1 is recorded as "System1
        // 1".
        removed.append(QStringLiteral("%1 %2").arg(system).arg(finalDisconnect));
    }
    const AlarmModelConfiguration& getConfig() const override { return m_configuration; }
    bool canShareSource(const AlarmModelConfiguration&) const override { return false; }
    QString toString() const override { return QStringLiteral("fake model"); }
    const MsgLoggingProducer* targetLogProducer() const override { return m_log; }

    // Sums the sizes of the batches. An identity that came in two batches counts twice, so a
    // repeated delivery shows up as a wrong total.
    int appendedCount() const
    {
        int count = 0;
        for (const AlarmMap& batch : batches) {
            count += batch.size();
        }
        return count;
    }

    QList<int> states;
    uint received = 0;
    uint passed = 0;
    QList<AlarmMap> batches;
    QStringList removed;

private:
    AlarmModelConfiguration m_configuration;
    const MsgLoggingProducer* m_log;
};

// Turns the state into its name, so that a failed comparison prints "SendFailed" instead of a
// number. The switch has no default branch, which lets the compiler warn when an enumerator is
// added without a text here.
QString stateText(AlarmSourceValarch::SysQueryState state)
{
    switch (state) {
    case AlarmSourceValarch::NotStarted:
        return QStringLiteral("NotStarted");
    case AlarmSourceValarch::PrepareFailed:
        return QStringLiteral("PrepareFailed");
    case AlarmSourceValarch::SendFailed:
        return QStringLiteral("SendFailed");
    case AlarmSourceValarch::Sent:
        return QStringLiteral("Sent");
    case AlarmSourceValarch::Failed:
        return QStringLiteral("Failed");
    case AlarmSourceValarch::Processing:
        return QStringLiteral("Processing");
    case AlarmSourceValarch::WaitingForProperties:
        return QStringLiteral("WaitingForProperties");
    case AlarmSourceValarch::Completed:
        return QStringLiteral("Completed");
    }
    // Reached only by a value outside the cases above, which is then shown as its number.
    return QString::number(int(state));
}

} // namespace

// The value-archive source over the stand-in's one-shot alert queries: per-system query states and the source
// state derived from them, the per-system limit, and answers of an earlier filter.
class tst_AlarmSourceValarch : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanupTestCase();

    void queryStates_data();
    void queryStates();
    void limitOfTheSystem();
    void dataPointsQueriedPerSystem();
    void answersOfAnEarlierFilterDropped();
    void lateProperties_data();
    void lateProperties();
    void lateListForAnotherSource();
    void connectOnlyRecordsTheSystem();
    void validateFilter_data();
    void validateFilter();

private:
    // pump1.state of System1 and System2 raise alerts; `pairs` CAME/WENT pairs on each, one second apart.
    // With a project level that holds the plug-in "alpha" when pluginLevel is set.
    void installHistory(int pairs, const QString& pluginLevel = QString());
    QSharedPointer<AlarmSourceValarch> makeSource(const QString& sourceJson = QStringLiteral("{}"));
    SourceAndFilter makeFilter(const QStringList& systems, const QString& ruleSets = QString());
    // Runs the manager's dispatch and the event loop until no system query of the source runs any more.
    void finish(const AlarmSourceValarch& source);

    // Declared before the target, which holds a pointer to it: members are destroyed in reverse
    // order, so the log goes last.
    TestLog m_log;
    QSharedPointer<FakeTarget> m_target;
};

// Qt Test calls this before each test function and again before each data row, so every row starts
// with a fresh project, an empty log and a target without records.
void tst_AlarmSourceValarch::init()
{
    SimTestProject::install();
    m_log.clear();
    m_target.reset(new FakeTarget(&m_log));
}

// Runs after a failed test as well. A failing check returns early from the test function, so what
// a test changed in the environment, the faults or the clock is undone here and not at the end of
// the test.
void tst_AlarmSourceValarch::cleanup()
{
    qunsetenv("ALARMSCREEN_TEST_HOLD_LATE_PROPERTIES");
    m_target.reset();
    SimRuntime::instance().faults().clear();
    SimAlerts::instance().setFixedTime(0);
}

void tst_AlarmSourceValarch::cleanupTestCase()
{
    SimRuntime::instance().reset();
}

// Pair i raises its alert at second t0 + 2i and clears it at t0 + 2i + 1. Three pairs thus give 6
// alarms per system at t0 to t0 + 5, which is where the expected 6 and 12 in the data tables come
// from.
void tst_AlarmSourceValarch::installHistory(int pairs, const QString& pluginLevel)
{
    SimElementAlertConfig config;
    SimElementAlertConfig::Range range;
    range.detail = 1;
    range.text = LangText(CharString("high"));
    // The filters of the tests are chosen around this priority: excluding 99 or 3 and asking for
    // less than 99 all let 60 pass.
    range.prior = 60;
    range.ackable = true;
    config.ranges.append(range);
    QString error;
    // Starts from the standard test project that init() has installed and installs it again, now
    // with alert configurations for both elements.
    SimProjectBuilder builder = SimTestProject::builder();
    builder.setAlertConfig(QStringLiteral("System1:pump1.state"), config)
        .setAlertConfig(QStringLiteral("System2:pump1.state"), config);
    if (!pluginLevel.isEmpty()) {
        builder.addProjectPath(pluginLevel);
    }
    QVERIFY2(builder.install(&error), qPrintable(error));
    for (const QString& element : { QStringLiteral("System1:pump1.state"), QStringLiteral("System2:pump1.state") }) {
        for (int i = 0; i < pairs; ++i) {
            // The clock takes milliseconds while t0 counts seconds. t0 is a qint64, so the product
            // is computed in 64 bits; 1700000000 * 1000 would not fit into 32.
            SimAlerts::instance().setFixedTime((t0 + 2 * i) * 1000);
            QVERIFY2(SimAlerts::instance().came(element, 1, QVariant(), &error), qPrintable(error));
            SimAlerts::instance().setFixedTime((t0 + 2 * i + 1) * 1000);
            QVERIFY2(SimAlerts::instance().went(element, QVariant(), &error), qPrintable(error));
        }
    }
}

// sourceJson becomes the "AlarmSourceConfiguration" object of an otherwise empty configuration;
// "{}" leaves the settings at their defaults. The result is null when the factory returns nothing
// or a source of another class.
QSharedPointer<AlarmSourceValarch> tst_AlarmSourceValarch::makeSource(const QString& sourceJson)
{
    AlarmModelConfiguration configuration(&m_log);
    const QString json = QStringLiteral(R"({"AlarmSourceConfiguration": %1})").arg(sourceJson);
    // QVERIFY2 contains a plain return, which does not compile in a function that returns a value,
    // hence the lambda. On failure only the lambda is left: the test is marked as failed and the
    // function goes on.
    [&] {
        QVERIFY2(configuration.parse({ QStringLiteral("<root>") }, QJsonDocument::fromJson(json.toUtf8()).object()),
            qPrintable(configuration.getError()));
    }();
    const QSharedPointer<AbstractAlarmSource> source
        = AbstractAlarmSource::getInstance(Constants::ArchiveValarch, configuration, {});
    return source.dynamicCast<AlarmSourceValarch>();
}

// Builds a filter over the given systems with optional rule sets, inserted as JSON objects. An
// empty ruleSets leaves the array "filterRulesSets" empty.
SourceAndFilter tst_AlarmSourceValarch::makeFilter(const QStringList& systems, const QString& ruleSets)
{
    QString error;
    SourceAndFilter filter = FilterRuleContainer::createFromJson(
        WildcardConfig(&m_log), QStringLiteral(R"({"matchCase": true, "filterRulesSets": [%1]})").arg(ruleSets), error);
    [&] { QVERIFY2(error.isEmpty() && !filter.isNull(), qPrintable(error)); }();
    filter.setSourceMode(Constants::ArchiveValarch);
    filter.getTimeRange().setType(TimeRange::Arbitrary);
    // The range starts a minute before the first alert and ends two hours after it. The longest
    // history, 750 pairs, ends at t0 + 1499 and so lies fully inside; a longer one must stay below
    // t0 + 7200.
    filter.getTimeRange().setStartTime(QDateTime::fromSecsSinceEpoch(t0 - 60));
    filter.getTimeRange().setEndTime(QDateTime::fromSecsSinceEpoch(t0 + 7200));
    filter.setSystems(systems);
    return filter;
}

void tst_AlarmSourceValarch::finish(const AlarmSourceValarch& source)
{
    const auto running
        = [&] { return source.getState() == Constants::Prepare || source.getState() == Constants::Query; };
    // The comma expression dispatches once per poll and then tests the state, while the macro runs
    // the Qt event loop between polls. If 10 seconds pass, the failed check leaves only this
    // function, so callers look at QTest::currentTestFailed() afterwards.
    QTRY_VERIFY_WITH_TIMEOUT((Manager::dispatch(0), !running()), 10000);
}

// The numbers in "reported" are the raw source states: the lists end in 7 where the source
// finishes and in 8 where it fails. Between the leading 2 and that end, a completed system adds
// two 5s, one that answers with an error adds one, and a refused send adds none. "one answers, one
// fails" therefore gives 2, then three 5s, then 7.
void tst_AlarmSourceValarch::queryStates_data()
{
    QTest::addColumn<QStringList>("systems");
    QTest::addColumn<int>("refusedSends"); // the first n dpQuery calls are refused
    QTest::addColumn<bool>("withTarget");
    QTest::addColumn<QStringList>("sysStates"); // per system of the filter, at the end
    QTest::addColumn<int>("sourceState");
    QTest::addColumn<QList<int>>("reported"); // source states the target saw
    QTest::addColumn<int>("appended");

    QTest::newRow("answer") << QStringList { "System1" } << 0 << true << QStringList { "Completed" }
                            << int(Constants::QueryFinished) << QList<int> { 2, 5, 5, 7 } << 6;
    QTest::newRow("answer with error: not connected")
        << QStringList { "System3" } << 0 << true << QStringList { "Failed" } << int(Constants::QueryFailed)
        << QList<int> { 2, 5, 8 } << 0;
    // One completed system is enough for QueryFinished, even though the other one failed; its 6
    // alarms are kept.
    QTest::newRow("one answers, one fails: finished")
        << QStringList { "System1", "System3" } << 0 << true << QStringList { "Completed", "Failed" }
        << int(Constants::QueryFinished) << QList<int> { 2, 5, 5, 5, 7 } << 6;
    QTest::newRow("two systems") << QStringList { "System1", "System2" } << 0 << true
                                 << QStringList { "Completed", "Completed" } << int(Constants::QueryFinished)
                                 << QList<int> { 2, 5, 5, 5, 5, 7 } << 12;
    QTest::newRow("refused send") << QStringList { "System1" } << 1 << true << QStringList { "SendFailed" }
                                  << int(Constants::QueryFailed) << QList<int> { 2, 8 } << 0;
    QTest::newRow("first send refused, second answers")
        << QStringList { "System1", "System2" } << 1 << true << QStringList { "SendFailed", "Completed" }
        << int(Constants::QueryFinished) << QList<int> { 2, 5, 5, 7 } << 6;
    // The answer of the first system is outdated once the second cannot be prepared: neither keeps the source running.
    QTest::newRow("second system cannot be prepared")
        << QStringList { "System1", "Sys'X" } << 0 << true << QStringList { "Failed", "PrepareFailed" }
        << int(Constants::QueryFailed) << QList<int> { 2, 8 } << 0;
    QTest::newRow("no target model") << QStringList { "System1" } << 0 << false << QStringList { "Failed" }
                                     << int(Constants::QueryFailed) << QList<int>() << 0;
}

// Runs one filter to its end and compares three views of it: the state per system, the state of
// the source, and what the target was told.
void tst_AlarmSourceValarch::queryStates()
{
    QFETCH(QStringList, systems);
    QFETCH(int, refusedSends);
    QFETCH(bool, withTarget);
    QFETCH(QStringList, sysStates);
    QFETCH(int, sourceState);
    QFETCH(QList<int>, reported);
    QFETCH(int, appended);

    installHistory(3);
    const QSharedPointer<AlarmSourceValarch> source = makeSource();
    QVERIFY(source);
    // In the row without a target the fake still exists but is not added to the source, so its
    // empty records can be compared all the same.
    if (withTarget) {
        source->addTarget(m_target);
    }
    if (refusedSends > 0) {
        // The fault has to be set before applyFilter(), since the refusals count from the first
        // dpQuery of the run.
        SimRuntime::instance().faults().refuse(SimCall::DpQuery, QString(), refusedSends);
    }
    source->applyFilter(makeFilter(systems));
    finish(*source);
    QVERIFY(!QTest::currentTestFailed());
    // Answers dropped by the id check arrive too.
    QTRY_COMPARE((Manager::dispatch(0), SimRuntime::instance().pendingEvents()), 0);

    QStringList states;
    for (const QString& system : systems) {
        states.append(stateText(source->getSysQueryState(system)));
    }
    QCOMPARE(states, sysStates);
    QCOMPARE(int(source->getState()), sourceState);
    // Compares order and repeats too, so an additional or missing state report fails the row even
    // when the final state is right.
    QCOMPARE(m_target->states, reported);
    QCOMPARE(m_target->appendedCount(), appended);
    // The counts reach the target only if it was added, and with these filters each received alarm
    // also passes.
    if (withTarget) {
        QCOMPARE(m_target->passed, uint(appended));
    }
}

// Without a FIRST limit in the query the source keeps at most "maxValarchValues" alarms of a system, the first in
// key order.
void tst_AlarmSourceValarch::limitOfTheSystem()
{
    // 750 pairs make 1500 alarms, 500 more than the limit checked below.
    installHistory(750);
    const QSharedPointer<AlarmSourceValarch> source = makeSource();
    source->addTarget(m_target);
    // An exclude set is left to the source: the query is not limited.
    source->applyFilter(makeFilter({ QStringLiteral("System1") },
        QStringLiteral(R"({"include": false, "filters": [{"filter": {"valueId": "Priority", "numbers": "99"}}]})")));
    // makeSource() was called without settings, so 1000 is the default limit.
    QCOMPARE(source->getQueryBuilder()->getPostFilterLimit(), 1000);
    QVERIFY(!source->getQueryBuilder()->getQueryText().contains(QStringLiteral("FIRST")));
    finish(*source);
    QVERIFY(!QTest::currentTestFailed());

    QCOMPARE(stateText(source->getSysQueryState(QStringLiteral("System1"))), QStringLiteral("Completed"));
    QCOMPARE(int(source->getState()), int(Constants::QueryFinished));
    // The cut alarms must not follow in a second delivery.
    QCOMPARE(m_target->batches.size(), 1);
    const AlarmMap& batch = m_target->batches.first();
    QCOMPARE(batch.size(), 1000);
    // "received" counts the whole answer and "passed" what is left after the limit. No alarm has
    // priority 99, so the exclude set removes none and the difference of 500 comes from the limit
    // alone.
    QCOMPARE(m_target->received, 1500u);
    QCOMPARE(m_target->passed, 1000u);
    // The first 1000 of the answer: the latest alarm kept is the 1000th second of the history.
    QCOMPARE(batch.lastKey().getTime(Qt::EditRole).toDateTime().toSecsSinceEpoch(), t0 + 999);
}

// Data points are grouped by their system: one query per system, each over that system's data points.
void tst_AlarmSourceValarch::dataPointsQueriedPerSystem()
{
    installHistory(3);
    const QSharedPointer<AlarmSourceValarch> source = makeSource();
    source->addTarget(m_target);
    // The filter names no system, so the systems to query have to come from the data points.
    SourceAndFilter filter = makeFilter({});
    // Two names carry no system prefix. They are expected to be queried on System1, next to the
    // explicit System2:pump1.
    filter.setDpNames({ QStringLiteral("System2:pump1"), QStringLiteral("pump1"), QStringLiteral("pump2") });
    source->applyFilter(filter);
    finish(*source);
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(stateText(source->getSysQueryState(QStringLiteral("System1"))), QStringLiteral("Completed"));
    QCOMPARE(stateText(source->getSysQueryState(QStringLiteral("System2"))), QStringLiteral("Completed"));
    QCOMPARE(int(source->getState()), int(Constants::QueryFinished));
    // 6 alarms of pump1 on each system; the history has none for pump2.
    QCOMPARE(m_target->appendedCount(), 12);
    // The last query asked for the data points of its own system only.
    QVERIFY(source->getQueryBuilder()->getQueryText().contains(QStringLiteral("(_DP IN (\"pump1\"))")));
}

// A new filter raises the query id: answers of the queries it replaces never reach the target.
void tst_AlarmSourceValarch::answersOfAnEarlierFilterDropped()
{
    installHistory(3);
    const QSharedPointer<AlarmSourceValarch> source = makeSource();
    source->addTarget(m_target);
    source->applyFilter(makeFilter({ QStringLiteral("System1") }));
    // Taken before anything is dispatched, so the first query is still unanswered when the second
    // filter replaces it.
    const quint32 firstId = source->getQueryBuilder()->getQueryId();
    source->applyFilter(makeFilter({ QStringLiteral("System2") }));
    QCOMPARE(source->getQueryBuilder()->getQueryId(), firstId + 1);
    finish(*source);
    QVERIFY(!QTest::currentTestFailed());

    QCOMPARE(m_target->batches.size(), 1);
    // The count alone would not do, because both systems have 6 alarms; the system name shows
    // which answer came through.
    for (const QSharedPointer<AlarmInstance>& alarm : m_target->batches.first()) {
        QCOMPARE(alarm->getIdent().getSystemName(Qt::DisplayRole).toString(), QStringLiteral("System2"));
    }
    QCOMPARE(m_target->appendedCount(), 6);
    // The new filter also discards the state of the earlier one: a system it does not query reads
    // as NotStarted.
    QCOMPARE(stateText(source->getSysQueryState(QStringLiteral("System1"))), QStringLiteral("NotStarted"));
    QCOMPARE(int(source->getState()), int(Constants::QueryFinished));
    // Let the stale answer arrive for sure: it is dropped at the hot link or at the slot.
    QTRY_VERIFY((Manager::dispatch(0),
        !m_log.textsOfSeverity(MsgLoggerEnums::Info).filter(QStringLiteral("queryId")).isEmpty()));
    QCOMPARE(m_target->batches.size(), 1);
}

// Filters that need the results filtered after the late properties of a plug-in: the states while the source waits,
// and what each way of delivering (or not delivering) the properties ends in.
void tst_AlarmSourceValarch::lateProperties_data()
{
    QTest::addColumn<QStringList>("systems");
    QTest::addColumn<QString>("delivery"); // "plug-in", "none", or the systems whose identities one list carries
    QTest::addColumn<QStringList>("sysStates");
    QTest::addColumn<int>("sourceState");
    QTest::addColumn<int>("appended");

    const QStringList both { "System1", "System2" };
    QTest::newRow("the plug-in delivers")
        << both << "plug-in" << QStringList { "Completed", "Completed" } << int(Constants::QueryFinished) << 12;
    QTest::newRow("never delivered: time-out")
        << both << "none" << QStringList { "Failed", "Failed" } << int(Constants::QueryFailed) << 0;
    // The first system is finished in the middle of the list: the walk goes on with the second.
    QTest::newRow("one list for both systems")
        << both << "System1,System2" << QStringList { "Completed", "Completed" } << int(Constants::QueryFinished) << 12;
    // A system that this filter did not query gets no record that would keep the source running.
    QTest::newRow("identities of a system not queried")
        << QStringList { "System2" } << "System1,System2" << QStringList { "Completed" }
        << int(Constants::QueryFinished) << 6;
}

// Runs two filters on one source. The first collects the identities of all alarms; the second
// needs the late properties, which come from the plug-in, from a direct call made here, or not at
// all.
void tst_AlarmSourceValarch::lateProperties()
{
    QFETCH(QStringList, systems);
    QFETCH(QString, delivery);
    QFETCH(QStringList, sysStates);
    QFETCH(int, sourceState);
    QFETCH(int, appended);

    // The plug-in is copied into a project level of its own, which is removed with the directory
    // when the test returns.
    QTemporaryDir dir;
    const QString level = dir.filePath(QStringLiteral("level1"));
    // QFile::copy() does not create directories, so the path has to exist first.
    QVERIFY(QDir().mkpath(level + QStringLiteral("/bin/plugins")));
    QVERIFY(QFile::copy(QStringLiteral(TEST_PLUGIN_ALPHA), level + QStringLiteral("/bin/plugins/alpha.so")));
    installHistory(3, level);
    // Keeps the plug-in from delivering, so that a list comes only from the call below, or in the
    // row "none" never. cleanup() removes the variable again.
    if (delivery != QLatin1String("plug-in")) {
        qputenv("ALARMSCREEN_TEST_HOLD_LATE_PROPERTIES", "1");
    }
    // The short wait matters for the row "none": the source has to give up on its own before
    // finish() runs into its 10 seconds.
    const QSharedPointer<AlarmSourceValarch> source
        = makeSource(QStringLiteral(R"({"plugins": ["alpha"], "maxWaitForDpGet": 1})"));
    QVERIFY(source);
    source->addTarget(m_target);

    // The identities of every alarm, from a run that needs no late properties.
    source->applyFilter(makeFilter({ QStringLiteral("System1"), QStringLiteral("System2") }));
    finish(*source);
    QVERIFY(!QTest::currentTestFailed());
    // Grouped by system so that each row can put together the list it names in "delivery".
    QMap<QString, QList<AlarmIdent>> identities;
    for (const AlarmMap& batch : qAsConst(m_target->batches)) {
        for (const AlarmIdent& ident : batch.keys()) {
            identities[ident.getSystemName(Qt::DisplayRole).toString()].append(ident);
        }
    }
    QCOMPARE(identities.size(), 2);
    // Without this the 12 alarms of the first run would be added to those of the second, and they
    // lack the late property checked at the end.
    m_target->batches.clear();

    // An excluded number needs filtering afterwards, after the late properties.
    source->applyFilter(makeFilter(systems,
        QStringLiteral(
            R"({"include": true, "filters": [{"filter": {"valueId": "Priority", "numbers": "<99, !3"}}]})")));
    // Makes sure that the filter really takes the delayed path; otherwise the rows would pass
    // without waiting for anything.
    QVERIFY(source->isRequireDelayedPostFiltering());
    if (delivery == QLatin1String("plug-in") || delivery == QLatin1String("none")) {
        finish(*source);
        QVERIFY(!QTest::currentTestFailed());
    } else {
        // True once every system of the filter has its answer and lacks only the properties.
        // Delivering earlier would test another order of events.
        const auto waiting = [&] {
            for (const QString& system : systems) {
                if (source->getSysQueryState(system) != AlarmSourceValarch::WaitingForProperties) {
                    return false;
                }
            }
            return true;
        };
        QTRY_VERIFY((Manager::dispatch(0), waiting()));
        // Waiting for properties still counts as a running query for the source as a whole.
        QCOMPARE(int(source->getState()), int(Constants::Query));
        QList<AlarmIdent> list;
        for (const QString& system : delivery.split(QLatin1Char(','))) {
            list.append(identities.value(system));
        }
        PropertiesSet late(&m_log, Constants::ArchiveValarch);
        // Name and value equal what the check at the end expects of each alarm, whichever way the
        // property was delivered.
        late.setProperty(QStringLiteral("alpha.late"), QStringLiteral("alpha"), Qt::DisplayRole, false);
        // The direct connection runs the slot inside this call, so the states can be compared
        // right away without finish(). The return value turns a misspelt or changed slot signature
        // into a test failure.
        QVERIFY(QMetaObject::invokeMethod(source.data(), "applyExtendedProperties", Qt::DirectConnection,
            Q_ARG(QList<AlarmIdent>, list), Q_ARG(PropertiesSet, late)));
    }

    QStringList states;
    for (const QString& system : systems) {
        states.append(stateText(source->getSysQueryState(system)));
    }
    QCOMPARE(states, sysStates);
    QCOMPARE(int(source->getState()), sourceState);
    QCOMPARE(m_target->appendedCount(), appended);
    // Alarms must not be appended before their properties are set. In the time-out row there are
    // no batches and the loop does nothing.
    for (const AlarmMap& batch : qAsConst(m_target->batches)) {
        for (const QSharedPointer<AlarmInstance>& alarm : batch) {
            QCOMPARE(alarm->getPropertyOfAlert(QStringLiteral("alpha.late"), Qt::DisplayRole, false),
                QVariant(QStringLiteral("alpha")));
        }
    }
}

// Every source hears every plug-in: a list without an alarm this source waits for leaves its state alone.
void tst_AlarmSourceValarch::lateListForAnotherSource()
{
    const QSharedPointer<AlarmSourceValarch> source = makeSource();
    source->addTarget(m_target);
    SourceAndFilter filter = makeFilter({});
    filter.setDpNames({ QStringLiteral("noSuchDp") });
    source->applyFilter(filter);
    QCOMPARE(int(source->getState()), int(Constants::Invalid));
    // Drops the reports made by applyFilter(), so the list compared at the end holds only what the
    // late properties caused.
    m_target->states.clear();

    PropertiesSet late(&m_log, Constants::ArchiveValarch);
    QVERIFY(QMetaObject::invokeMethod(source.data(), "applyExtendedProperties", Qt::DirectConnection,
        Q_ARG(QList<AlarmIdent>, QList<AlarmIdent> { AlarmIdent() }), Q_ARG(PropertiesSet, late)));
    QCOMPARE(int(source->getState()), int(Constants::Invalid));
    QCOMPARE(m_target->states, QList<int>());
}

// Connecting and disconnecting only change the list of systems. That no state was reported and the
// query id is still 0 shows that no query was started.
void tst_AlarmSourceValarch::connectOnlyRecordsTheSystem()
{
    const QSharedPointer<AlarmSourceValarch> source = makeSource();
    source->addTarget(m_target);
    QVERIFY(source->connectToSystem(m_target.data(), QStringLiteral("System1")));
    // System1 is already recorded and must not appear twice.
    QVERIFY(source->connectToSystems(m_target.data(), { QStringLiteral("System2"), QStringLiteral("System1") }));
    QCOMPARE(source->getConnectedSystems(), (QStringList { "System1", "System2" }));
    QVERIFY(source->disconnectFromSystem(m_target.data(), QStringLiteral("System1")));
    QCOMPARE(source->getConnectedSystems(), QStringList { "System2" });
    QCOMPARE(m_target->states, QList<int>());
    QCOMPARE(source->getQueryBuilder()->getQueryId(), 0u);
    QVERIFY(!source->connectToDps(m_target.data(), { QStringLiteral("pump1") }));
    QVERIFY(source->tryFilter(makeFilter({})).isEmpty());
}

// Each row with a problem breaks a single condition, so the expected text can come from that check
// alone. An empty text means that the filter is accepted.
void tst_AlarmSourceValarch::validateFilter_data()
{
    QTest::addColumn<bool>("withContainer");
    QTest::addColumn<bool>("validRange");
    QTest::addColumn<QStringList>("systems");
    QTest::addColumn<QStringList>("dpNames");
    QTest::addColumn<QString>("problem");

    QTest::newRow("systems") << true << true << QStringList { "System1" } << QStringList() << "";
    QTest::newRow("data points only") << true << true << QStringList() << QStringList { "pump1" } << "";
    QTest::newRow("no filter") << false << true << QStringList { "System1" } << QStringList()
                               << "INTERNAL: request to execute query without filter";
    QTest::newRow("invalid range") << true << false << QStringList { "System1" } << QStringList()
                                   << "time range is not valid for query";
    QTest::newRow("nothing selected") << true << true << QStringList() << QStringList()
                                      << "neither system(s) nor DP(s) are selected";
}

void tst_AlarmSourceValarch::validateFilter()
{
    QFETCH(bool, withContainer);
    QFETCH(bool, validRange);
    QFETCH(QStringList, systems);
    QFETCH(QStringList, dpNames);
    QFETCH(QString, problem);

    const QSharedPointer<AlarmSourceValarch> source = makeSource();
    // A filter built directly from the log has no rule container. It still gets systems and a
    // valid range below, so that the missing container is its only defect.
    SourceAndFilter filter = withContainer ? makeFilter(systems) : SourceAndFilter(&m_log);
    if (!withContainer) {
        filter.setSystems(systems);
        filter.getTimeRange().setType(TimeRange::Arbitrary);
        filter.getTimeRange().setStartTime(QDateTime::fromSecsSinceEpoch(t0));
        filter.getTimeRange().setEndTime(QDateTime::fromSecsSinceEpoch(t0 + 60));
    }
    if (!validRange) {
        // Moves the start one second behind the end, which makes the range run backwards.
        filter.getTimeRange().setStartTime(filter.getTimeRange().getEndTime().addSecs(1));
    }
    if (!dpNames.isEmpty()) {
        filter.setDpNames(dpNames);
    }
    QCOMPARE(source->validateFilter(filter), problem);
}

// Runs the tests with a QCoreApplication, which provides the event loop without needing a display.
// The .moc file is included because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(tst_AlarmSourceValarch)
#include "tst_AlarmSourceValarch.moc"
