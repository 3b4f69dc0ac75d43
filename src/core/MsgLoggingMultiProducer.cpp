/*
 * Merges the buffers of several producers into one: added producers bring their buffers into a
 * counted map, and the settings of the buffers there are folded into four members that the getters
 * simply return. Adding or removing a producer recomputes them when the set of buffers changes,
 * and the setting listener does so when a buffer reports changed settings. A logged message is
 * tested against the merged values first, then against each buffer's own user threshold.
 */
#include "MsgLoggingMultiProducer.h"

#include "MsgLoggerModel.h"

#include <algorithm>

MsgLoggingMultiProducer::MsgLoggingMultiProducer(const MsgLoggingProducer* const first)
    : MsgLoggingProducer()
    , m_settingListener(this)
{
    addLogProducer(first);
    calculateLogSettings();
}

MsgLoggingMultiProducer::~MsgLoggingMultiProducer() = default;

bool MsgLoggingMultiProducer::isLogged(MsgLoggerEnums::LogSeverity severity) const
{
    // Reaching either threshold is enough to build the text; the message's destructor then tests
    // console and storage separately.
    return severity >= m_threshold || severity >= m_userThreshold;
}

bool MsgLoggingMultiProducer::isMulti() const
{
    return true;
}

int MsgLoggingMultiProducer::addMessage(
    const QDateTime& time, MsgLoggerEnums::LogSeverity severity, const QString& text) const
{
    int taken = 0;
    // MsgLoggingMessage has only compared the lowest user threshold, so each buffer's own is
    // tested here: with buffers at Info and Critical, a Warning reaches the first alone and 1 is
    // returned.
    for (auto it = m_uniqueBuffers.cbegin(); it != m_uniqueBuffers.cend(); ++it) {
        if (severity >= it.key()->getUserLogThreshold()) {
            it.key()->addMessage(time, severity, text);
            ++taken;
        }
    }
    return taken;
}

MsgLoggerEnums::LogSeverity MsgLoggingMultiProducer::getLogThreshold() const
{
    return m_threshold;
}

MsgLoggerEnums::LogSeverity MsgLoggingMultiProducer::getLogUserLogThreshold() const
{
    return m_userThreshold;
}

MsgLoggerEnums::LogFunctionDetails MsgLoggingMultiProducer::getLogFunc() const
{
    return m_logFunc;
}

bool MsgLoggingMultiProducer::isLogAddTime() const
{
    return m_addTime;
}

const QSharedPointer<MsgLoggerModel> MsgLoggingMultiProducer::getLogBuffer() const
{
    // The map is sorted by pointer value, so the first key need not be the buffer added first.
    return m_uniqueBuffers.isEmpty() ? QSharedPointer<MsgLoggerModel>() : m_uniqueBuffers.firstKey();
}

const QMap<QSharedPointer<MsgLoggerModel>, int>& MsgLoggingMultiProducer::getUniqueLogBuffers() const
{
    return m_uniqueBuffers;
}

bool MsgLoggingMultiProducer::addLogProducer(const MsgLoggingProducer* producer)
{
    // Refusing a second add of the same producer keeps the use counts balanced, as removal takes
    // it out once.
    if (!producer || !producer->getLogBuffer() || m_producers.contains(producer))
        return false;
    m_producers.append(producer);
    addLoggersOfProducer(producer);
    return true;
}

bool MsgLoggingMultiProducer::removeLogProducer(const MsgLoggingProducer* producer)
{
    if (!m_producers.removeOne(producer))
        return false;
    removeLoggersOfProducer(producer);
    calculateLogSettings();
    return true;
}

void MsgLoggingMultiProducer::temporaryChangeLogThreshold(MsgLoggerEnums::LogSeverity severity, unsigned int msecs)
{
    for (const MsgLoggingProducer* producer : qAsConst(m_producers))
        producer->MsgLoggingProducer::temporaryChangeLogThreshold(severity, msecs);
}

// The listener follows exactly the buffers of the map, once each: a buffer shared by several added producers, or
// brought by an added multi-producer, keeps the merged settings up to date as long as it is in the map.
bool MsgLoggingMultiProducer::addLogBuffer(const QSharedPointer<MsgLoggerModel>& buffer)
{
    auto it = m_uniqueBuffers.find(buffer);
    if (it != m_uniqueBuffers.end()) {
        // Two producers sharing a buffer leave its count at 2 with one connection; the first
        // removal lowers it to 1, the second erases the entry and disconnects.
        ++it.value();
        return false;
    }
    m_uniqueBuffers.insert(buffer, 1);
    m_settingListener.addModel(buffer.data());
    return true;
}

bool MsgLoggingMultiProducer::removeLogBuffer(const QSharedPointer<MsgLoggerModel>& buffer)
{
    auto it = m_uniqueBuffers.find(buffer);
    if (it == m_uniqueBuffers.end())
        return false;
    if (it.value() >= 2) {
        --it.value();
        return false;
    }
    m_uniqueBuffers.erase(it);
    m_settingListener.removeModel(buffer.data());
    return true;
}

namespace {

QList<QSharedPointer<MsgLoggerModel>> buffersOf(const MsgLoggingProducer* producer)
{
    // The keys are copied as shared pointers, so removeLogBuffer can still use a buffer after
    // erasing its map entry.
    if (producer->isMulti())
        return producer->getUniqueLogBuffers().keys();
    return { producer->getLogBuffer() };
}

} // namespace

void MsgLoggingMultiProducer::addLoggersOfProducer(const MsgLoggingProducer* producer)
{
    bool added = false;
    // The call stands left of ||, so it runs for every buffer even once added is true.
    for (const QSharedPointer<MsgLoggerModel>& buffer : buffersOf(producer))
        added = addLogBuffer(buffer) || added;
    if (added)
        calculateLogSettings();
}

void MsgLoggingMultiProducer::removeLoggersOfProducer(const MsgLoggingProducer* producer)
{
    bool removed = false;
    for (const QSharedPointer<MsgLoggerModel>& buffer : buffersOf(producer))
        removed = removeLogBuffer(buffer) || removed;
    if (removed)
        calculateLogSettings();
}

void MsgLoggingMultiProducer::calculateLogSettings()
{
    // Start from Critical so that a buffer can only lower the thresholds: Warning and Info merge
    // to Info. Without buffers they stay at Critical.
    m_threshold = MsgLoggerEnums::Critical;
    m_userThreshold = MsgLoggerEnums::Critical;
    m_logFunc = MsgLoggerEnums::NoFuncName;
    m_addTime = false;
    for (auto it = m_uniqueBuffers.cbegin(); it != m_uniqueBuffers.cend(); ++it) {
        const MsgLoggerModel* buffer = it.key().data();
        m_threshold = std::min(m_threshold, buffer->getThreshold());
        m_userThreshold = std::min(m_userThreshold, buffer->getUserLogThreshold());
        m_logFunc = std::max(m_logFunc, buffer->getLogFunc());
        m_addTime = m_addTime || buffer->isAddTime();
    }
    // Logged through this object after the merge, so the new values already decide whether the
    // line is built.
    MSG_DEBUG(this) << "new logging thesholds: common " << int(m_threshold) << ", user " << int(m_userThreshold);
}
