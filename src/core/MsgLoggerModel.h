#pragma once

#include "AlarmModelsExport.h"
#include "MsgLoggerEnums.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QSharedPointer>

#include <atomic>

class MsgLoggingOwner;

// Log buffer: thresholds and prefix settings of the producers that share it, and the newest messages (at most
// MaxMessages, oldest dropped first) as a flat three-column table (time, severity, message). Only flat: no child rows.
//
// Threads: addMessage, isLogged, the getters, temporaryChangeLogThreshold, clear and getLastOfSeverity may be
// called from any thread. The table and its row signals belong to the buffer's own thread (the application thread;
// a buffer made elsewhere moves there): a message added in another thread is queued and taken over in the buffer's
// thread, so views never see a row change outside it, and rowCount()/data() need no lock there.
// The mutex guards the stored messages, the severity counts and the queue of messages not yet taken over.
// Thresholds and settings are atomics read without lock.
// contentChanged() is emitted in the buffer's thread; settingsChanged() in the thread that changed a setting.
//
// Hold a buffer through create() (or any QSharedPointer): create() makes sure it is deleted in its own thread.
class ALARMMODELS_EXPORT MsgLoggerModel : public QAbstractTableModel
{
    Q_OBJECT
    friend class MsgLoggingOwner;

public:
    static constexpr int MaxMessages = 4096;

    struct MessageLogItem
    {
        QDateTime time;
        QString text;
        MsgLoggerEnums::LogSeverity severity;
    };

    MsgLoggerModel();
    ~MsgLoggerModel() override;

    // A new buffer in a shared pointer that deletes it in the buffer's own thread.
    static QSharedPointer<MsgLoggerModel> create();

    // Whether a producer of this buffer logs the severity at all; notices a lapsed temporary threshold.
    bool isLogged(MsgLoggerEnums::LogSeverity severity) const;
    // The temporary threshold while one is set (until isLogged notices that it lapsed), otherwise the threshold.
    MsgLoggerEnums::LogSeverity getThreshold() const;
    MsgLoggerEnums::LogSeverity getUserLogThreshold() const;
    MsgLoggerEnums::LogFunctionDetails getLogFunc() const;
    bool isAddTime() const;

    void temporaryChangeLogThreshold(MsgLoggerEnums::LogSeverity severity, unsigned int msecs);

    // Stores without testing any threshold; returns the number of messages stored afterwards.
    int addMessage(const QDateTime& time, MsgLoggerEnums::LogSeverity severity, const QString& text);
    void clear();
    // Newest stored message of exactly that severity newer than after (invalid: no bound); invalid time if none.
    QDateTime getLastOfSeverity(MsgLoggerEnums::LogSeverity severity, const QDateTime& after, QString& text);
    MsgLoggerEnums::LogSeverity getMaxSeverity() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // Emitted when the count or the highest stored severity changed, and whenever a critical message was stored.
    void contentChanged(int count, MsgLoggerEnums::LogSeverity maxSeverity);
    void settingsChanged() const;

private:
    void setThreshold(MsgLoggerEnums::LogSeverity severity);
    void setUserLogThreshold(MsgLoggerEnums::LogSeverity severity);
    void setAddTime(bool addTime);
    void setLogFunc(MsgLoggerEnums::LogFunctionDetails details);

    // Queues the item; in the buffer's thread takes the queue over at once. Returns the count afterwards.
    int queueMessage(const MessageLogItem& item);
    // Takes the queued messages (and a pending clear) over into the table; buffer's thread only.
    void takeOverQueued();
    // Removes the oldest rows so that incoming more rows fit; buffer's thread only.
    void removeExtraItems(int incoming);
    MsgLoggerEnums::LogSeverity maxStoredSeverity() const; // mutex held

    QList<MessageLogItem> m_messages; // changed only in the buffer's thread
    mutable QMutex m_mutex;
    QMap<int, int> m_severityCounts;
    QList<MessageLogItem> m_queued; // added in other threads, not yet in the table
    bool m_clearQueued = false;
    bool m_takeOverScheduled = false;
    bool m_takingOver = false; // buffer's thread only: a take-over is emitting row signals
    // Milliseconds since the epoch at which the temporary threshold lapses; 0 while none is set.
    mutable std::atomic<qint64> m_temporaryExpiry { 0 };
    std::atomic<int> m_threshold { MsgLoggerEnums::Warning };
    std::atomic<int> m_userThreshold { MsgLoggerEnums::Warning };
    std::atomic<int> m_temporaryThreshold { MsgLoggerEnums::Critical };
    std::atomic<int> m_logFunc { MsgLoggerEnums::NoFuncName };
    std::atomic<bool> m_addTime { false };
};
