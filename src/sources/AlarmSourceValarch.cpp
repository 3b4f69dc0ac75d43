/*
 * Queries archived alarms with one one-shot query per system: applyFilter stores the filter,
 * executeQuery prepares and sends the queries, and each parsed answer comes back to
 * processNewAlarms. Every queried system has a record in m_systems with its state, its limit, its
 * count of passed alarms and the alarms waiting for extended properties; the overall source state
 * is derived from these records. Waiting alarms are decided later by applyExtendedProperties or
 * given up by timerTick. A new run first raises the builder's query id, which makes late answers
 * of the previous run fall away.
 */
#include "AlarmSourceValarch.h"

#include "AlarmInstance.h"
#include "ArchiveFilterCheck.h"
#include "QueryBuilder.h"

#include <CharString.h>
#include <Manager.h>

namespace {

// A system in one of these states still owes a result; a single one keeps the whole source in
// Query.
bool isRunning(AlarmSourceValarch::SysQueryState state)
{
    return state == AlarmSourceValarch::NotStarted || state == AlarmSourceValarch::Sent
        || state == AlarmSourceValarch::Processing || state == AlarmSourceValarch::WaitingForProperties;
}

bool isFailed(AlarmSourceValarch::SysQueryState state)
{
    return state == AlarmSourceValarch::PrepareFailed || state == AlarmSourceValarch::SendFailed
        || state == AlarmSourceValarch::Failed || int(state) == 7;
}

// Sets only how soon a timeout is noticed; how long a system may wait comes from the
// configuration.
const int TimerIntervalMs = 100;

} // namespace

AlarmSourceValarch::AlarmSourceValarch(
    const AlarmSourceConfiguration& configuration, const QMap<QString, QStringList>& queryFilterParams)
    : AlarmSourceProject(configuration, queryFilterParams, Constants::ArchiveValarch)
    , m_filter(this)
{
    // timerTick starts the timer again itself while a system still waits, so nothing ticks once no
    // wait is left.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &AlarmSourceValarch::timerTick);
    if (getQueryBuilder()) {
        // The slot is given as text, so this signature must stay in step with the declaration of
        // applyExtendedProperties.
        getQueryBuilder()->connectPluginSignals(this, SLOT(applyExtendedProperties(QList<AlarmIdent>, PropertiesSet)));
    }
}

AlarmSourceValarch::~AlarmSourceValarch() = default;

// Only enters the wish in m_systemList and sends nothing: the systems to query come from the
// applied filter, not from this list.
bool AlarmSourceValarch::connectToSystem(const AlarmSourceTarget* model, const QString& system)
{
    m_systemList.connect(model, system);
    return true;
}

bool AlarmSourceValarch::connectToSystems(const AlarmSourceTarget* model, const QStringList& systems)
{
    m_systemList.connectAll(model, systems);
    return true;
}

bool AlarmSourceValarch::disconnectFromSystem(const AlarmSourceTarget* model, const QString& system)
{
    m_systemList.disconnect(model, system);
    return true;
}

QStringList AlarmSourceValarch::getConnectedSystems() const
{
    return m_systemList.systems();
}

bool AlarmSourceValarch::connectToDps(const AlarmSourceTarget*, const QStringList&)
{
    MSG_WARNING(this) << "AlarmSourceValarch::connectToDps(): not implemented yet";
    return false;
}

bool AlarmSourceValarch::disconnectFromDps(const AlarmSourceTarget*)
{
    MSG_WARNING(this) << "AlarmSourceValarch::disconnectFromDps(): not implemented yet";
    return false;
}

QString AlarmSourceValarch::validateFilter(const SourceAndFilter& filter) const
{
    return ArchiveFilterCheck::problemOf(filter);
}

bool AlarmSourceValarch::newFilterWillResetData(const SourceAndFilter& filter) const
{
    return ArchiveFilterCheck::resetsData(this, filter, Constants::ArchiveValarch, "valarch");
}

QStringList AlarmSourceValarch::tryFilter(const SourceAndFilter& filter)
{
    const QString problem = validateFilter(filter);
    if (!problem.isEmpty()) {
        MSG_WARNING(this) << problem;
    }
    return QStringList();
}

void AlarmSourceValarch::applyFilter(const SourceAndFilter& filter)
{
    newFilterWillResetData(filter);
    m_filter = filter;
    // The filter's mode decides which list counts; when that list is empty the filter is stored
    // but no query runs.
    const QStringList names = m_filter.isUseDpList() ? m_filter.getDpNames() : m_filter.getSystems();
    if (!names.isEmpty()) {
        executeQuery();
    }
}

SourceAndFilter AlarmSourceValarch::getFilter() const
{
    return m_filter;
}

AlarmSourceValarch::SysQueryState AlarmSourceValarch::getSysQueryState(const QString& system) const
{
    // A system without a record yields the state of a default record, and the lookup adds none to
    // the map.
    return m_systems.value(system).state;
}

bool AlarmSourceValarch::executeQuery()
{
    resetStatistics();
    statistics().insert(StatsKeyQueryPrepare, QDateTime::currentDateTime());
    statistics().insert(StatsKeyInFilters, int(m_filter.getFilterCount()));
    const QString problem = validateFilter(m_filter);
    if (!problem.isEmpty()) {
        MSG_WARNING(this) << problem;
        return true;
    }
    // The id must be raised before any hot link is made, because a hot link keeps the id of its
    // creation. The records and the timer belong to the previous run and go before the new systems
    // are entered.
    getQueryBuilder()->raiseQueryId();
    m_systems.clear();
    m_timer.stop();
    setState(Constants::Prepare);
    setCounts(0, 0);
    getQueryBuilder()->setDeliveredCount(0);
    return m_filter.getDpNames().isEmpty() ? executeQueryForSystems() : executeQueryForDps();
}

// Returns true only when the query was sent. prepareFailed tells the callers the two failures
// apart: after a failed preparation they stop their loop, after a failed send they go on with the
// next system.
bool AlarmSourceValarch::prepareAndStart(const QString& system, bool& prepareFailed)
{
    QueryBuilder& builder = *getQueryBuilder();
    SysQueryInfo info;
    // A negative limit becomes 0, which passAlarm takes as no limit.
    info.limit = quint32(qMax(0, builder.getPostFilterLimit()));
    m_systems.insert(system, info);
    QStringList warnings;
    if (!builder.prepareQuery(m_filter, system, warnings)) {
        // Answers of systems already sent are outdated now: those systems will never finish.
        builder.raiseQueryId();
        // If A and B were sent and C cannot be prepared, A and B become Failed here and C
        // PrepareFailed below, so none of them keeps counting as running.
        for (SysQueryInfo& sent : m_systems) {
            if (sent.state == Sent) {
                sent.state = Failed;
            }
        }
        // The source state is left alone here and in startQuery, since the calling loop sets it
        // once for all systems at its end.
        setSysQueryState(system, PrepareFailed, false);
        MSG_WARNING(this) << "prepare query failed: " << warnings.join(QStringLiteral("; "));
        prepareFailed = true;
        return false;
    }
    // The limit of this filter is known after the preparation.
    m_systems[system].limit = quint32(qMax(0, builder.getPostFilterLimit()));
    statistics().insert(StatsKeyQueryFilters, builder.getConvertedFilterCount());
    statistics().insert(StatsKeyDelayedFiltering, builder.isRequireDelayedPostFiltering());
    statistics().insert(StatsKeyOutOfQueryLimit, uint(qMax(0, builder.getPostFilterLimit())));
    return startQuery(system);
}

bool AlarmSourceValarch::executeQueryForSystems()
{
    bool result = false;
    for (const QString& system : m_filter.getSystems()) {
        bool prepareFailed = false;
        // The call stands before the ||, so a system is still started when an earlier one has
        // already succeeded.
        result = prepareAndStart(system, prepareFailed) || result;
        if (prepareFailed) {
            result = false;
            break;
        }
    }
    // One sent query is enough for Query, even if other sends were refused, but a failed
    // preparation has reset the result to false.
    setState(result ? Constants::Query : Constants::QueryFailed);
    return result;
}

bool AlarmSourceValarch::executeQueryForDps()
{
    const QStringList dpNames = m_filter.getDpNames();
    const QMap<QString, QStringList> bySystem = getQueryBuilder()->findSystemsForDps(dpNames);
    bool result = false;
    for (auto system = bySystem.constBegin(); system != bySystem.constEnd(); ++system) {
        // prepareQuery reads m_filter, so the filter is narrowed to the names of this one system
        // for each pass. The full list must be put back after the loop, also after a break, or
        // later runs would query only the last system's names.
        m_filter.setDpNames(system.value());
        bool prepareFailed = false;
        result = prepareAndStart(system.key(), prepareFailed) || result;
        if (prepareFailed) {
            result = false;
            break;
        }
    }
    m_filter.setDpNames(dpNames);
    // When the names resolve to no system, the loop does not run and the source ends as Invalid
    // too.
    setState(result ? Constants::Query : Constants::Invalid);
    return result;
}

bool AlarmSourceValarch::startQuery(const QString& system)
{
    // The hot link holds the source weakly and needs a shared pointer for that, which the registry
    // of instances supplies.
    const QSharedPointer<AbstractAlarmSource> registered = findInstance(this);
    if (!registered) {
        setSysQueryState(system, SendFailed, false);
        MSG_CRITICAL(this) << "Request to query archived alarms for system " << system
                           << ": the source is not registered";
        return false;
    }
    const QSharedPointer<AlarmSourceProject> source = registered.dynamicCast<AlarmSourceProject>();
    if (!source || !registered.dynamicCast<AlarmSourceValarch>()) {
        setSysQueryState(system, SendFailed, false);
        MSG_CRITICAL(this) << "Request to query archived alarms for system " << system
                           << ": dynamic cast from AbstractAlarmSource to AlarmSourceValarch did not succeed";
        return false;
    }
    // Owned by the manager from here on: flag 1 deletes it after its answer, or at once when refused.
    auto* hotLink = new AlarmsQueryHotLink(system, source);
    const QString text = getQueryBuilder()->getQueryText();
    MSG_DEBUG(this) << "query to tun is: " << text;
    // A non-zero return counts as sent. The hot link must not be used after this call, whatever
    // the result.
    if (Manager::dpQuery(CharString(text.toLocal8Bit().constData()), Manager::eventId, hotLink, true) != 0) {
        setSysQueryState(system, Sent, false);
        MSG_DEBUG(this) << "query for " << system << " has been sent to Data Manager";
        return true;
    }
    setSysQueryState(system, SendFailed, false);
    MSG_CRITICAL(this) << "query failed for " << system;
    return false;
}

// Tells whether the limit is reached, not whether the alarm passed; a rejected alarm gives false
// and is not counted. With a limit of 3 the first two passing alarms return false and the third
// true, which ends the caller's loop. The count lives in the record, so it runs on from the answer
// into later property deliveries.
bool AlarmSourceValarch::passAlarm(SysQueryInfo& info, const QSharedPointer<AlarmInstance>& alarm, AlarmMap& passed)
{
    if (!applyFinalFilter(alarm, passed)) {
        return false;
    }
    ++info.count;
    return info.limit != 0 && info.count >= info.limit;
}

// Raises the passed count only when a target is there to take the alarms; the received count is
// kept by processNewAlarms.
void AlarmSourceValarch::deliver(const AlarmMap& passed, const TargetPtr& target, const char* noTargetWarning)
{
    if (passed.isEmpty()) {
        return;
    }
    if (!target) {
        MSG_WARNING(this) << noTargetWarning;
        return;
    }
    setCounts(getReceivedCount(), getPassedCount() + uint(passed.size()));
    target->updateAlarmsBypassAnalyze(passed);
}

void AlarmSourceValarch::processNewAlarms(const QString& system, AlarmMap& alarms)
{
    setSysQueryState(system, Processing, true);
    const TargetPtr target = findTheOnlyTarget();
    if (!target) {
        MSG_WARNING(this) << "processNewAlarms(): no target model found";
        setSysQueryState(system, Failed, true);
        return;
    }
    SysQueryInfo& info = m_systems[system];
    // The whole answer counts as received, including alarms the loop no longer reaches once the
    // limit stops it.
    setCounts(getReceivedCount() + uint(alarms.size()), getPassedCount());
    const bool delayed = getQueryBuilder()->isRequireDelayedPostFiltering();
    AlarmMap waiting;
    AlarmMap passed;
    bool limitReached = false;
    for (auto alarm = alarms.constBegin(); alarm != alarms.constEnd() && !limitReached; ++alarm) {
        alarm.value()->postProcess(Constants::ArchiveValarch);
        getConfiguration().extendAlarm(*alarm.value());
        // With delayed filtering no alarm is filtered or counted in this loop; all of them wait
        // for the property step below, and the limit applies there.
        if (delayed) {
            waiting.insert(alarm.key(), alarm.value());
        } else {
            limitReached = passAlarm(info, alarm.value(), passed);
        }
    }
    deliver(passed, target, "processNewAlarms(): no target model found");
    // An empty answer also completes the system here.
    if (limitReached || waiting.isEmpty()) {
        setSysQueryState(system, Completed, true);
        return;
    }

    passed.clear();
    // applyExtendedProperties looks alarms up in this map, so each must leave it once it is
    // decided. With five waiting and two ready at once, three stay pending.
    info.pendingAlarms = waiting;
    AlarmMap ready;
    SysQueryState next = Completed;
    // On true the alarms in ready can be filtered now and the rest wait; on false nothing is
    // awaited and all are filtered as they are.
    if (getConfiguration().queryExtendedProperties(Constants::ArchiveValarch, waiting, ready)) {
        for (auto alarm = ready.constBegin(); alarm != ready.constEnd() && !limitReached; ++alarm) {
            limitReached = passAlarm(info, alarm.value(), passed);
            info.pendingAlarms.remove(alarm.key());
        }
        if (!limitReached && !info.pendingAlarms.isEmpty()) {
            info.waitStart = QDateTime::currentDateTime();
            // One timer serves all systems; starting it again while active would push back the
            // check for those already waiting.
            if (!m_timer.isActive()) {
                m_timer.start(TimerIntervalMs);
            }
            next = WaitingForProperties;
        }
    } else {
        info.pendingAlarms.clear();
        for (auto alarm = waiting.constBegin(); alarm != waiting.constEnd() && !limitReached; ++alarm) {
            limitReached = passAlarm(info, alarm.value(), passed);
        }
    }
    deliver(passed, target, "processNewAlarms(): no target model found");
    // The state changes after the delivery, so the alarms have reached the target before the
    // source can turn finished. Completed also drops what is still pending after the limit was
    // reached.
    setSysQueryState(system, next, true);
}

void AlarmSourceValarch::processRequestError(const QString& system)
{
    // Other systems go on: if one of them completes, the run still ends as QueryFinished.
    setSysQueryState(system, Failed, true);
}

void AlarmSourceValarch::applyExtendedProperties(QList<AlarmIdent> alarmIds, PropertiesSet alarmValues)
{
    MSG_DEBUG(this) << "received extended props for " << alarmIds.size();
    AlarmMap passed;
    bool matched = false;
    for (const AlarmIdent& ident : qAsConst(alarmIds)) {
        const QString system = ident.getSystemName(Qt::DisplayRole).toString();
        // A system without a record was not queried by this filter: its identities are no concern of ours.
        const auto record = m_systems.find(system);
        if (record == m_systems.end()) {
            continue;
        }
        SysQueryInfo& info = record.value();
        const auto pending = info.pendingAlarms.find(ident);
        // An identity that is not pending was already decided or never waited here, so it must not
        // be counted again.
        if (pending == info.pendingAlarms.end()) {
            continue;
        }
        matched = true;
        const QSharedPointer<AlarmInstance> alarm = pending.value();
        // Removed before the check below, so that an empty map means this was the last one; the
        // shared pointer taken above keeps the alarm alive.
        info.pendingAlarms.erase(pending);
        alarm->copyProperties(alarmValues);
        // Other systems may follow in the same list: each is finished on its own, the walk goes on.
        if (passAlarm(info, alarm, passed) || info.pendingAlarms.isEmpty()) {
            // Completing clears the remaining pending alarms, so further identities of this system
            // in the list are skipped. The source state follows once after the loop, when the
            // alarms are delivered.
            setSysQueryState(system, Completed, false);
        }
    }
    // Every source hears every plug-in: a list for the alarms of another source changes nothing here.
    if (!matched) {
        return;
    }
    deliver(passed, findTheOnlyTarget(), "applyExtendedProperties(): no target model found");
    const Constants::SourceState state = findOverallState();
    setState(state);
    if (state == Constants::QueryFinished || state == Constants::QueryFailed || state == Constants::QueryAborted) {
        m_timer.stop();
    }
}

void AlarmSourceValarch::timerTick()
{
    const qint64 maxWaitMs = qint64(getConfiguration().getMaxWaitForDpGet()) * 1000;
    const QDateTime now = QDateTime::currentDateTime();
    bool timedOut = false;
    bool stillWaiting = false;
    for (auto record = m_systems.begin(); record != m_systems.end(); ++record) {
        SysQueryInfo& info = record.value();
        // Skips systems that are finished or have not begun to wait.
        if (info.pendingAlarms.isEmpty() || !info.waitStart.isValid()) {
            continue;
        }
        const qint64 waitedMs = info.waitStart.msecsTo(now);
        // The configured wait is in seconds: with 10, a system that has waited exactly 10000 ms
        // goes on waiting and fails at the first tick beyond that.
        if (waitedMs > maxWaitMs) {
            MSG_WARNING(this) << "Timeout occured while waiting for results of dpGet() call, no response after "
                              << waitedMs / 1000 << " second(s) for system " << record.key();
            // Properties that arrive after the timeout then find no pending alarm and change
            // nothing; alarms delivered earlier stay with the target.
            info.pendingAlarms.clear();
            info.state = Failed;
            timedOut = true;
        } else {
            stillWaiting = true;
        }
    }
    // The records were changed directly, so several timeouts in one tick lead to a single update
    // of the source state.
    if (timedOut) {
        setState(findOverallState());
    }
    if (stillWaiting) {
        m_timer.start(TimerIntervalMs);
    }
}

void AlarmSourceValarch::setSysQueryState(const QString& system, SysQueryState state, bool updateSourceState)
{
    // Creates the record when the system has none yet.
    SysQueryInfo& info = m_systems[system];
    info.state = state;
    if (state == Completed) {
        info.pendingAlarms.clear();
    }
    if (updateSourceState) {
        setState(findOverallState());
    }
}

// Running outweighs completed, and completed outweighs failed: two failed systems and one
// completed give QueryFinished, but Query as long as a fourth is still Sent. Without records the
// source is Idle.
Constants::SourceState AlarmSourceValarch::findOverallState() const
{
    int running = 0;
    int failed = 0;
    int completed = 0;
    for (const SysQueryInfo& info : m_systems) {
        if (isRunning(info.state)) {
            ++running;
        } else if (isFailed(info.state)) {
            ++failed;
        } else if (info.state == Completed) {
            ++completed;
        }
    }
    if (running > 0) {
        return Constants::Query;
    }
    if (completed > 0) {
        return Constants::QueryFinished;
    }
    if (failed > 0) {
        return Constants::QueryFailed;
    }
    return Constants::Idle;
}

QStringList AlarmSourceValarch::disconnectForReconnect()
{
    return m_systemList.release(liveTargets());
}

// Enters the systems again for each live target; no query is repeated by this.
void AlarmSourceValarch::reconnect(const QStringList& systems)
{
    for (const TargetPtr& target : liveTargets()) {
        connectToSystems(target.data(), systems);
    }
}
