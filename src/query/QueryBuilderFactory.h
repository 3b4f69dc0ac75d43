#pragma once

#include "AlarmModelsExport.h"
#include "Constants.h"
#include "MsgLoggingProducer.h"

#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

class AlarmSourceConfiguration;
class QueryBuilder;

// Makes the query builder of a source mode. Only the static create is used.
//
// Threads: UI thread; nothing is locked. The caller owns the builder through the returned pointer.
class ALARMMODELS_EXPORT QueryBuilderFactory : public MsgLoggingProducer
{
public:
    explicit QueryBuilderFactory(const MsgLoggingProducer* parent);

    // Null, with a Warning through the configuration, for a mode that has no builder.
    static QSharedPointer<QueryBuilder> create(Constants::SourceMode mode,
        const AlarmSourceConfiguration& configuration, const QMap<QString, QStringList>& queryFilterParams);
};
