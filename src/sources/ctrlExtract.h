#pragma once

#include "AlarmMap.h"
#include "AlarmModelsExport.h"

#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QVector>

class DpHLGroup;
class DpMsgAnswer;
class DynVar;
class ErrClass;
class QueryBuilder;
class Variable;

// Turns the answers of alert queries into alarms. An alert answer item holds a dyn of rows (DYNDYNANYTYPE_VAR); the
// first row is a header; every further row holds an unread cell, the alert time (ExtTimeVar) and one cell per query
// property of the builder that is read from an alert attribute, in the builder's order. Each row becomes a new
// AlarmInstance of mode Online that logs into the builder's buffer; a cell that does not convert leaves its property
// unset (Critical) and the alarm is kept. Rows of equal identity: the later one wins.
//
// Threads: runs on the parsing pool threads, several at once; reads only the builder (its query properties and log
// settings) and the answer it is given, makes new objects, locks nothing.
namespace ctrlExtract {

// The alarms of every group; each group's error is appended to `errors`. Items of a group with an error are parsed
// too.
ALARMMODELS_EXPORT AlarmMap parseAnswer(
    const QSharedPointer<QueryBuilder>& builder, DpMsgAnswer& answer, QVector<ErrClass>& errors);
// The alarms of one update group; its error is the caller's to examine.
ALARMMODELS_EXPORT AlarmMap parseGroup(const QSharedPointer<QueryBuilder>& builder, DpHLGroup& group);
// False when the value is no dyn of rows.
ALARMMODELS_EXPORT bool parseVariablePtr(
    const QSharedPointer<QueryBuilder>& builder, Variable* const value, AlarmMap& alarms);
ALARMMODELS_EXPORT void parseDynDynVar(const QSharedPointer<QueryBuilder>& builder, DynVar* rows, AlarmMap& alarms);
// The alarm of one row; null without an alert time.
ALARMMODELS_EXPORT QSharedPointer<AlarmInstance> parseDynVar(const QSharedPointer<QueryBuilder>& builder, DynVar* row);
// Every error's text followed by "; ".
ALARMMODELS_EXPORT QString errorsToString(const QVector<ErrClass>& errors);
// Appends the numbers of a dyn of unsigned integers; false for another value or item (the numbers read stay).
ALARMMODELS_EXPORT bool parseDynUIntVar(const Variable* value, QList<uint>& numbers);

} // namespace ctrlExtract
