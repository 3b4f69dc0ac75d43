#pragma once

#include "OracleQueryRunnable.h"
#include "QueryBuilderOracle.h"

#include <QDateTime>
#include <QSharedPointer>
#include <QStringList>
#include <QTemporaryDir>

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
// set in place of the prepared one (an error, a failure in mid-fetch).
//
// Threads: as QueryBuilderOracle.
class SqliteArchiveBuilder : public QueryBuilderOracle
{
public:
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

    static QString columnList();

private:
    unsigned int m_rowLimit = 1000000;
    QString m_preparedText;
};
