#pragma once

#include "AlarmModelsExport.h"
#include "QueryBuilder.h"

class ValarchCriteriaBuilder;

// The query of the value-archive source: one alert query per system over the filter's time range, asking for every
// alert attribute the value archive holds, from the configured FROM template ("onlineFrom", default every element)
// and WHERE template ("onlineWhere"), narrowed to the filter's data points and by the criteria converted from its
// rule sets (the include sets OR-ed; exclude sets are left to the source). When the criteria express the whole
// filter the query itself is limited ("FIRST", the configured "maxValarchValues") and the post-filter limit is 0;
// otherwise the source keeps at most that many alarms after its own filtering.
//
// Values never change the query around them (AlertQueryText): template parameters are filled in one pass, and a
// system or data point name, or a parameter, that cannot be quoted makes prepareQuery fail with a warning and an
// empty text. No bind values, rows or flags.
//
// Threads and ownership: as QueryBuilder. The query properties are filled by the first preparation, in the UI
// thread, and only read afterwards (also by the answer parsers on the source's pool).
class ALARMMODELS_EXPORT QueryBuilderValarch : public QueryBuilder
{
public:
    ~QueryBuilderValarch() override;

    QueryBuilder* clone() const override;
    // systemName: the system of the REMOTE part ("" for none; "ALL" is a name like any other here).
    bool prepareQuery(const SourceAndFilter& filter, const QString& systemName, QStringList& warnings) override;
    // Critical when nothing was prepared.
    QString getQueryText() const override;
    QList<AlarmProp> getQueryProps() const override;
    QSharedPointer<AlarmInstance> parseSqlQueryRow(const QSqlQuery& query) override;
    bool finalizeAlarm(const QSharedPointer<AlarmInstance>& alarm) override;

protected:
    QueryBuilderValarch(
        const AlarmSourceConfiguration& configuration, const QMap<QString, QStringList>& queryFilterParams);

    // Once: every catalogue entry the value archive holds that is read from an alert attribute, in catalogue order.
    virtual void buildQueryProperties();

    // The criteria of the filter; sets the post-filter limit.
    void addFilterToQuery(const SourceAndFilter& filter, ValarchCriteriaBuilder& criteria, QStringList& warnings);
    // False with `error` when a name or a parameter is refused; the text is then empty.
    bool buildQueryText(const SourceAndFilter& filter, const ValarchCriteriaBuilder& criteria,
        const QString& systemName, QString& error);
    // "FROM '*'" without template. False with `error` when a parameter is refused.
    bool getFromClause(QString& clause, QString& error) const;
    // The "onlineWhere" template filled; empty without template. False with `error` when a parameter is refused.
    bool makePermanentFilter(QString& filter, QString& error) const;
    // Empty for no condition. False with `error` when a name or a parameter is refused.
    bool getWhereClause(
        const SourceAndFilter& filter, const ValarchCriteriaBuilder& criteria, QString& clause, QString& error) const;
    // The include criteria OR-ed; the exclude criteria are never part of this query.
    QString buildCriteriaText(const QStringList& includeCriteria, const QStringList& excludeCriteria) const;

private:
    friend class QueryBuilderFactory;

    QList<AlarmProp> m_queryProps;
};
