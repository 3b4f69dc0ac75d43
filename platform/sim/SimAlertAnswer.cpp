/*
 * Turns alert records into the nested value a query answer carries. rows() puts the header first
 * and then one row per record, both following the same attribute list, so a column means the same
 * in each row. fillAnswer and fillGroup wrap that value for a first answer and for a change, under
 * an empty DpIdentifier because the item covers many alerts. fillError builds a group with an
 * error in place of rows.
 */
#include "SimAlertAnswer.h"

#include "AnswerGroup.h"
#include "AnyTypeVar.h"
#include "DpHLGroup.h"
#include "DpMsgAnswer.h"
#include "DynVar.h"
#include "ErrClass.h"
#include "ExtTimeVar.h"
#include "SimAlertRecord.h"
#include "TextVar.h"

namespace {

// Wraps the value in an AnyTypeVar, the item type the rows are created with, and hands it to the
// row.
void appendCell(DynVar* row, Variable* value)
{
    const int appended = row->append(new AnyTypeVar(value));
    Q_ASSERT(appended == 1);
    // Q_ASSERT vanishes in release builds, which would leave the variable unused.
    Q_UNUSED(appended)
}

// The attributes' names as the header row carries them; every update of a flood has a header row.
const QVector<CharString>& headerNames()
{
    // Filled in id order from 0, so an attribute id is also the index of its name.
    static const QVector<CharString> names = [] {
        QVector<CharString> all;
        for (int id = 0; id < AlertAttribute::Count; ++id) {
            all.append(CharString::fromQString(AlertAttribute::name(AlertAttribute::Id(id))));
        }
        return all;
    }();
    return names;
}

DynVar* headerRow(const QVector<AlertAttribute::Id>& attributes)
{
    const QVector<CharString>& names = headerNames();
    DynVar* row = new DynVar(ANYTYPE_VAR);
    appendCell(row, new TextVar("alert"));
    appendCell(row, new TextVar("time"));
    for (AlertAttribute::Id id : attributes) {
        // An id outside the table still gets a cell, with empty text; leaving it out would shift
        // the later columns against the data rows.
        appendCell(row, new TextVar(id >= 0 && id < names.size() ? names.at(id) : CharString()));
    }
    return row;
}

DynVar* alertRow(const QVector<AlertAttribute::Id>& attributes, const SimAlertRecord& record)
{
    DynVar* row = new DynVar(ANYTYPE_VAR);
    appendCell(row, new TextVar(CharString::fromQString(record.alertText())));
    appendCell(
        row, new ExtTimeVar(record.key.id, BC_CTime(record.key.seconds), record.key.nanoseconds, record.key.count));
    for (AlertAttribute::Id id : attributes) {
        // The new variable goes straight into the cell. It is null for the ids Count and Invalid.
        appendCell(row, record.attributeVariable(id));
    }
    return row;
}

} // namespace

DynVar* SimAlertAnswer::rows(
    const QVector<AlertAttribute::Id>& attributes, const QVector<const SimAlertRecord*>& records)
{
    // Its items are dyns of anytype, which makes the whole a DYNDYNANYTYPE_VAR.
    DynVar* rows = new DynVar(DYNANYTYPE_VAR);
    rows->append(headerRow(attributes));
    for (const SimAlertRecord* record : records) {
        rows->append(alertRow(attributes, *record));
    }
    return rows;
}

void SimAlertAnswer::fillAnswer(
    DpMsgAnswer& answer, const QVector<AlertAttribute::Id>& attributes, const QVector<const SimAlertRecord*>& records)
{
    AnswerGroup* group = new AnswerGroup;
    group->appendItem(DpIdentifier(), rows(attributes, records));
    answer.appendGroup(group);
}

void SimAlertAnswer::fillGroup(
    DpHLGroup& group, const QVector<AlertAttribute::Id>& attributes, const QVector<const SimAlertRecord*>& records)
{
    group.appendItem(DpIdentifier(), rows(attributes, records));
}

void SimAlertAnswer::fillError(DpMsgAnswer& answer, const QString& text)
{
    AnswerGroup* group = new AnswerGroup;
    // The text travels inside the error; no item is appended to the group.
    group->setError(ErrClass(ErrClass::PRIO_SEVERE, errorCode, CharString::fromQString(text)));
    answer.appendGroup(group);
}
