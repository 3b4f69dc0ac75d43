#pragma once

#include "AlertRecordView.h"

class SimProject;
struct SimAlertRecord;

// An alert record as the query evaluator sees it: attributes from the record, comment and alias live from the
// element in the project. Both are read, not owned; UI thread (the project is read without its lock).
class SimAlertRecordView : public AlertRecordView
{
public:
    SimAlertRecordView() = default;
    SimAlertRecordView(const SimAlertRecord* record, const SimProject* project);

    const SimAlertRecord* record() const { return m_record; }

    QVariant attributeValue(AlertAttribute::Id id) const override;
    QString dpName() const override;
    QString elementName() const override;
    QString systemName() const override;
    QString typeName() const override;
    QString comment() const override;
    QString alias() const override;
    OrderKey orderKey() const override;

private:
    const SimAlertRecord* m_record = nullptr; // not owned
    const SimProject* m_project = nullptr; // not owned
};
