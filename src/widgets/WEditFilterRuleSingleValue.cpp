/*
 * Offers a list of values of which one, or none, becomes the filter. Index 0 stands for no filter
 * throughout: each filling of the list puts that item first, getFilter() returns null for it, and
 * setFilter() falls back to it. A change of the current item, by the user or by code, runs
 * filterItemSelected(), which reports the text and then the filter change.
 */
#include "WEditFilterRuleSingleValue.h"

#include "ValueFilterSingleValue.h"
#include "ui_WEditFilterRuleSelectText.h"

// Shared base of the two public constructors: it sets up the form and the connection, and they
// fill the list.
WEditFilterRuleSingleValue::WEditFilterRuleSingleValue(
    const WildcardConfig& wildcards, const QString& columnId, Constants::ValueSource source, QWidget* parent)
    : WFilter(wildcards, columnId, source, parent)
    , m_ui(new Ui::WEditFilterRuleSelectText)
{
    m_ui->setupUi(this);
    connect(m_ui->choiceList, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &WEditFilterRuleSingleValue::filterItemSelected);
}

WEditFilterRuleSingleValue::WEditFilterRuleSingleValue(const WildcardConfig& wildcards, const QString& columnId,
    Constants::ValueSource source, const QList<QPair<QString, QVariant>>& items, QWidget* parent)
    : WEditFilterRuleSingleValue(wildcards, columnId, source, parent)
{
    // Clears whatever items the form brings along, so that the "no filter" item really gets index
    // 0.
    m_ui->choiceList->clear();
    addFirstItem();
    for (const QPair<QString, QVariant>& item : items)
        m_ui->choiceList->addItem(item.first, item.second);
}

WEditFilterRuleSingleValue::WEditFilterRuleSingleValue(const WildcardConfig& wildcards, const QString& columnId,
    Constants::ValueSource source, const QStringList& items, QWidget* parent)
    : WEditFilterRuleSingleValue(wildcards, columnId, source, parent)
{
    m_ui->choiceList->clear();
    addFirstItem();
    for (const QString& item : items)
        m_ui->choiceList->addItem(item, item);
}

WEditFilterRuleSingleValue::~WEditFilterRuleSingleValue()
{
    delete m_ui;
}

void WEditFilterRuleSingleValue::addFirstItem()
{
    const QString label
        = m_wildcardConfig.isAlwaysShowNonEmpty() ? QString(m_wildcardConfig.getMatchZeroOrMoreChars()) : QString();
    m_ui->choiceList->addItem(label, QVariant());
}

QSharedPointer<ValueFilter> WEditFilterRuleSingleValue::getFilter(bool matchCase)
{
    const int index = m_ui->choiceList->currentIndex();
    // Covers index -1 of an empty list as well as item 0.
    if (index <= 0)
        return QSharedPointer<ValueFilter>();
    auto filter = QSharedPointer<ValueFilterSingleValue>::create(m_wildcardConfig, m_columnId, m_source, matchCase);
    filter->setFilterValue(m_ui->choiceList->itemData(index, Qt::UserRole));
    if (filter->isEmpty())
        return QSharedPointer<ValueFilter>();
    return filter;
}

bool WEditFilterRuleSingleValue::setFilter(const QSharedPointer<ValueFilter>& filter, bool, QString& error)
{
    if (!isPropertyMatch(filter, error))
        return false;
    const QSharedPointer<ValueFilterSingleValue> single = filter.dynamicCast<ValueFilterSingleValue>();
    if (!single)
        return false;
    int found = 0;
    // Starts at 1 to leave out the "no filter" item, so 0 can double as "not found". With equal
    // values the first one wins.
    for (int i = 1; i < m_ui->choiceList->count(); ++i) {
        if (m_ui->choiceList->itemData(i, Qt::UserRole) == single->getFilterValue()) {
            found = i;
            break;
        }
    }
    if (found == 0) {
        MSG_WARNING(this) << "WEditFilterRuleSingleValue for '" << m_columnId << "': filter value not found "
                          << single->toString();
    }
    m_ui->choiceList->setCurrentIndex(found);
    return true;
}

void WEditFilterRuleSingleValue::setMatchCase(bool) { }

void WEditFilterRuleSingleValue::setCompletionStrings(const QStringList& completions)
{
    // Text and index must be read before clear(), which drops both.
    const QString chosenText = m_ui->choiceList->currentText();
    const int chosenIndex = m_ui->choiceList->currentIndex();
    m_ui->choiceList->clear();
    addFirstItem();
    for (const QString& value : completions)
        m_ui->choiceList->addItem(value, value);
    // The index check keeps the label of item 0 from being looked up as if it were a chosen value.
    if (chosenIndex > 0 && !completions.isEmpty()) {
        const int position = completions.indexOf(chosenText);
        // The shift by one makes room for item 0: with "B" chosen and new completions "B", "C",
        // indexOf() gives 0 and item 1 is selected. A text no longer offered leaves item 0
        // current.
        if (position >= 0)
            m_ui->choiceList->setCurrentIndex(position + 1);
    }
}

void WEditFilterRuleSingleValue::filterItemSelected(int index)
{
    // While the list is refilled this also runs with -1 and 0; both report an empty text.
    const QString text = index > 0 ? m_ui->choiceList->currentText() : QString();
    emit filterTextChanged(m_columnId, text);
    emit filterChanged();
}
