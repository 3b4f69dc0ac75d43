#pragma once

#include "AlarmModelsExport.h"
#include "QueryBuilder.h"

// The query of the Oracle alarm archive.
//
// Threads and ownership: as QueryBuilder.
class ALARMMODELS_EXPORT QueryBuilderOracle : public QueryBuilder
{
public:
    ~QueryBuilderOracle() override;

    QueryBuilder* clone() const override;
    bool prepareQuery(const SourceAndFilter& filter, const QString& systemName, QStringList& warnings) override;
    QString getQueryText() const override;
    QList<AlarmProp> getQueryProps() const override;
    QSharedPointer<AlarmInstance> parseSqlQueryRow(const QSqlQuery& query) override;
    bool finalizeAlarm(const QSharedPointer<AlarmInstance>& alarm) override;

private:
    friend class QueryBuilderFactory;
    QueryBuilderOracle(
        const AlarmSourceConfiguration& configuration, const QMap<QString, QStringList>& queryFilterParams);
};
