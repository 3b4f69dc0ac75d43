#pragma once

#include "AlarmModelsExport.h"

#include <QString>

class AlarmInstance;
class PropertiesSet;
class QVariant;

namespace converterOracle {

// One selected column of the Oracle archive query and how its raw value becomes alarm properties. The criteria
// collections and the Oracle converters add such columns beside the fixed ones of the query builder.
//
// Threads: a value record; items are built in the UI thread and read by the query runner afterwards.
struct ALARMMODELS_EXPORT QueryItem
{
    using Conversion = PropertiesSet (*)(const QueryItem& item, const QVariant& raw, const AlarmInstance& alarm);

    QueryItem() = default;
    // An empty filter expression stands for the select expression.
    QueryItem(const QString& selectExpression, const QString& filterExpression, const QString& alias,
        const QString& propertyId, Conversion conversion, bool deferred)
        : selectExpression(selectExpression)
        , filterExpression(filterExpression.isEmpty() ? selectExpression : filterExpression)
        , alias(alias)
        , propertyId(propertyId)
        , conversion(conversion)
        , deferred(deferred)
    {
    }

    QString selectExpression; // written into the select list
    QString filterExpression; // what criteria compare with
    QString alias; // result column name
    QString propertyId; // the property the column fills
    Conversion conversion = nullptr; // null: the row parser reads the column itself
    bool deferred = false; // convert only after the alarm's identity is set
};

} // namespace converterOracle
