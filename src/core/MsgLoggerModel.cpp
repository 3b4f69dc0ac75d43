/*
 * Stores log messages from many threads and shows them as a table in one. Producers first ask
 * isLogged(), then addMessage() puts the text into a queue under the mutex; takeOverQueued() moves
 * the queue into the table in the buffer's thread, either directly or through one posted event. A
 * clear travels the same way, as a flag next to the queue. The table is changed only with the
 * mutex held, so other threads may read it under the lock, while its own thread may read it
 * without.
 */
#include "MsgLoggerModel.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QThread>

namespace {

const char* const TimeFormat = "yyyy.MM.dd HH:mm:ss.zzz";

QString severityName(int severity)
{
    switch (severity) {
    case MsgLoggerEnums::Debug:
        return QStringLiteral("Debug");
    case MsgLoggerEnums::Info:
        return QStringLiteral("Info");
    case MsgLoggerEnums::Warning:
        return QStringLiteral("Warning");
    case MsgLoggerEnums::Critical:
        return QStringLiteral("Error");
    }
    return QString();
}

// Views and the queued take-over live in the buffer's thread, so that is where it must die.
void deleteInOwnThread(MsgLoggerModel* buffer)
{
    if (QThread::currentThread() == buffer->thread())
        delete buffer;
    else
        buffer->deleteLater();
}

} // namespace

MsgLoggerModel::MsgLoggerModel()
{
    // Lets the severity argument of contentChanged() travel through queued connections.
    qRegisterMetaType<MsgLoggerEnums::LogSeverity>();
    // Rows are handed over through this thread's event loop; pool threads run none.
    QCoreApplication* app = QCoreApplication::instance();
    // An object can only be pushed away by the thread it lives in, which the constructing thread
    // still is here. Without an application object the buffer stays where it was made.
    if (app && thread() != app->thread())
        moveToThread(app->thread());
}

MsgLoggerModel::~MsgLoggerModel() = default;

QSharedPointer<MsgLoggerModel> MsgLoggerModel::create()
{
    // The deleter runs in whichever thread drops the last reference, hence the thread check in it.
    return QSharedPointer<MsgLoggerModel>(new MsgLoggerModel, deleteInOwnThread);
}

// While a temporary threshold runs, it alone decides, and the other two are ignored. Otherwise
// reaching either one is enough: with threshold Critical (3) and user threshold Info (1), a
// Warning (2) is logged because 2 >= 1.
bool MsgLoggerModel::isLogged(MsgLoggerEnums::LogSeverity severity) const
{
    qint64 expiry = m_temporaryExpiry.load();
    if (expiry != 0) {
        if (QDateTime::currentMSecsSinceEpoch() <= expiry)
            return severity >= m_temporaryThreshold.load();
        // Only the caller that resets the lapsed threshold announces it.
        if (m_temporaryExpiry.compare_exchange_strong(expiry, 0))
            emit settingsChanged();
    }
    return severity >= m_threshold.load() || severity >= m_userThreshold.load();
}

MsgLoggerEnums::LogSeverity MsgLoggerModel::getThreshold() const
{
    const int threshold = m_temporaryExpiry.load() != 0 ? m_temporaryThreshold.load() : m_threshold.load();
    return static_cast<MsgLoggerEnums::LogSeverity>(threshold);
}

MsgLoggerEnums::LogSeverity MsgLoggerModel::getUserLogThreshold() const
{
    return static_cast<MsgLoggerEnums::LogSeverity>(m_userThreshold.load());
}

MsgLoggerEnums::LogFunctionDetails MsgLoggerModel::getLogFunc() const
{
    return static_cast<MsgLoggerEnums::LogFunctionDetails>(m_logFunc.load());
}

bool MsgLoggerModel::isAddTime() const
{
    return m_addTime.load();
}

void MsgLoggerModel::temporaryChangeLogThreshold(MsgLoggerEnums::LogSeverity severity, unsigned int msecs)
{
    // Stored before the expiry, so that a reader who sees the new expiry also sees the threshold
    // that belongs to it.
    m_temporaryThreshold.store(severity);
    m_temporaryExpiry.store(QDateTime::currentMSecsSinceEpoch() + msecs);
    emit settingsChanged();
}

void MsgLoggerModel::setThreshold(MsgLoggerEnums::LogSeverity severity)
{
    // Takes effect in isLogged() only once no temporary threshold is running.
    m_threshold.store(severity);
    emit settingsChanged();
}

void MsgLoggerModel::setUserLogThreshold(MsgLoggerEnums::LogSeverity severity)
{
    m_userThreshold.store(severity);
    emit settingsChanged();
}

void MsgLoggerModel::setAddTime(bool addTime)
{
    m_addTime.store(addTime);
}

void MsgLoggerModel::setLogFunc(MsgLoggerEnums::LogFunctionDetails details)
{
    m_logFunc.store(details);
}

int MsgLoggerModel::addMessage(const QDateTime& time, MsgLoggerEnums::LogSeverity severity, const QString& text)
{
    return queueMessage(MessageLogItem { time, text, severity });
}

int MsgLoggerModel::queueMessage(const MessageLogItem& item)
{
    const bool ownThread = QThread::currentThread() == thread();
    bool schedule = false;
    int count = 0;
    {
        QMutexLocker lock(&m_mutex);
        // More would push each other out of the table anyway.
        if (m_queued.size() >= MaxMessages)
            m_queued.removeFirst();
        m_queued.append(item);
        // The count the table will have after the take-over: a pending clear makes the stored rows
        // count as 0, and the limit caps the sum, so 4096 stored and 1 queued give 4096.
        count = qMin(MaxMessages, (m_clearQueued ? 0 : m_messages.size()) + m_queued.size());
        // One posted event serves every message queued before it runs; a burst of 100 messages
        // posts a single take-over.
        if (!ownThread && !m_takeOverScheduled) {
            m_takeOverScheduled = true;
            schedule = true;
        }
    }
    // Must run after the lock above is released, because takeOverQueued() locks the same
    // non-recursive mutex.
    if (ownThread)
        takeOverQueued();
    else if (schedule)
        QMetaObject::invokeMethod(
            this, [this] { takeOverQueued(); }, Qt::QueuedConnection);
    return count;
}

void MsgLoggerModel::clear()
{
    {
        QMutexLocker lock(&m_mutex);
        // Messages still waiting are dropped here; the flag deals with those already in the table.
        // What is queued after this point survives, since the take-over clears first and inserts
        // afterwards.
        m_queued.clear();
        m_clearQueued = true;
        if (QThread::currentThread() != thread()) {
            if (!m_takeOverScheduled) {
                m_takeOverScheduled = true;
                QMetaObject::invokeMethod(
                    this, [this] { takeOverQueued(); }, Qt::QueuedConnection);
            }
            return;
        }
    }
    takeOverQueued();
}

// Row signals are emitted without the mutex held, so that slots may log into this buffer; a message added by such a
// slot is queued and taken over by the running loop.
void MsgLoggerModel::takeOverQueued()
{
    // A slot that logs or clears during a row signal ends up here again; returning keeps begin/end
    // row calls from nesting.
    if (m_takingOver)
        return;
    m_takingOver = true;
    for (;;) {
        QList<MessageLogItem> incoming;
        bool clearRequested = false;
        {
            QMutexLocker lock(&m_mutex);
            // Queue and flags are taken in one locked step. A producer arriving later finds the
            // schedule flag false and posts a new event, so its message cannot be left behind.
            incoming.swap(m_queued);
            clearRequested = m_clearQueued;
            m_clearQueued = false;
            m_takeOverScheduled = false;
        }
        if (incoming.isEmpty() && !clearRequested)
            break;

        // An empty table is skipped because the row range 0 to -1 would be invalid.
        if (clearRequested && !m_messages.isEmpty()) {
            beginRemoveRows(QModelIndex(), 0, m_messages.size() - 1);
            {
                QMutexLocker lock(&m_mutex);
                m_messages.clear();
                m_severityCounts.clear();
            }
            endRemoveRows();
            emit contentChanged(0, MsgLoggerEnums::Debug);
        }
        if (incoming.isEmpty())
            continue;

        const int countBefore = m_messages.size();
        const MsgLoggerEnums::LogSeverity maxBefore = getMaxSeverity();
        // Makes room before inserting, so the table never exceeds MaxMessages, not even between
        // the row signals.
        removeExtraItems(incoming.size());
        bool critical = false;
        const int first = m_messages.size();
        beginInsertRows(QModelIndex(), first, first + incoming.size() - 1);
        MsgLoggerEnums::LogSeverity maxAfter;
        {
            QMutexLocker lock(&m_mutex);
            for (const MessageLogItem& item : qAsConst(incoming)) {
                m_messages.append(item);
                ++m_severityCounts[item.severity];
                critical = critical || item.severity == MsgLoggerEnums::Critical;
            }
            // Not getMaxSeverity(), which would lock the mutex already held here and deadlock.
            maxAfter = maxStoredSeverity();
        }
        endInsertRows();
        // A stored critical message is always announced, also when the buffer is full and already held one.
        if (m_messages.size() != countBefore || maxAfter != maxBefore || critical)
            emit contentChanged(m_messages.size(), maxAfter);
    }
    m_takingOver = false;
}

void MsgLoggerModel::removeExtraItems(int incoming)
{
    // With 4090 stored and 10 incoming, extra is 4: rows 0 to 3 go, 4086 remain and the new rows
    // become 4086 to 4095. The queue is capped at MaxMessages too, so extra never exceeds the
    // number of stored rows.
    const int extra = m_messages.size() + incoming - MaxMessages;
    if (extra <= 0)
        return;
    beginRemoveRows(QModelIndex(), 0, extra - 1);
    {
        QMutexLocker lock(&m_mutex);
        for (int i = 0; i < extra; ++i) {
            const int severity = m_messages.takeFirst().severity;
            auto it = m_severityCounts.find(severity);
            // Severities whose count falls to zero leave the map, as maxStoredSeverity() takes any
            // key present for a stored message.
            if (it != m_severityCounts.end() && --it.value() <= 0)
                m_severityCounts.erase(it);
        }
    }
    endRemoveRows();
}

MsgLoggerEnums::LogSeverity MsgLoggerModel::maxStoredSeverity() const
{
    if (m_severityCounts.isEmpty())
        return MsgLoggerEnums::Debug;
    // QMap sorts its keys, so the last one is the highest severity.
    return static_cast<MsgLoggerEnums::LogSeverity>(m_severityCounts.lastKey());
}

MsgLoggerEnums::LogSeverity MsgLoggerModel::getMaxSeverity() const
{
    QMutexLocker lock(&m_mutex);
    return maxStoredSeverity();
}

QDateTime MsgLoggerModel::getLastOfSeverity(MsgLoggerEnums::LogSeverity severity, const QDateTime& after, QString& text)
{
    QMutexLocker lock(&m_mutex);
    // Searches from the newest message back and stops at the first one not newer than the bound,
    // relying on the messages being stored in time order. The text is written only on a hit.
    for (int i = m_messages.size() - 1; i >= 0; --i) {
        const MessageLogItem& item = m_messages.at(i);
        if (after.isValid() && item.time <= after)
            break;
        if (item.severity == severity) {
            text = item.text;
            return item.time;
        }
    }
    return QDateTime();
}

int MsgLoggerModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_messages.size();
}

int MsgLoggerModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant MsgLoggerModel::data(const QModelIndex& index, int role) const
{
    // Also turns away indexes of another model, such as those of a proxy on top of this one.
    if (!index.isValid() || index.model() != this || index.row() < 0 || index.row() >= m_messages.size())
        return QVariant();
    const MessageLogItem& item = m_messages.at(index.row());
    switch (index.column()) {
    case 0:
        if (role == Qt::DisplayRole)
            return item.time.toString(QLatin1String(TimeFormat));
        // The date-time itself, which the proxy compares when sorting.
        if (role == Qt::EditRole)
            return item.time;
        break;
    case 1:
        if (role == Qt::DisplayRole) {
            const QString name = severityName(item.severity);
            return name.isEmpty() ? QVariant() : QVariant(name);
        }
        // The colouring proxy of the log dialog picks the colour from the bare severity.
        if (role == Qt::EditRole || role == Qt::BackgroundRole)
            return int(item.severity);
        break;
    case 2:
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return item.text;
        break;
    default:
        break;
    }
    return QVariant();
}

QVariant MsgLoggerModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        switch (section) {
        case 0:
            return QStringLiteral("Time");
        case 1:
            return QStringLiteral("Severity");
        case 2:
            return QStringLiteral("Message");
        default:
            break;
        }
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}
