#pragma once

#include "AlarmProp.h"

#include <QList>
#include <QString>
#include <QStringList>

class QueryBuilder;

// The parts of an alert query text that the online and the value-archive builders write alike.
//
// Threads: the thread that prepares the query.
class AlertQueryParts
{
public:
    // "SELECT ALERT 'attribute', ... " with the alert attributes of the properties.
    static QString selectAlert(const QList<AlarmProp>& properties);
    // The "onlineFrom" template filled, "FROM '*'" without one. False with `error` when a parameter is refused.
    static bool fromClause(const QueryBuilder& builder, QString& clause, QString& error);
    // Restricts the clause to the data points: " (_DP IN ("a","b")) " after " WHERE " or " AND ". False with `error`
    // when a name cannot be quoted; nothing for no data point.
    static bool appendDpNames(const QStringList& dpNames, QString& clause, QString& error);
    // The prepared text; a Critical message when none was prepared.
    static QString preparedText(const QueryBuilder& builder, const QString& text, bool prepared);
};
