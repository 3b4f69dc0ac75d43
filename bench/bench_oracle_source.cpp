/*
 * Times the same rows twice, once read directly and once pushed through an alarm source into a
 * target, and reports both as rates. Setup fills a SQLite archive and installs the simulated
 * settings, and the single benchmark slot then runs the direct read first and the source second. A
 * custom application object sees each event delivery and gathers the longest duration and the
 * deepest queue, but only between the points where the benchmark switches it on and off. The
 * target only stores what arrives, and its last reported state tells the benchmark when to stop
 * the clock.
 */
#include "AlarmInstance.h"
#include "AlarmModelConfiguration.h"
#include "AlarmSourceArchiveOracle.h"
#include "ArchiveTargetBase.h"
#include "BenchReport.h"
#include "FilterRuleContainer.h"
#include "OracleRdbSettings.h"
#include "QueryBuilder.h"
#include "SimTestProject.h"
#include "SqliteArchive.h"
#include "TestLog.h"
#include "WildcardConfig.h"

#include <Manager.h>
#include <SimRuntime.h>

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThreadPool>
#include <QtTest>

#include <atomic>

// Speed of the Oracle-archive road on Qt's SQLite driver: 50 000 archive rows through the runner, the builder's
// queue, the source's timer ticks, the finalisation and a target that keeps the alarms, against the plain read of
// the same rows through QSqlQuery in one thread. Also the longest event handled in the UI thread and the most
// converted alarms waiting in the queue, against the bound (maxBatches + 1) x batchSize.
namespace {

// Used both to fill the archive and as the expected count after each read, so a run that loses
// rows fails instead of looking fast.
const int Rows = 50000;
const int BatchSize = 500;
const int MaxBatches = 20;

// Times every event the UI thread handles while a probe is set, and samples the builder's queue.
class TimingApplication : public QCoreApplication
{
public:
    using QCoreApplication::QCoreApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (!measuring) {
            return QCoreApplication::notify(receiver, event);
        }
        // The timer is local because notify() can nest: an event sent from inside a handler gets
        // its own timing, and the outer event's figure includes it.
        QElapsedTimer timer;
        timer.start();
        const bool result = QCoreApplication::notify(receiver, event);
        longestNs = qMax(longestNs, timer.nsecsElapsed());
        // The queue is sampled only after an event has been handled, so a peak that rises and
        // falls between two samples is not seen.
        if (builder) {
            peakPending = qMax(peakPending, builder->getPendingBatchCount());
        }
        return result;
    }

    bool measuring = false;
    qint64 longestNs = 0;
    int peakPending = 0;
    // Not owned; set only while the source that holds the builder is alive.
    QueryBuilder* builder = nullptr;
};

class KeepingTarget : public ArchiveTargetBase
{
public:
    // In the initialiser, log is the parameter, not the member of the same name;
    // targetLogProducer() hands out the member.
    explicit KeepingTarget(const MsgLoggingProducer* log)
        : m_configuration(log)
    {
    }

    void newSourceState(Constants::SourceState state) override { lastState = state; }
    void newSourceCounts(uint, uint) override { }
    bool addConnectedSystem(const QString&) override { return true; }
    QStringList getConnectedSystems() const override { return QStringList(); }
    void updateAlarms(const AlarmMap& alarms, bool) override { updateAlarmsBypassAnalyze(alarms); }
    // Adds to the rows already kept instead of replacing them, so alarms may arrive in several
    // calls and the final size covers them all.
    void updateAlarmsBypassAnalyze(const AlarmMap& alarms) override
    {
        for (auto it = alarms.constBegin(); it != alarms.constEnd(); ++it) {
            rows.insert(it.key(), it.value());
        }
    }
    void removeSystem(const QString&, bool) override { }
    const AlarmModelConfiguration& getConfig() const override { return m_configuration; }
    bool canShareSource(const AlarmModelConfiguration&) const override { return false; }
    QString toString() const override { return QStringLiteral("bench"); }
    const MsgLoggingProducer* targetLogProducer() const override { return &log; }

    TestLog log;
    AlarmMap rows;
    // Starts at a state other than QueryFinished, so the wait cannot end before the source has
    // reported one.
    Constants::SourceState lastState = Constants::Idle;

private:
    AlarmModelConfiguration m_configuration;
};

// Keeps the base class's processing and swaps two things: the query builder, and the connection
// that queries run on.
class SqliteSource : public AlarmSourceArchiveOracle
{
public:
    SqliteSource(const AlarmSourceConfiguration& configuration, const SqliteArchive& archive)
        : AlarmSourceArchiveOracle(configuration, {})
        , m_connection(archive.connection())
    {
        setQueryBuilder(QSharedPointer<QueryBuilder>(new SqliteArchiveBuilder(configuration)));
    }

protected:
    // The settings argument is ignored, so the connect, user and pass values installed by
    // initTestCase() do not choose the database; the archive's own connection, taken at
    // construction, does.
    OracleQueryRunnable::ConnectionParams connectionParams(const OracleRdbSettings&) const override
    {
        return m_connection;
    }

private:
    OracleQueryRunnable::ConnectionParams m_connection;
};

} // namespace

class bench_oracle_source : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void pipelineAgainstPlainRead();

private:
    TestLog m_log;
    QScopedPointer<SqliteArchive> m_archive;
};

void bench_oracle_source::initTestCase()
{
    m_log.setLogUserLogThreshold(MsgLoggerEnums::Warning);
    SimRuntime::instance().reset();
    QString error;
    // The two arg() calls put 500 and 20 into the JSON, the same constants the printed queue bound
    // uses. The maxAlarms value of 1,000,000 stays well above the 50,000 rows.
    QVERIFY2(SimTestProject::builder()
                 .addType("_MrnPellAdmin", { { "ArchiveAccess", TEXT_VAR } })
                 .addDp("_MrnPellAdmin", "_MrnPellAdmin")
                 .setValue("_MrnPellAdmin.ArchiveAccess",
                     QStringLiteral(R"({"connect": "db", "user": "u", "pass": "E1", "maxAlarms": 1000000,
                         "batchSize": %1, "maxBatches": %2})")
                         .arg(BatchSize)
                         .arg(MaxBatches))
                 .install(&error),
        qPrintable(error));
    OracleRdbSettings::init(&m_log);
    Manager::dispatch(0);
    // Set after the dispatch, so nothing delivered during it can overwrite this value.
    OracleRdbSettings::getInstance(&m_log)->setPassWord(QStringLiteral("clear"));
    m_archive.reset(new SqliteArchive);
    QVERIFY(m_archive->isValid());
    QVERIFY(m_archive->addAlarms(Rows));
    // Rows as the archive holds them: destination, partner index and the texts of an alarm filled in.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
    db.setDatabaseName(m_archive->fileName());
    QVERIFY(db.open());
    QSqlQuery fill(db);
    // One statement changes all rows; the text is built from each row's seq, so seq 7 becomes
    // "Pump 7 pressure high".
    QVERIFY(fill.exec(QStringLiteral("UPDATE alerthistory SET alarm_dest = '0', partner_idx = '0', abbr = 'H', "
                                     "alarm_text = 'Pump ' || seq || ' pressure high', alert_color = 'alarmCame', "
                                     "alert_fore_color = '_3DText', alert_font_style = 'normal', panel = 'pump.pnl', "
                                     "alarm_comment = '', prio = '60'")));
    // Query and handle are still in scope here, so both must let go of the connection before
    // removeDatabase(); otherwise Qt warns that it is still in use.
    fill.clear();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
}

void bench_oracle_source::cleanupTestCase()
{
    // Pool tasks must end before the archive, the runtime and the settings are torn down beneath
    // them.
    QThreadPool::globalInstance()->waitForDone();
    m_archive.reset();
    SimRuntime::instance().reset();
    delete OracleRdbSettings::getInstance(&m_log);
}

void bench_oracle_source::pipelineAgainstPlainRead()
{
    // The cast is unchecked and relies on main() having created a TimingApplication.
    auto* app = static_cast<TimingApplication*>(QCoreApplication::instance());

    // Baseline: the same rows read through QSqlQuery into variants, in this thread.
    QElapsedTimer clock;
    qint64 plainNs = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plain"));
        db.setDatabaseName(m_archive->fileName());
        QVERIFY(db.open());
        QSqlQuery query(db);
        // Must precede exec(); it lets the driver skip caching rows for backward moves.
        query.setForwardOnly(true);
        // Started after open(), so connecting is left out of the baseline, while the query's
        // sorting is included.
        clock.start();
        QVERIFY(query.exec(
            QStringLiteral("SELECT %1 FROM alerthistory ORDER BY ts_full").arg(SqliteArchiveBuilder::columnList())));
        QVector<QVector<QVariant>> rows;
        rows.reserve(Rows);
        while (query.next()) {
            // Columns 0 to 25 are copied. Keep 26 in step with columnList(): a smaller number
            // would quietly make the baseline cheaper.
            QVector<QVariant> row(26);
            for (int i = 0; i < 26; ++i) {
                row[i] = query.value(i);
            }
            rows.append(row);
        }
        plainNs = clock.nsecsElapsed();
        QCOMPARE(rows.size(), Rows);
    }
    // Possible only here, after the block has destroyed the query and the handle.
    QSqlDatabase::removeDatabase(QStringLiteral("plain"));

    // The archive road.
    AlarmSourceConfiguration config(&m_log);
    QSharedPointer<KeepingTarget> target(new KeepingTarget(&m_log));
    QSharedPointer<AbstractAlarmSource> owner(new SqliteSource(config, *m_archive));
    owner->addTarget(target);
    QString error;
    SourceAndFilter filter = FilterRuleContainer::createFromJson(
        WildcardConfig(&m_log), QStringLiteral(R"({"matchCase": true, "filterRulesSets": []})"), error);
    TimeRange range(&m_log, Qt::UTC);
    range.setType(TimeRange::Arbitrary);
    // The range spans 48 hours in UTC and has to cover the timestamps of all archive rows, or the
    // count check below fails.
    range.setStartTime(QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC));
    range.setEndTime(QDateTime(QDate(2020, 1, 3), QTime(0, 0), Qt::UTC));
    filter.setTimeRange(range);
    filter.setSourceMode(Constants::ArchiveOracle);
    filter.setSystems({ "System1" });

    app->longestNs = 0;
    app->peakPending = 0;
    app->measuring = true;
    clock.start();
    owner->applyFilter(filter);
    // Fetched once applyFilter() has returned, so queue sampling begins here. That call is made
    // directly, not as an event: its own duration counts in roadNs but not in longestNs.
    app->builder = owner->getQueryBuilder().data();
    // Runs the event loop while polling the state, for at most 300 seconds; roadNs can therefore
    // include the rest of the last polling interval.
    QTRY_VERIFY_WITH_TIMEOUT(target->lastState == Constants::QueryFinished, 300000);
    const qint64 roadNs = clock.nsecsElapsed();
    app->measuring = false;
    app->builder = nullptr;
    QCOMPARE(target->rows.size(), Rows);

    // Nanoseconds become seconds first: 250,000,000 ns is 0.25 s, giving 200,000 rows/s.
    const double plainRate = Rows / (plainNs / 1e9);
    const double roadRate = Rows / (roadNs / 1e9);
    qInfo("plain QSqlQuery read: %.0f rows/s", plainRate);
    // The factor compares times, not rates: 2.00 means the source took twice as long as the plain
    // read.
    qInfo("runner, queue, timer ticks, finalize, target: %.0f rows/s (%.2f x the plain read's time)", roadRate,
        double(roadNs) / double(plainNs));
    BenchReport::line(QStringLiteral("oracle"),
        QStringLiteral("Oracle road on SQLite, %1 rows, against a plain QSqlQuery read").arg(Rows), roadRate, plainRate,
        "rows/s");
    BenchReport::line(
        QStringLiteral("oracle.longest"), QStringLiteral("  longest UI-thread event"), app->longestNs / 1e6, 0, "ms");
    qInfo("longest UI-thread event: %.2f ms", app->longestNs / 1e6);
    // Batches are counted as full, so 3 queued batches print as 1,500 alarms; the bound is 21 x
    // 500 = 10,500. It is printed for comparison, not checked.
    qInfo("peak alarms queued: %d (%d batches of %d); bound (maxBatches + 1) x batchSize = %d",
        app->peakPending * BatchSize, app->peakPending, BatchSize, (MaxBatches + 1) * BatchSize);
}

int main(int argc, char** argv)
{
    // Must exist before qExec(), since the benchmark fetches it through
    // QCoreApplication::instance().
    TimingApplication app(argc, argv);
    bench_oracle_source bench;
    return QTest::qExec(&bench, argc, argv);
}

#include "bench_oracle_source.moc"
