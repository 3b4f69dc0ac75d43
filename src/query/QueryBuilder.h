#pragma once

#include "AlarmModelsExport.h"
#include "AlarmProp.h"
#include "AlarmSourceConfiguration.h"
#include "Constants.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWaitCondition>

#include <atomic>
#include <functional>

class AlarmInstance;
class QSqlQuery;
class SourceAndFilter;

// The query of one alarm source: a copy of the source's configuration (so the source reads every option from its
// builder), the parameters that fill the configured query templates, the prepared query text with its bind values,
// the identity of the current query, the state flags of a query running on a worker thread, and the queue through
// which that worker hands converted alarms to the UI thread. Made only by QueryBuilderFactory::create and by clone.
//
// Threads: made and prepared in the UI thread. Worker threads (answer parsers, the archive runner) read the query
// text, bind values, query properties and configuration only after a preparation and while no other one runs. The
// batch queue is the only member two threads change at once: m_queueMutex guards it and nothing else, and is never
// held while another lock is taken. The flags, the delivered count and the query id are atomics.
//
// Ownership: the QSharedPointer made by the factory; the source and every hot link, runnable and runner working for
// it share it, so the builder outlives all of them. It holds no pointer to its source.
class ALARMMODELS_EXPORT QueryBuilder : public AlarmSourceConfiguration
{
public:
    using AlarmBatch = QList<QSharedPointer<AlarmInstance>>;

    ~QueryBuilder() override;

    QueryBuilder(const QueryBuilder&) = delete;
    QueryBuilder& operator=(const QueryBuilder&) = delete;

    // A new builder of this kind with this configuration and these parameters; nothing of a query is copied.
    virtual QueryBuilder* clone() const = 0;
    virtual void setQueryFilterParams(const QString& key, const QStringList& params);
    // Empty for a key never set.
    virtual QStringList getQueryFilterParams(const QString& key) const;
    // The query for one system ("" for none) and the user's filter; warnings name what the query cannot express.
    virtual bool prepareQuery(const SourceAndFilter& filter, const QString& systemName, QStringList& warnings) = 0;
    virtual QString getQueryText() const = 0;
    virtual QMap<QString, QVariant> getBindValues() const;
    // The properties the query asks for, in the order of the answer's columns.
    virtual QList<AlarmProp> getQueryProps() const = 0;
    virtual QSharedPointer<AlarmInstance> parseSqlQueryRow(const QSqlQuery& query) = 0;
    virtual bool finalizeAlarm(const QSharedPointer<AlarmInstance>& alarm) = 0;
    virtual int getPendingBatchCount() const;
    // Dropped, together with every queued batch, while the abort flag is set.
    virtual void addResultBatch(const AlarmBatch& batch);
    // The oldest batch; an empty one when none is queued.
    virtual AlarmBatch takeResultBatch();
    // For the runner: waits at most ms while more than maxPending batches are queued and the abort flag is not set,
    // ending as soon as the source takes a batch (an abort is seen at the end of the wait, as before).
    void waitForRoom(int maxPending, unsigned long ms);
    // Called by the runner, on its thread, after it queued a batch or ended, so that the source need not wait for its
    // next look at the queue; the listener may only post to the source's thread. None by default.
    void setResultListener(const std::function<void()>& listener);
    void notifyResultListener() const;

    Constants::SourceMode getSourceMode() const { return m_mode; }

    // Data point names grouped by the name of their system; plain names, each once, in order of first appearance.
    // Names that do not resolve are left out with a Warning each.
    const QMap<QString, QStringList> findSystemsForDps(const QStringList& dpNames) const;

    int getPostFilterLimit() const { return m_postFilterLimit; }
    int getConvertedFilterCount() const { return m_convertedFilterCount; }
    bool isRequireDelayedPostFiltering() const { return m_requireDelayedPostFiltering; }

    int getDeliveredCount() const { return m_deliveredCount.load(); }
    void setDeliveredCount(int count) { m_deliveredCount.store(count); }

    bool isRunning() const { return m_running.load(); }
    void setRunning(bool running) { m_running.exchange(running); }
    bool isAborted() const { return m_abort.load(); }
    // Setting it also empties the queue: nothing queued before the abort reaches the source afterwards.
    void setAborted(bool abort);
    bool isFinished() const { return m_finished.load(); }
    void setFinished(bool finished) { m_finished.exchange(finished); }
    bool isError() const { return m_error.load(); }
    void setError(bool error) { m_error.exchange(error); }

    quint32 getQueryId() const { return m_queryId.load(); }
    // Returns the new id.
    quint32 raiseQueryId() { return m_queryId.fetch_add(1) + 1; }

protected:
    QueryBuilder(const AlarmSourceConfiguration& configuration, const QMap<QString, QStringList>& queryFilterParams,
        Constants::SourceMode mode);

    // First step of a preparation: clears the warnings, the converted-filter count, the query text, the bind values,
    // the four flags and the queue. Always true.
    bool resetQueryState(const SourceAndFilter& filter, const QString& systemName, QStringList& warnings);

    const QMap<QString, QStringList>& queryFilterParams() const { return m_queryFilterParams; }

    // What the builders that run no SQL answer to the SQL operations.
    QSharedPointer<AlarmInstance> refuseSqlQueryRow();
    bool refuseFinalizeAlarm();

    const Constants::SourceMode m_mode;
    QMap<QString, QStringList> m_queryFilterParams;
    QString m_queryText;
    QMap<QString, QVariant> m_bindValues;
    int m_postFilterLimit = 0;
    int m_convertedFilterCount = 0;
    bool m_requireDelayedPostFiltering = false;

private:
    std::atomic<int> m_deliveredCount { 0 };
    std::atomic<bool> m_running { false };
    std::atomic<bool> m_abort { false };
    std::atomic<bool> m_finished { false };
    std::atomic<bool> m_error { false };
    std::atomic<quint32> m_queryId { 0 };

    QList<AlarmBatch> m_batches; // oldest first; guarded by m_queueMutex
    std::function<void()> m_resultListener; // guarded by m_queueMutex
    QWaitCondition m_batchTaken; // a batch left the queue
    mutable QMutex m_queueMutex;
};
