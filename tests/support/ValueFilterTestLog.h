#pragma once

#include "MsgLoggingOwner.h"

#include <QStringList>

// Root log producer of a value filter test: its buffer stores every message from Info on (Critical ones also go to the
// console), so that a test can assert which messages a filter logged. UI thread only.
class ValueFilterTestLog : public MsgLoggingOwner
{
public:
    ValueFilterTestLog();

    // Texts of the stored messages of exactly that severity, oldest first.
    QStringList texts(MsgLoggerEnums::LogSeverity severity) const;
    void clear();
};
