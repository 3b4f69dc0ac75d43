#pragma once

#include "AlarmModelsExport.h"
#include "MsgLoggingProducer.h"

// A producer that always owns a new buffer and may change that buffer's settings; the root of a tree of producers.
// Threads: the setters run in the buffer's thread (the user-interface thread).
class ALARMMODELS_EXPORT MsgLoggingOwner : public MsgLoggingProducer
{
public:
    MsgLoggingOwner();
    MsgLoggingOwner(const MsgLoggingOwner& other);
    MsgLoggingOwner(MsgLoggingOwner&& other);
    MsgLoggingOwner& operator=(const MsgLoggingOwner& other);
    MsgLoggingOwner& operator=(MsgLoggingOwner&& other);
    ~MsgLoggingOwner() override;

protected:
    void setLogAddTime(bool addTime);
    void setLogFunc(MsgLoggerEnums::LogFunctionDetails details);
    // These two make the buffer emit settingsChanged(), so multi-producers merge again.
    void setLogThreshold(MsgLoggerEnums::LogSeverity severity);
    void setLogUserLogThreshold(MsgLoggerEnums::LogSeverity severity);
};
