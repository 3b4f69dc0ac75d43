/*
 * Makes alert records and writes them into answers whose cells match a query builder. The builder
 * has to be prepared first, as preparedOnlineBuilder() does, because attributes() reads its query
 * properties. Both fill methods then pass the same attribute list and record pointers to
 * SimAlertAnswer and differ only in the target, a whole answer or one group.
 */
#include "SimAlertRows.h"

#include "AlarmSourceConfiguration.h"
#include "QueryBuilder.h"
#include "QueryBuilderFactory.h"
#include "SourceAndFilter.h"

#include <IntegerVar.h>
#include <Manager.h>
#include <SimAlertAnswer.h>

SimAlertRecord SimAlertRows::record(qint64 seconds, quint16 count, bool came)
{
    SimAlertRecord record;
    DpIdentifier id;
    // Resolves the name in the installed project, so the project has to be installed before a
    // record is made.
    Manager::getId("System1:pump1.state", id);
    id.setConfig(23);
    id.setDetail(1);
    record.key.id = id;
    // Two records at the same second differ in their key only by count.
    record.key.seconds = seconds;
    record.key.count = count;
    record.systemName = QStringLiteral("System1");
    record.dpName = QStringLiteral("pump1");
    record.elementName = QStringLiteral("pump1.state");
    record.typeName = QStringLiteral("Pump");
    record.direction = came;
    // The text repeats the time, so record(5) reads "pump 5" and a test can tell rows apart by it.
    record.text = LangText(CharString::fromQString(QStringLiteral("pump %1").arg(seconds)));
    record.prior = 60;
    record.ackable = true;
    record.value = std::make_shared<IntegerVar>(7);
    return record;
}

QSharedPointer<QueryBuilder> SimAlertRows::preparedOnlineBuilder(const MsgLoggingProducer* log)
{
    const AlarmSourceConfiguration configuration(log);
    const QSharedPointer<QueryBuilder> builder = QueryBuilderFactory::create(Constants::Online, configuration, {});
    // The warnings are dropped here; the call is made for the properties it leaves in the builder.
    QStringList warnings;
    builder->prepareQuery(SourceAndFilter(log), QString(), warnings);
    return builder;
}

QVector<AlertAttribute::Id> SimAlertRows::attributes(const QueryBuilder& builder)
{
    QVector<AlertAttribute::Id> ids;
    for (const AlarmProp& prop : builder.getQueryProps()) {
        // Properties without an attribute name get no cell. The others keep the builder's order,
        // which sets the order of the cells.
        if (!prop.getAttrName().isEmpty())
            ids.append(AlertAttribute::fromName(prop.getAttrName()));
    }
    return ids;
}

namespace {
// The pointers lead into the given vector, so they hold only while it lives unchanged.
QVector<const SimAlertRecord*> pointers(const QVector<SimAlertRecord>& records)
{
    QVector<const SimAlertRecord*> result;
    for (const SimAlertRecord& record : records)
        result.append(&record);
    return result;
}
} // namespace

void SimAlertRows::fillAnswer(DpMsgAnswer& answer, const QueryBuilder& builder, const QVector<SimAlertRecord>& records)
{
    SimAlertAnswer::fillAnswer(answer, attributes(builder), pointers(records));
}

void SimAlertRows::fillGroup(DpHLGroup& group, const QueryBuilder& builder, const QVector<SimAlertRecord>& records)
{
    SimAlertAnswer::fillGroup(group, attributes(builder), pointers(records));
}
