#pragma once

#include "AlarmModelsExport.h"
#include "QueryBuilder.h"

// The query of the live alert query connections: one alert query text per system, asking for every alert attribute
// of the built-in catalogue, from the configured FROM template ("onlineFrom", default every element) and WHERE
// template ("onlineWhere"), narrowed to a list of data points when the filter names some. Produces text only: no
// bind values, no rows, no flags; its query id stays 0.
//
// Values never change the query around them (AlertQueryText): a template's parameters are filled in one pass, and
// a system or data point name, or a parameter, that cannot be quoted makes prepareQuery fail with a warning.
//
// Threads and ownership: as QueryBuilder. The query properties are filled by the first preparation, in the UI
// thread, and only read afterwards.
class ALARMMODELS_EXPORT QueryBuilderOnline : public QueryBuilder
{
public:
    ~QueryBuilderOnline() override;

    QueryBuilder* clone() const override;
    // systemName: "" for no REMOTE part, "ALL" for every system, else that system.
    bool prepareQuery(const SourceAndFilter& filter, const QString& systemName, QStringList& warnings) override;
    // Critical when nothing was prepared.
    QString getQueryText() const override;
    QList<AlarmProp> getQueryProps() const override;
    QSharedPointer<AlarmInstance> parseSqlQueryRow(const QSqlQuery& query) override;
    bool finalizeAlarm(const QSharedPointer<AlarmInstance>& alarm) override;

protected:
    // Once: every catalogue entry read from an alert attribute, in catalogue order.
    virtual void buildQueryProperties();

    // "FROM '*'" without template. False with `error` when a parameter is refused.
    bool getFromClause(QString& clause, QString& error) const;
    // Empty for no condition. False with `error` when a parameter or a name is refused.
    bool getWhereClause(const QStringList& dpNames, QString& clause, QString& error) const;

private:
    friend class QueryBuilderFactory;
    QueryBuilderOnline(
        const AlarmSourceConfiguration& configuration, const QMap<QString, QStringList>& queryFilterParams);

    QList<AlarmProp> m_queryProps;
};
