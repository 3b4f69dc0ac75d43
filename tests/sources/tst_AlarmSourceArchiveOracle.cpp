#include "AlarmInstance.h"
#include "ArchiveTargetBase.h"
#include "AlarmModelConfiguration.h"
#include "AlarmSourceArchiveOracle.h"
#include "FilterRuleContainer.h"
#include "OracleRdbSettings.h"
#include "QueryBuilder.h"
#include "SimTestProject.h"
#include "SqliteArchive.h"
#include "TestLog.h"
#include "WildcardConfig.h"

#include <Manager.h>
#include <SimRuntime.h>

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
    void newSourceCounts(uint, uint) override {}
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
    }

    SqliteArchiveBuilder* builder() const { return static_cast<SqliteArchiveBuilder*>(getQueryBuilder().data()); }

    OracleQueryRunnable::ConnectionParams m_connection;

protected:
    OracleQueryRunnable::ConnectionParams connectionParams(const OracleRdbSettings&) const override
    {
        return m_connection;
    }
};

} // namespace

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

private:
    void useSettings(int batchSize, int maxBatches);
    SourceAndFilter makeFilter(const QStringList& systems);
    void startSource();
    bool isEndState() const;

    TestLog m_log;
    QScopedPointer<SqliteArchive> m_archive;
    QScopedPointer<AlarmSourceConfiguration> m_config;
    QSharedPointer<FakeTarget> m_target;
    QSharedPointer<AbstractAlarmSource> m_sourceOwner;
    SqliteSource* m_source = nullptr; // owned by m_sourceOwner
};

void tst_AlarmSourceArchiveOracle::initTestCase()
{
    SimRuntime::instance().reset();
    QString error;
    QVERIFY2(SimTestProject::builder()
                 .addType("_MrnPellAdmin", { { "ArchiveAccess", TEXT_VAR } })
                 .addDp("_MrnPellAdmin", "_MrnPellAdmin")
                 .setValue(SettingsElement, QString())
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
    m_sourceOwner.reset();
    m_source = nullptr;
    QThreadPool::globalInstance()->waitForDone();
    m_target.reset();
    m_config.reset();
    m_archive.reset();
}

SourceAndFilter tst_AlarmSourceArchiveOracle::makeFilter(const QStringList& systems)
{
    QString error;
    SourceAndFilter filter = FilterRuleContainer::createFromJson(
        WildcardConfig(&m_log), QStringLiteral(R"({"matchCase": true, "filterRulesSets": []})"), error);
    TimeRange range(&m_log, Qt::UTC);
    range.setType(TimeRange::Arbitrary);
    range.setStartTime(QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC));
    range.setEndTime(QDateTime(QDate(2020, 1, 3), QTime(0, 0), Qt::UTC));
    filter.setTimeRange(range);
    filter.setSourceMode(Constants::ArchiveOracle);
    filter.setSystems(systems);
    return filter;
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
    QCOMPARE(m_source->getStatistics().value(AbstractAlarmSource::StatsKeyQueryData).toDateTime().isValid(),
        alarms > 0);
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
    // The runner waits on a full queue; the user stops the query, then applies a new filter at once. The stopped
    // builder is no longer marked running, but its runner has not ended: reusing the builder would clear the abort
    // flag under the runner's feet and let its rows count for the new query.
    useSettings(5, 1);
    QVERIFY(m_archive->addAlarms(50));
    m_source->applyFilter(makeFilter({ "System1" }));
    const QSharedPointer<QueryBuilder> first = m_source->getQueryBuilder();
    QTRY_COMPARE(first->getPendingBatchCount(), 2);
    m_source->abortQuery();

    m_source->applyFilter(makeFilter({ "System1", "System2" }));
    QVERIFY(m_source->getQueryBuilder() != first);
    QVERIFY(first->isAborted());
    QTRY_VERIFY_WITH_TIMEOUT(isEndState(), 20000);
    QCOMPARE(int(m_source->getState()), int(Constants::QueryFinished));
    QCOMPARE(m_source->getQueryBuilder()->getDeliveredCount(), 50);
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

QTEST_GUILESS_MAIN(tst_AlarmSourceArchiveOracle)
#include "tst_AlarmSourceArchiveOracle.moc"
