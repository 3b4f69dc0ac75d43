#pragma once

#include "ActionAccessUser.h"
#include "AlarmModelsExport.h"
#include "SourceUi.h"

class SystemSelectionTable;
class TimeRangeEditor;

namespace Ui {
class SourceUiLong;
}

// The one-line source panel of the default source-and-filter panel: a live/history selector; in history mode the
// time-range and system popups, the state, time spent and counts of the running query and its Abort button; the
// ">>>>" marker while the selection differs from the applied filter; and the Apply button. The whole panel follows
// the named action "sourceControl", the selector "switchSourceMode".
//
// UI thread only: the screen's calls and the one-second state timer. Owns its form and the time range popup; the
// system popup is a child widget.
class ALARMMODELS_EXPORT SourceUiLong : public SourceUi, public ActionAccessUser
{
    Q_OBJECT

public:
    SourceUiLong(const AlarmScreenConfiguration& configuration, QWidget* parent);
    ~SourceUiLong() override;

    void setTimeSpec(Qt::TimeSpec spec) override;
    // Also writes the selected systems, which turns the filter's data point list off.
    void addToFilter(const SourceAndFilter& filter) const override;
    void compareWithFilter(const SourceAndFilter& filter, bool applied) override;
    // An unknown system gives the system popup's error text and changes nothing.
    QString prepareArchiveMode(const QDateTime& start, const QDateTime& end, const QStringList& systems) override;
    void prepareOnlineMode() override;
    void displayFilterModified(bool equal) override;
    void displaySourceState(Constants::SourceState state) override;
    void displaySourceCounts(unsigned int totalRead, unsigned int matching) override;
    void setMayApplySettings(bool may) override;

    Constants::SourceMode getSourceMode() const { return m_sourceMode; }
    // The mode "History" stands for: the archive source of the configuration.
    Constants::SourceMode getHistoryMode() const { return m_historyMode; }

private slots:
    void sourceModeIndexActivated(int index);
    void timeRangeChanged(TimeRange timeRange);
    void systemSelectionChanged(int nSelected, int nTotal);
    void sourceButtonClicked();
    void stateTimerTick();

private:
    void setNewMode(Constants::SourceMode mode);
    void setWidgetVisibilityForMode(Constants::SourceMode mode);
    void displayTimeRange();

    const Constants::SourceMode m_historyMode;
    Ui::SourceUiLong* m_ui;
    SystemSelectionTable* m_systemSelection; // child widget
    TimeRangeEditor* m_timeRangeEditor; // owned
};
