#pragma once

#include "AlarmModelsExport.h"
#include "QueryBuilder.h"

// The query of the value-archive alert queries.
//
// Threads and ownership: as QueryBuilder.
class ALARMMODELS_EXPORT QueryBuilderValarch : public QueryBuilder
{
public:
    ~QueryBuilderValarch() override;

    QueryBuilder* clone() const override;
    bool prepareQuery(const SourceAndFilter& filter, const QString& systemName, QStringList& warnings) override;
    QString getQueryText() const override;
    QList<AlarmProp> getQueryProps() const override;
    QSharedPointer<AlarmInstance> parseSqlQueryRow(const QSqlQuery& query) override;
    bool finalizeAlarm(const QSharedPointer<AlarmInstance>& alarm) override;

protected:
    // Fills the list of query properties.
    virtual void buildQueryProperties();

private:
    friend class QueryBuilderFactory;
    QueryBuilderValarch(
        const AlarmSourceConfiguration& configuration, const QMap<QString, QStringList>& queryFilterParams);

    QList<AlarmProp> m_queryProps;
};
