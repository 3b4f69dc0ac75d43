/*
 * Executes one SQL statement on a pool thread and turns its rows into alarms for a shared builder.
 * run opens a named connection, lets getQuery prepare and bind the statement, then fetches row by
 * row; the builder converts a row, and handOver queues the collected alarms. The outcome travels
 * through the builder's flags and its listener, not through a return value of run. Clean-up
 * follows a fixed order: connection, pool maximum, done flag. The destructor repeats these steps,
 * so each of them tolerates being done already.
 */
#include "OracleQueryRunnable.h"

#include "AlarmInstance.h"
#include "QueryBuilder.h"

#include <QMutexLocker>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QThreadPool>

namespace {

// Pads to 16 hexadecimal digits, so that addresses line up in the log: 0x1f becomes
// "000000000000001f".
QString addressText(const void* pointer)
{
    return QStringLiteral("%1").arg(reinterpret_cast<quintptr>(pointer), 16, 16, QLatin1Char('0'));
}

// Raising a pool's maximum on the UI thread and lowering it on a pool thread are each a read and a write: one lock
// keeps them from losing one another's step.
void changeMaxThreadCount(QThreadPool* pool, int change)
{
    // Local and static, so all runners share it whichever pool they pass; C++ makes its first
    // construction thread-safe.
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    pool->setMaxThreadCount(pool->maxThreadCount() + change);
}

} // namespace

int OracleQueryRunnable::s_counter = 0;

bool OracleQueryRunnable::CancelHandle::cancel(const MsgLoggingProducer* logger, const void* runner)
{
    // Held until the driver call has returned: dbDisconnect needs the same mutex to withdraw the
    // driver, so the connection cannot be torn down in the middle of the call.
    QMutexLocker lock(&m_mutex);
    if (!m_driver) {
        MSG_DEBUG(logger) << "Do not abort query when NO DB connection";
        return false;
    }
    if (!m_driver->metaObject()) {
        MSG_CRITICAL(logger) << "OracleQueryRunnable::abortQuery(): no metaObject";
    }
    int result = 0;
    // The slot is found by name, so this code needs no header of a particular driver; a driver
    // without cmdBreak gives false. The direct call runs in the caller's thread, because the
    // worker is busy inside the statement and would not serve a queued call. The slot's own result
    // goes to the log, not to the caller.
    const bool invoked
        = QMetaObject::invokeMethod(m_driver, "cmdBreak", Qt::DirectConnection, Q_RETURN_ARG(int, result));
    MSG_DEBUG(logger) << "abortQuery execOk: " << (invoked ? 1 : 0) << ", retval:" << result << " for "
                      << addressText(runner);
    return invoked;
}

OracleQueryRunnable::OracleQueryRunnable(const QSharedPointer<QueryBuilder>& builder,
    const ConnectionParams& connection, const QueryParams& query, QObject* parent)
    : QObject(parent)
    , MsgLoggingProducer(builder.data())
    , m_builder(builder)
    , m_cancel(new CancelHandle)
    , m_connectionName(QStringLiteral("PellEwoOracleQueryRunnable%1:").arg(s_counter++))
    , m_connection(connection)
    , m_query(query)
{
    setAutoDelete(true);
}

// Matters for a runner deleted without having run. After a normal run the connection is already
// removed and the pool pointer is null, so the calls find nothing left to do.
OracleQueryRunnable::~OracleQueryRunnable()
{
    MSG_DEBUG(this) << "Destroying OracleQueryRunnable for " << addressText(this);
    dbDisconnect();
    releasePoolThread();
    m_cancel->m_done.store(true);
}

void OracleQueryRunnable::addPoolThread(QThreadPool* pool)
{
    // A second call is ignored, which keeps one raise matched by the one lowering in
    // releasePoolThread.
    if (m_extraThreadPool || !pool) {
        return;
    }
    changeMaxThreadCount(pool, 1);
    m_extraThreadPool = pool;
}

void OracleQueryRunnable::releasePoolThread()
{
    if (m_extraThreadPool) {
        changeMaxThreadCount(m_extraThreadPool, -1);
        m_extraThreadPool = nullptr;
    }
}

void OracleQueryRunnable::run()
{
    if (!dbConnect()) {
        // The failure is reported before the clean-up, so the listener can be called while isDone
        // still gives false.
        markFailed();
        dbDisconnect();
        releasePoolThread();
        m_cancel->m_done.store(true);
        return;
    }
    const bool success = prepareAndExecuteQuery();
    MSG_DEBUG(this) << "Finished query, success: " << (success ? 1 : 0);
    // The QSqlQuery was local to prepareAndExecuteQuery and is gone by now; Qt wants no query left
    // on a connection that is removed.
    dbDisconnect();
    releasePoolThread();
    // Stored last: whoever sees isDone after a run can rely on the connection being removed and
    // the pool's maximum being restored.
    m_cancel->m_done.store(true);
}

void OracleQueryRunnable::abortQuery()
{
    m_cancel->cancel(this, this);
}

bool OracleQueryRunnable::dbConnect()
{
    // Created here and not in the constructor, since Qt ties a connection to the thread that adds
    // it. m_added is set before the attempt to open, so that a failed open still gets its name
    // removed.
    m_database = QSqlDatabase::addDatabase(m_connection.driverName, m_connectionName);
    m_added = true;
    if (m_database.isOpen()) {
        m_connected.store(true);
    } else {
        m_database.setConnectOptions(m_connection.connectOptions);
        m_database.setDatabaseName(m_connection.connectString);
        m_database.setUserName(m_connection.userName);
        m_database.setPassword(m_connection.password);
        const bool opened = m_database.open();
        if (!opened) {
            MSG_WARNING(this) << "DB connection failed: " << m_database.lastError().text();
        }
        m_connected.store(opened);
    }
    if (m_connected.load()) {
        // The driver becomes reachable for a cancel after a successful open; until then cancel
        // finds a null pointer and returns false.
        QMutexLocker lock(&m_cancel->m_mutex);
        m_cancel->m_driver = m_database.driver();
    }
    return m_connected.load();
}

void OracleQueryRunnable::dbDisconnect()
{
    m_connected.store(false);
    {
        // No cancel may reach the driver once the connection starts to go away.
        QMutexLocker lock(&m_cancel->m_mutex);
        m_cancel->m_driver = nullptr;
    }
    if (!m_added) {
        return;
    }
    MSG_DEBUG(this) << "Removing database by OracleQueryRunnable  for " << addressText(this);
    // The member is itself a handle to the connection. It must be replaced by an empty one first,
    // or removeDatabase would find the connection still in use.
    m_database = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
    m_added = false;
    MSG_DEBUG(this) << "Removed database by OracleQueryRunnable  for " << addressText(this);
}

QSqlQuery OracleQueryRunnable::getQuery()
{
    const QString text = m_builder->getQueryText();
    MSG_DEBUG(this) << "the query is: " << text;
    QSqlQuery query(m_database);
    // Forward-only has to be set before the statement is executed; it spares the driver from
    // caching rows already passed. The binds follow prepare because they belong to the prepared
    // statement.
    query.setForwardOnly(true);
    query.prepare(text);
    const QMap<QString, QVariant> binds = m_builder->getBindValues();
    for (auto bind = binds.constBegin(); bind != binds.constEnd(); ++bind) {
        MSG_DEBUG(this) << "query parameter " << bind.key() << ": " << bind.value().toString();
        query.bindValue(bind.key(), bind.value(), QSql::In);
    }
    return query;
}

bool OracleQueryRunnable::prepareAndExecuteQuery()
{
    // Catches an abort that was flagged before the driver was registered, when a cancel had
    // nothing to break.
    if (m_builder->isAborted()) {
        return false;
    }
    QSqlQuery query = getQuery();
    MSG_DEBUG(this) << "Executing query";
    if (!query.exec()) {
        MSG_CRITICAL(this) << "Query execution error: " << query.lastError().text();
        MSG_WARNING(this) << m_builder->getQueryText();
        markFailed();
        return false;
    }
    MSG_DEBUG(this) << "Executing query - finished successfully";
    QueryBuilder::AlarmBatch batch;
    const int maxPending = static_cast<int>(m_query.maxPendingBatches);
    // One pass handles one row. With the default batch size of 500, 1200 alarms leave as batches
    // of 500, 500 and 200, the last one through the handOver at the end of the result. With the
    // default of 20 pending batches, the worker pauses at 21 queued ones, which is 10500 alarms.
    while (true) {
        if (!query.next()) {
            if (m_builder->isAborted()) {
                // A cancelled fetch: whoever aborted has set the flags.
                return false;
            }
            if (query.lastError().type() != QSqlError::NoError) {
                // A fetch that failed half-way must not look like a complete result.
                MSG_CRITICAL(this) << "Query fetch error: " << query.lastError().text();
                markFailed();
                return false;
            }
            // The remainder is queued before the finished flag is set, so a source that sees the
            // flag finds the last batch already in the queue.
            handOver(batch);
            MSG_DEBUG(this) << "report raw query data on thread " << QThread::currentThreadId();
            m_builder->setError(false);
            m_builder->setFinished(true);
            m_builder->setRunning(false);
            m_builder->notifyResultListener();
            return true;
        }
        // Checked again after every wait, because waitForRoom can also return on its timeout. The
        // fetched row stays current in the query meanwhile and is converted afterwards.
        while (m_builder->getPendingBatchCount() > maxPending && !m_builder->isAborted()) {
            // Up to 50 ms, but no longer than until the source takes a batch.
            m_builder->waitForRoom(maxPending, 50);
        }
        if (m_builder->isAborted()) {
            // Breaks the statement from the worker itself. Alarms collected in the local batch are
            // discarded, and the flags are left to whoever aborted.
            abortQuery();
            return false;
        }
        const QSharedPointer<AlarmInstance> alarm = m_builder->parseSqlQueryRow(query);
        // A row that yields no alarm neither fills the batch nor counts as delivered.
        if (!alarm) {
            continue;
        }
        batch.append(alarm);
        if (batch.size() >= static_cast<int>(m_query.batchSize)) {
            handOver(batch);
        }
    }
}

void OracleQueryRunnable::handOver(QueryBuilder::AlarmBatch& batch)
{
    // A result without alarms queues nothing; the source then learns of the end from the final
    // notification alone.
    if (batch.isEmpty()) {
        return;
    }
    const int count = batch.size();
    m_builder->addResultBatch(batch);
    m_builder->setDeliveredCount(m_builder->getDeliveredCount() + count);
    batch.clear();
    m_builder->notifyResultListener();
}

void OracleQueryRunnable::markFailed()
{
    // The error flag goes before the finished flag, so a reader that sees the query finished also
    // sees that it failed. Batches queued before a failed fetch stay in the queue.
    m_builder->setError(true);
    m_builder->setFinished(true);
    m_builder->setRunning(false);
    m_builder->notifyResultListener();
}
