#include "ctrlExtract.h"

#include "AlarmInstance.h"
#include "AlarmProp.h"
#include "DateTimeText.h"
#include "PropertyId.h"
#include "QueryBuilder.h"

#include <AnswerGroup.h>
#include <AnyTypeVar.h>
#include <DpHLGroup.h>
#include <DpMsgAnswer.h>
#include <DynVar.h>
#include <ErrClass.h>
#include <ExtTimeVar.h>
#include <TimeVar.h>
#include <UIntegerVar.h>

namespace ctrlExtract {

namespace {

// The value of a row's cell; null when the cell is missing or no any-type value.
const Variable* cellValue(const DynVar* row, unsigned index)
{
    const Variable* cell = row->getAt(index);
    if (!cell || cell->isA() != ANYTYPE_VAR)
        return nullptr;
    return static_cast<const AnyTypeVar*>(cell)->getVar();
}

// What parsing needs to know of one query property read from a cell, worked out once per list of rows instead of once
// per cell: its key and how its display text is made.
struct CellPlan
{
    enum Kind { Plain, Direction, AckState };
    const AlarmProp* prop;
    int idNumber;
    Kind kind;
    bool partnerTime;
    bool partnerCount;
};

struct RowPlan
{
    QList<AlarmProp> props; // holds what the cells point to
    QVector<CellPlan> cells; // one per property with an attribute, in cell order
};

RowPlan planRows(const QueryBuilder& builder)
{
    RowPlan plan;
    plan.props = builder.getQueryProps();
    for (const AlarmProp& prop : qAsConst(plan.props)) {
        if (prop.getAttrName().isEmpty())
            continue;
        const QString& id = prop.getPropertyId();
        CellPlan cell;
        cell.prop = &prop;
        cell.idNumber = PropertyKey(id, Qt::DisplayRole, false).getIdNumber();
        cell.kind = id == PropertyId::Direction ? CellPlan::Direction
            : id == PropertyId::AckState        ? CellPlan::AckState
                                                : CellPlan::Plain;
        cell.partnerTime = id == PropertyId::PartnerTime;
        cell.partnerCount = id == PropertyId::PartnerTimeIdx;
        plan.cells.append(cell);
    }
    return plan;
}

// The milliseconds since the epoch of a converted time, read from the platform's time where the cell holds one: asking
// the QDateTime would convert local time back through the C library.
qint64 msecsOf(const Variable* value, const QDateTime& converted)
{
    if (value->isA() == TIME_VAR) {
        const auto* time = static_cast<const TimeVar*>(value);
        return qint64(time->getSeconds()) * 1000 + time->getMilli();
    }
    return converted.toMSecsSinceEpoch();
}

void setConverted(AlarmInstance& alarm, const CellPlan& cell, const Variable* raw, const QVariant& value)
{
    const auto set = [&alarm, &cell](const QVariant& converted, Qt::ItemDataRole role) {
        alarm.insert(PropertyKey(cell.idNumber, role, false), converted);
    };
    if (value.type() == QVariant::DateTime) {
        const QDateTime time = value.toDateTime();
        set(msecsOf(raw, time) == 0 ? QString() : DateTimeText::format(time), Qt::DisplayRole);
        set(value, Qt::EditRole);
    } else if (cell.kind == CellPlan::Direction) {
        set(value.toBool() ? QStringLiteral("CAME") : QStringLiteral("WENT"), Qt::DisplayRole);
        set(value, Qt::EditRole);
    } else if (cell.kind == CellPlan::AckState) {
        set(value.toInt() < 1 ? QStringLiteral("No") : QStringLiteral("Yes"), Qt::DisplayRole);
        set(value, Qt::EditRole);
    } else {
        set(value, Qt::DisplayRole);
    }
}

QSharedPointer<AlarmInstance> parseRow(const QueryBuilder* log, const RowPlan& plan, DynVar* row)
{
    const Variable* time = cellValue(row, 1);
    if (!time || time->isA() != EXTTIME_VAR)
        return QSharedPointer<AlarmInstance>();
    auto alarm = QSharedPointer<AlarmInstance>::create(
        log, AlarmIdent::create(*static_cast<const ExtTimeVar*>(time)), Constants::Online);
    // A display value per cell, raw values for direction, acknowledgement and times, and the computed ones: as
    // much as most alarms need, so the array is allocated once (and small enough for the allocator's fast bins).
    alarm->reserve(plan.cells.size() + 11);

    QDateTime partnerTime;
    qint64 partnerMsecs = 0;
    int partnerCount = 0;
    unsigned index = 2;
    for (const CellPlan& cell : plan.cells) {
        // Every attribute owns its cell, converted or not, so a bad cell never shifts the others.
        const Variable* value = cellValue(row, index++);
        const QVariant converted = value ? cell.prop->fromVariable(log, value) : QVariant();
        if (!converted.isValid()) {
            MSG_CRITICAL(log) << "Error during conversion of attribute " << cell.prop->getAttrName();
            continue;
        }
        if (cell.partnerTime) {
            partnerTime = converted.toDateTime();
            partnerMsecs = partnerTime.isValid() ? msecsOf(value, partnerTime) : 0;
        } else if (cell.partnerCount) {
            partnerCount = converted.toInt();
        }
        setConverted(*alarm, cell, value, converted);
    }
    // More than 0 whole seconds after the epoch.
    if (partnerTime.isValid() && partnerMsecs >= 1000)
        alarm->setPartnerId(AlarmIdent::create(alarm->getIdent(), partnerTime, partnerCount));
    alarm->postProcess(Constants::Online);
    return alarm;
}

} // namespace

AlarmMap parseAnswer(const QSharedPointer<QueryBuilder>& builder, DpMsgAnswer& answer, QVector<ErrClass>& errors)
{
    AlarmMap alarms;
    for (unsigned g = 0; g < answer.getNumberOfGroups(); ++g) {
        const AnswerGroup* group = answer.getGroup(g);
        if (const ErrClass* error = group->getErrorPtr())
            errors.append(*error);
        for (unsigned i = 0; i < group->getNumberOfItems(); ++i)
            parseVariablePtr(builder, group->getItem(i)->getValuePtr(), alarms);
    }
    return alarms;
}

AlarmMap parseGroup(const QSharedPointer<QueryBuilder>& builder, DpHLGroup& group)
{
    AlarmMap alarms;
    for (unsigned i = 0; i < group.getNumberOfItems(); ++i)
        parseVariablePtr(builder, group.getItem(i)->getValuePtr(), alarms);
    return alarms;
}

bool parseVariablePtr(const QSharedPointer<QueryBuilder>& builder, Variable* const value, AlarmMap& alarms)
{
    if (value && value->isA() == DYNDYNANYTYPE_VAR) {
        parseDynDynVar(builder, static_cast<DynVar*>(value), alarms);
        return true;
    }
    MSG_INFO(builder.data()) << "Unhandled item in group, not of DYNDYNANYTYPE_VAR, but "
                             << Variable::getTypeName(value ? value->isA() : NOTYPE_VAR);
    return false;
}

void parseDynDynVar(const QSharedPointer<QueryBuilder>& builder, DynVar* rows, AlarmMap& alarms)
{
    const QueryBuilder* log = builder.data();
    const RowPlan plan = planRows(*log);
    int count = 0;
    for (unsigned r = 1; r < rows->getNumberOfItems(); ++r) {
        Variable* row = rows->getAt(r);
        if (!row || row->isA() != DYNANYTYPE_VAR)
            continue;
        const QSharedPointer<AlarmInstance> alarm = parseRow(log, plan, static_cast<DynVar*>(row));
        MSG_DEBUG(log) << "Got alarm data: " << (alarm ? alarm->toString() : QStringLiteral("NULL"));
        if (alarm) {
            alarms.insert(alarm->getIdent(), alarm);
            ++count;
        }
    }
    MSG_DEBUG(log) << "dynDynVar parsed into " << count << " alarms";
}

QSharedPointer<AlarmInstance> parseDynVar(const QSharedPointer<QueryBuilder>& builder, DynVar* row)
{
    return parseRow(builder.data(), planRows(*builder), row);
}

QString errorsToString(const QVector<ErrClass>& errors)
{
    QString text;
    for (const ErrClass& error : errors)
        text += error.toString().toQString() + QStringLiteral("; ");
    return text;
}

bool parseDynUIntVar(const Variable* value, QList<uint>& numbers)
{
    if (!value || value->isA() != DYNUINTEGER_VAR)
        return false;
    const DynVar* list = static_cast<const DynVar*>(value);
    for (unsigned i = 0; i < list->getNumberOfItems(); ++i) {
        const Variable* item = list->getAt(i);
        if (!item || item->isA() != UINTEGER_VAR)
            return false;
        numbers.append(static_cast<const UIntegerVar*>(item)->getValue());
    }
    return true;
}

} // namespace ctrlExtract
