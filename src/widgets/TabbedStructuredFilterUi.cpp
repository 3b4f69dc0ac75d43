/*
 * Edits a filter as a row of tabs, one rule set in each, followed by a last "plus" tab that adds
 * another. displayFilter() replaces the tabs with those of a given filter, and getFilter() gathers
 * the tabs back into one. Edits, additions and removals are announced with
 * structuredFilterChanged(), while applyStructuredFilter() carries the gathered filter out. Code
 * here relies on the plus tab staying last: its index is both the place for a new tab and the
 * number of filter tabs.
 */
#include "TabbedStructuredFilterUi.h"

#include "CompletionSource.h"
#include "EwoActions.h"
#include "FilterRuleContainer.h"
#include "SingleFilterTab.h"
#include "WildcardConfig.h"
#include "ui_TabbedStructuredFilterUi.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPalette>
#include <QStyle>
#include <QTabBar>

TabbedStructuredFilterUi::TabbedStructuredFilterUi(const AlarmScreenConfiguration& configuration, QWidget* parent)
    : StructuredFilterUi(configuration, parent)
    , m_ui(new Ui::TabbedStructuredFilterUi)
{
    m_ui->setupUi(this);
    m_ui->buttonApply->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    // It applies what the source panel's Apply applies, the source included: the same words say so.
    m_ui->buttonApply->setToolTip(QStringLiteral("Apply source/filter to model"));
    const QColor white(255, 255, 255);
    const QColor lightYellow(255, 255, 192);
    // The hint gets a light yellow background in all colour groups and stays hidden until
    // displayFilterModified() finds a difference.
    QPalette palette = m_ui->labelFilterModified->palette();
    palette.setColor(QPalette::Active, QPalette::Base, white);
    palette.setColor(QPalette::Disabled, QPalette::Base, white);
    palette.setColor(QPalette::Inactive, QPalette::Base, lightYellow);
    for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
        palette.setColor(group, QPalette::Window, lightYellow);
    }
    m_ui->labelFilterModified->setPalette(palette);
    m_ui->labelFilterModified->hide();

    connect(m_ui->buttonApply, &QToolButton::clicked, this, &TabbedStructuredFilterUi::applyButtonClicked);
    connect(m_ui->buttonFilterMenu, &QToolButton::clicked, this, &TabbedStructuredFilterUi::filterButtonClicked);
    // The click is used rather than a change of the current tab: it also comes when the plus tab
    // is already current, and it does not come when code selects or removes tabs.
    connect(m_ui->tabWidget, &QTabWidget::tabBarClicked, this, &TabbedStructuredFilterUi::tabButtonClicked);
    connect(m_ui->tabWidget, &QTabWidget::tabCloseRequested, this, &TabbedStructuredFilterUi::delFilterTab);

    // The page is a plain label on purpose: it fails the cast to SingleFilterTab, which is how
    // filterTabs() and the delete methods recognise the plus tab.
    const int index = m_ui->tabWidget->addTab(new QLabel, QIcon(QStringLiteral(":vrel/icons/plus.png")), QString());
    m_ui->tabWidget->setTabToolTip(index, tr("Add filter set"));
    QTabBar* const bar = m_ui->tabWidget->tabBar();
    // The style decides on which side the close button sits, so both are tried. Shrunk to nothing,
    // it cannot be clicked, and the plus tab offers no closing.
    for (const QTabBar::ButtonPosition side : { QTabBar::LeftSide, QTabBar::RightSide }) {
        if (QWidget* const button = bar->tabButton(index, side)) {
            button->resize(0, 0);
        }
    }
}

TabbedStructuredFilterUi::~TabbedStructuredFilterUi()
{
    delete m_ui;
}

QList<QWidget*> TabbedStructuredFilterUi::getTabGroups() const
{
    return { m_ui->tabWidget, m_ui->buttonContainer };
}

void TabbedStructuredFilterUi::connectedSystemsChanged(const QStringList& systems)
{
    // Remembered because tabs added later ask for their completions with this list, and arriving
    // completions are handed on together with it.
    m_connectedSystems = systems;
    m_completionSource->systemConnectionChanged(this, systems);
}

SourceAndFilter TabbedStructuredFilterUi::getFilter()
{
    QList<FilterRuleSet> sets;
    // The sets follow the tab order from left to right, and all share the one match-case setting.
    for (SingleFilterTab* tab : filterTabs()) {
        sets.append(tab->getFilterSet(m_matchCase));
    }
    return SourceAndFilter(new FilterRuleContainer(WildcardConfig(this), sets, m_matchCase));
}

WFilter::FilterDisplayResult TabbedStructuredFilterUi::displayFilter(
    const SourceAndFilter& filter, StructuredFilterUi::FilterType type, QString& error)
{
    // Runs from the last filter tab down, so the indexes still to be visited stay valid; the plus
    // tab is left in place.
    for (int index = addTabIndex() - 1; index >= 0; --index) {
        delFilterTabConfirmed(index);
    }
    // Deleting does not always bring the counter to 0: with tabs 1 and 3 left and the counter at
    // 3, removing 3 gives 2 and removing 1 changes nothing. The reset makes the new tabs count
    // from 1 again.
    m_tabCounter = 0;
    m_matchCase = false;
    WFilter::FilterDisplayResult result = WFilter::FilterDisplayed;
    if (!filter) {
        addFilterTab();
    } else {
        m_matchCase = filter->isMatchCase();
        for (const FilterRuleSet& set : filter->getRuleSets()) {
            addFilterTab();
            // The new tab was inserted just before the plus tab, so it is found there, and its
            // type is known without a checked cast.
            const int index = addTabIndex() - 1;
            auto* const tab = static_cast<SingleFilterTab*>(m_ui->tabWidget->widget(index));
            switch (tab->displayRuleSet(set, m_matchCase, error)) {
            case WFilter::FilterDisplayed:
                break;
            case WFilter::FilterPartlyDisplayed:
                result = WFilter::FilterPartlyDisplayed;
                break;
            case WFilter::FilterNotDisplayed:
                delFilterTabConfirmed(index);
                result = WFilter::FilterPartlyDisplayed;
                break;
            case WFilter::FilterDisplayError:
                // Leaves at once without applying anything; the tabs built so far stay, and the
                // text in error is for the caller.
                return WFilter::FilterDisplayError;
            }
        }
        // Reached with no tabs when the filter had no sets or none could be shown. An empty tab is
        // added either way, so the user has something to edit.
        if (filterTabs().isEmpty()) {
            addFilterTab();
            // Sets were there but none could be shown: applying the empty filter instead would hide that.
            if (!filter->isEmpty()) {
                return WFilter::FilterNotDisplayed;
            }
        }
    }
    // Applies what the tabs now hold, not the filter passed in. After a partial display, the parts
    // that could not be shown are therefore not applied.
    emit applyStructuredFilter(getFilter(), type);
    return result;
}

QStringList TabbedStructuredFilterUi::getInputErrors() const
{
    QStringList errors;
    for (const SingleFilterTab* tab : filterTabs())
        errors += tab->getInputErrors();
    return errors;
}

void TabbedStructuredFilterUi::compareWithFilter(const SourceAndFilter& applied, bool)
{
    displayFilterModified(getFilter().isEqual(applied));
}

void TabbedStructuredFilterUi::displayFilterModified(bool equal)
{
    // While settings may not be applied, the hint keeps whatever state it had.
    if (mayApplySettings()) {
        m_ui->labelFilterModified->setVisible(!equal);
    }
}

void TabbedStructuredFilterUi::processNewCompletions(
    void* consumer, const QSharedPointer<FilterCompletions>& completions)
{
    // Null or this editor as consumer addresses all tabs, otherwise a single one. The pointer is
    // just compared, never dereferenced, so it need not belong to a living tab.
    const bool everyTab = consumer == nullptr || consumer == static_cast<void*>(this);
    for (SingleFilterTab* tab : filterTabs()) {
        if (everyTab || consumer == static_cast<void*>(tab)) {
            tab->completionsReady(completions, m_connectedSystems);
        }
    }
}

void TabbedStructuredFilterUi::addFilterTab()
{
    ++m_tabCounter;
    auto* const tab = new SingleFilterTab(this, static_cast<unsigned int>(m_tabCounter), this);
    // Starts empty; configure() fills it with the properties whose completions are requested
    // below.
    QStringList properties;
    tab->configure(m_configuration, m_completionSource, properties);
    connect(tab, &SingleFilterTab::newName, this, &TabbedStructuredFilterUi::updateTabName);
    connect(tab, &SingleFilterTab::filterChanged, this, &StructuredFilterUi::structuredFilterChanged);
    // Taking the plus tab's place pushes that tab one to the right: with two filter tabs the new
    // one gets index 2 and the plus tab moves to 3.
    const int index = addTabIndex();
    m_ui->tabWidget->insertTab(index, tab, tab->getName());
    m_ui->tabWidget->setCurrentIndex(index);
    // Requested after the insertion, because processNewCompletions() reaches just the tabs in the
    // widget; an answer that came at once would otherwise be lost.
    for (const QString& property : properties) {
        m_completionSource->requestCompletions(tab, property, m_connectedSystems);
    }
    emit structuredFilterChanged();
}

void TabbedStructuredFilterUi::tabButtonClicked(int index)
{
    // A click beside the tabs reports -1, and clicks on filter tabs merely switch to them.
    if (index >= 0 && index == addTabIndex()) {
        addFilterTab();
    }
}

void TabbedStructuredFilterUi::delFilterTab(int index)
{
    // Keeps the plus tab from being deleted; an index out of range has no page and ends here too.
    if (qobject_cast<SingleFilterTab*>(m_ui->tabWidget->widget(index)) == nullptr) {
        return;
    }
    const QMessageBox::StandardButton answer = QMessageBox::question(this, tr("Delete Filter?"),
        tr("Are you sure you want to delete '%1'?\n\nThis action cannot be undone.")
            .arg(m_ui->tabWidget->tabText(index)),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
    if (answer == QMessageBox::Yes) {
        delFilterTabConfirmed(index);
    }
}

void TabbedStructuredFilterUi::delFilterTabConfirmed(int index)
{
    auto* const tab = qobject_cast<SingleFilterTab*>(m_ui->tabWidget->widget(index));
    if (tab == nullptr) {
        return;
    }
    // The tab may be the sender of the signal that led here, so it goes with the event loop (or with the editor);
    // until then it takes no further part: no filter, no names, no completions.
    tab->disconnect(this);
    // A number is given back only if it was the latest: after tabs 1, 2 and 3, closing 3 lets the
    // next tab be 3 again, while closing 2 makes the next one 4, so no two tabs share a number.
    if (static_cast<int>(tab->getFilterNumber()) == m_tabCounter) {
        --m_tabCounter;
    }
    // Takes the page out of the widget without deleting it, hence the deleteLater() that follows.
    m_ui->tabWidget->removeTab(index);
    tab->deleteLater();
    // If the plus tab has moved into the freed index, the last filter tab was removed, and the
    // plus page could become current. The tab before it is chosen instead: with filters at 0 and
    // 1, removing 1 selects 0. With no filter tab left there is nothing to choose.
    if (index == addTabIndex() && m_ui->tabWidget->count() > 1) {
        m_ui->tabWidget->setCurrentIndex(index - 1);
    }
    emit structuredFilterChanged();
}

void TabbedStructuredFilterUi::updateTabName(SingleFilterTab* tab, QString name)
{
    const int index = m_ui->tabWidget->indexOf(tab);
    // A tab that is not in the widget has index -1 and gets no text, but the change is still
    // announced.
    if (index >= 0) {
        m_ui->tabWidget->setTabText(index, name);
    }
    emit structuredFilterChanged();
}

void TabbedStructuredFilterUi::applyButtonClicked()
{
    emit applyStructuredFilter(getFilter(), UserFilter);
}

void TabbedStructuredFilterUi::filterButtonClicked()
{
    QMenu menu;
    QAction* const matchCase = addMenuAction(&menu, QString(), QStringLiteral("Match case"), QString());
    matchCase->setCheckable(true);
    matchCase->setChecked(m_matchCase);
    menu.addSeparator();

    // Actions that are not offered stay null. The dismissed menu, also null, is handled before the
    // comparisons below, so a missing action can never be taken for the chosen one.
    QAction* clear = nullptr;
    QAction* empty = nullptr;
    QAction* toDefault = nullptr;
    // The choice between empty and default is offered only where a default is in use and differs
    // from the basic filter; otherwise both would lead to the same result and a single Clear is
    // enough.
    if (isUseDefaultFilter() && !getDefaultFilter().isFilterEqual(m_basicFilter)) {
        QMenu* const resetMenu = menu.addMenu(tr("Reset to"));
        empty = resetMenu->addAction(style()->standardIcon(QStyle::SP_DialogDiscardButton), tr("Empty"));
        toDefault = resetMenu->addAction(style()->standardIcon(QStyle::SP_DialogResetButton), tr("Default"));
    } else {
        clear = addMenuAction(&menu, QString(), QStringLiteral("Clear"), QString());
        clear->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    }

    QAction* save = nullptr;
    QAction* load = nullptr;
    // The separator is added if at least one of the two actions is not hidden. The other may then
    // still yield no action, hence the null checks.
    if (getActionState(EwoActions::SaveFilter) != ActionAccess::Hidden
        || getActionState(EwoActions::LoadFilter) != ActionAccess::Hidden) {
        menu.addSeparator();
        save = addMenuAction(&menu, EwoActions::SaveFilter, tr("Save Filter..."), QString());
        if (save != nullptr) {
            save->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
        }
        load = addMenuAction(&menu, EwoActions::LoadFilter, tr("Load Filter..."), QString());
        if (load != nullptr) {
            load->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
        }
    }

    // Blocks until the menu closes. The menu lives on the stack and owns its actions, so the
    // result has to be used before this method ends.
    QAction* const chosen = menu.exec(m_ui->buttonFilterMenu->mapToGlobal(m_ui->buttonFilterMenu->rect().center()));
    if (chosen == nullptr) {
        return;
    }
    if (chosen == matchCase) {
        // Choosing the action has already toggled it, so isChecked() is the new setting.
        setMatchCase(matchCase->isChecked());
    } else if (chosen == clear || chosen == empty) {
        clearFilterToBasic();
    } else if (chosen == toDefault) {
        clearFilterToDefault();
    } else if (chosen == save) {
        emit filterActionRequested(EwoActions::SaveFilter);
    } else if (chosen == load) {
        emit filterActionRequested(EwoActions::LoadFilter);
    }
}

QList<SingleFilterTab*> TabbedStructuredFilterUi::filterTabs() const
{
    QList<SingleFilterTab*> tabs;
    for (int index = 0; index < m_ui->tabWidget->count(); ++index) {
        auto* const tab = qobject_cast<SingleFilterTab*>(m_ui->tabWidget->widget(index));
        // The first page that is no filter tab is the plus tab, and nothing follows it.
        if (tab == nullptr) {
            break;
        }
        tabs.append(tab);
    }
    return tabs;
}

int TabbedStructuredFilterUi::addTabIndex() const
{
    return m_ui->tabWidget->count() - 1;
}
