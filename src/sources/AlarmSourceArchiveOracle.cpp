/*
 * Drives one archive query at a time as a chain of single-shot timer ticks. applyFilter stores the
 * filter and calls executeQuery, which prepares the builder, starts a runner on the global pool
 * and arms the timer. Each timerTick then takes at most one batch from the builder, completes and
 * filters its alarms, hands the survivors to the model and decides when the next tick comes. The
 * chain stops when a tick returns without arming the timer. Alarms that wait for plug-in
 * properties stay in m_heldBack, and as long as it is not empty no further batch is taken.
 */
#include "AlarmSourceArchiveOracle.h"

#include "AlarmInstance.h"
#include "AlarmSourceConfiguration.h"
#include "ArchiveFilterCheck.h"
#include "OracleRdbSettings.h"
#include "QueryBuilder.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace {

// Sixteen hexadecimal digits padded with zeros, so that addresses in the log have one width: 0x1f
// becomes 000000000000001f.
QString oracleAddressText(const void* pointer)
{
    return QStringLiteral("%1").arg(reinterpret_cast<quintptr>(pointer), 16, 16, QLatin1Char('0'));
}

// The slot is named as text, so the compiler does not check it: it must follow the declaration of
// applyExtendedProperties, with const and & left out as in Qt's normalized signatures.
const char* const ApplyExtendedPropertiesSlot = SLOT(applyExtendedProperties(QList<AlarmIdent>, PropertiesSet));
// The pause before looking at an empty queue again while the query runs.
constexpr int EmptyQueueWaitMs = 100;

} // namespace

AlarmSourceArchiveOracle::AlarmSourceArchiveOracle(
    const AlarmSourceConfiguration& configuration, const QMap<QString, QStringList>& queryFilterParams)
    : AbstractAlarmSource(configuration, queryFilterParams, Constants::ArchiveOracle)
    , m_filter(this)
{
    // Every tick decides itself whether another one follows, so the timer must not repeat on its
    // own.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &AlarmSourceArchiveOracle::timerTick);
    // The connection belongs to this one builder; executeQuery has to repeat it for every clone
    // that takes the builder's place.
    getQueryBuilder()->connectPluginSignals(this, ApplyExtendedPropertiesSlot);
}

AlarmSourceArchiveOracle::~AlarmSourceArchiveOracle()
{
    MSG_DEBUG(this) << "[AlarmSourceArchiveOracle::~AlarmSourceArchiveOracle] this " << oracleAddressText(this);
    const QSharedPointer<QueryBuilder> builder = getQueryBuilder();
    // The runner shares the builder and can still be at work when the source goes, so it is told
    // to stop. Inside a destructor the virtual call resolves to this class's abortQuery.
    if (builder && builder->isRunning()) {
        abortQuery();
    }
}

// Only records that the model wants the system. No query starts here; that happens in applyFilter.
bool AlarmSourceArchiveOracle::connectToSystem(const AlarmSourceTarget* model, const QString& system)
{
    m_systemList.connect(model, system);
    return true;
}

bool AlarmSourceArchiveOracle::connectToSystems(const AlarmSourceTarget* model, const QStringList& systems)
{
    m_systemList.connectAll(model, systems);
    return true;
}

bool AlarmSourceArchiveOracle::disconnectFromSystem(const AlarmSourceTarget* model, const QString& system)
{
    m_systemList.disconnect(model, system);
    return true;
}

QStringList AlarmSourceArchiveOracle::getConnectedSystems() const
{
    return m_systemList.systems();
}

bool AlarmSourceArchiveOracle::connectToDps(const AlarmSourceTarget* model, const QStringList& dpNames)
{
    Q_UNUSED(model)
    Q_UNUSED(dpNames)
    MSG_WARNING(this) << "AlarmSourceArchiveOracle::connectToDps(): not implemented yet";
    return false;
}

bool AlarmSourceArchiveOracle::disconnectFromDps(const AlarmSourceTarget* model)
{
    Q_UNUSED(model)
    MSG_WARNING(this) << "AlarmSourceArchiveOracle::disconnectFromDps(): not implemented yet";
    return false;
}

QString AlarmSourceArchiveOracle::validateFilter(const SourceAndFilter& filter) const
{
    // The settings are checked before the filter, since without complete connection data no filter
    // can run.
    const OracleRdbSettings* settings = OracleRdbSettings::getInstance(this);
    if (!settings->isFilled()) {
        return QStringLiteral("archive query is not possible: %1").arg(settings->getMissingDescr());
    }
    return ArchiveFilterCheck::problemOf(filter);
}

bool AlarmSourceArchiveOracle::newFilterWillResetData(const SourceAndFilter& filter) const
{
    return ArchiveFilterCheck::resetsData(this, filter, Constants::ArchiveOracle, "ORACLE");
}

QStringList AlarmSourceArchiveOracle::tryFilter(const SourceAndFilter& filter)
{
    if (filter.isEmpty() || !newFilterWillResetData(filter)) {
        return QStringList();
    }
    const QString invalid = validateFilter(filter);
    if (!invalid.isEmpty()) {
        MSG_WARNING(this) << invalid;
        return QStringList();
    }
    if (filter.isEqual(m_filter)) {
        return QStringList();
    }
    // The trial works on a clone, so preparing a filter that may never be applied leaves the
    // builder of a running query untouched.
    QScopedPointer<QueryBuilder> trial(getQueryBuilder()->clone());
    QStringList warnings;
    if (!trial->prepareQuery(filter, QString(), warnings)) {
        MSG_WARNING(this) << "prepare query failed: " << trial->getError();
        warnings.append(trial->getError());
    }
    return warnings;
}

void AlarmSourceArchiveOracle::applyFilter(const SourceAndFilter& filter)
{
    // Must be asked before m_filter is overwritten, so that the source still holds the old filter
    // during the check.
    const bool reset = newFilterWillResetData(filter);
    m_filter = filter;
    // A filter with a data point list is judged by its points, any other by its systems. When that
    // list is empty there is nothing to query and the filter is only stored.
    const QStringList names = filter.isUseDpList() ? filter.getDpNames() : filter.getSystems();
    if (reset && !names.isEmpty()) {
        executeQuery();
    }
}

// Sets no state, so the caller chooses the end state afterwards. The cancel handle is kept:
// runnerActive goes on answering true until the runner has left its run, which makes the next
// executeQuery take a fresh builder.
void AlarmSourceArchiveOracle::abortQuery()
{
    const QSharedPointer<QueryBuilder> builder = getQueryBuilder();
    if (!builder) {
        return;
    }
    if (m_runnerCancel) {
        m_runnerCancel->cancel(this, m_runnerCancel.data());
    }
    builder->setAborted(true);
    builder->setRunning(false);
}

SourceAndFilter AlarmSourceArchiveOracle::getFilter() const
{
    return m_filter;
}

OracleQueryRunnable::ConnectionParams AlarmSourceArchiveOracle::connectionParams(
    const OracleRdbSettings& settings) const
{
    OracleQueryRunnable::ConnectionParams params;
    params.connectString = settings.getConnect();
    params.userName = settings.getUserName();
    params.password = settings.getPassWord();
    // Limits for what the Oracle client fetches ahead, by rows and by bytes; fetching ahead saves
    // round trips on large results.
    params.connectOptions = QStringLiteral("OCI_ATTR_PREFETCH_ROWS=10000;OCI_ATTR_PREFETCH_MEMORY=5000000");
    return params;
}

QStringList AlarmSourceArchiveOracle::disconnectForReconnect()
{
    return m_systemList.release(liveTargets());
}

void AlarmSourceArchiveOracle::reconnect(const QStringList& systems)
{
    // Restores the records of each live target with the full system list; it does not start a
    // query.
    for (const TargetPtr& target : liveTargets()) {
        connectToSystems(target.data(), systems);
    }
}

// Answers true only when a runner was started. The builder is settled before the SQL is prepared
// in it, and it is marked as running before the pool gets the runner, which may begin at once in
// another thread.
bool AlarmSourceArchiveOracle::executeQuery()
{
    resetStatistics();
    statistics().insert(StatsKeyQueryPrepare, QDateTime::currentDateTime());
    statistics().insert(StatsKeyInFilters, m_filter.getFilterCount());
    const QString invalid = validateFilter(m_filter);
    if (!invalid.isEmpty()) {
        MSG_WARNING(this) << invalid;
        return false;
    }
    const OracleRdbSettings* settings = OracleRdbSettings::getInstance(this);
    QSharedPointer<QueryBuilder> builder = getQueryBuilder();
    // A builder whose query ended without error or abort can be used again. An aborted one is no
    // longer marked as running, so this test misses it; runnerActive below catches it while its
    // runner has not ended.
    const bool unfinished
        = builder->isRunning() && (!builder->isFinished() || builder->isError() || builder->isAborted());
    // A runner that has not ended may still write into its builder: the new query must not share it.
    if (unfinished || runnerActive()) {
        MSG_DEBUG(this) << "abort query for previous builder, create new one";
        // The old runner keeps this builder alive through its own shared pointer, so the flag
        // still reaches it after the source has moved on to the clone.
        builder->setAborted(true);
        builder->setRunning(false);
        builder = QSharedPointer<QueryBuilder>(builder->clone());
        setQueryBuilder(builder);
        builder->connectPluginSignals(this, ApplyExtendedPropertiesSlot);
    }
    // Alarms held back for the previous query belong to its filter.
    m_heldBack.clear();
    m_waitStart = QDateTime();
    setState(Constants::Prepare);
    setCounts(0, 0);
    // A reused builder still carries the count of the former query, which
    // getNextBatchOfQueryResults would report as received alarms.
    builder->setDeliveredCount(0);
    QStringList warnings;
    if (!builder->prepareQuery(m_filter, QString(), warnings)) {
        MSG_WARNING(this) << "prepare query failed: " << builder->getError();
        setState(Constants::Invalid);
        return false;
    }
    statistics().insert(StatsKeyQueryFilters, builder->getConvertedFilterCount());
    statistics().insert(StatsKeyDelayedFiltering, builder->isRequireDelayedPostFiltering());
    statistics().insert(StatsKeyOutOfQueryLimit, uint(builder->getPostFilterLimit()));

    OracleQueryRunnable::QueryParams run;
    run.batchSize = settings->getBatchSize();
    run.maxPendingBatches = settings->getMaxBatches();
    // Can still be true after the builder was replaced. The former runner has to be cancelled now,
    // because its handle is overwritten below.
    if (runnerActive()) {
        MSG_DEBUG(this) << "Stopping query runnable for " << oracleAddressText(m_runnerCancel.data());
        m_runnerCancel->cancel(this, m_runnerCancel.data());
    }
    // The runner says when it queued a batch or ended; the UI thread then looks at once instead of after its wait.
    // The guard is read only in the UI thread, where the source is destroyed.
    const QPointer<AlarmSourceArchiveOracle> guard(this);
    // The listener may be called in the runner's thread, so it only posts a functor. The context
    // object is the application and not the source, since the source could be destroyed in the UI
    // thread during the posting.
    builder->setResultListener([guard]() {
        if (QCoreApplication* application = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(
                application,
                [guard]() {
                    if (guard) {
                        guard->wakeForResults();
                    }
                },
                Qt::QueuedConnection);
        }
    });
    auto* runner = new OracleQueryRunnable(builder, connectionParams(*settings), run, nullptr);
    // Taken before the start: the pool may delete the runner as soon as it has ended, so the raw
    // pointer must not be used after pool->start.
    m_runnerCancel = runner->cancelHandle();
    // The runner holds its thread for the whole query, often waiting for this source: it gets one of its own, so it
    // neither waits for the pool's other work nor keeps that work waiting, and gives it back when it ends.
    QThreadPool* pool = QThreadPool::globalInstance();
    runner->addPoolThread(pool);
    builder->setRunning(true);
    MSG_DEBUG(this) << "Starting query runnable for " << oracleAddressText(runner);
    pool->start(runner, 0);
    statistics().insert(StatsKeyQueryStart, QDateTime::currentDateTime());
    // wakeForResults recognizes a wait on an empty queue by its interval, so this first wait must
    // differ from EmptyQueueWaitMs.
    m_timer.start(50);
    setState(Constants::Query);
    return true;
}

void AlarmSourceArchiveOracle::wakeForResults()
{
    // Only the wait on an empty queue is cut short; the first look after the start, a wait for late plug-in
    // properties and a tick that is due at once keep their pace, and after an end state the timer is not running.
    if (m_timer.isActive() && m_timer.interval() == EmptyQueueWaitMs && m_heldBack.isEmpty()) {
        // This also changes the interval to 0, so further notices that arrive before the tick fail
        // the test above and restart nothing.
        m_timer.start(0);
    }
}

// One step of the query. Every path through it either arms the timer again or leaves the query in
// an end state.
void AlarmSourceArchiveOracle::timerTick()
{
    // The order counts: a query that has failed or was aborted must not begin another wait for
    // delayed properties.
    if (isQueryFailedOrAborted() || stillWaitingForDelayed()) {
        return;
    }
    const QList<QSharedPointer<AlarmInstance>> batch = getNextBatchOfQueryResults();
    // The call above has already armed the timer or set the end state.
    if (batch.isEmpty()) {
        return;
    }
    const TargetPtr model = findTheOnlyTarget();
    if (!model) {
        MSG_WARNING(this) << "slot timerTick(): no target model found";
        abortQuery();
        setState(Constants::QueryFailed);
        return;
    }
    const QSharedPointer<QueryBuilder> builder = getQueryBuilder();
    AlarmMap passed;
    for (const QSharedPointer<AlarmInstance>& alarm : batch) {
        // The steps run in the order finalize, post-process, extend, filter, so that the final
        // filter sees the completed alarm. An alarm that cannot be finalized is dropped.
        if (!builder->finalizeAlarm(alarm)) {
            continue;
        }
        alarm->postProcess(Constants::ArchiveOracle);
        builder->extendAlarm(*alarm);
        // An alarm marked as deleted is filtered at once, even if the builder asks for delayed
        // filtering. The others are kept under their identity, by which applyExtendedProperties
        // finds them again.
        if (builder->isRequireDelayedPostFiltering() && !alarm->getIdent().isDeleted(Qt::EditRole).toBool()) {
            m_heldBack.insert(alarm->getIdent(), alarm);
        } else {
            applyFinalFilter(alarm, passed);
        }
    }
    if (passAlarmsToModelCheckForCompletion(model, passed, batch.size())) {
        m_heldBack.clear();
        return;
    }
    if (m_heldBack.isEmpty()) {
        // Zero delay still goes through the event loop, so the UI can handle other events between
        // two batches.
        m_timer.start(0);
        return;
    }
    AlarmMap ready;
    // On true, the alarms in ready have their properties and are filtered now, while the rest stay
    // held until applyExtendedProperties takes them or the wait times out. On false nothing more
    // is waited for, and all held alarms are filtered as they are.
    if (builder->queryExtendedProperties(Constants::ArchiveOracle, m_heldBack, ready)) {
        AlarmMap readyPassed;
        for (const QSharedPointer<AlarmInstance>& alarm : qAsConst(ready)) {
            m_heldBack.remove(alarm->getIdent());
            applyFinalFilter(alarm, readyPassed);
        }
        if (passAlarmsToModelCheckForCompletion(model, readyPassed, 0)) {
            m_heldBack.clear();
            return;
        }
        m_waitStart = QDateTime::currentDateTime();
        // If ready has emptied m_heldBack, the next tick goes straight on to a new batch;
        // otherwise it checks the wait.
        m_timer.start(100);
    } else {
        AlarmMap allPassed;
        for (const QSharedPointer<AlarmInstance>& alarm : qAsConst(m_heldBack)) {
            applyFinalFilter(alarm, allPassed);
        }
        m_heldBack.clear();
        passAlarmsToModelCheckForCompletion(model, allPassed, 0);
        m_timer.start(0);
    }
}

// Late answer of a plug-in: all listed alarms get the same set of values. The timer is left alone,
// because the tick that polls during the wait finds m_heldBack empty and goes on with the next
// batch.
void AlarmSourceArchiveOracle::applyExtendedProperties(
    const QList<AlarmIdent>& alarmIds, const PropertiesSet& alarmValues)
{
    if (m_heldBack.isEmpty()) {
        return;
    }
    MSG_DEBUG(this) << "received extended props for " << alarmIds.size();
    AlarmMap passed;
    for (const AlarmIdent& id : alarmIds) {
        // Taking the alarm out makes sure it is filtered once: if an id comes twice, the second
        // take yields null and is skipped, as is an id that is not held.
        const QSharedPointer<AlarmInstance> alarm = m_heldBack.take(id);
        if (!alarm) {
            continue;
        }
        alarm->copyProperties(alarmValues);
        applyFinalFilter(alarm, passed);
    }
    const TargetPtr model = findTheOnlyTarget();
    if (!model) {
        MSG_WARNING(this) << "applyExtendedProperties(): no target model found";
        failQuery();
        return;
    }
    if (passAlarmsToModelCheckForCompletion(model, passed, 0)) {
        m_heldBack.clear();
        return;
    }
    MSG_DEBUG(this) << "Pending alarms remain " << m_heldBack.size();
}

// Takes the next batch or settles what an empty queue means: a further wait while the runner
// works, an end state once it has finished. With a non-empty batch the timer is left to the
// caller.
QList<QSharedPointer<AlarmInstance>> AlarmSourceArchiveOracle::getNextBatchOfQueryResults()
{
    const QSharedPointer<QueryBuilder> builder = getQueryBuilder();
    const QueryBuilder::AlarmBatch batch = builder->takeResultBatch();
    if (!batch.isEmpty()) {
        MSG_DEBUG(this) << "got from queue rows: " << batch.size();
        setState(Constants::QueryResult);
        setCounts(uint(builder->getDeliveredCount()), getPassedCount());
        // Only the first batch of a query records the time; later ones find a valid date.
        if (!statistics().value(StatsKeyQueryData).toDateTime().isValid()) {
            statistics().insert(StatsKeyQueryData, QDateTime::currentDateTime());
        }
        return batch;
    }
    if (!builder->isFinished()) {
        m_timer.start(EmptyQueueWaitMs);
        return batch;
    }
    if (builder->isAborted()) {
        setState(Constants::QueryAborted);
    } else if (builder->isError()) {
        setState(Constants::QueryFailed);
    } else {
        setState(Constants::QueryFinished);
    }
    statistics().insert(StatsKeyQueryFinish, QDateTime::currentDateTime());
    return batch;
}

bool AlarmSourceArchiveOracle::isQueryFailedOrAborted()
{
    const QSharedPointer<QueryBuilder> builder = getQueryBuilder();
    // Abort is looked at before error, so a query with both flags is reported as aborted.
    if (builder->isAborted()) {
        setState(Constants::QueryAborted);
    } else if (builder->isError()) {
        setState(Constants::QueryFailed);
    } else {
        return false;
    }
    statistics().insert(StatsKeyQueryFinish, QDateTime::currentDateTime());
    return true;
}

bool AlarmSourceArchiveOracle::stillWaitingForDelayed()
{
    if (m_heldBack.isEmpty()) {
        return false;
    }
    // Counted in whole seconds from the one start time, which partial answers do not renew. With a
    // limit of 10, a wait of 10.9 seconds counts as 10 and goes on; at 11 the query fails.
    const qint64 seconds = m_waitStart.secsTo(QDateTime::currentDateTime());
    if (seconds <= getQueryBuilder()->getMaxWaitForDpGet()) {
        m_timer.start(100);
        return true;
    }
    MSG_WARNING(this) << "Timeout occured while waiting for results of dpGet() call, no response after " << seconds
                      << " second(s)";
    failQuery();
    return true;
}

// Answers true when the limit has ended the query, and the caller must then stop. A limit of 0
// means none. With a limit of 1000, exactly 1000 passed alarms let the query go on, while a batch
// that raises the count to 1050 ends it; that batch has then gone to the model in full. batchSize
// serves only the log.
bool AlarmSourceArchiveOracle::passAlarmsToModelCheckForCompletion(
    const TargetPtr& model, const AlarmMap& passed, int batchSize)
{
    if (passed.isEmpty()) {
        return false;
    }
    MSG_DEBUG(this) << "Alarms passed to model: " << passed.size() << "/" << batchSize;
    model->updateAlarmsBypassAnalyze(passed);
    setCounts(getReceivedCount(), getPassedCount() + uint(passed.size()));
    const int limit = getQueryBuilder()->getPostFilterLimit();
    if (limit == 0 || getPassedCount() <= uint(limit)) {
        return false;
    }
    abortQuery();
    // Set after the abort, because passing the limit counts as a regular end and not as an aborted
    // query.
    setState(Constants::QueryFinished);
    statistics().insert(StatsKeyQueryFinish, QDateTime::currentDateTime());
    getQueryBuilder()->addResultBatch(QueryBuilder::AlarmBatch());
    return true;
}

void AlarmSourceArchiveOracle::failQuery()
{
    abortQuery();
    setState(Constants::QueryFailed);
    statistics().insert(StatsKeyQueryFinish, QDateTime::currentDateTime());
    getQueryBuilder()->addResultBatch(QueryBuilder::AlarmBatch());
    m_heldBack.clear();
}
