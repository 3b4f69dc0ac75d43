#pragma once

#include "AlarmModelsExport.h"
#include "MsgLoggingProducer.h"

#include <QMutex>
#include <QObject>
#include <QRunnable>
#include <QSharedPointer>
#include <QSqlDatabase>
#include <QString>

#include <atomic>

class AlarmInstance;
class QSqlDriver;
class QSqlQuery;
class QThreadPool;
class QueryBuilder;

// Runs one prepared archive query on a thread of the application-wide pool and hands the converted rows to the query
// builder in batches, waiting while more than maxPendingBatches batches wait in the builder's queue (so about
// (maxPendingBatches + 1) x batchSize converted alarms are held), and stopping at the builder's abort flag. The SQL
// driver is named by the connection record ("QOCI" for the Oracle archive); each runner opens its own named
// connection. The SQL text and the bind values are logged at Debug, the connection record never (it holds the
// password).
//
// Threads: constructed in the UI thread (the name counter is not locked); run and everything it calls on one pool
// thread. The builder's queue is guarded by its own mutex and its flags are atomics. A cancel reaches the driver
// only through the CancelHandle, which may outlive the runner. The pool's maximum is raised and lowered under one
// process-wide lock, which no other party that sets it takes.
//
// Ownership: the pool deletes the runner after run returns (auto-deletion). The runner shares the builder and the
// cancel handle with the source.
class ALARMMODELS_EXPORT OracleQueryRunnable : public QObject, public QRunnable, public MsgLoggingProducer
{
public:
    struct ConnectionParams
    {
        QString connectString; // the database name
        QString userName;
        QString password; // decoded; goes to the driver only
        QString connectOptions;
        QString driverName = QStringLiteral("QOCI");
    };

    struct QueryParams
    {
        unsigned int batchSize = 500;
        unsigned int maxPendingBatches = 20;
    };

    // How the UI thread cancels the statement of a runner that the pool may delete at any moment. The runner
    // registers its driver while connected and withdraws it, under the mutex, before its connection goes away; so
    // a cancel reaches a live driver or nothing.
    //
    // Threads: any; m_mutex guards m_driver and is held during the driver's cancel call.
    class ALARMMODELS_EXPORT CancelHandle
    {
    public:
        // Asks the driver to break the running statement; false when no connection is open or the driver refused.
        bool cancel(const MsgLoggingProducer* logger, const void* runner);
        // The runner has left run (or never will start it).
        bool isDone() const { return m_done.load(); }

    private:
        friend class OracleQueryRunnable;

        mutable QMutex m_mutex;
        QSqlDriver* m_driver = nullptr; // not owned; guarded by m_mutex
        std::atomic<bool> m_done { false };
    };

    OracleQueryRunnable(const QSharedPointer<QueryBuilder>& builder, const ConnectionParams& connection,
        const QueryParams& query, QObject* parent = nullptr);
    ~OracleQueryRunnable() override;

    // Gives the runner a thread of its own in pool, which it holds for its whole query: the pool's maximum is one
    // higher until the runner has left run (or is deleted without having run). Call once, before starting it there.
    void addPoolThread(QThreadPool* pool);

    void run() override;
    // Asks the driver to cancel the statement in progress; from the worker or the UI thread while the runner lives.
    // Elsewhere, cancel through cancelHandle().
    void abortQuery();

    QSharedPointer<CancelHandle> cancelHandle() const { return m_cancel; }
    QString connectionName() const { return m_connectionName; }

private:
    bool dbConnect();
    void dbDisconnect();
    QSqlQuery getQuery();
    bool prepareAndExecuteQuery();
    // Queues the batch in the builder and counts it as delivered; empties it.
    void handOver(QList<QSharedPointer<AlarmInstance>>& batch);
    void markFailed();
    void releasePoolThread();

    static int s_counter; // UI thread only

    QSharedPointer<QueryBuilder> m_builder;
    QSharedPointer<CancelHandle> m_cancel;
    QString m_connectionName;
    QSqlDatabase m_database;
    ConnectionParams m_connection;
    QueryParams m_query;
    std::atomic<bool> m_connected { false };
    bool m_added = false; // the named connection exists; pool thread only
    QThreadPool* m_extraThreadPool = nullptr; // whose maximum this runner raised; set before it starts
};
