#pragma once

#include "MsgLoggingOwner.h"

#include <QString>
#include <QStringList>

// A log root for tests that stores every message (console output only for errors), so that a test can compare the
// logged texts with one QCOMPARE.
class FilterModelTestLog : public MsgLoggingOwner
{
public:
    FilterModelTestLog();

    // "<severity number> <text>" per stored message, oldest first.
    QStringList messages() const;
    // The messages of at least that severity, texts only.
    QStringList texts(MsgLoggerEnums::LogSeverity atLeast) const;
    void clear();
};
