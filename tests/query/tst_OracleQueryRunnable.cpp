/*
 * Runs archive queries on pool threads against an SQLite archive and checks what the runner leaves
 * in the builder. init gives each case its own archive, configuration and builder; start puts a
 * runner on the global pool, which fills the builder's batch queue and sets its flags while the
 * test thread polls them and takes batches. The cancel handle tells when the runner is done.
 * cleanup aborts the builder and waits for the pool before it drops what a runner may still use.
 */
#include "AlarmInstance.h"
#include "AlarmSourceConfiguration.h"
#include "OracleQueryRunnable.h"
#include "SqliteArchive.h"
#include "TestLog.h"

#include <QMutex>
#include <QThreadPool>
#include <QtTest>

// The archive runner executed for real on Qt's SQLite driver: batches, back-pressure, abort, failures and the
// builder's flags as the runner leaves them.
class tst_OracleQueryRunnable : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void batchBoundaries_data();
    void batchBoundaries();
    void backPressureBoundsTheQueue();
    void abortBeforeTheStart();
    void abortDuringTheWait();
    void failures_data();
    void failures();
    void flagsOrder();
    void distinctConnectionNames();
    void cancelHandleOutlivesTheRunner();
    void passwordNeverLogged();

private:
    // Starts a runner on the global pool and returns its cancel handle.
    QSharedPointer<OracleQueryRunnable::CancelHandle> start(
        unsigned int batchSize, unsigned int maxPending, OracleQueryRunnable::ConnectionParams connection);
    // The default of 20 pending batches exceeds what the cases relying on it produce (four at
    // most), so their runner ends without anyone taking a batch.
    QSharedPointer<OracleQueryRunnable::CancelHandle> start(unsigned int batchSize, unsigned int maxPending = 20)
    {
        return start(batchSize, maxPending, m_archive->connection());
    }
    // Takes every queued batch; their sizes in order.
    QList<int> takeAll();

    TestLog m_log;
    QScopedPointer<SqliteArchive> m_archive;
    QScopedPointer<AlarmSourceConfiguration> m_config;
    QSharedPointer<SqliteArchiveBuilder> m_builder;
    int m_poolLimit = 0; // the global pool's maximum before the case
};

void tst_OracleQueryRunnable::init()
{
    m_log.clear();
    m_log.setLogUserLogThreshold(MsgLoggerEnums::Debug);
    m_archive.reset(new SqliteArchive);
    QVERIFY(m_archive->isValid());
    m_config.reset(new AlarmSourceConfiguration(&m_log));
    m_builder.reset(new SqliteArchiveBuilder(*m_config));
    m_builder->prepare();
    // Read before a runner calls addPoolThread, so that cleanup can tell whether the limit came
    // back to it.
    m_poolLimit = QThreadPool::globalInstance()->maxThreadCount();
}

void tst_OracleQueryRunnable::cleanup()
{
    // A case that failed halfway may leave a runner waiting for room in the queue; without the
    // abort, waitForDone would not return.
    if (m_builder) {
        m_builder->setAborted(true);
    }
    QThreadPool::globalInstance()->waitForDone();
    // The builder was made from *m_config and goes before it; the archive goes last, when no
    // runner reads it any more.
    m_builder.reset();
    m_config.reset();
    m_archive.reset();
    // Every runner has given its pool thread back, whichever way it ended.
    QCOMPARE(QThreadPool::globalInstance()->maxThreadCount(), m_poolLimit);
}

QSharedPointer<OracleQueryRunnable::CancelHandle> tst_OracleQueryRunnable::start(
    unsigned int batchSize, unsigned int maxPending, OracleQueryRunnable::ConnectionParams connection)
{
    OracleQueryRunnable::QueryParams params;
    params.batchSize = batchSize;
    params.maxPendingBatches = maxPending;
    auto* runner = new OracleQueryRunnable(m_builder, connection, params);
    // Taken before the runner goes to the pool: the pool deletes a finished runner by default, so
    // the raw pointer must not be used after QThreadPool::start.
    QSharedPointer<OracleQueryRunnable::CancelHandle> handle = runner->cancelHandle();
    // Set before the runner can run. Set later, it could overwrite the false that a quick runner
    // has already written, and a wait for !isRunning() would not end.
    m_builder->setRunning(true);
    runner->addPoolThread(QThreadPool::globalInstance());
    QThreadPool::globalInstance()->start(runner);
    return handle;
}

// An empty batch marks an empty queue. Call this once the runner is done: before that, the next
// batch may just not be there yet.
QList<int> tst_OracleQueryRunnable::takeAll()
{
    QList<int> sizes;
    for (QueryBuilder::AlarmBatch batch = m_builder->takeResultBatch(); !batch.isEmpty();
         batch = m_builder->takeResultBatch()) {
        sizes << batch.size();
    }
    return sizes;
}

// The case uses batches of 4, so 13 rows make 4 + 4 + 4 + 1, while 12 rows end without an empty
// batch.
void tst_OracleQueryRunnable::batchBoundaries_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<int>>("batches");

    QTest::newRow("no rows") << 0 << QList<int>();
    QTest::newRow("fewer than one batch") << 3 << QList<int> { 3 };
    QTest::newRow("exactly three batches") << 12 << QList<int> { 4, 4, 4 };
    QTest::newRow("three batches and one row") << 13 << QList<int> { 4, 4, 4, 1 };
}

void tst_OracleQueryRunnable::batchBoundaries()
{
    QFETCH(int, rows);
    QFETCH(QList<int>, batches);
    QVERIFY(m_archive->addAlarms(rows));
    // The source is told after each hand-over, with the count already raised, and at the end.
    QMutex heardMutex;
    QStringList heard;
    m_builder->setResultListener([this, &heardMutex, &heard]() {
        QMutexLocker lock(&heardMutex);
        heard << QString::number(m_builder->getDeliveredCount()) + (m_builder->isFinished() ? "end" : "");
    });

    const auto handle = start(4);
    QTRY_VERIFY(handle->isDone());
    // The lambda refers to locals of this function, while the builder lives on until cleanup; it
    // is removed before they go.
    m_builder->setResultListener(nullptr);
    QStringList expected;
    int delivered = 0;
    // Adds up the sizes: for 13 rows the listener must have heard 4, 8, 12, 13 and then 13end; for
    // no rows only 0end.
    for (int size : batches) {
        expected << QString::number(delivered += size);
    }
    expected << QString::number(rows) + "end";
    QCOMPARE(heard, expected);

    QVERIFY(m_builder->isFinished());
    QVERIFY(!m_builder->isError());
    QVERIFY(!m_builder->isRunning());
    QCOMPARE(m_builder->getDeliveredCount(), rows);
    QCOMPARE(takeAll(), batches);
}

void tst_OracleQueryRunnable::backPressureBoundsTheQueue()
{
    QVERIFY(m_archive->addAlarms(50));
    const auto handle = start(5, 2);

    // Nothing is taken: the runner stops after the third queued batch.
    QTRY_COMPARE(m_builder->getPendingBatchCount(), 3);
    // The runner waits only while more batches are queued than the limit of 2, so three batches of
    // 5 rows make 15 delivered.
    QTRY_COMPARE(m_builder->getDeliveredCount(), 15);
    QVERIFY(!handle->isDone());

    // Taking one lets exactly one more in.
    QCOMPARE(m_builder->takeResultBatch().size(), 5);
    QTRY_COMPARE(m_builder->getDeliveredCount(), 20);
    QCOMPARE(m_builder->getPendingBatchCount(), 3);

    int taken = 5;
    // Both conditions are needed: a runner that is done may leave batches behind, and an empty
    // queue may only mean that the runner is slower.
    while (!handle->isDone() || m_builder->getPendingBatchCount() > 0) {
        const QueryBuilder::AlarmBatch batch = m_builder->takeResultBatch();
        QVERIFY(m_builder->getPendingBatchCount() <= 3);
        taken += batch.size();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QCOMPARE(taken, 50);
    QVERIFY(m_builder->isFinished());
}

void tst_OracleQueryRunnable::abortBeforeTheStart()
{
    QVERIFY(m_archive->addAlarms(3));
    m_builder->setAborted(true);
    const auto handle = start(4);
    QTRY_VERIFY(handle->isDone());

    QVERIFY(!m_log.texts(MsgLoggerEnums::Debug).contains("Executing query"));
    // Neither flag is set, so an aborted run can be told from a complete one and from a failed
    // one.
    QVERIFY(!m_builder->isFinished());
    QVERIFY(!m_builder->isError());
    QCOMPARE(m_builder->getDeliveredCount(), 0);
    QVERIFY(m_log.texts(MsgLoggerEnums::Debug).contains("Finished query, success: 0"));
}

void tst_OracleQueryRunnable::abortDuringTheWait()
{
    QVERIFY(m_archive->addAlarms(50));
    // A limit of 1 lets two batches in before the runner waits, which makes 2 * 5 = 10 delivered
    // rows.
    const auto handle = start(5, 1);
    QTRY_COMPARE(m_builder->getPendingBatchCount(), 2);

    m_builder->setAborted(true);
    m_builder->setRunning(false);
    QTRY_VERIFY(handle->isDone());

    // The runner left the flags to the party that aborted, and nothing more reached the queue.
    QVERIFY(!m_builder->isFinished());
    QVERIFY(!m_builder->isError());
    // The two queued batches went with the abort, while the delivered count keeps its 10.
    QCOMPARE(m_builder->getPendingBatchCount(), 0);
    QCOMPARE(m_builder->getDeliveredCount(), 10);
}

void tst_OracleQueryRunnable::failures_data()
{
    QTest::addColumn<QString>("text"); // empty: the prepared one
    QTest::addColumn<bool>("badConnection");
    QTest::addColumn<QString>("critical");
    QTest::addColumn<int>("delivered");

    // Keeps the names :tStart, :tEnd and :rowLimit in the replaced texts, so that binding still
    // finds them and each row fails for its own reason.
    const QString binds = QStringLiteral(" AND :tStart <> :tEnd AND :rowLimit > 0");
    QTest::newRow("connection error") << QString() << true << QString() << 0;
    QTest::newRow("execution error")
        << QStringLiteral("SELECT %1 FROM missing_table WHERE 1 = 1").arg(SqliteArchiveBuilder::columnList()) + binds
        << false << "Query execution error: " << 0;
    // The fifth row raises an integer overflow while rows are fetched: a partial result must not count as done.
    QTest::newRow("fetch error after four rows")
        << QStringLiteral("SELECT %1 FROM alerthistory WHERE "
                          "(CASE WHEN seq > 4 THEN abs(-9223372036854775807 - 1) ELSE 1 END) = 1")
                .arg(SqliteArchiveBuilder::columnList())
            + binds
        << false << "Query fetch error: " << 4;
}

void tst_OracleQueryRunnable::failures()
{
    QFETCH(QString, text);
    QFETCH(bool, badConnection);
    QFETCH(QString, critical);
    QFETCH(int, delivered);
    QVERIFY(m_archive->addAlarms(8));
    if (!text.isEmpty()) {
        m_builder->setQueryText(text);
    }
    OracleQueryRunnable::ConnectionParams connection = m_archive->connection();
    if (badConnection) {
        // A path below a regular file cannot be opened, and the read-only option keeps SQLite from
        // creating a database there.
        connection.connectString = m_archive->fileName() + QStringLiteral("/no/such/dir/file");
        connection.connectOptions = QStringLiteral("QSQLITE_OPEN_READONLY");
    }
    // With a batch size of 2, the four rows read before the fetch error make two full batches,
    // hence 4 delivered.
    const auto handle = start(2, 20, connection);
    QTRY_VERIFY(handle->isDone());

    QVERIFY(m_builder->isError());
    QVERIFY(m_builder->isFinished());
    QVERIFY(!m_builder->isRunning());
    QCOMPARE(m_builder->getDeliveredCount(), delivered);
    // The runner logs from the pool thread; the message reaches the buffer through the event loop.
    const QRegularExpression message(
        "^" + QRegularExpression::escape(badConnection ? QStringLiteral("DB connection failed: ") : critical));
    QTRY_COMPARE(m_log.texts(MsgLoggerEnums::Warning).filter(message).size(), 1);
    // A failed runner has no connection left to cancel.
    m_log.clear();
    QVERIFY(!handle->cancel(&m_log, nullptr));
    QCOMPARE(m_log.texts(MsgLoggerEnums::Debug), QStringList { "Do not abort query when NO DB connection" });
}

void tst_OracleQueryRunnable::flagsOrder()
{
    // Whoever sees the runner stopped must already see why: error and finished are written before running.
    QVERIFY(m_archive->addAlarms(1));
    m_builder->setQueryText(QStringLiteral("SELECT nonsense"));
    start(4);
    // Waits for the running flag alone and then checks the others once, without a retry: a retry
    // would hide a runner that writes them in the wrong order.
    QTRY_VERIFY(!m_builder->isRunning());
    QVERIFY(m_builder->isFinished());
    QVERIFY(m_builder->isError());
}

void tst_OracleQueryRunnable::distinctConnectionNames()
{
    // Neither is started; the name is there after construction. Names must differ because
    // QSqlDatabase::addDatabase replaces an existing connection of the same name.
    const OracleQueryRunnable first(m_builder, m_archive->connection(), {});
    const OracleQueryRunnable second(m_builder, m_archive->connection(), {});
    QVERIFY(first.connectionName().startsWith("PellEwoOracleQueryRunnable"));
    QVERIFY(first.connectionName().endsWith(':'));
    QVERIFY(first.connectionName() != second.connectionName());
}

void tst_OracleQueryRunnable::cancelHandleOutlivesTheRunner()
{
    QVERIFY(m_archive->addAlarms(2));
    const auto handle = start(4);
    QTRY_VERIFY(handle->isDone());
    QThreadPool::globalInstance()->waitForDone(); // the pool has deleted the runner by now
    // The handle is shared and stays valid without the runner; cancel then has nothing to stop and
    // returns false.
    QVERIFY(!handle->cancel(&m_log, nullptr));
}

void tst_OracleQueryRunnable::passwordNeverLogged()
{
    QVERIFY(m_archive->addAlarms(2));
    OracleQueryRunnable::ConnectionParams connection = m_archive->connection();
    // Qt's SQLite driver ignores user name and password, so the query runs whatever they are.
    connection.userName = QStringLiteral("archiveReader");
    connection.password = QStringLiteral("s3cr3t-Pa55");
    const auto handle = start(4, 20, connection);
    QTRY_VERIFY(handle->isDone());

    const QString all = m_log.texts(MsgLoggerEnums::Debug).join('\n');
    // Shows that parameters were logged at all; without it, an empty log would pass the password
    // check.
    QVERIFY(all.contains("query parameter :rowLimit: 1000000"));
    QVERIFY(!all.contains("s3cr3t-Pa55"));
}

QTEST_GUILESS_MAIN(tst_OracleQueryRunnable)
#include "tst_OracleQueryRunnable.moc"
