#pragma once

#include "AlarmModelsExport.h"
#include "MsgLoggingProducer.h"

#include <QFrame>

class QuickCellFilter;

namespace Ui {
class QuickFilterOptions;
}

// Frameless popup with the options of the quick filter: case sensitivity, whole-column matching and the match mode
// (QuickCellFilter::Mode: 0 string literal, 1 wildcard, 2 regular expression). Reports each change; a mode change
// is reported once, not again for the radio button that goes off.
//
// UI thread only. Owns its form; owned by its Qt parent.
class ALARMMODELS_EXPORT QuickFilterOptions : public QFrame, public MsgLoggingProducer
{
    Q_OBJECT

public:
    // Logs into producer's buffer.
    QuickFilterOptions(const MsgLoggingProducer* producer, QWidget* parent);
    ~QuickFilterOptions() override;

    // Shows the filter's options; reports nothing for the mode.
    void setFilterOptions(const QuickCellFilter& filter);

signals:
    void matchCaseChanged(int checkState);
    void matchFullColumnChanged(int checkState);
    void modeChanged(int mode);

private slots:
    void modeToggeled(bool buttonChecked);

private:
    Ui::QuickFilterOptions* m_ui;
    int m_mode = 1;
};
