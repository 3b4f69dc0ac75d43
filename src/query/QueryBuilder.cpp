/*
 * Holds what a query and its worker share: the prepared text and bind values, atomic state flags
 * and a queue of alarm batches under a mutex. The worker adds batches, calls the listener and
 * waits for room; the consumer takes the oldest batch and thereby wakes the worker. An abort
 * raises its flag and empties the queue, and resetQueryState brings text, flags and queue back to
 * the start before the next query. Separately, findSystemsForDps sorts data point names by system.
 */
#include "QueryBuilder.h"

#include "AlarmInstance.h"

#include <CharString.h>
#include <DpIdentification.h>
#include <DpIdentifier.h>
#include <Manager.h>

#include <QMutexLocker>

QueryBuilder::QueryBuilder(const AlarmSourceConfiguration& configuration,
    const QMap<QString, QStringList>& queryFilterParams, Constants::SourceMode mode)
    : AlarmSourceConfiguration(configuration)
    , m_mode(mode)
    , m_queryFilterParams(queryFilterParams)
{
    MSG_DEBUG(this) << "[QueryBuilder::QueryBuilder] this "
                    << QStringLiteral("%1").arg(quintptr(this), 16, 16, QLatin1Char('0'));
}

QueryBuilder::~QueryBuilder() = default;

void QueryBuilder::setQueryFilterParams(const QString& key, const QStringList& params)
{
    m_queryFilterParams.insert(key, params);
}

QStringList QueryBuilder::getQueryFilterParams(const QString& key) const
{
    return m_queryFilterParams.value(key);
}

QMap<QString, QVariant> QueryBuilder::getBindValues() const
{
    return m_bindValues;
}

int QueryBuilder::getPendingBatchCount() const
{
    QMutexLocker lock(&m_queueMutex);
    return m_batches.size();
}

void QueryBuilder::addResultBatch(const AlarmBatch& batch)
{
    QMutexLocker lock(&m_queueMutex);
    // Tested under the lock that setAborted takes to empty the queue: a batch either gets in first
    // and is cleared there, or meets the raised flag here.
    if (m_abort.load()) {
        m_batches.clear();
        return;
    }
    m_batches.append(batch);
}

QueryBuilder::AlarmBatch QueryBuilder::takeResultBatch()
{
    QMutexLocker lock(&m_queueMutex);
    if (m_batches.isEmpty())
        return AlarmBatch();
    // Waking before the removal is fine, because the waiter cannot continue until this method
    // releases the mutex, and by then the queue is shorter.
    m_batchTaken.wakeAll();
    return m_batches.takeFirst();
}

void QueryBuilder::waitForRoom(int maxPending, unsigned long ms)
{
    QMutexLocker lock(&m_queueMutex);
    // Waits once, without a loop, so the queue may still be too long on return and the caller has
    // to check again. With maxPending 20, a queue of 20 returns at once and one of 21 waits. The
    // wait releases the mutex, which lets takeResultBatch in.
    if (m_batches.size() > maxPending && !m_abort.load()) {
        m_batchTaken.wait(&m_queueMutex, ms);
    }
}

void QueryBuilder::setResultListener(const std::function<void()>& listener)
{
    QMutexLocker lock(&m_queueMutex);
    m_resultListener = listener;
}

void QueryBuilder::notifyResultListener() const
{
    std::function<void()> listener;
    {
        QMutexLocker lock(&m_queueMutex);
        // Copied under the lock but called outside it: the mutex is not recursive, so a listener
        // that looked at the queue would otherwise deadlock. In return, a listener just replaced
        // may still be called once.
        listener = m_resultListener;
    }
    if (listener) {
        listener();
    }
}

void QueryBuilder::setAborted(bool abort)
{
    // The flag goes first: a batch offered after the queue was emptied sees it and is dropped.
    m_abort.exchange(abort);
    // Lowering the flag lets new batches in again but brings none of the dropped ones back.
    if (abort) {
        QMutexLocker lock(&m_queueMutex);
        m_batches.clear();
    }
}

bool QueryBuilder::resetQueryState(const SourceAndFilter& filter, const QString& systemName, QStringList& warnings)
{
    Q_UNUSED(filter)
    Q_UNUSED(systemName)
    warnings.clear();
    m_convertedFilterCount = 0;
    // Covers the flags and the queue in one step for anyone who takes the mutex. The query id, the
    // delivered count and the listener are not touched here.
    QMutexLocker lock(&m_queueMutex);
    m_queryText.clear();
    m_bindValues.clear();
    m_running.exchange(false);
    m_abort.exchange(false);
    m_finished.exchange(false);
    m_error.exchange(false);
    m_batches.clear();
    return true;
}

// Resolves a name to its identifier and asks for the names back, so different elements of one data
// point fall together: "System1:Pump.state" and "System1:Pump.value" give a single "Pump" under
// "System1".
const QMap<QString, QStringList> QueryBuilder::findSystemsForDps(const QStringList& dpNames) const
{
    QMap<QString, QStringList> result;
    const DpIdentification* identification = Manager::dpIdentificationPtr();
    for (const QString& name : dpNames) {
        DpIdentifier id;
        if (!Manager::getId(name.toLatin1().constData(), id)) {
            MSG_WARNING(this) << "unknown DP name: " << name;
            continue;
        }
        CharString systemName;
        // A null identification ends the pass here too, which is why the getDpName call below
        // needs no check of its own.
        if (!identification || identification->getSystemName(id.getSystem(), systemName) != DpIdentOK) {
            MSG_WARNING(this) << "unknown system ID " << id.getSystem() << " for DP name: " << name;
            continue;
        }
        CharString dpName;
        if (identification->getDpName(id.getDp(), dpName, id.getSystem()) != DpIdentOK) {
            MSG_WARNING(this) << "failed to find 'pure' DP name for input DP name: " << name;
            continue;
        }
        // The entry is created after all lookups have succeeded, so no system appears with an
        // empty list.
        QStringList& names = result[QString::fromLatin1(systemName.c_str())];
        const QString plain = QString::fromLatin1(dpName.c_str());
        if (!names.contains(plain))
            names.append(plain);
    }
    return result;
}

// The null result is what the runner's fetch loop skips as a row without an alarm.
QSharedPointer<AlarmInstance> QueryBuilder::refuseSqlQueryRow()
{
    MSG_WARNING(this) << "query builder of mode " << int(m_mode) << " does not read SQL rows";
    return QSharedPointer<AlarmInstance>();
}

bool QueryBuilder::refuseFinalizeAlarm()
{
    MSG_WARNING(this) << "query builder of mode " << int(m_mode) << " does not finalize SQL alarms";
    return true;
}
