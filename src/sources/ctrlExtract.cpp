#include "ctrlExtract.h"

#include "AlarmInstance.h"
#include "AlarmProp.h"
#include "PropertyId.h"
#include "QueryBuilder.h"

#include <AnswerGroup.h>
#include <AnyTypeVar.h>
#include <DpHLGroup.h>
#include <DpMsgAnswer.h>
#include <DynVar.h>
#include <ErrClass.h>
#include <ExtTimeVar.h>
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

void setConverted(AlarmInstance& alarm, const QString& id, const QVariant& value)
{
    if (value.type() == QVariant::DateTime) {
        const QDateTime time = value.toDateTime();
        alarm.setProperty(id, time.toMSecsSinceEpoch() == 0 ? QString() : time.toString(AlarmProp::getDateTimeFormat()),
            Qt::DisplayRole, false);
        alarm.setProperty(id, value, Qt::EditRole, false);
    } else if (id == PropertyId::Direction) {
        alarm.setProperty(id, value.toBool() ? QStringLiteral("CAME") : QStringLiteral("WENT"), Qt::DisplayRole, false);
        alarm.setProperty(id, value, Qt::EditRole, false);
    } else if (id == PropertyId::AckState) {
        alarm.setProperty(id, value.toInt() < 1 ? QStringLiteral("No") : QStringLiteral("Yes"), Qt::DisplayRole, false);
        alarm.setProperty(id, value, Qt::EditRole, false);
    } else {
        alarm.setProperty(id, value, Qt::DisplayRole, false);
    }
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
    int count = 0;
    for (unsigned r = 1; r < rows->getNumberOfItems(); ++r) {
        Variable* row = rows->getAt(r);
        if (!row || row->isA() != DYNANYTYPE_VAR)
            continue;
        const QSharedPointer<AlarmInstance> alarm = parseDynVar(builder, static_cast<DynVar*>(row));
        MSG_DEBUG(builder.data()) << "Got alarm data: " << (alarm ? alarm->toString() : QStringLiteral("NULL"));
        if (alarm) {
            alarms.insert(alarm->getIdent(), alarm);
            ++count;
        }
    }
    MSG_DEBUG(builder.data()) << "dynDynVar parsed into " << count << " alarms";
}

QSharedPointer<AlarmInstance> parseDynVar(const QSharedPointer<QueryBuilder>& builder, DynVar* row)
{
    const Variable* time = cellValue(row, 1);
    if (!time || time->isA() != EXTTIME_VAR)
        return QSharedPointer<AlarmInstance>();
    const QueryBuilder* log = builder.data();
    auto alarm = QSharedPointer<AlarmInstance>::create(
        log, AlarmIdent::create(*static_cast<const ExtTimeVar*>(time)), Constants::Online);

    QDateTime partnerTime;
    int partnerCount = 0;
    unsigned cell = 2;
    const QList<AlarmProp> props = builder->getQueryProps();
    for (const AlarmProp& prop : props) {
        if (prop.getAttrName().isEmpty())
            continue;
        // Every attribute owns its cell, converted or not, so a bad cell never shifts the others.
        const Variable* value = cellValue(row, cell++);
        const QVariant converted = value ? prop.fromVariable(log, value) : QVariant();
        if (!converted.isValid()) {
            MSG_CRITICAL(log) << "Error during conversion of attribute " << prop.getAttrName();
            continue;
        }
        const QString& id = prop.getPropertyId();
        if (id == PropertyId::PartnerTime)
            partnerTime = converted.toDateTime();
        else if (id == PropertyId::PartnerTimeIdx)
            partnerCount = converted.toInt();
        setConverted(*alarm, id, converted);
    }
    if (partnerTime.isValid() && partnerTime.toSecsSinceEpoch() > 0)
        alarm->setPartnerId(AlarmIdent::create(alarm->getIdent(), partnerTime, partnerCount));
    alarm->postProcess(Constants::Online);
    return alarm;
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
