#pragma once

#include "AlarmModelsExport.h"
#include "ValueFilterText.h"
#include "WFilter.h"

#include <QStringList>

class QToolButton;

namespace Ui {
class WEditFilterRuleText;
}

// Editor of a text filter: a table with one text rule per row (the pattern, a button choosing the match method
// "Ex", "W*" or "RE", and an exclude button). A row without pattern makes the whole editor give no filter.
// setMatchCase is left to derived editors.
//
// Owns its form; the table owns the row buttons. UI thread only.
class ALARMMODELS_EXPORT WEditFilterRuleText : public WFilter
{
    Q_OBJECT

public:
    WEditFilterRuleText(
        const WildcardConfig& wildcards, const QString& columnId, Constants::ValueSource source, QWidget* parent);
    ~WEditFilterRuleText() override;

    QSharedPointer<ValueFilter> getFilter(bool matchCase) override;
    bool setFilter(const QSharedPointer<ValueFilter>& filter, bool matchCase, QString& error) override;

private slots:
    void addRule(bool checked = false);
    void deleteRules(bool checked = false);
    void selectionChanged();
    void ruleMatchMethodChanged(bool checked);
    void cellDataChanged(int row, int column);
    bool addFilterOfRow(int row, ValueFilterText* filter);
    bool addRowOfFilter(const ValueFilterTextItem& item);

private:
    QToolButton* createToolButton();
    // Text, checked entry and "selectedIndex" of a method button.
    void showMethod(QToolButton* button, int method);

    Ui::WEditFilterRuleText* m_ui;
    const QStringList m_methodNames;
    const int m_defaultMethod = ValueFilterTextItem::Wildcard;
};
