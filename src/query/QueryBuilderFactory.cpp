/*
 * Picks the query builder class that fits a source mode. The mode alone decides; the configuration
 * and filter parameters go unchanged to the new builder.
 */
#include "QueryBuilderFactory.h"

#include "AlarmSourceConfiguration.h"
#include "QueryBuilderOnline.h"
#include "QueryBuilderOracle.h"
#include "QueryBuilderValarch.h"

QueryBuilderFactory::QueryBuilderFactory(const MsgLoggingProducer* parent)
    : MsgLoggingProducer(parent)
{
}

QSharedPointer<QueryBuilder> QueryBuilderFactory::create(Constants::SourceMode mode,
    const AlarmSourceConfiguration& configuration, const QMap<QString, QStringList>& queryFilterParams)
{
    const AlarmSourceConfiguration* log = &configuration;
    MSG_DEBUG(log) << "query builder requested for mode " << int(mode);
    switch (mode) {
    case Constants::Online:
        // The builders' constructors are not public and name this factory as a friend, so the
        // object must be made with new here; QSharedPointer::create could not reach the
        // constructor.
        return QSharedPointer<QueryBuilder>(new QueryBuilderOnline(configuration, queryFilterParams));
    case Constants::ArchiveOracle:
        return QSharedPointer<QueryBuilder>(new QueryBuilderOracle(configuration, queryFilterParams));
    case Constants::ArchiveValarch:
        return QSharedPointer<QueryBuilder>(new QueryBuilderValarch(configuration, queryFilterParams));
    default:
        break;
    }
    MSG_WARNING(log) << "don't know how to create query builder for mode " << int(mode);
    return QSharedPointer<QueryBuilder>();
}
