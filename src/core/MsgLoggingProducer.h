#pragma once

#include "AlarmModelsExport.h"
#include "MsgLoggerEnums.h"

#include <QDateTime>
#include <QMap>
#include <QSharedPointer>
#include <QString>

class MsgLoggerModel;

// Base of every object that logs. A producer stores nothing itself: it holds a shared log buffer (MsgLoggerModel)
// that carries the thresholds and the messages. A producer built from a parent shares the parent's buffer, so a
// whole tree of objects logs into the buffer of its root.
//
// Log through the macros of MsgLoggingMessage.h (included here), for example:
//     MSG_WARNING(this) << "cannot read " << name;
// The text is only built when the producer logs that severity.
//
// Threads: a producer may log from any thread; it takes no lock itself (the buffer guards its messages).
class ALARMMODELS_EXPORT MsgLoggingProducer
{
public:
    // Shares parent->getLogBuffer() (a multi-producer parent gives its first buffer); parent must not be null.
    explicit MsgLoggingProducer(const MsgLoggingProducer* const parent);
    MsgLoggingProducer(const MsgLoggingProducer& other);
    MsgLoggingProducer& operator=(const MsgLoggingProducer& other);
    virtual ~MsgLoggingProducer();

    virtual bool isLogged(MsgLoggerEnums::LogSeverity severity) const;
    virtual bool isMulti() const;
    // Returns what the buffer returns: the number of messages now in it.
    virtual int addMessage(const QDateTime& time, MsgLoggerEnums::LogSeverity severity, const QString& text) const;
    // Console threshold; the temporary one while it is set.
    virtual MsgLoggerEnums::LogSeverity getLogThreshold() const;
    virtual MsgLoggerEnums::LogSeverity getLogUserLogThreshold() const;
    virtual MsgLoggerEnums::LogFunctionDetails getLogFunc() const;
    virtual bool isLogAddTime() const;
    virtual const QSharedPointer<MsgLoggerModel> getLogBuffer() const;
    // Only a multi-producer has unique buffers; a plain producer answers an empty map.
    virtual const QMap<QSharedPointer<MsgLoggerModel>, int>& getUniqueLogBuffers() const;

    // Lowers or raises the console and logging threshold of the own buffer for msecs milliseconds.
    void temporaryChangeLogThreshold(MsgLoggerEnums::LogSeverity severity, unsigned int msecs) const;

protected:
    // For the few roots that own a new buffer.
    MsgLoggingProducer();

    // A null buffer is ignored.
    virtual void setLogBuffer(const QSharedPointer<MsgLoggerModel>& buffer);

private:
    QSharedPointer<MsgLoggerModel> m_logBuffer;
};

#include "MsgLoggingMessage.h"
