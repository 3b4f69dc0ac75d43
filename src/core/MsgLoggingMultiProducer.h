#pragma once

#include "AlarmModelsExport.h"
#include "MsgLoggingProducer.h"
#include "MsgLoggingSettingListener.h"

#include <QList>

// A producer that logs into the buffers of several other producers at once: a message goes to every distinct buffer
// whose user threshold it reaches, and a severity is logged when any buffer would log it. The merged thresholds and
// settings follow every buffer it holds.
//
// Threads: producers are added and removed, and settings merged, in the user-interface thread only; nothing is
// locked. Logging (isLogged, addMessage) may happen in any thread. Added producers are not owned and must stay alive
// while they may still meet removeLogProducer or temporaryChangeLogThreshold.
class ALARMMODELS_EXPORT MsgLoggingMultiProducer : public MsgLoggingProducer
{
    friend class MsgLoggingSettingListener;

public:
    // first may be null: the multi-producer then starts without buffers.
    explicit MsgLoggingMultiProducer(const MsgLoggingProducer* const first);
    ~MsgLoggingMultiProducer() override;

    MsgLoggingMultiProducer(const MsgLoggingMultiProducer&) = delete;
    MsgLoggingMultiProducer& operator=(const MsgLoggingMultiProducer&) = delete;

    bool isLogged(MsgLoggerEnums::LogSeverity severity) const override;
    bool isMulti() const override;
    // Returns the number of buffers that took the message.
    int addMessage(const QDateTime& time, MsgLoggerEnums::LogSeverity severity, const QString& text) const override;
    MsgLoggerEnums::LogSeverity getLogThreshold() const override;
    MsgLoggerEnums::LogSeverity getLogUserLogThreshold() const override;
    MsgLoggerEnums::LogFunctionDetails getLogFunc() const override;
    bool isLogAddTime() const override;
    // The first unique buffer, or null when there is none.
    const QSharedPointer<MsgLoggerModel> getLogBuffer() const override;
    const QMap<QSharedPointer<MsgLoggerModel>, int>& getUniqueLogBuffers() const override;

protected:
    // False for a producer without buffer or one already added.
    bool addLogProducer(const MsgLoggingProducer* producer);
    // False for a producer not added.
    bool removeLogProducer(const MsgLoggingProducer* producer);
    // Applied to the own buffer of each added producer.
    void temporaryChangeLogThreshold(MsgLoggerEnums::LogSeverity severity, unsigned int msecs);

private:
    bool addLogBuffer(const QSharedPointer<MsgLoggerModel>& buffer);
    bool removeLogBuffer(const QSharedPointer<MsgLoggerModel>& buffer);
    void addLoggersOfProducer(const MsgLoggingProducer* producer);
    void removeLoggersOfProducer(const MsgLoggingProducer* producer);
    void calculateLogSettings();

    MsgLoggingSettingListener m_settingListener;
    QList<const MsgLoggingProducer*> m_producers; // not owned
    // Buffer -> number of added producers that brought it; every buffer here is followed by the listener once.
    QMap<QSharedPointer<MsgLoggerModel>, int> m_uniqueBuffers;
    MsgLoggerEnums::LogSeverity m_threshold = MsgLoggerEnums::Critical;
    MsgLoggerEnums::LogSeverity m_userThreshold = MsgLoggerEnums::Critical;
    MsgLoggerEnums::LogFunctionDetails m_logFunc = MsgLoggerEnums::NoFuncName;
    bool m_addTime = false;
};
