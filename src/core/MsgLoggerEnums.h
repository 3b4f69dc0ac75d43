#pragma once

#include "AlarmModelsExport.h"

#include <QMetaType>
#include <QObject>

// Enumerations of the message-logging framework; a gadget so that their enumerator names are known to Qt.
class ALARMMODELS_EXPORT MsgLoggerEnums
{
    Q_GADGET

public:
    // Ordered: a severity reaches a threshold when its value is greater than or equal to the threshold's.
    enum LogSeverity {
        Debug = 0,
        Info = 1,
        Warning = 2,
        Critical = 3 // shown as "Error" in the log table
    };
    Q_ENUM(LogSeverity)

    // Which function name a log site writes before its text.
    enum LogFunctionDetails {
        NoFuncName = 0,
        ShortFuncName = 1, // class and function joined by "::"
        LongFuncName = 2 // the full signature as the compiler gives it
    };
    Q_ENUM(LogFunctionDetails)

    // For hosts that show critical messages; nothing in the library reads it.
    enum DisplayCritical { None = 0, PopupDialog = 1, InPlaceOfTable = 2 };
    Q_ENUM(DisplayCritical)
};
