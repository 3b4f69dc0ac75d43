#pragma once

#include "AlarmModelsExport.h"
#include "MsgLoggingProducer.h"

#include <QLineEdit>

// A line edit whose clear button reports clearing through textCleared(), so that a quick filter can tell clearing
// from typing.
//
// Logs into the buffer of the producer given. UI thread only.
class ALARMMODELS_EXPORT WTextFilter : public QLineEdit, public MsgLoggingProducer
{
    Q_OBJECT

public:
    WTextFilter(const MsgLoggingProducer* producer, QWidget* parent);
    ~WTextFilter() override;

    // Turns the clear button on and connects it once; a failed attempt is logged and may be repeated.
    void enableClearButtonSignal();

signals:
    void textCleared();

private:
    bool m_clearConnected = false;
};
