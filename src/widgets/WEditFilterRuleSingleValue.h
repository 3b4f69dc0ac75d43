#pragma once

#include "AlarmModelsExport.h"
#include "WFilter.h"

#include <QList>
#include <QPair>
#include <QVariant>

namespace Ui {
class WEditFilterRuleSelectText;
}

// Editor of a single-value filter: a choice from a list. Item 0 means "no filter" (invalid value); its label is the
// zero-or-more wildcard when the configuration asks to show something in empty editors, else empty. Every other item
// has a text and the value the filter compares with.
//
// Owns its form. UI thread only.
class ALARMMODELS_EXPORT WEditFilterRuleSingleValue : public WFilter
{
    Q_OBJECT

public:
    WEditFilterRuleSingleValue(const WildcardConfig& wildcards, const QString& columnId, Constants::ValueSource source,
        const QList<QPair<QString, QVariant>>& items, QWidget* parent);
    // Each text is also the item's value.
    WEditFilterRuleSingleValue(const WildcardConfig& wildcards, const QString& columnId, Constants::ValueSource source,
        const QStringList& items, QWidget* parent);
    ~WEditFilterRuleSingleValue() override;

    QSharedPointer<ValueFilter> getFilter(bool matchCase) override;
    // A value not among the items is logged and shows item 0; still true.
    bool setFilter(const QSharedPointer<ValueFilter>& filter, bool matchCase, QString& error) override;
    void setMatchCase(bool matchCase) override;
    // Replaces the items; the chosen text stays chosen when the new list has it.
    void setCompletionStrings(const QStringList& completions) override;

private slots:
    void filterItemSelected(int index);

private:
    WEditFilterRuleSingleValue(
        const WildcardConfig& wildcards, const QString& columnId, Constants::ValueSource source, QWidget* parent);
    void addFirstItem();

    Ui::WEditFilterRuleSelectText* m_ui;
};
