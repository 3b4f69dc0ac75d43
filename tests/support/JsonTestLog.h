#pragma once

#include "MsgLoggingOwner.h"

#include <QStringList>

// A log root for the JSON framework tests: stores every message, prints only errors, and exposes the function-name
// setting so that a test can check the prefix a log site writes.
class JsonTestLog : public MsgLoggingOwner
{
public:
    JsonTestLog();

    // "<severity number> <text>" per stored message, oldest first.
    QStringList messages() const;
    void clear();
    using MsgLoggingOwner::setLogFunc;
    using MsgLoggingOwner::setLogUserLogThreshold;
};
