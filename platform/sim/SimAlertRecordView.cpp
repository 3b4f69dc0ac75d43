/*
 * Adapts one stored alert to the interface the query evaluator reads: names and attributes are the
 * ones fixed in the record, while comment and alias are looked up in the project at each call and
 * may have changed since the alert was made.
 */
#include "SimAlertRecordView.h"

#include "SimAlertRecord.h"
#include "SimProject.h"

namespace {

// Drops config and detail, so that the alert of range 2 leads back to its element.
DpIdentifier elementOf(const DpIdentifier& alert)
{
    return DpIdentifier(alert.getSystem(), alert.getDp(), alert.getEl());
}

} // namespace

SimAlertRecordView::SimAlertRecordView(const SimAlertRecord* record, const SimProject* project)
    : m_record(record)
    , m_project(project)
{
}

QVariant SimAlertRecordView::attributeValue(AlertAttribute::Id id) const
{
    return m_record->attributeValue(id);
}

QString SimAlertRecordView::dpName() const
{
    return m_record->dpName;
}

QString SimAlertRecordView::elementName() const
{
    return m_record->elementName;
}

QString SimAlertRecordView::systemName() const
{
    return m_record->systemName;
}

QString SimAlertRecordView::typeName() const
{
    return m_record->typeName;
}

QString SimAlertRecordView::comment() const
{
    // Without a project, or when the element is not found in it, the text is empty.
    const SimElement* element = m_project ? m_project->element(elementOf(m_record->key.id)) : nullptr;
    return element ? element->comment.getText().toQString() : QString();
}

QString SimAlertRecordView::alias() const
{
    const SimElement* element = m_project ? m_project->element(elementOf(m_record->key.id)) : nullptr;
    return element ? element->alias : QString();
}

AlertRecordView::OrderKey SimAlertRecordView::orderKey() const
{
    OrderKey key;
    const SimAlertRecord::Key& alert = m_record->key;
    key.seconds = alert.seconds;
    key.nanoseconds = static_cast<qint32>(alert.nanoseconds);
    key.system = static_cast<quint32>(alert.id.getSystem());
    key.dp = alert.id.getDp();
    // Through quint16 first, so that a negative number is not sign-extended: -1 becomes 65535, not
    // 4294967295.
    key.element = static_cast<quint32>(static_cast<quint16>(alert.id.getEl()));
    key.detail = static_cast<quint32>(static_cast<quint16>(alert.id.getDetail()));
    key.count = alert.count;
    return key;
}
