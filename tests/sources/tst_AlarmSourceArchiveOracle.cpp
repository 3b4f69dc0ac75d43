#include "AlarmInstance.h"
#include "AlarmModelConfiguration.h"
#include "AlarmSourceArchiveOracle.h"
#include "ArchiveTargetBase.h"
#include "FilterRuleContainer.h"
#include "OracleRdbSettings.h"
#include "QueryBuilder.h"
#include "SimTestProject.h"
#include "SqliteArchive.h"
#include "TestLog.h"
#include "WildcardConfig.h"

#include <DpIdentifier.h>
#include <Manager.h>
#include <SimRuntime.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

namespace {

const char* const SettingsElement = "_MrnPellAdmin.ArchiveAccess";

// The model side: records the states and keeps the alarms appended without analysis.
class FakeTarget : public ArchiveTargetBase
{
public:
    explicit FakeTarget(const MsgLoggingProducer* log)
        : m_configuration(log)
    {
    }

    void newSourceState(Constants::SourceState state) override
    {
        if (states.isEmpty() || states.last() != int(state)) {
            states << int(state);
        }
    }
    void newSourceCounts(uint, uint) override { }
    bool addConnectedSystem(const QString&) override { return true; }
    QStringList getConnectedSystems() const override { return QStringList(); }
    void updateAlarms(const AlarmMap&, bool) override { ++analysedBatches; }
    void updateAlarmsBypassAnalyze(const AlarmMap& alarms) override
    {
        batches << alarms.size();
        for (auto it = alarms.constBegin(); it != alarms.constEnd(); ++it) {
            rows.insert(it.key(), it.value());
        }
    }
    void removeSystem(const QString&, bool) override { ++removals; }
    const AlarmModelConfiguration& getConfig() const override { return m_configuration; }
    bool canShareSource(const AlarmModelConfiguration&) const override { return false; }
    QString toString() const override { return QStringLiteral("fake"); }
    const MsgLoggingProducer* targetLogProducer() const override { return &log; }

    TestLog log;
    QList<int> states;
    QList<int> batches;
    AlarmMap rows;
    int analysedBatches = 0;
    int removals = 0;

private:
    AlarmModelConfiguration m_configuration;
};

// The Oracle source over the SQLite archive: its builder writes SQLite SQL and its runner uses Qt's SQLite driver.
class SqliteSource : public AlarmSourceArchiveOracle
{
public:
    SqliteSource(const AlarmSourceConfiguration& configuration, const SqliteArchive& archive)
        : AlarmSourceArchiveOracle(configuration, {})
        , m_connection(archive.connection())
    {
        setQueryBuilder(QSharedPointer<QueryBuilder>(new SqliteArchiveBuilder(configuration)));
        // The late properties of the plug-ins reach the source through the builder's configuration.
        getQueryBuilder()->connectPluginSignals(this, SLOT(applyExtendedProperties(QList<AlarmIdent>, PropertiesSet)));
    }

    SqliteArchiveBuilder* builder() const { return static_cast<SqliteArchiveBuilder*>(getQueryBuilder().data()); }

    OracleQueryRunnable::ConnectionParams m_connection;

protected:
    OracleQueryRunnable::ConnectionParams connectionParams(const OracleRdbSettings&) const override
    {
        return m_connection;
    }
};

// Alarms of System1:pump1.state, one millisecond apart from 2020.01.02 03:04:05.000 UTC. The element exists, so
// they are held back for late plug-in properties when the query needs filtering afterwards.
bool addElementAlarms(SqliteArchive& archive, int count)
{
    DpIdentifier id;
    if (!Manager::getId("System1:pump1.state", id)) {
        return false;
    }
    const quint64 system = id.getSystem();
    const quint64 elementId = (((system >> 8) & 0xFF) << 56) | (quint64(id.getDp()) << 24)
        | (quint64(id.getEl() & 0xFFFF) << 8) | (system & 0xFF);
    const QDateTime base(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC);
    for (int i = 1; i <= count; ++i) {
        const QString time = base.addMSecs(i).toString(converterOracle::getQtTimeFmt());
        const bool added
            = archive.addRow({ { "atime_ts", time }, { "atime_idx", "0" }, { "element_name", "System1:pump1.state" },
                { "dpt_name", "Pump" }, { "atime_dpe_id", QString::number(elementId) }, { "detail", "1" },
                { "dpt_id", QString::number(id.getDpType()) }, { "ts_full", time },
                { "value_type", QString::number(0x50000) }, { "value_number", QString::number(i) },
                { "alarm_direction", "1" }, { "prio", "60" }, { "ack_state", "0" } });
        if (!added) {
            return false;
        }
    }
    return true;
}

// The Oracle-archive source driven by its runner on the SQLite archive, seen through a fake target.
class tst_AlarmSourceArchiveOracle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void states_data();
    void states();
    void limitStopsAfterTheFirstBatch();
    void newFilterDuringAQuery();
    void newFilterAfterAnAbortDoesNotReuseTheBuilder();
    void validation_data();
    void validation();
    void lateProperties_data();
    void lateProperties();
    void newQueryDropsHeldBackAlarms();
    void queriesGiveTheirPoolThreadsBack();
    void queryRunsWhileThePoolIsBusy();

private:
    void useSettings(int batchSize, int maxBatches);
    // ruleSets: the JSON of the rule sets, none when empty.
    SourceAndFilter makeFilter(const QStringList& systems, const QString& ruleSets = QString());
    // The source over a configuration with the test plug-in "alpha", waiting at most a second for late properties,
    // whose builder needs filtering afterwards.
    void usePluginSource(int maxWaitForDpGet);
    void startSource();
    bool isEndState() const;

    TestLog m_log;
    QTemporaryDir m_pluginProject; // a project level with the plug-in "alpha"
    QScopedPointer<SqliteArchive> m_archive;
    QScopedPointer<AlarmSourceConfiguration> m_config;
    QSharedPointer<FakeTarget> m_target;
    QSharedPointer<AbstractAlarmSource> m_sourceOwner;
    SqliteSource* m_source = nullptr; // owned by m_sourceOwner
};

} // namespace

void tst_AlarmSourceArchiveOracle::initTestCase()
{
    SimRuntime::instance().reset();
    const QString plugins = m_pluginProject.filePath(QStringLiteral("bin/plugins"));
    QVERIFY(QDir().mkpath(plugins));
    QVERIFY(QFile::copy(QStringLiteral(TEST_PLUGIN_ALPHA), plugins + QStringLiteral("/alpha.so")));
    QString error;
    QVERIFY2(SimTestProject::builder()
                 .addType("_MrnPellAdmin", { { "ArchiveAccess", TEXT_VAR } })
                 .addDp("_MrnPellAdmin", "_MrnPellAdmin")
                 .setValue(SettingsElement, QString())
                 .addProjectPath(m_pluginProject.path())
                 .install(&error),
        qPrintable(error));
    OracleRdbSettings::init(&m_log);
    Manager::dispatch(0);
}

void tst_AlarmSourceArchiveOracle::cleanupTestCase()
{
    SimRuntime::instance().reset();
    delete OracleRdbSettings::getInstance(&m_log);
}

void tst_AlarmSourceArchiveOracle::useSettings(int batchSize, int maxBatches)
{
    const QString text = QStringLiteral(R"({"connect": "db", "user": "u", "pass": "E1", "maxAlarms": 1000,
        "batchSize": %1, "maxBatches": %2})")
                             .arg(batchSize)
                             .arg(maxBatches);
    QVERIFY(SimRuntime::instance().setValue(SettingsElement, text));
    Manager::dispatch(0);
    OracleRdbSettings::getInstance(&m_log)->setPassWord(QStringLiteral("clear"));
    QVERIFY(OracleRdbSettings::getInstance(&m_log)->isFilled());
}

void tst_AlarmSourceArchiveOracle::init()
{
    m_log.clear();
    useSettings(500, 20);
    m_archive.reset(new SqliteArchive);
    QVERIFY(m_archive->isValid());
    m_config.reset(new AlarmSourceConfiguration(&m_log));
    m_target.reset(new FakeTarget(&m_log));
    auto* source = new SqliteSource(*m_config, *m_archive);
    m_sourceOwner.reset(source);
    m_source = source;
    m_source->addTarget(m_target);
}

void tst_AlarmSourceArchiveOracle::cleanup()
{
    qunsetenv("ALARMSCREEN_TEST_HOLD_LATE_PROPERTIES");
    m_sourceOwner.reset();
    m_source = nullptr;
    QThreadPool::globalInstance()->waitForDone();
    m_target.reset();
    m_config.reset();
    m_archive.reset();
}

SourceAndFilter tst_AlarmSourceArchiveOracle::makeFilter(const QStringList& systems, const QString& ruleSets)
{
    QString error;
    SourceAndFilter filter = FilterRuleContainer::createFromJson(
        WildcardConfig(&m_log), QStringLiteral(R"({"matchCase": true, "filterRulesSets": [%1]})").arg(ruleSets), error);
    TimeRange range(&m_log, Qt::UTC);
    range.setType(TimeRange::Arbitrary);
    range.setStartTime(QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC));
    range.setEndTime(QDateTime(QDate(2020, 1, 3), QTime(0, 0), Qt::UTC));
    filter.setTimeRange(range);
    filter.setSourceMode(Constants::ArchiveOracle);
    filter.setSystems(systems);
    return filter;
}

// Only a test of the time-out may wait briefly: on a busy machine a second can pass before the late properties come.
void tst_AlarmSourceArchiveOracle::usePluginSource(int maxWaitForDpGet)
{
    const QJsonObject json { { QStringLiteral("plugins"), QJsonArray { QStringLiteral("alpha") } },
        { QStringLiteral("maxWaitForDpGet"), maxWaitForDpGet } };
    QVERIFY2(m_config->parse({ QStringLiteral("<root>") }, json), qPrintable(m_config->getError()));
    auto* source = new SqliteSource(*m_config, *m_archive);
    m_sourceOwner.reset(source);
    m_source = source;
    m_source->addTarget(m_target);
    m_source->builder()->setDelayedPostFiltering(true);
}

bool tst_AlarmSourceArchiveOracle::isEndState() const
{
    const int state = int(m_source->getState());
    return state == Constants::QueryFinished || state == Constants::QueryFailed || state == Constants::QueryAborted
        || state == Constants::Invalid;
}

void tst_AlarmSourceArchiveOracle::states_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("text"); // empty: the builder's own
    QTest::addColumn<bool>("badConnection");
    QTest::addColumn<QList<int>>("states");
    QTest::addColumn<int>("alarms");

    const QList<int> finishedWithRows { Constants::Prepare, Constants::Query, Constants::QueryResult,
        Constants::QueryFinished };
    QTest::newRow("no rows") << 0 << QString() << false
                             << QList<int> { Constants::Prepare, Constants::Query, Constants::QueryFinished } << 0;
    QTest::newRow("three batches") << 1200 << QString() << false << finishedWithRows << 1200;
    QTest::newRow("execution error") << 3 << QStringLiteral("SELECT nonsense") << false
                                     << QList<int> { Constants::Prepare, Constants::Query, Constants::QueryFailed }
                                     << 0;
    QTest::newRow("connection error") << 3 << QString() << true
                                      << QList<int> { Constants::Prepare, Constants::Query, Constants::QueryFailed }
                                      << 0;
}

void tst_AlarmSourceArchiveOracle::states()
{
    QFETCH(int, rows);
    QFETCH(QString, text);
    QFETCH(bool, badConnection);
    QFETCH(QList<int>, states);
    QFETCH(int, alarms);
    QVERIFY(m_archive->addAlarms(rows));
    m_source->builder()->setPreparedText(text);
    if (badConnection) {
        m_source->m_connection.connectString = m_archive->fileName() + "/no/such/dir";
        m_source->m_connection.connectOptions = QStringLiteral("QSQLITE_OPEN_READONLY");
    }
    m_source->applyFilter(makeFilter({ "System1" }));
    QTRY_VERIFY_WITH_TIMEOUT(isEndState(), 20000);

    QCOMPARE(m_target->states, states);
    QCOMPARE(m_target->rows.size(), alarms);
    QCOMPARE(m_target->analysedBatches, 0);
    QCOMPARE(
        m_source->getStatistics().value(AbstractAlarmSource::StatsKeyQueryData).toDateTime().isValid(), alarms > 0);
}

void tst_AlarmSourceArchiveOracle::limitStopsAfterTheFirstBatch()
{
    QVERIFY(m_archive->addAlarms(2000));
    m_source->builder()->setPostFilterLimit(100);
    m_source->applyFilter(makeFilter({ "System1" }));
    QTRY_VERIFY_WITH_TIMEOUT(isEndState(), 20000);

    QCOMPARE(int(m_source->getState()), int(Constants::QueryFinished));
    QCOMPARE(m_target->batches, QList<int> { 500 });
    QVERIFY(m_source->getQueryBuilder()->isAborted());
    QCOMPARE(m_source->getQueryBuilder()->getPendingBatchCount(), 0);
}

void tst_AlarmSourceArchiveOracle::newFilterDuringAQuery()
{
    useSettings(5, 1);
    QVERIFY(m_archive->addAlarms(50));
    m_source->applyFilter(makeFilter({ "System1" }));
    const QSharedPointer<QueryBuilder> first = m_source->getQueryBuilder();

    m_source->applyFilter(makeFilter({ "System1", "System2" }));
    QVERIFY(m_source->getQueryBuilder() != first);
    QVERIFY(first->isAborted());
    QTRY_VERIFY_WITH_TIMEOUT(isEndState(), 20000);
    QCOMPARE(int(m_source->getState()), int(Constants::QueryFinished));
    QCOMPARE(m_target->rows.size(), 50);
    QCOMPARE(m_source->getQueryBuilder()->getDeliveredCount(), 50);
}

void tst_AlarmSourceArchiveOracle::newFilterAfterAnAbortDoesNotReuseTheBuilder()
{
    // The runner has filled the queue; the user stops the query, then applies a new filter at once. The stopped
    // builder is no longer marked running, but its runner has not ended: reusing the builder would clear the abort
    // flag under the runner's feet and let its rows count for the new query. The runner is held in the hand-over
    // that filled the queue, so it is still there when the new filter comes, however fast it would see the abort.
    useSettings(5, 1);
    QVERIFY(m_archive->addAlarms(50));
    const auto hold = QSharedPointer<SqliteArchiveBuilder::RunnerHold>::create(2);
    const auto letGo = qScopeGuard([&hold]() { hold->release.release(); });
    m_source->builder()->setRunnerHold(hold);
    m_source->applyFilter(makeFilter({ "System1" }));
    const QSharedPointer<QueryBuilder> first = m_source->getQueryBuilder();
    // No event loop runs while the test waits here, so the source takes nothing.
    QVERIFY(hold->handedOver.tryAcquire(2, 20000));
    QCOMPARE(first->getPendingBatchCount(), 2);
    m_source->abortQuery();

    m_source->applyFilter(makeFilter({ "System1", "System2" }));
    QVERIFY(m_source->getQueryBuilder() != first);
    QVERIFY(first->isAborted());
    hold->release.release();
    QTRY_VERIFY_WITH_TIMEOUT(isEndState(), 20000);
    QCOMPARE(int(m_source->getState()), int(Constants::QueryFinished));
    QCOMPARE(m_source->getQueryBuilder()->getDeliveredCount(), 50);
    QCOMPARE(m_target->batches, QVector<int>(10, 5).toList());

    // The stopped runner ended on the abort and left its builder as the abort left it.
    QThreadPool::globalInstance()->waitForDone();
    QCOMPARE(first->getDeliveredCount(), 10);
    QVERIFY(first->isAborted());
    QVERIFY(!first->isFinished());
    QCOMPARE(first->getPendingBatchCount(), 0);
}

void tst_AlarmSourceArchiveOracle::validation_data()
{
    QTest::addColumn<QStringList>("systems");
    QTest::addColumn<bool>("withFilterPart");
    QTest::addColumn<QString>("expected");

    QTest::newRow("valid") << QStringList { "System1" } << true << QString();
    QTest::newRow("nothing selected") << QStringList() << true << "neither system(s) nor DP(s) are selected";
    QTest::newRow("no filter part") << QStringList { "System1" } << false
                                    << "INTERNAL: request to execute query without filter";
}

void tst_AlarmSourceArchiveOracle::validation()
{
    QFETCH(QStringList, systems);
    QFETCH(bool, withFilterPart);
    QFETCH(QString, expected);
    SourceAndFilter filter = makeFilter(systems);
    if (!withFilterPart) {
        SourceAndFilter bare(&m_log);
        bare.setTimeRange(filter.getTimeRange());
        bare.setSystems(systems);
        filter = bare;
    }
    QCOMPARE(m_source->validateFilter(filter), expected);
}

// A query that needs filtering afterwards holds the alarms of existing elements back until the plug-in's late
// properties arrive, then filters them with those properties; late properties that never come fail the query once
// "maxWaitForDpGet" has passed, and whatever was held back never reaches the model, not even when it comes late.
void tst_AlarmSourceArchiveOracle::lateProperties_data()
{
    QTest::addColumn<QString>("pattern"); // of a filter on the late property
    QTest::addColumn<bool>("delivered");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("alarms");

    QTest::newRow("filtered with the late property") << "alpha" << true << int(Constants::QueryFinished) << 3;
    QTest::newRow("the late property fails the filter") << "beta" << true << int(Constants::QueryFinished) << 0;
    QTest::newRow("never delivered: time-out") << "alpha" << false << int(Constants::QueryFailed) << 0;
}

void tst_AlarmSourceArchiveOracle::lateProperties()
{
    QFETCH(QString, pattern);
    QFETCH(bool, delivered);
    QFETCH(int, state);
    QFETCH(int, alarms);
    QVERIFY(addElementAlarms(*m_archive, 3));
    usePluginSource(delivered ? 3600 : 1);
    if (!delivered) {
        qputenv("ALARMSCREEN_TEST_HOLD_LATE_PROPERTIES", "1");
    }
    // The identities of the alarms, from a query that needs no filtering afterwards.
    m_source->builder()->setDelayedPostFiltering(false);
    m_source->applyFilter(makeFilter({ "System1" }));
    QTRY_VERIFY_WITH_TIMEOUT(isEndState(), 20000);
    const QList<AlarmIdent> ids = m_target->rows.keys();
    QCOMPARE(ids.size(), 3);
    m_target->rows.clear();
    m_target->batches.clear();

    m_source->builder()->setDelayedPostFiltering(true);
    m_source->applyFilter(makeFilter({ "System1" },
        QStringLiteral(R"({"include": true, "filters": [{"filter": {"valueId": "alpha.late", "pattern": "%1"}}]})")
            .arg(pattern)));
    QTRY_VERIFY_WITH_TIMEOUT(isEndState(), 20000);

    QCOMPARE(int(m_source->getState()), state);
    QCOMPARE(m_source->getStatistics().value(AbstractAlarmSource::StatsKeyDelayedFiltering).toBool(), true);
    QCOMPARE(m_target->rows.size(), alarms);
    for (const QSharedPointer<AlarmInstance>& alarm : qAsConst(m_target->rows)) {
        QCOMPARE(alarm->getPropertyOfAlert(QStringLiteral("alpha.late"), Qt::DisplayRole, false),
            QVariant(QStringLiteral("alpha")));
    }
    const QStringList warnings = m_log.texts(MsgLoggerEnums::Warning);
    const QString timeout
        = QStringLiteral("Timeout occured while waiting for results of dpGet() call, no response after ");
    QCOMPARE(warnings.filter(timeout).size(), delivered ? 0 : 1);
    if (delivered) {
        return;
    }
    // The held-back alarms went with the failed query: properties for them that come late change nothing.
    PropertiesSet late(&m_log, Constants::ArchiveOracle);
    late.setProperty(QStringLiteral("alpha.late"), QStringLiteral("alpha"), Qt::DisplayRole, false);
    QVERIFY(QMetaObject::invokeMethod(m_source, "applyExtendedProperties", Qt::DirectConnection,
        Q_ARG(QList<AlarmIdent>, ids), Q_ARG(PropertiesSet, late)));
    QCOMPARE(m_target->batches, QList<int>());
    QCOMPARE(int(m_source->getState()), int(Constants::QueryFailed));
}

// A new filter while alarms wait for late properties: they belonged to the old filter and are dropped with their
// wait; the new query does not wait for them, and their late properties find nothing to release.
void tst_AlarmSourceArchiveOracle::newQueryDropsHeldBackAlarms()
{
    QVERIFY(addElementAlarms(*m_archive, 3));
    // The first query must still be waiting when the second comes.
    usePluginSource(3600);
    qputenv("ALARMSCREEN_TEST_HOLD_LATE_PROPERTIES", "1");
    m_source->applyFilter(makeFilter({ "System1" }));
    const QSharedPointer<QueryBuilder> first = m_source->getQueryBuilder();
    // Every row taken and the runner done, yet the query goes on: it waits for the held-back alarms.
    QTRY_VERIFY_WITH_TIMEOUT(
        first->isFinished() && first->getPendingBatchCount() == 0 && m_source->getState() == Constants::QueryResult,
        20000);
    QCOMPARE(m_target->rows.size(), 0);

    m_source->builder()->setDelayedPostFiltering(false);
    m_source->applyFilter(makeFilter({ "System1", "System2" }));
    QTRY_VERIFY_WITH_TIMEOUT(isEndState(), 20000);
    QCOMPARE(int(m_source->getState()), int(Constants::QueryFinished));
    QCOMPARE(m_target->batches, QList<int> { 3 });

    PropertiesSet late(&m_log, Constants::ArchiveOracle);
    late.setProperty(QStringLiteral("alpha.late"), QStringLiteral("alpha"), Qt::DisplayRole, false);
    QVERIFY(QMetaObject::invokeMethod(m_source, "applyExtendedProperties", Qt::DirectConnection,
        Q_ARG(QList<AlarmIdent>, m_target->rows.keys()), Q_ARG(PropertiesSet, late)));
    QCOMPARE(m_target->batches, QList<int> { 3 });
    for (const QSharedPointer<AlarmInstance>& alarm : qAsConst(m_target->rows)) {
        QVERIFY(!alarm->getPropertyOfAlert(QStringLiteral("alpha.late"), Qt::DisplayRole, false).isValid());
    }
    QVERIFY(m_log.texts(MsgLoggerEnums::Warning).filter(QStringLiteral("Timeout occured")).isEmpty());
}

// Each query gets a pool thread of its own for as long as its runner runs, and gives it back: finished queries, a
// query replaced while it runs and one aborted while it waits for the consumer leave the pool as they found it.
void tst_AlarmSourceArchiveOracle::queriesGiveTheirPoolThreadsBack()
{
    QThreadPool* pool = QThreadPool::globalInstance();
    const int limit = pool->maxThreadCount();
    useSettings(5, 1);
    QVERIFY(m_archive->addAlarms(50));
    for (int query = 0; query < 3; ++query) {
        m_source->applyFilter(makeFilter({ "System1" }));
        QTRY_VERIFY_WITH_TIMEOUT(isEndState(), 20000);
        QCOMPARE(int(m_source->getState()), int(Constants::QueryFinished));
    }
    m_source->applyFilter(makeFilter({ "System1" }));
    m_source->applyFilter(makeFilter({ "System1", "System2" }));
    QTRY_VERIFY_WITH_TIMEOUT(isEndState(), 20000);
    QCOMPARE(int(m_source->getState()), int(Constants::QueryFinished));
    // Every runner so far has ended, so the next query reuses the builder that is given the hold.
    pool->waitForDone();
    const auto hold = QSharedPointer<SqliteArchiveBuilder::RunnerHold>::create();
    m_source->builder()->setRunnerHold(hold);
    m_source->applyFilter(makeFilter({ "System1" }));
    // No event loop runs while the test waits here: the source takes nothing and the runner waits for room.
    QVERIFY(hold->handedOver.tryAcquire(2, 20000));
    QCOMPARE(m_source->getQueryBuilder()->getPendingBatchCount(), 2);
    QCOMPARE(pool->maxThreadCount(), limit + 1);
    m_source->abortQuery();
    QTRY_VERIFY_WITH_TIMEOUT(isEndState(), 20000);
    QCOMPARE(int(m_source->getState()), int(Constants::QueryAborted));

    pool->waitForDone();
    QCOMPARE(pool->maxThreadCount(), limit);
}

// Every thread of the pool is taken by work that waits for the query: the query must still run to its end.
void tst_AlarmSourceArchiveOracle::queryRunsWhileThePoolIsBusy()
{
    QThreadPool* pool = QThreadPool::globalInstance();
    const int limit = pool->maxThreadCount();
    QSemaphore started;
    QSemaphore release;
    const auto restore = qScopeGuard([&]() {
        release.release();
        pool->waitForDone();
        pool->setMaxThreadCount(limit);
    });
    pool->setMaxThreadCount(1);
    pool->start(QRunnable::create([&]() {
        started.release();
        release.acquire();
    }));
    started.acquire();
    QVERIFY(m_archive->addAlarms(1200));

    m_source->applyFilter(makeFilter({ "System1" }));
    QTRY_VERIFY_WITH_TIMEOUT(isEndState(), 20000);
    QCOMPARE(int(m_source->getState()), int(Constants::QueryFinished));
    QCOMPARE(m_target->rows.size(), 1200);
}

QTEST_GUILESS_MAIN(tst_AlarmSourceArchiveOracle)
#include "tst_AlarmSourceArchiveOracle.moc"
