/*
 * Gives a producer setters that write straight to its buffer, so a change takes effect for every
 * producer sharing that buffer.
 */
#include "MsgLoggingOwner.h"

#include "MsgLoggerModel.h"

// The protected base constructor already makes the new buffer this owner holds.
MsgLoggingOwner::MsgLoggingOwner() = default;

// A copy shares other's buffer instead of making its own; a setter called on either then changes
// the settings of both.
MsgLoggingOwner::MsgLoggingOwner(const MsgLoggingOwner& other) = default;
// The named parameter is an lvalue, so the base is copied and the moved-from owner keeps its
// buffer.
MsgLoggingOwner::MsgLoggingOwner(MsgLoggingOwner&& other)
    : MsgLoggingProducer(other)
{
}
MsgLoggingOwner& MsgLoggingOwner::operator=(const MsgLoggingOwner& other) = default;
MsgLoggingOwner& MsgLoggingOwner::operator=(MsgLoggingOwner&& other)
{
    MsgLoggingProducer::operator=(other);
    return *this;
}
MsgLoggingOwner::~MsgLoggingOwner() = default;

void MsgLoggingOwner::setLogAddTime(bool addTime)
{
    getLogBuffer()->setAddTime(addTime);
}

void MsgLoggingOwner::setLogFunc(MsgLoggerEnums::LogFunctionDetails details)
{
    getLogBuffer()->setLogFunc(details);
}

void MsgLoggingOwner::setLogThreshold(MsgLoggerEnums::LogSeverity severity)
{
    getLogBuffer()->setThreshold(severity);
}

void MsgLoggingOwner::setLogUserLogThreshold(MsgLoggerEnums::LogSeverity severity)
{
    getLogBuffer()->setUserLogThreshold(severity);
}
