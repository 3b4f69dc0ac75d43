#include "AlarmSourceProject.h"

#include "HotLinkProcessorRunnable.h"
#include "QueryBuilder.h"

#include <DpHLGroup.h>
#include <DpMsgAnswer.h>

AlarmSourceProject::AlarmSourceProject(const AlarmSourceConfiguration& configuration,
    const QMap<QString, QStringList>& queryFilterParams, Constants::SourceMode mode)
    : QObject(nullptr)
    , AbstractAlarmSource(configuration, queryFilterParams, mode)
{
}

AlarmSourceProject::~AlarmSourceProject()
{
    MSG_DEBUG(this) << "[AlarmSourceProject::~AlarmSourceProject] this "
                    << QStringLiteral("%1").arg(quintptr(this), 16, 16, QLatin1Char('0'));
    // The runnables still running finish here; the results they queue are dropped with this object's events.
    m_pool.waitForDone();
}

void AlarmSourceProject::asyncResultReady(quint32 queryId, const QString& sysName, AlarmMap alarms)
{
    const quint32 current = getQueryBuilder()->getQueryId();
    if (queryId != current) {
        MSG_INFO(this) << "asyncResultReady() is called with queryId " << queryId << " while my query builder has ID "
                       << current;
        return;
    }
    processNewAlarms(sysName, alarms);
}

void AlarmSourceProject::asyncResultError(quint32 queryId, const QString& sysName)
{
    const quint32 current = getQueryBuilder()->getQueryId();
    if (queryId != current) {
        MSG_INFO(this) << "asyncResultError() is called with queryId " << queryId << " while my query builder has ID "
                       << current;
        return;
    }
    processRequestError(sysName);
}

void AlarmSourceProject::queueResult(Result&& result)
{
    QMutexLocker lock(&m_resultsLock);
    m_results.append(std::move(result));
    if (m_handOverQueued)
        return;
    m_handOverQueued = true;
    QMetaObject::invokeMethod(this, &AlarmSourceProject::handOverResults, Qt::QueuedConnection);
}

namespace {

// A batch is taken in identity order: the later update may join only when each of its alarms comes after every alarm
// of the earlier ones, so that new rows are still appended in arrival order and no alarm is in two of them.
bool follows(const AlarmMap& batch, const AlarmMap& next)
{
    return batch.isEmpty() || next.isEmpty() || batch.lastKey() < next.firstKey();
}

} // namespace

void AlarmSourceProject::handOverResults()
{
    QVector<Result> results;
    {
        QMutexLocker lock(&m_resultsLock);
        results.swap(m_results);
        m_handOverQueued = false;
    }
    const bool merges = mergesUpdates();
    for (int i = 0; i < results.size(); ++i) {
        Result& result = results[i];
        if (result.error) {
            asyncResultError(result.queryId, result.system);
            continue;
        }
        // An alarm in two updates keeps both, and an update that would be taken before an earlier one waits: the
        // model sees each state an alarm went through, and new alarms in the order they came.
        while (merges && result.update && i + 1 < results.size()) {
            const Result& next = results.at(i + 1);
            if (next.error || !next.update || next.queryId != result.queryId || next.system != result.system
                || !follows(result.alarms, next.alarms))
                break;
            result.alarms.insert(next.alarms);
            ++i;
        }
        asyncResultReady(result.queryId, result.system, std::move(result.alarms));
    }
}

void AlarmSourceProject::watch(HotLinkProcessorRunnable* runnable, bool update)
{
    // Direct: the pool thread queues the result itself, so that results that finish together cross once.
    connect(
        runnable, &HotLinkProcessorRunnable::resultReady, this,
        [this, update](quint32 queryId, const QString& sysName, const AlarmMap& alarms) {
            queueResult(Result { queryId, sysName, alarms, false, update });
        },
        Qt::DirectConnection);
    connect(
        runnable, &HotLinkProcessorRunnable::resultError, this,
        [this, update](quint32 queryId, const QString& sysName) {
            queueResult(Result { queryId, sysName, AlarmMap(), true, update });
        },
        Qt::DirectConnection);
}

AlarmSourceProject::AlarmsQueryHotLink::AlarmsQueryHotLink(
    const QString& systemName, const QSharedPointer<AlarmSourceProject>& source)
    : m_systemName(systemName)
    , m_source(source)
    , m_queryId(source ? source->getQueryBuilder()->getQueryId() : 0)
{
}

AlarmSourceProject::AlarmsQueryHotLink::~AlarmsQueryHotLink()
{
    if (const QSharedPointer<AlarmSourceProject> source = m_source.toStrongRef()) {
        MSG_DEBUG(source.data()) << "AlarmSourceProject::AlarmsQueryHotLink::~AlarmsQueryHotLink()";
    }
}

QSharedPointer<AlarmSourceProject> AlarmSourceProject::AlarmsQueryHotLink::currentSource(const char* kind) const
{
    QSharedPointer<AlarmSourceProject> source = m_source.toStrongRef();
    if (!source)
        return source;
    const AlarmSourceProject* log = source.data();
    MSG_DEBUG(log) << "[AlarmsQueryHotLink] Receiving " << (qstrcmp(kind, "DpHLGroup") == 0 ? " " : "") << kind
                   << " from " << m_systemName;
    const quint32 current = source->getQueryBuilder()->getQueryId();
    if (current != m_queryId) {
        MSG_INFO(log) << "hotLinkCallBack " << kind << " from " << m_systemName << " for queryId " << m_queryId
                      << " while source has ID " << current;
        return QSharedPointer<AlarmSourceProject>();
    }
    return source;
}

void AlarmSourceProject::AlarmsQueryHotLink::hotLinkCallBack(DpMsgAnswer& answer)
{
    const QSharedPointer<AlarmSourceProject> source = currentSource("DpMsgAnswer");
    if (!source)
        return;
    auto* runnable = new HotLinkProcessorRunnable(m_queryId, source->getQueryBuilder(), answer, m_systemName);
    source->watch(runnable, false);
    source->m_pool.start(runnable, 0);
}

void AlarmSourceProject::AlarmsQueryHotLink::hotLinkCallBack(DpHLGroup& group)
{
    const QSharedPointer<AlarmSourceProject> source = currentSource("DpHLGroup");
    if (!source)
        return;
    auto* runnable = new HotLinkProcessorRunnable(m_queryId, source->getQueryBuilder(), group, m_systemName);
    source->watch(runnable, true);
    source->m_pool.start(runnable, 0);
}
