#pragma once

#include "AlarmModelsExport.h"
#include "Constants.h"
#include "PopupFrame.h"

#include <QColor>
#include <QDateTime>
#include <QTimer>

namespace Ui {
class QueryStateDisplay;
}

// Popup showing the state of the current archive query: the state name on a coloured field, the time spent since
// the query began preparing, the numbers of alarms read and matching, a busy indicator and an Abort button. The
// screen that links the library places it and feeds it the source state and counts; nothing in the library makes
// one.
//
// UI thread only: the owner's calls and the one-second timer. Owns its form; owned by its Qt parent.
class ALARMMODELS_EXPORT QueryStateDisplay : public PopupFrame
{
    Q_OBJECT

public:
    explicit QueryStateDisplay(QWidget* parent);
    ~QueryStateDisplay() override;

    void displaySourceState(Constants::SourceState state);
    // Shown only while the query results are processed; ignored in every other state.
    void displaySourceCounts(unsigned int total, unsigned int matching);

    // "hh:mm:ss", each field at least two digits; hours are not limited to a day.
    static QString formatTimeSpent(qint64 seconds);

signals:
    void abortQuery();

private slots:
    void timerTick();

private:
    void setElementsVisibility(Constants::SourceState state);
    bool isStateToMeasureTime() const;
    // Light red for failures, light yellow while a query is on its way; invalid (no colouring) otherwise.
    static QColor findStateColor(Constants::SourceState state);

    Ui::QueryStateDisplay* m_ui;
    QTimer m_timer;
    QDateTime m_startTime; // invalid while no time is measured
    Constants::SourceState m_state = Constants::Idle;
};
