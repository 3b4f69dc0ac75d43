#pragma once

#include "AlarmModelsExport.h"

#include <QDateTime>
#include <QSharedPointer>
#include <QString>
#include <QVector>

class AlarmInstance;
class DpIdentifier;
class MsgLoggingProducer;
class PropertiesSet;
class QSqlQuery;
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

// Positions of the fixed columns that the row parser reads itself; every later column belongs to the item of the same
// index. QueryBuilderOracle publishes them as its idx* functions.
namespace column {
constexpr int TimeStamp = 0;
constexpr int Index = 1;
constexpr int DpeName = 2;
constexpr int DptName = 3;
constexpr int ElementId = 4;
constexpr int DetailNo = 5;
constexpr int DptId = 6;
constexpr int ValueType = 8;
constexpr int ValueNumber = 9;
constexpr int ValueString = 10;
constexpr int ValueTime = 11;
constexpr int SpecMax = 11;
} // namespace column

// Turning one row of the archive query into an alarm, in two steps: parseQueryResultRow on the query runner's thread
// makes no call into WinCC OA and keeps the identity columns and deferred columns as pending values;
// finalizeAlarm in the UI thread resolves the element and converts the deferred columns. The row carries one column
// per item, in item order; columns up to QueryBuilderOracle::idxSpecMax are read by position.
//
// Threads: every function touches only its arguments and function-local constants, whose first initialisation is
// thread-safe.

// The alarm of the current row; null, with a Warning, when its alarm time is not valid.
ALARMMODELS_EXPORT QSharedPointer<AlarmInstance> parseQueryResultRow(
    const MsgLoggingProducer* producer, const QVector<QueryItem>& items, const QSqlQuery& query);
// True once the identity is set and the pending values are converted; a second call finds nothing pending and fails.
ALARMMODELS_EXPORT bool finalizeAlarm(const QVector<QueryItem>& items, const QSharedPointer<AlarmInstance>& alarm);
// Sets the value property from the value columns; false for an unknown value type.
ALARMMODELS_EXPORT bool calculateDpeValue(const QSqlQuery& query, const QSharedPointer<AlarmInstance>& alarm);
// The element identifier that the archive element id encodes.
ALARMMODELS_EXPORT DpIdentifier decodeElementId(qint64 elementId, int detail, int dpTypeId);

ALARMMODELS_EXPORT PropertiesSet ackStateFromRaw(
    const QueryItem& item, const QVariant& raw, const AlarmInstance& alarm);
ALARMMODELS_EXPORT PropertiesSet alarmDirFromRaw(
    const QueryItem& item, const QVariant& raw, const AlarmInstance& alarm);
ALARMMODELS_EXPORT PropertiesSet boolFromRaw(const QueryItem& item, const QVariant& raw, const AlarmInstance& alarm);
ALARMMODELS_EXPORT PropertiesSet intFromRaw(const QueryItem& item, const QVariant& raw, const AlarmInstance& alarm);
ALARMMODELS_EXPORT PropertiesSet stringFromRaw(const QueryItem& item, const QVariant& raw, const AlarmInstance& alarm);
ALARMMODELS_EXPORT PropertiesSet langStringFromRaw(
    const QueryItem& item, const QVariant& raw, const AlarmInstance& alarm);
ALARMMODELS_EXPORT PropertiesSet timeFromRaw(const QueryItem& item, const QVariant& raw, const AlarmInstance& alarm);

// "to_char(<column>, '<Oracle time format>')".
ALARMMODELS_EXPORT QString oraTimeToChar(const char* column);
// "YYYY.MM.DD HH24:MI:SS.FF3"
ALARMMODELS_EXPORT const QString& getOraTimeFmt();
// "yyyy.MM.dd HH:mm:ss.zzz"
ALARMMODELS_EXPORT const QString& getQtTimeFmt();
// The text read as UTC and turned into local time; an invalid result as it is.
ALARMMODELS_EXPORT QDateTime parseOraTime(const QString& text);

} // namespace converterOracle
