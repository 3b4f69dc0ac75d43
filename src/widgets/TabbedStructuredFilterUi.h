#pragma once

#include "AlarmModelsExport.h"
#include "StructuredFilterUi.h"

class SingleFilterTab;
class QMenu;

namespace Ui {
class TabbedStructuredFilterUi;
}

// The structured filter editor of the library: one tab (SingleFilterTab) per filter set, a last tab that adds a set,
// and beside them the Apply button, a marker that the edited filter is not the applied one and the filter menu
// (match case, clear or reset to the default filter, save and load).
//
// Tabs are numbered from 1; deleting the last-numbered tab frees its number for the next new tab. A removed tab is
// deleted by the event loop and takes no further part. Owns its form; the tabs are child widgets. UI thread only.
class ALARMMODELS_EXPORT TabbedStructuredFilterUi : public StructuredFilterUi
{
    Q_OBJECT

public:
    TabbedStructuredFilterUi(const AlarmScreenConfiguration& configuration, QWidget* parent);
    ~TabbedStructuredFilterUi() override;

    // The tab widget and the button column.
    QList<QWidget*> getTabGroups() const override;
    void connectedSystemsChanged(const QStringList& systems) override;
    SourceAndFilter getFilter() override;
    WFilter::FilterDisplayResult displayFilter(
        const SourceAndFilter& filter, StructuredFilterUi::FilterType type, QString& error) override;
    void compareWithFilter(const SourceAndFilter& applied, bool) override;
    // Each with the field and the tab's name: "Priority (Filter #1: Include): ...".
    QStringList getInputErrors() const override;
    void displayFilterModified(bool equal) override;

protected:
    void processNewCompletions(void* consumer, const QSharedPointer<FilterCompletions>& completions) override;
    void addFilterTab();

private slots:
    void tabButtonClicked(int index);
    // Asks the user first.
    void delFilterTab(int index);
    void delFilterTabConfirmed(int index);
    void updateTabName(SingleFilterTab* tab, QString name);
    void applyButtonClicked();
    void filterButtonClicked();

private:
    QList<SingleFilterTab*> filterTabs() const;
    int addTabIndex() const;

    Ui::TabbedStructuredFilterUi* m_ui; // owned
    // Number of the filter set tab added last.
    int m_tabCounter = 0;
};
