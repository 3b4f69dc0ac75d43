#pragma once

#include "OracleQueryRunnable.h"
#include "QueryBuilderOracle.h"

#include <QDateTime>
#include <QSemaphore>
#include <QSharedPointer>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>

// An alarm archive for the runner and the Oracle source: an SQLite file with one table "alerthistory" whose columns
// are the aliases of the Oracle query's fixed columns, filled with the texts the archive returns, and a column seq
// (1, 2, ...) in insertion order. UI thread only.
class SqliteArchive
{
public:
    SqliteArchive();
    ~SqliteArchive();

    bool isValid() const { return m_valid; }
    QString fileName() const;
    // The runner's connection to this file through Qt's SQLite driver.
    OracleQueryRunnable::ConnectionParams connection() const;

    // Alarms one millisecond apart from 2020.01.02 03:04:05.000 UTC, each of its own element name
    // ("System1:dp<seq>.") with a text value "v<seq>".
    bool addAlarms(int count);
    // One row; columns by alias, the others NULL.
    bool addRow(const QVariantMap& columns);

private:
    QTemporaryDir m_dir;
    QString m_connection;
    int m_rows = 0;
    bool m_valid = false;
};

// The Oracle builder with SQLite SQL: the same columns and the same named binds (":tStart", ":tEnd", ":rowLimit")
// over SqliteArchive's table, so that the runner executes the builder's real row conversion. A query text may be
// set in place of the prepared one (an error, a failure in mid-fetch), and a test may hold the runner where it
// hands a batch over (RunnerHold).
//
// Threads: as QueryBuilderOracle.
class SqliteArchiveBuilder : public QueryBuilderOracle
{
public:
    // Lets a test know how far the runner got without looking at the clock or the queue, which the source empties
    // as it goes: every batch a runner queues is counted in handedOver, and after queuing the holdAt-th batch
    // (counted over every builder that shares the hold) the runner waits in the hand-over until the test releases
    // it, so that it cannot end whatever the abort flag says.
    //
    // Threads: any. A test that holds the runner releases it before it waits for the pool, also when it fails.
    struct RunnerHold
    {
        explicit RunnerHold(int holdAtBatch = 0)
            : holdAt(holdAtBatch)
        {
        }

        const int holdAt; // 0: count only
        std::atomic<int> queued { 0 };
        QSemaphore handedOver; // one per queued batch
        QSemaphore release; // the held runner takes one
    };

    explicit SqliteArchiveBuilder(const AlarmSourceConfiguration& configuration);

    QueryBuilder* clone() const override;
    // Every row of the table from start on, ordered by time, at most rowLimit of them; the filter is not read.
    bool prepareQuery(const SourceAndFilter& filter, const QString& systemName, QStringList& warnings) override;

    // The query of prepareQuery without a filter.
    void prepare();
    void setQueryText(const QString& text) { m_queryText = text; }
    // Every later preparation, also of a clone, takes this text.
    void setPreparedText(const QString& text) { m_preparedText = text; }
    void setPostFilterLimit(int limit) { m_postFilterLimit = limit; }
    void setRowLimit(unsigned int limit) { m_rowLimit = limit; }
    void setDelayedPostFiltering(bool delayed) { m_requireDelayedPostFiltering = delayed; }
    // Shared with every later clone; none by default.
    void setRunnerHold(const QSharedPointer<RunnerHold>& hold) { m_hold = hold; }

    void addResultBatch(const AlarmBatch& batch) override;

    static QString columnList();

private:
    unsigned int m_rowLimit = 1000000;
    QString m_preparedText;
    QSharedPointer<RunnerHold> m_hold;
};
