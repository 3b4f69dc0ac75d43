#include "QueryBuilderValarch.h"

#include "AlarmInstance.h"

QueryBuilderValarch::QueryBuilderValarch(
    const AlarmSourceConfiguration& configuration, const QMap<QString, QStringList>& queryFilterParams)
    : QueryBuilder(configuration, queryFilterParams, Constants::ArchiveValarch)
{
}

QueryBuilderValarch::~QueryBuilderValarch() = default;

QueryBuilder* QueryBuilderValarch::clone() const
{
    return new QueryBuilderValarch(*this, m_queryFilterParams);
}

bool QueryBuilderValarch::prepareQuery(const SourceAndFilter& filter, const QString& systemName, QStringList& warnings)
{
    Q_UNUSED(filter)
    Q_UNUSED(systemName)
    Q_UNUSED(warnings)
    return false;
}

QString QueryBuilderValarch::getQueryText() const
{
    return m_queryText;
}

QList<AlarmProp> QueryBuilderValarch::getQueryProps() const
{
    return m_queryProps;
}

QSharedPointer<AlarmInstance> QueryBuilderValarch::parseSqlQueryRow(const QSqlQuery& query)
{
    Q_UNUSED(query)
    return refuseSqlQueryRow();
}

bool QueryBuilderValarch::finalizeAlarm(const QSharedPointer<AlarmInstance>& alarm)
{
    Q_UNUSED(alarm)
    return refuseFinalizeAlarm();
}

void QueryBuilderValarch::buildQueryProperties()
{
    m_queryProps.clear();
}
