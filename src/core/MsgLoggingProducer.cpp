/*
 * Holds one shared buffer and forwards logging, thresholds and settings to it, so plain producers
 * with the same buffer behave alike. The buffer is newly created or taken from a parent or a
 * copied producer, and setLogBuffer can replace it later. The queries and addMessage are virtual,
 * so that a multi-producer can answer for several buffers instead.
 */
#include "MsgLoggingProducer.h"

#include "MsgLoggerModel.h"

MsgLoggingProducer::MsgLoggingProducer()
    : m_logBuffer(MsgLoggerModel::create())
{
}

// The parent's buffer is taken once, here; a later setLogBuffer on the parent does not reach this
// producer.
MsgLoggingProducer::MsgLoggingProducer(const MsgLoggingProducer* const parent)
    : m_logBuffer(parent->getLogBuffer())
{
}

MsgLoggingProducer::MsgLoggingProducer(const MsgLoggingProducer& other)
    : m_logBuffer(other.m_logBuffer)
{
}

MsgLoggingProducer& MsgLoggingProducer::operator=(const MsgLoggingProducer& other)
{
    m_logBuffer = other.m_logBuffer;
    return *this;
}

MsgLoggingProducer::~MsgLoggingProducer() = default;

bool MsgLoggingProducer::isLogged(MsgLoggerEnums::LogSeverity severity) const
{
    return m_logBuffer->isLogged(severity);
}

bool MsgLoggingProducer::isMulti() const
{
    return false;
}

int MsgLoggingProducer::addMessage(
    const QDateTime& time, MsgLoggerEnums::LogSeverity severity, const QString& text) const
{
    // No threshold is tested here; MsgLoggingMessage compares the severity before it calls.
    return m_logBuffer->addMessage(time, severity, text);
}

MsgLoggerEnums::LogSeverity MsgLoggingProducer::getLogThreshold() const
{
    return m_logBuffer->getThreshold();
}

MsgLoggerEnums::LogSeverity MsgLoggingProducer::getLogUserLogThreshold() const
{
    return m_logBuffer->getUserLogThreshold();
}

MsgLoggerEnums::LogFunctionDetails MsgLoggingProducer::getLogFunc() const
{
    return m_logBuffer->getLogFunc();
}

bool MsgLoggingProducer::isLogAddTime() const
{
    return m_logBuffer->isAddTime();
}

const QSharedPointer<MsgLoggerModel> MsgLoggingProducer::getLogBuffer() const
{
    return m_logBuffer;
}

const QMap<QSharedPointer<MsgLoggerModel>, int>& MsgLoggingProducer::getUniqueLogBuffers() const
{
    // The static empty map gives the returned reference something that outlives the call.
    static const QMap<QSharedPointer<MsgLoggerModel>, int> none;
    return none;
}

void MsgLoggingProducer::temporaryChangeLogThreshold(MsgLoggerEnums::LogSeverity severity, unsigned int msecs) const
{
    if (m_logBuffer)
        m_logBuffer->temporaryChangeLogThreshold(severity, msecs);
}

void MsgLoggingProducer::setLogBuffer(const QSharedPointer<MsgLoggerModel>& buffer)
{
    if (buffer)
        m_logBuffer = buffer;
}
