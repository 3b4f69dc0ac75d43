#pragma once

#include <SimAlertRecord.h>

#include <QSharedPointer>
#include <QVector>

class DpHLGroup;
class DpMsgAnswer;
class MsgLoggingProducer;
class QueryBuilder;

// Alert answers for the parsing tests, made from records without running the alert simulation: the platform's row
// layout with one cell per attribute of a prepared query builder. Needs a project in which "pump1.state" exists
// (SimTestProject).
class SimAlertRows
{
public:
    // A CAME (or WENT) alert of System1:pump1.state, range 1, at `seconds` with `count`; text "pump <seconds>",
    // priority 60, value 7.
    static SimAlertRecord record(qint64 seconds, quint16 count = 0, bool came = true);
    // The online builder of a default configuration, prepared once so that it knows its query properties.
    static QSharedPointer<QueryBuilder> preparedOnlineBuilder(const MsgLoggingProducer* log);
    static QVector<AlertAttribute::Id> attributes(const QueryBuilder& builder);
    static void fillAnswer(DpMsgAnswer& answer, const QueryBuilder& builder, const QVector<SimAlertRecord>& records);
    static void fillGroup(DpHLGroup& group, const QueryBuilder& builder, const QVector<SimAlertRecord>& records);
};
