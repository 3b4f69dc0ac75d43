#pragma once

#include "AlarmModelsExport.h"
#include "OracleCriteriaData.h"
#include "QueryBuilder.h"
#include "converterOracle.h"

#include <QMap>
#include <QVector>

class OracleCriteriaBuilder;

// The query of the Oracle alarm archive: one SQL text with named binds over every archive connection that serves a
// wanted system, and the columns of its rows. Each connection contributes one part (an element subquery over
// elements_all, dpt and systems, then the alert history of those elements in the time range); the parts are joined
// by UNION ALL and ordered by the alarm time. When the criteria express the whole filter the SQL keeps the earliest
// maxAlarms rows itself; otherwise the source stops the query once more alarms than that passed its final filter.
//
// Threads and ownership: as QueryBuilder. The runner reads the text, the binds and the items on its pool thread while
// nothing prepares this builder again.
class ALARMMODELS_EXPORT QueryBuilderOracle : public QueryBuilder
{
public:
    // The variable pieces of one connection's part.
    enum QueryParts { ElementSelect = 0, ElementWhere = 1, AlarmSelect = 2, AlarmWhere = 3 };

    ~QueryBuilderOracle() override;

    QueryBuilder* clone() const override;
    // systemName is not used: one text covers every system of the filter. False when the filter names no known
    // system or no archive connection serves any of them.
    bool prepareQuery(const SourceAndFilter& filter, const QString& systemName, QStringList& warnings) override;
    // "INTERNAL: no query prepared: <error>" until a text with columns is prepared.
    QString getQueryText() const override;
    QList<AlarmProp> getQueryProps() const override;
    QSharedPointer<AlarmInstance> parseSqlQueryRow(const QSqlQuery& query) override;
    bool finalizeAlarm(const QSharedPointer<AlarmInstance>& alarm) override;

    const QVector<converterOracle::QueryItem>& getQueryItems() const { return m_items; }

    // The fixed leading columns of every row.
    static int idxTimeStamp() { return converterOracle::column::TimeStamp; }
    static int idxIndex() { return converterOracle::column::Index; }
    static int idxDpeName() { return converterOracle::column::DpeName; }
    static int idxDptName() { return converterOracle::column::DptName; }
    static int idxElementId() { return converterOracle::column::ElementId; }
    static int idxDetailNo() { return converterOracle::column::DetailNo; }
    static int idxDptId() { return converterOracle::column::DptId; }
    static int idxValueType() { return converterOracle::column::ValueType; }
    static int idxValueNumber() { return converterOracle::column::ValueNumber; }
    static int idxValueString() { return converterOracle::column::ValueString; }
    static int idxValueTime() { return converterOracle::column::ValueTime; }
    // The last column that the row parser reads by position.
    static int idxSpecMax() { return converterOracle::column::SpecMax; }

    // The calls of the archive package functions in expression, qualified by schema and database link.
    static QString qualifyFunctions(const QString& schema, const QString& link, const QString& expression);
    static QString qualifyTable(const QString& schema, const QString& link, const QString& name);

protected:
    QueryBuilderOracle(
        const AlarmSourceConfiguration& configuration, const QMap<QString, QStringList>& queryFilterParams);

    virtual void prepareVarQueryParts(const QString& schema, const QString& link, const OracleCriteriaBuilder& criteria,
        QMap<QueryParts, QString>& parts);

    // The 26 fixed columns that start every row.
    static const QVector<converterOracle::QueryItem>& baseQueryItems();

    QVector<converterOracle::QueryItem> m_items;

private:
    friend class QueryBuilderFactory;

    void bindTimeRange(const SourceAndFilter& filter, QStringList& warnings);
    void addFilterToQuery(const SourceAndFilter& filter, OracleCriteriaBuilder& criteria, QStringList& warnings);
    // False, with the error set and no text, when the filter names no known system or no archive connection serves
    // any of them.
    bool buildQueryText(const SourceAndFilter& filter, const OracleCriteriaBuilder& criteria);
    QString buildConnectionQuery(const QString& schema, const QString& link, const QMap<QString, QStringList>& systems,
        const OracleCriteriaBuilder& criteria);
    static QString buildSelectList(
        const QString& schema, const QString& link, const QVector<converterOracle::QueryItem>& items);
    static QString buildExtraSelectList(
        const QString& schema, const QString& link, const QVector<converterOracle::QueryItem>& items);
    static QString buildExtraSourceJoins(
        const QString& schema, const QString& link, const QVector<OracleCriteriaData::ExtraSource>& sources);
    static QString buildCriteriaText(const QStringList& include, const QStringList& exclude);

    QVector<OracleCriteriaData::ExtraSource> m_elementExtraSources;
    QVector<OracleCriteriaData::ExtraSource> m_alarmExtraSources;
};
