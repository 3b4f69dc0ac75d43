/*
 * Hands out alarm sources, keeps track of the target models attached to them and passes states,
 * counts and alarms on to those targets. getInstance first looks for a live source that the new
 * model can share and otherwise creates and registers one. The registry and the target lists hold
 * weak references, so ownership lies with the callers, and walks over them drop expired entries on
 * the way. Mode and configuration come from the query builder that the constructor creates, and
 * that builder also extends incoming alarms before the targets receive them.
 */
#include "AbstractAlarmSource.h"

#include "AlarmInstance.h"
#include "AlarmModelConfiguration.h"
#include "AlarmSourceArchiveOracle.h"
#include "AlarmSourceConfiguration.h"
#include "AlarmSourceOnline.h"
#include "AlarmSourceValarch.h"
#include "OracleRdbSettings.h"
#include "QueryBuilder.h"
#include "QueryBuilderFactory.h"
#include "TimeRange.h"

#include <QTime>

// Keys of the statistics map. Each of them gets its start value in resetStatistics, so a new key
// needs an entry there to be present after a reset.
const QString AbstractAlarmSource::StatsKeyQueryPrepare = QStringLiteral("timeQueryPrepare");
const QString AbstractAlarmSource::StatsKeyQueryStart = QStringLiteral("timeQueryStart");
const QString AbstractAlarmSource::StatsKeyQueryData = QStringLiteral("timeQueryData");
const QString AbstractAlarmSource::StatsKeyQueryFinish = QStringLiteral("timeQueryFinish");
const QString AbstractAlarmSource::StatsKeyInFilters = QStringLiteral("inFilters");
const QString AbstractAlarmSource::StatsKeyQueryFilters = QStringLiteral("queryFilters");
const QString AbstractAlarmSource::StatsKeyDelayedFiltering = QStringLiteral("delayedFiltering");
const QString AbstractAlarmSource::StatsKeyOutOfQueryLimit = QStringLiteral("outOfQueryLimit");

namespace {

// Pads to 16 hexadecimal digits, so the address 0x1f becomes 000000000000001f.
QString addressText(const void* pointer)
{
    return QStringLiteral("%1").arg(quintptr(pointer), 16, 16, QLatin1Char('0'));
}

// Cuts off the milliseconds: 10:00:05.700 becomes 10:00:05.000. An invalid time is returned as it
// is.
QDateTime wholeSeconds(const QDateTime& time)
{
    return time.isValid() ? time.addMSecs(-time.time().msec()) : time;
}

} // namespace

AbstractAlarmSource::AbstractAlarmSource(const AlarmSourceConfiguration& configuration,
    const QMap<QString, QStringList>& queryFilterParams, Constants::SourceMode mode)
    : MsgLoggingMultiProducer(&configuration)
    , m_queryBuilder(QueryBuilderFactory::create(mode, configuration, queryFilterParams))
    , m_queryFilterParams(queryFilterParams)
{
    MSG_DEBUG(this) << "new AbstractAlarmSource " << addressText(this);
    // An unusable builder is only logged; construction still completes, and the caller gets no
    // other sign of it.
    if (!m_queryBuilder || !m_queryBuilder->isValid()) {
        MSG_CRITICAL(this) << "Created new alarm source (mode " << int(mode) << ") with invalid configuration!!!";
    }
}

AbstractAlarmSource::~AbstractAlarmSource()
{
    MSG_DEBUG(this) << "destroying AbstractAlarmSource " << addressText(this);
    // Our own entry normally reads as gone already: the last strong reference is what destroys us.
    QVector<QWeakPointer<AbstractAlarmSource>>& registry = getAllInstances();
    // At most one entry is removed per destruction. A source from getTestInstance was not
    // registered and may find nothing to remove.
    for (int index = registry.size() - 1; index >= 0; --index) {
        const QSharedPointer<AbstractAlarmSource> entry = registry.at(index).toStrongRef();
        if (!entry || entry.data() == this) {
            MSG_DEBUG(this) << (entry ? "removing (this) instance of AbstractAlarmSource at index "
                                      : "removing (NULL) instance of AbstractAlarmSource at index ")
                            << index;
            registry.remove(index);
            break;
        }
        MSG_DEBUG(this)
            << QStringLiteral("pointers are different: %1 and %2").arg(addressText(entry.data()), addressText(this));
    }
}

// Returns a reference to the one list, so that callers can append and remove. Being a
// function-local static, it exists from the first call on.
QVector<QWeakPointer<AbstractAlarmSource>>& AbstractAlarmSource::getAllInstances()
{
    static QVector<QWeakPointer<AbstractAlarmSource>> instances;
    return instances;
}

QVector<QSharedPointer<AbstractAlarmSource>> AbstractAlarmSource::liveInstances()
{
    QVector<QWeakPointer<AbstractAlarmSource>>& registry = getAllInstances();
    QVector<QSharedPointer<AbstractAlarmSource>> live;
    // Walking backwards keeps remove(index) from shifting entries still to be visited. It also
    // puts the newest source first in the result. The strong references keep the sources alive
    // while the caller goes through them.
    for (int index = registry.size() - 1; index >= 0; --index) {
        QSharedPointer<AbstractAlarmSource> source = registry.at(index).toStrongRef();
        if (source)
            live.append(source);
        else
            registry.remove(index);
    }
    return live;
}

// Drops expired entries from the target list although the method is const. With targets A, B and C
// added in that order and B gone, the result is C, A and the list keeps A, C.
QVector<AbstractAlarmSource::TargetPtr> AbstractAlarmSource::liveTargets() const
{
    QVector<TargetPtr> live;
    for (int index = m_targets.size() - 1; index >= 0; --index) {
        TargetPtr target = m_targets.at(index).toStrongRef();
        if (target)
            live.append(target);
        else
            m_targets.remove(index);
    }
    return live;
}

// Differs from liveTargets in reporting an expired target as a null pointer, so callers must check
// each entry. It is reported once only, because its entry is removed in the same pass: with B gone
// from A, B, C the first call gives C, null, A and the next one C, A.
QVector<AbstractAlarmSource::TargetPtr> AbstractAlarmSource::targetEntries() const
{
    QVector<TargetPtr> entries;
    for (int index = m_targets.size() - 1; index >= 0; --index) {
        TargetPtr target = m_targets.at(index).toStrongRef();
        entries.append(target);
        if (!target)
            m_targets.remove(index);
    }
    return entries;
}

QSharedPointer<AbstractAlarmSource> AbstractAlarmSource::getInstance(Constants::SourceMode mode,
    const AlarmModelConfiguration& configuration, const QMap<QString, QStringList>& queryFilterParams)
{
    // Oracle archive sources are not shared; each request for one goes straight to creation.
    if (mode != Constants::ArchiveOracle) {
        for (const QSharedPointer<AbstractAlarmSource>& source : liveInstances()) {
            // Equal parameters too: a shared source filters with its own parameters, not the new model's.
            if (source->getMode() != mode || source->getQueryFilterParams() != queryFilterParams
                || !(source->getConfiguration() == configuration.getSourceConfiguration())) {
                continue;
            }
            // One willing target is enough. A source without a live target is not reused, even if
            // mode, parameters and configuration are equal.
            for (const TargetPtr& target : source->liveTargets()) {
                if (target->canShareSource(configuration))
                    return source;
            }
        }
    }
    // The registry takes only a weak reference, so the returned pointer owns the new source and
    // the caller must keep it.
    QSharedPointer<AbstractAlarmSource> source = createSource(mode, configuration, queryFilterParams);
    if (source)
        getAllInstances().append(source);
    return source;
}

// Neither looks for a source to share nor registers the new one, so getInstance and findInstance
// do not find it.
QSharedPointer<AbstractAlarmSource> AbstractAlarmSource::getTestInstance(
    Constants::SourceMode mode, const AlarmModelConfiguration& configuration)
{
    return createSource(mode, configuration, QMap<QString, QStringList>());
}

QSharedPointer<AbstractAlarmSource> AbstractAlarmSource::createSource(Constants::SourceMode mode,
    const AlarmModelConfiguration& configuration, const QMap<QString, QStringList>& queryFilterParams)
{
    const AlarmModelConfiguration* log = &configuration;
    // None and a value without a case both give a null pointer, but only None is logged. Callers
    // have to check the result.
    switch (mode) {
    case Constants::None:
        MSG_CRITICAL(log) << "request to create alarm source of unexpected mode " << int(mode);
        return QSharedPointer<AbstractAlarmSource>();
    case Constants::ArchiveValarch:
        return QSharedPointer<AbstractAlarmSource>(
            new AlarmSourceValarch(configuration.getSourceConfiguration(), queryFilterParams));
    case Constants::Online:
        return QSharedPointer<AbstractAlarmSource>(
            new AlarmSourceOnline(configuration.getSourceConfiguration(), queryFilterParams));
    case Constants::ArchiveOracle:
        return QSharedPointer<AbstractAlarmSource>(
            new AlarmSourceArchiveOracle(configuration.getSourceConfiguration(), queryFilterParams));
    }
    return QSharedPointer<AbstractAlarmSource>();
}

// Finds a target whose configuration equals the given one, so that it can be reused. Null means
// there is none, which is always the answer for an Oracle archive source.
AbstractAlarmSource::TargetPtr AbstractAlarmSource::getTarget(const AlarmModelConfiguration& configuration)
{
    if (getMode() == Constants::ArchiveOracle)
        return TargetPtr();
    for (const TargetPtr& target : liveTargets()) {
        if (target->getConfig() == configuration)
            return target;
        MSG_DEBUG(this) << "the difference of existing target is: "
                        << configuration.differenceToString(target->getConfig());
    }
    return TargetPtr();
}

void AbstractAlarmSource::addTarget(const TargetPtr& model)
{
    if (!model)
        return;
    // Checked before the limit below, so adding the same model again is silently ignored in every
    // mode.
    for (const QWeakPointer<AlarmSourceTarget>& entry : qAsConst(m_targets)) {
        if (entry.toStrongRef() == model)
            return;
    }
    const MsgLoggingProducer* modelLog = model->targetLogProducer();
    // An Oracle archive source serves a single target. A refused model is neither stored nor added
    // as a log producer, and the caller learns of it only through the log.
    if (getMode() == Constants::ArchiveOracle && !m_targets.isEmpty()) {
        MSG_CRITICAL(modelLog) << "attempt to add next target to alarm source with mode " << int(getMode());
        return;
    }
    MSG_DEBUG(modelLog) << "AbstractAlarmSource::addTarget(): new target " << model->toString();
    // A weak reference: attaching a model does not keep it alive.
    m_targets.append(model.toWeakRef());
    addLogProducer(modelLog);
}

void AbstractAlarmSource::removeTarget(const AlarmSourceTarget* model)
{
    // This strong reference keeps the model alive through all the steps below.
    const TargetPtr target = findTarget(model);
    if (!target) {
        if (model) {
            MSG_CRITICAL(model->targetLogProducer()) << "Request to remove unknown target model from alarm source";
        }
        return;
    }
    const QStringList systems = target->getConnectedSystems();
    // Disconnecting comes before the removal from the list, so that findTarget still finds the
    // model during this step.
    for (const QString& system : systems)
        disconnectFromSystem(model, system);
    MSG_DEBUG(this) << "AlarmSource::removeTarget(): removing " << target->toString();
    removeLogProducer(target->targetLogProducer());
    // The position is looked up only now, because pruning during the calls above can shift the
    // entries.
    for (int index = m_targets.size() - 1; index >= 0; --index) {
        if (m_targets.at(index).toStrongRef() == target) {
            m_targets.remove(index);
            break;
        }
    }
}

// Turns a raw pointer into an owning one by comparing addresses. Null matches nothing, since live
// targets are not null.
AbstractAlarmSource::TargetPtr AbstractAlarmSource::findTarget(const AlarmSourceTarget* model) const
{
    for (const TargetPtr& target : liveTargets()) {
        if (target.data() == model)
            return target;
    }
    return TargetPtr();
}

AbstractAlarmSource::TargetPtr AbstractAlarmSource::findTheOnlyTarget()
{
    const QVector<TargetPtr> live = liveTargets();
    if (live.isEmpty()) {
        MSG_WARNING(this) << "the only target model was not found";
        return TargetPtr();
    }
    // Should there be several, this is the one added last, because liveTargets lists the newest
    // first.
    return live.first();
}

// The pointer is only compared, not dereferenced. The result is null for a source that is
// unregistered or already being destroyed.
QSharedPointer<AbstractAlarmSource> AbstractAlarmSource::findInstance(const AbstractAlarmSource* source)
{
    for (const QSharedPointer<AbstractAlarmSource>& live : liveInstances()) {
        if (live.data() == source)
            return live;
    }
    return QSharedPointer<AbstractAlarmSource>();
}

void AbstractAlarmSource::setState(Constants::SourceState state)
{
    // Stored before the targets are told, so one that asks back sees the new state. They are
    // notified even when the state has not changed.
    m_state = state;
    for (const TargetPtr& target : liveTargets())
        target->newSourceState(state);
}

// Takes new totals, not increments; updateAlarms does the adding itself.
void AbstractAlarmSource::setCounts(uint received, uint passed)
{
    m_receivedCount = received;
    m_passedCount = passed;
    for (const TargetPtr& target : liveTargets())
        target->newSourceCounts(received, passed);
}

void AbstractAlarmSource::resetStatistics()
{
    // A default QDateTime is invalid and so can be told from a recorded time.
    m_statistics.insert(StatsKeyQueryPrepare, QDateTime());
    m_statistics.insert(StatsKeyQueryStart, QDateTime());
    m_statistics.insert(StatsKeyQueryData, QDateTime());
    m_statistics.insert(StatsKeyQueryFinish, QDateTime());
    m_statistics.insert(StatsKeyInFilters, 0);
    m_statistics.insert(StatsKeyQueryFilters, 0);
    m_statistics.insert(StatsKeyDelayedFiltering, false);
    m_statistics.insert(StatsKeyOutOfQueryLimit, 0);
}

void AbstractAlarmSource::updateAlarms(const QString& system, const AlarmMap& alarms)
{
    // Repeated with every batch, so online targets get a state notification each time alarms
    // arrive.
    if (getMode() == Constants::Online)
        setState(Constants::Connected);
    const uint count = uint(alarms.size());
    // The whole batch counts as both received and passed, null entries included: with 5 alarms, 10
    // and 8 become 15 and 13.
    setCounts(m_receivedCount + count, m_passedCount + count);
    // Done once, ahead of the delivery, so the work is not repeated for each target.
    for (const QSharedPointer<AlarmInstance>& alarm : alarms) {
        if (alarm)
            m_queryBuilder->extendAlarm(*alarm);
    }
    // The snapshot keeps every target alive through the walk; the first live one takes the objects themselves.
    bool copy = false;
    for (const TargetPtr& target : liveTargets()) {
        // Entered first, so the target already lists the system when its alarms arrive.
        target->addConnectedSystem(system);
        target->updateAlarms(alarms, copy);
        // With A and B added in that order, B is served first with copy false, then A with copy
        // true.
        copy = true;
    }
}

// Returns whether the alarm matched the filter, not whether out has grown.
bool AbstractAlarmSource::applyFinalFilter(const QSharedPointer<AlarmInstance>& alarm, AlarmMap& out)
{
    if (!getFilter().alarmMatches(alarm))
        return false;
    const AlarmIdent& ident = alarm->getIdent();
    const auto held = out.constFind(ident);
    if (held != out.constEnd()) {
        MSG_INFO(this) << "duplicate alarm ID " << ident.toString() << ", already have "
                       << (held.value() ? held.value()->toString() : QString());
    }
    // A later alarm replaces the one held under the same ident, and the result is still true.
    out.insert(ident, alarm);
    return true;
}

// Two Oracle archive sources cannot be combined, even though their modes are equal.
bool AbstractAlarmSource::canBeUsedTogetherWithMode(Constants::SourceMode mode) const
{
    return mode != Constants::ArchiveOracle && mode == getMode();
}

void AbstractAlarmSource::setQueryFilterParams(const QString& key, const QStringList& values)
{
    // Disconnecting comes first, so that no connection made with the old parameters stays in use;
    // the systems returned are the ones to reconnect.
    const QStringList systems = disconnectForReconnect();
    // Own copy and builder must change together: sharing in getInstance compares the source's
    // parameters, while the builder fills the query with its own.
    m_queryFilterParams.insert(key, values);
    m_queryBuilder->setQueryFilterParams(key, values);
    reconnect(systems);
}

void AbstractAlarmSource::abortQuery() { }

bool AbstractAlarmSource::isRequireDelayedPostFiltering() const
{
    return m_queryBuilder && m_queryBuilder->isRequireDelayedPostFiltering();
}

// Returns the reason why an archive query cannot run, or an empty string when nothing stands
// against it.
QString AbstractAlarmSource::validateArchiveQueryParms(
    const QDateTime& start, const QDateTime& end, Constants::SourceMode mode) const
{
    if (mode == Constants::ArchiveOracle) {
        const QString missing = OracleRdbSettings::getInstance(this)->getMissingDescr();
        if (!missing.isEmpty()) {
            return QStringLiteral("Archive query is not possible: %1").arg(missing);
        }
    }
    // Compared in whole seconds, with equal times allowed: a start at 10:00:05.700 and an end at
    // 10:00:05.200 both become 10:00:05 and are accepted.
    const QDateTime from = wholeSeconds(start);
    const QDateTime to = wholeSeconds(end);
    if (to < from) {
        return QStringLiteral("Start of time interval %1 shall not be after end of interval %2")
            .arg(from.toString(TimeRange::getDateTimeFormat()), to.toString(TimeRange::getDateTimeFormat()));
    }
    return QString();
}

const AlarmSourceConfiguration& AbstractAlarmSource::getConfiguration() const
{
    // The builder itself serves as the configuration, so the reference is valid only as long as
    // the builder exists.
    return *m_queryBuilder;
}

Constants::SourceMode AbstractAlarmSource::getMode() const
{
    // Without a builder the mode is None, which equals none of the modes tested elsewhere here.
    return m_queryBuilder ? m_queryBuilder->getSourceMode() : Constants::None;
}
