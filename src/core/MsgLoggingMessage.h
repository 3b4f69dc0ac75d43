#pragma once

#include "AlarmModelsExport.h"
#include "MsgLoggerEnums.h"

#include <QDateTime>
#include <QString>
#include <QTextStream>

class MsgLoggingProducer;

// One message, made on the stack at the log site and emitted by its destructor: printed on the console when its
// severity reaches the producer's console threshold, stored through the producer when it reaches the user threshold.
// The producer must outlive the message. Used in the thread that logs; holds no lock.
class ALARMMODELS_EXPORT MsgLoggingMessage
{
public:
    MsgLoggingMessage(const MsgLoggingProducer* const producer, MsgLoggerEnums::LogSeverity severity);
    virtual ~MsgLoggingMessage();

    MsgLoggingMessage(const MsgLoggingMessage&) = delete;
    MsgLoggingMessage& operator=(const MsgLoggingMessage&) = delete;

    QTextStream& getStream() { return m_stream; }

    // The function name a log site writes for the setting, followed by ": ", or an empty text for NoFuncName.
    // prettyFunction is the compiler's full signature (Q_FUNC_INFO).
    static QString functionPrefix(MsgLoggerEnums::LogFunctionDetails details, const char* prettyFunction);
    // "Class::function" out of a full signature.
    static QString shortFunctionName(const char* prettyFunction);

private:
    const MsgLoggingProducer* m_producer; // not owned
    MsgLoggerEnums::LogSeverity m_severity;
    QTextStream m_stream;
    QString m_text;
    QDateTime m_time;
};

// Log site: nothing after the macro is evaluated unless the producer logs the severity. The producer expression is
// evaluated more than once and must have no side effects (it is normally `this`).
#define MSG_LOG(producer, severity)                                                                                    \
    if (!(producer)->isLogged(severity)) {                                                                             \
    } else                                                                                                             \
        MsgLoggingMessage((producer), (severity)).getStream()                                                          \
            << MsgLoggingMessage::functionPrefix((producer)->getLogFunc(), Q_FUNC_INFO)

#define MSG_DEBUG(producer) MSG_LOG(producer, MsgLoggerEnums::Debug)
#define MSG_INFO(producer) MSG_LOG(producer, MsgLoggerEnums::Info)
#define MSG_WARNING(producer) MSG_LOG(producer, MsgLoggerEnums::Warning)
#define MSG_CRITICAL(producer) MSG_LOG(producer, MsgLoggerEnums::Critical)
