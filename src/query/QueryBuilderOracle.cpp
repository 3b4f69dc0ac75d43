#include "QueryBuilderOracle.h"

#include "AlarmInstance.h"

QueryBuilderOracle::QueryBuilderOracle(
    const AlarmSourceConfiguration& configuration, const QMap<QString, QStringList>& queryFilterParams)
    : QueryBuilder(configuration, queryFilterParams, Constants::ArchiveOracle)
{
}

QueryBuilderOracle::~QueryBuilderOracle() = default;

QueryBuilder* QueryBuilderOracle::clone() const
{
    return new QueryBuilderOracle(*this, m_queryFilterParams);
}

bool QueryBuilderOracle::prepareQuery(const SourceAndFilter& filter, const QString& systemName, QStringList& warnings)
{
    resetQueryState(filter, systemName, warnings);
    return false;
}

QString QueryBuilderOracle::getQueryText() const
{
    return m_queryText;
}

QList<AlarmProp> QueryBuilderOracle::getQueryProps() const
{
    return QList<AlarmProp>();
}

QSharedPointer<AlarmInstance> QueryBuilderOracle::parseSqlQueryRow(const QSqlQuery& query)
{
    Q_UNUSED(query)
    return QSharedPointer<AlarmInstance>();
}

bool QueryBuilderOracle::finalizeAlarm(const QSharedPointer<AlarmInstance>& alarm)
{
    Q_UNUSED(alarm)
    return false;
}
