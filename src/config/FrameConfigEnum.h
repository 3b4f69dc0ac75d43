#pragma once

#include "AlarmModelsExport.h"

#include <QObject>

// Frame shapes and shadows of the statistics layout. The values are those of QFrame::Shape and QFrame::Shadow, so
// that a shape and a shadow joined by bitwise OR are a QFrame frame style.
class ALARMMODELS_EXPORT FrameConfigEnum
{
    Q_GADGET

public:
    enum Shape { NoFrame = 0, Box = 1, Panel = 2, WinPanel = 3, HLine = 4, VLine = 5, StyledPanel = 6 };
    Q_ENUM(Shape)

    enum Shadow { Plain = 0x10, Raised = 0x20, Sunken = 0x30 };
    Q_ENUM(Shadow)
};
