#pragma once

#include "AlarmModelsExport.h"
#include "PopupFrame.h"
#include "TimeRange.h"

#include <QDateTime>
#include <QString>

namespace Ui {
class TimeRangeEditor;
}

// Popup editing the time window of a history query: the kind of window, the count of the "last" kinds, and for an
// arbitrary window its start and end, each with a button setting it to the current time; the time zone the times
// are meant in is shown, each time the popup opens as of that moment. Edits its own copy of the range given at
// construction and reports every change with changed(); a range the owner changes later is not pushed back in. Logs
// through its range.
//
// UI thread only. Owns its form and its range; owned by its Qt parent.
class ALARMMODELS_EXPORT TimeRangeEditor : public PopupFrame
{
    Q_OBJECT

public:
    TimeRangeEditor(const TimeRange& range, QWidget* parent);
    ~TimeRangeEditor() override;

    // Shows the times as local time or UTC and refreshes the display; the range takes it when it differs. Emits
    // nothing.
    void setTimeSpec(Qt::TimeSpec spec);

signals:
    void changed(TimeRange range);

protected:
    // The times of a range counted from now are shown as of the opening, not as of the last change.
    void showEvent(QShowEvent* event) override;

private slots:
    void typeSelected(QString text);
    void spinValueChanged(int value);
    void startTimeChanged(QDateTime dateTime);
    void endTimeChanged(QDateTime dateTime);
    void nowButtonClicked();
    // Only while the popup is shown, unless forced.
    void displayTimeRange(bool forced = false);

private:
    Ui::TimeRangeEditor* m_ui;
    TimeRange m_range;
};
