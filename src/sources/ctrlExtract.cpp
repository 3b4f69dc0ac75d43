#include "ctrlExtract.h"

#include "AlarmInstance.h"
#include "AlarmProp.h"
#include "DateTimeText.h"
#include "PropertyId.h"
#include "QueryBuilder.h"
#include "converter.h"

#include <AnswerGroup.h>
#include <AnyTypeVar.h>
#include <DpHLGroup.h>
#include <DpMsgAnswer.h>
#include <DynVar.h>
#include <ErrClass.h>
#include <ExtTimeVar.h>
#include <TimeVar.h>
#include <UIntegerVar.h>

#include <algorithm>
#include <array>
#include <utility>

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
// per cell: its key, how its display text is made, and where its values go in key order.
struct CellPlan
{
    enum Kind { Plain, Direction, AckState };
    const AlarmProp* prop;
    int idNumber;
    Kind kind;
    bool partnerTime;
    bool partnerCount;
    bool time; // converted by the catalogue's time converter
};

struct RowPlan
{
    QList<AlarmProp> props; // holds what the cells point to
    QVector<CellPlan> cells; // one per property with an attribute, in cell order
    // The display and raw value slots of the cells (2 c and 2 c + 1 for cell c), in key order: a row's values are
    // stored in that order, so each lands after the ones before it instead of in the middle of the alarm's array.
    QVector<int> slotOrder;
    QVector<PropertyKey> slotKeys;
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
        cell.time = prop.getConverter() == &converter::timeVariableToVariant;
        plan.slotKeys.append(PropertyKey(cell.idNumber, Qt::DisplayRole, false));
        plan.slotKeys.append(PropertyKey(cell.idNumber, Qt::EditRole, false));
        plan.cells.append(cell);
    }
    // The catalogue holds each id once, so no two slots share a key.
    for (int slot = 0; slot < plan.slotKeys.size(); ++slot)
        plan.slotOrder.append(slot);
    std::stable_sort(plan.slotOrder.begin(), plan.slotOrder.end(),
        [&plan](int a, int b) { return plan.slotKeys.at(a) < plan.slotKeys.at(b); });
    return plan;
}

// The times of the cells already converted in a list of rows, with their display texts: a time converts to local time
// through the C library, and the rows of an answer repeat their times (an unset acknowledgement time, the partner's
// alarm time). A hit gives a copy of the very value the converter gave for the same milliseconds.
class TimeCache
{
public:
    struct Entry
    {
        qint64 msecs = 0;
        QVariant value; // invalid: the entry is free
        QString text; // written on first use
        bool hasText = false;
    };

    Entry* find(qint64 msecs)
    {
        Entry& entry = slot(msecs);
        return entry.value.isValid() && entry.msecs == msecs ? &entry : nullptr;
    }
    Entry& add(qint64 msecs, const QVariant& value)
    {
        Entry& entry = slot(msecs);
        entry.msecs = msecs;
        entry.value = value;
        entry.text.clear();
        entry.hasText = false;
        return entry;
    }
    // The display text of a time cell: empty at the epoch.
    static const QString& textOf(Entry& entry)
    {
        if (!entry.hasText) {
            entry.text = entry.msecs == 0 ? QString() : DateTimeText::format(entry.value.toDateTime());
            entry.hasText = true;
        }
        return entry.text;
    }

private:
    Entry& slot(qint64 msecs) { return m_entries[(quint64(msecs) * 0x9E3779B97F4A7C15ULL) >> 58]; }

    std::array<Entry, 64> m_entries;
};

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

// The values of one row by slot (RowPlan::slotKeys); an invalid value is not stored. Between rows every slot is
// invalid: the values are moved into the alarm.
using RowValues = QVector<QVariant>;

void setConverted(
    RowValues& values, int cellIndex, const CellPlan& cell, const Variable* raw, QVariant&& value, TimeCache& times)
{
    QVariant& display = values[2 * cellIndex];
    QVariant& edit = values[2 * cellIndex + 1];
    if (value.type() == QVariant::DateTime) {
        if (cell.time && raw->isA() == TIME_VAR) {
            // The converter's own value for these milliseconds: the cached text is its text.
            const qint64 msecs = msecsOf(raw, QDateTime());
            TimeCache::Entry* cached = times.find(msecs);
            display = TimeCache::textOf(cached ? *cached : times.add(msecs, value));
        } else {
            const QDateTime time = value.toDateTime();
            display = msecsOf(raw, time) == 0 ? QString() : DateTimeText::format(time);
        }
        edit = std::move(value);
    } else if (cell.kind == CellPlan::Direction) {
        display = value.toBool() ? QStringLiteral("CAME") : QStringLiteral("WENT");
        edit = std::move(value);
    } else if (cell.kind == CellPlan::AckState) {
        display = value.toInt() < 1 ? QStringLiteral("No") : QStringLiteral("Yes");
        edit = std::move(value);
    } else {
        display = std::move(value);
    }
}

// The cell converted by its property's converter; a time met before in these rows from the cache.
QVariant convertCell(const QueryBuilder* log, const CellPlan& cell, const Variable* value, TimeCache& times)
{
    if (cell.time && value->isA() == TIME_VAR) {
        const auto* time = static_cast<const TimeVar*>(value);
        if (const TimeCache::Entry* cached = times.find(qint64(time->getSeconds()) * 1000 + time->getMilli()))
            return cached->value;
    }
    return cell.prop->fromVariable(log, value);
}

QSharedPointer<AlarmInstance> parseRow(
    const QueryBuilder* log, const RowPlan& plan, DynVar* row, TimeCache& times, RowValues& values)
{
    const Variable* time = cellValue(row, 1);
    if (!time || time->isA() != EXTTIME_VAR)
        return QSharedPointer<AlarmInstance>();
    const auto* alertTime = static_cast<const ExtTimeVar*>(time);
    auto alarm = QSharedPointer<AlarmInstance>::create(log, AlarmIdent::create(*alertTime), Constants::Online);
    // The alarm's own time is the same conversion as a time cell of the same milliseconds: a partner time is often
    // the alarm time of another row.
    const qint64 alertMsecs = qint64(alertTime->getSeconds()) * 1000 + qint64(alertTime->getNanoSeconds()) / 1000000;
    if (!times.find(alertMsecs))
        times.add(alertMsecs, alarm->getIdent().getTime(Qt::EditRole));
    // A display value per cell, raw values for direction, acknowledgement and times, and the computed ones: as
    // much as most alarms need, so the array is allocated once (and small enough for the allocator's fast bins).
    alarm->reserve(plan.cells.size() + 11);

    values.resize(plan.slotKeys.size());
    QDateTime partnerTime;
    qint64 partnerMsecs = 0;
    int partnerCount = 0;
    unsigned index = 2;
    for (int c = 0; c < plan.cells.size(); ++c) {
        const CellPlan& cell = plan.cells.at(c);
        // Every attribute owns its cell, converted or not, so a bad cell never shifts the others.
        const Variable* value = cellValue(row, index++);
        QVariant converted = value ? convertCell(log, cell, value, times) : QVariant();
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
        setConverted(values, c, cell, value, std::move(converted), times);
    }
    for (const int slot : plan.slotOrder) {
        QVariant& slotValue = values[slot];
        if (slotValue.isValid())
            alarm->appendInOrder(plan.slotKeys.at(slot), std::move(slotValue));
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
    TimeCache times;
    RowValues values;
    int count = 0;
    for (unsigned r = 1; r < rows->getNumberOfItems(); ++r) {
        Variable* row = rows->getAt(r);
        if (!row || row->isA() != DYNANYTYPE_VAR)
            continue;
        const QSharedPointer<AlarmInstance> alarm = parseRow(log, plan, static_cast<DynVar*>(row), times, values);
        MSG_DEBUG(log) << "Got alarm data: " << (alarm ? alarm->toString() : QStringLiteral("NULL"));
        if (alarm) {
            // Rows mostly come in time order: the hint spares the search then, and is ignored otherwise.
            alarms.insert(alarms.constEnd(), alarm->getIdent(), alarm);
            ++count;
        }
    }
    MSG_DEBUG(log) << "dynDynVar parsed into " << count << " alarms";
}

QSharedPointer<AlarmInstance> parseDynVar(const QSharedPointer<QueryBuilder>& builder, DynVar* row)
{
    TimeCache times;
    RowValues values;
    return parseRow(builder.data(), planRows(*builder), row, times, values);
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
