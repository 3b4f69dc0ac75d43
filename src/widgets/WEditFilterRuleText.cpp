/*
 * Edits a text filter as a table with one rule per row: the pattern in column 0, a button with the
 * match method in column 1 and a checkable exclude button in column 2. New rows, whether added by
 * the user or by setFilter(), are made by addRule(), and getFilter() reads the rows back into a
 * new filter. The chosen method is kept as a property on the row's button, so removing a row needs
 * no other bookkeeping. Changes to the rules are announced with filterChanged().
 */
#include "WEditFilterRuleText.h"

#include "ui_WEditFilterRuleText.h"

#include <QAction>
#include <QActionGroup>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace {

// Name of the dynamic property with the method number of a row. The button's text is only its
// display; addFilterOfRow() reads this property.
const char* const SelectedIndexProperty = "selectedIndex";

} // namespace

// The position in m_methodNames is the method number: 0 shows "Ex", 1 "W*" and 2 "RE". The menu
// texts in createToolButton() must keep the same order.
WEditFilterRuleText::WEditFilterRuleText(
    const WildcardConfig& wildcards, const QString& columnId, Constants::ValueSource source, QWidget* parent)
    : WFilter(wildcards, columnId, source, parent)
    , m_ui(new Ui::WEditFilterRuleText)
    , m_methodNames { QStringLiteral("Ex"), QStringLiteral("W*"), QStringLiteral("RE") }
{
    m_ui->setupUi(this);
    QHeaderView* header = m_ui->tableWidget->horizontalHeader();
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    m_ui->tableWidget->setRowCount(0);

    connect(m_ui->btnAdd, &QPushButton::clicked, this, &WEditFilterRuleText::addRule);
    connect(m_ui->btnDel, &QPushButton::clicked, this, &WEditFilterRuleText::deleteRules);
    connect(m_ui->tableWidget, &QTableWidget::itemSelectionChanged, this, &WEditFilterRuleText::selectionChanged);
    // Reports changes to the pattern items only. The widgets in columns 1 and 2 are not table
    // items, so they need connections of their own.
    connect(m_ui->tableWidget, &QTableWidget::cellChanged, this, &WEditFilterRuleText::cellDataChanged);
}

WEditFilterRuleText::~WEditFilterRuleText()
{
    delete m_ui;
}

// Appends a row with an empty pattern, the default method and exclude off. Until the pattern is
// filled in, getFilter() returns null for the whole table.
void WEditFilterRuleText::addRule(bool)
{
    QTableWidget* table = m_ui->tableWidget;
    const int row = table->rowCount();
    table->insertRow(row);

    auto* pattern = new QTableWidgetItem();
    pattern->setToolTip(tr("Double-click to set filter pattern"));
    table->setItem(row, 0, pattern);
    table->setCellWidget(row, 1, createToolButton());

    auto* exclude = new QPushButton(QStringLiteral("\u2260"));
    exclude->setCheckable(true);
    exclude->setToolTip(tr("Exclude"));
    exclude->setMaximumWidth(36);
    // The exclude flag is part of the filter: without this the editor would look applied after a toggle.
    connect(exclude, &QPushButton::toggled, this, &WEditFilterRuleText::filterChanged);
    // The table takes ownership of the cell widgets and deletes them with the row.
    table->setCellWidget(row, 2, exclude);

    emit filterChanged();
}

QToolButton* WEditFilterRuleText::createToolButton()
{
    auto* button = new QToolButton();
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonFollowStyle);
    button->setArrowType(Qt::NoArrow);
    button->setMinimumWidth(48);
    button->setToolTip(tr("Filter-matching method"));

    // Made a child of the button because setMenu() does not take ownership; this way the menu goes
    // when the row is removed.
    auto* menu = new QMenu(button);
    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    const QStringList texts { tr("Exact Match"), tr("Wildcard"), tr("Regular Expression") };
    for (int method = 0; method < texts.size(); ++method) {
        // The parent must be the button and not the menu: ruleMatchMethodChanged() finds the row's
        // button through entry->parent().
        auto* entry = new QAction(texts.at(method), button);
        entry->setCheckable(true);
        entry->setData(method);
        group->addAction(entry);
        menu->addAction(entry);
        // triggered comes from the user's choice and not from setChecked(), so showMethod() can
        // tick entries without running the slot.
        connect(entry, &QAction::triggered, this, &WEditFilterRuleText::ruleMatchMethodChanged);
    }
    button->setMenu(menu);
    // Has to follow setMenu(), since showMethod() ticks the matching entry in the button's menu.
    showMethod(button, m_defaultMethod);
    return button;
}

// Puts text, property and ticked entry in line with `method` without emitting filterChanged(). A
// number outside the name list gives an empty text and leaves no entry ticked.
void WEditFilterRuleText::showMethod(QToolButton* button, int method)
{
    button->setText(m_methodNames.value(method));
    button->setProperty(SelectedIndexProperty, method);
    if (button->menu()) {
        for (QAction* entry : button->menu()->actions())
            entry->setChecked(entry->data().toInt() == method);
    }
}

void WEditFilterRuleText::ruleMatchMethodChanged(bool)
{
    auto* entry = qobject_cast<QAction*>(sender());
    if (!entry) {
        MSG_CRITICAL(this) << "ruleMatchMethodChanged slot sender is not a QAction.";
        return;
    }
    auto* button = qobject_cast<QToolButton*>(entry->parent());
    if (!button)
        return;
    const int method = entry->data().toInt();
    // Compared before the property is overwritten below. Picking the current entry again also
    // triggers the slot but must not count as a change. Going from 1 to "Regular Expression" (data
    // 2) shows "RE", stores 2 and emits.
    const bool changed = button->property(SelectedIndexProperty).toInt() != method;
    button->setText(m_methodNames.value(method));
    button->setToolTip(entry->text());
    button->setProperty(SelectedIndexProperty, method);
    // The method is part of the filter: without this the editor would look applied after a change.
    if (changed)
        emit filterChanged();
}

void WEditFilterRuleText::cellDataChanged(int, int)
{
    emit filterChanged();
}

void WEditFilterRuleText::selectionChanged()
{
    m_ui->btnDel->setEnabled(m_ui->tableWidget->selectionModel()->hasSelection());
}

void WEditFilterRuleText::deleteRules(bool)
{
    // Sorted by top row because selectedRanges() promises no order. Two ranges that cover separate
    // cells of one row share a key, so that row is removed once.
    QMap<int, QTableWidgetSelectionRange> byTop;
    for (const QTableWidgetSelectionRange& range : m_ui->tableWidget->selectedRanges())
        byTop.insert(range.topRow(), range);
    // Bottom up, so that the rows of the ranges still to go keep their numbers.
    for (auto it = byTop.constEnd(); it != byTop.constBegin();) {
        // Steps back before use, as constEnd() lies past the last range. With rows 1, 3 and 4
        // selected, the order of removal is 4, 3, 1.
        --it;
        for (int row = it.value().bottomRow(); row >= it.value().topRow(); --row)
            m_ui->tableWidget->removeRow(row);
    }
    emit filterChanged();
}

// Returns null both for an empty table and when one row cannot be used, so a single unfinished row
// withholds the other rules too.
QSharedPointer<ValueFilter> WEditFilterRuleText::getFilter(bool matchCase)
{
    const int rows = m_ui->tableWidget->rowCount();
    if (rows == 0)
        return QSharedPointer<ValueFilter>();
    auto filter = QSharedPointer<ValueFilterText>::create(m_wildcardConfig, m_columnId, m_source, matchCase);
    for (int row = 0; row < rows; ++row) {
        if (!addFilterOfRow(row, filter.data()))
            return QSharedPointer<ValueFilter>();
    }
    return filter;
}

bool WEditFilterRuleText::addFilterOfRow(int row, ValueFilterText* filter)
{
    QTableWidget* table = m_ui->tableWidget;
    const QTableWidgetItem* pattern = table->item(row, 0);
    if (!pattern) {
        MSG_INFO(this) << "Cannot create filter, no QTableWidgetItem found for row " << row;
        return false;
    }
    if (pattern->text().isEmpty()) {
        MSG_INFO(this) << "Cannot create filter, text field empty in row " << row;
        return false;
    }
    const auto* method = qobject_cast<QToolButton*>(table->cellWidget(row, 1));
    if (!method) {
        MSG_CRITICAL(this) << "Expected cellWidget to be a QToolButton in row " << row;
        return false;
    }
    const auto* exclude = qobject_cast<QPushButton*>(table->cellWidget(row, 2));
    if (!exclude) {
        MSG_CRITICAL(this) << "Expected cellWidget to be a QPushButton in row " << row;
        return false;
    }
    // A refusal by addItem() counts like an unusable row and makes getFilter() return null.
    return filter->addItem(pattern->text(), method->property(SelectedIndexProperty).toInt(), exclude->isChecked());
}

bool WEditFilterRuleText::setFilter(const QSharedPointer<ValueFilter>& filter, bool, QString& error)
{
    if (!isPropertyMatch(filter, error))
        return false;
    const QSharedPointer<ValueFilterText> text = filter.dynamicCast<ValueFilterText>();
    if (!text)
        return false;
    // Done only after the checks above, so a filter of another kind leaves the rows alone. If a
    // row fails later on, those added before it stay in the table.
    m_ui->tableWidget->setRowCount(0);
    for (const ValueFilterTextItem& item : text->getItems()) {
        if (!addRowOfFilter(item))
            return false;
    }
    return true;
}

bool WEditFilterRuleText::addRowOfFilter(const ValueFilterTextItem& item)
{
    addRule();
    QTableWidget* table = m_ui->tableWidget;
    // addRule() appends, so the new row is the last one: with two rows before the call, rowCount()
    // is now 3 and the row is 2.
    const int row = table->rowCount() - 1;
    QTableWidgetItem* pattern = table->item(row, 0);
    if (!pattern) {
        MSG_INFO(this) << "Cannot add row for filter filter, no QTableWidgetItem found for row " << row;
        return false;
    }
    auto* method = qobject_cast<QToolButton*>(table->cellWidget(row, 1));
    if (!method) {
        MSG_CRITICAL(this) << "Cannot add row for filter, expected cellWidget to be a QToolButton in row " << row;
        return false;
    }
    auto* exclude = qobject_cast<QPushButton*>(table->cellWidget(row, 2));
    if (!exclude) {
        MSG_CRITICAL(this) << "Cannot add row for filter, expected cellWidget to be a QPushButton in row " << row;
        return false;
    }
    pattern->setText(item.getText());
    showMethod(method, int(item.getMatchMethod()));
    exclude->setChecked(item.isNegate());
    return true;
}
