#pragma once

#include "MsgLoggingOwner.h"

#include <QStringList>

// A log root for tests: its buffer stores every message (only errors reach the console), so that a test can compare
// what was logged with one QCOMPARE. UI thread only.
class TestLog : public MsgLoggingOwner
{
public:
    TestLog();

    // "<severity number> <text>" per stored message, oldest first.
    QStringList messages() const;
    // Texts of the stored messages of at least that severity, oldest first.
    QStringList texts(MsgLoggerEnums::LogSeverity atLeast) const;
    // Texts of the stored messages of exactly that severity, oldest first.
    QStringList textsOfSeverity(MsgLoggerEnums::LogSeverity severity) const;
    void clear();

    using MsgLoggingOwner::setLogFunc;
    using MsgLoggingOwner::setLogUserLogThreshold;

private:
    template <typename Keep> QStringList collect(Keep keep, bool withSeverity) const;
};
