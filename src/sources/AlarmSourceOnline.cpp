/*
 * Keeps at most one recorded live query per system at the manager and spreads its alarms to all
 * models that share this source. The first model to ask for a system opens the query, a later one
 * copies the alarms from a model that already has them, and the query is closed when no other live
 * target wants the system. m_connections is the record of what is open; it also keeps the callback
 * of each query alive. New alarms enter through processNewAlarms, request errors through
 * processRequestError. In m_dpListMode the queries cover only listed data points, and entering or
 * leaving that mode first closes everything that is open.
 */
#include "AlarmSourceOnline.h"

#include "QueryBuilder.h"
#include "SourceAndFilter.h"

#include <CharString.h>
#include <Manager.h>

namespace {

// Messages about a request go to the log of the model that made it, or to the fallback when the
// model is null.
const MsgLoggingProducer* logOf(const AlarmSourceTarget* model, const MsgLoggingProducer* fallback)
{
    return model ? model->targetLogProducer() : fallback;
}

} // namespace

AlarmSourceOnline::AlarmSourceOnline(
    const AlarmSourceConfiguration& configuration, const QMap<QString, QStringList>& queryFilterParams)
    : AlarmSourceProject(configuration, queryFilterParams, Constants::Online)
{
    MSG_DEBUG(this) << "[AlarmSourceOnline::AlarmSourceOnline] this " << quintptr(this);
    if (getConfiguration().isValid()) {
        threadPool().setMaxThreadCount(getConfiguration().getMaxThreadCount());
    } else {
        MSG_CRITICAL(this) << "Created new alarm source with invalid configuration!!!";
    }
    // Qt can carry an AlarmMap through a queued signal only if the type is registered. Registering
    // it again for each further source does no harm.
    qRegisterMetaType<AlarmMap>("AlarmMap");
}

AlarmSourceOnline::~AlarmSourceOnline()
{
    MSG_DEBUG(this) << "[AlarmSourceOnline::~AlarmSourceOnline] this "
                    << QStringLiteral("%1").arg(quintptr(this), 16, 16, QLatin1Char('0'));
    // Connections still open are not closed: the models close theirs when they leave. Dropping the records deletes
    // the hot links, which unregisters them from the manager.
    m_connections.clear();
}

bool AlarmSourceOnline::connectToSystem(const AlarmSourceTarget* model, const QString& system)
{
    const TargetPtr target = findTarget(model);
    if (!target) {
        MSG_CRITICAL(this) << "Request to connect system " << system << " from unknown AlarmsModel";
        return false;
    }
    // Queries of a point list cover only those points. They must be closed first, or the check
    // below would take one of them for a query of the whole system.
    if (m_dpListMode && !disconnectFromDps(model))
        return false;
    if (m_connections.contains(system))
        return copySystemAlarms(target, system);
    return addConnectionToSystem(model, system, QStringList());
}

bool AlarmSourceOnline::connectToSystems(const AlarmSourceTarget* model, const QStringList& systems)
{
    // A failure is remembered but does not stop the loop, so the remaining systems still get their
    // connection.
    bool all = true;
    for (const QString& system : systems) {
        if (!connectToSystem(model, system))
            all = false;
    }
    return all;
}

bool AlarmSourceOnline::connectToDps(const AlarmSourceTarget* model, const QStringList& dpNames)
{
    // Closes every open query, those of whole systems as well; with an empty list this is all that
    // happens.
    disconnectFromDps(model);
    if (dpNames.isEmpty())
        return true;
    // Points are grouped by system because each query covers one system: points from two systems
    // lead to two queries.
    const QMap<QString, QStringList> bySystem = getQueryBuilder()->findSystemsForDps(dpNames);
    if (bySystem.isEmpty())
        return false;
    bool all = true;
    for (auto it = bySystem.constBegin(); it != bySystem.constEnd(); ++it) {
        if (!addConnectionToSystem(model, it.key(), it.value()))
            all = false;
    }
    // Set even if some systems failed, so that the queries that did open are later closed
    // together.
    m_dpListMode = true;
    return all;
}

bool AlarmSourceOnline::addConnectionToSystem(
    const AlarmSourceTarget* model, const QString& system, const QStringList& dpNames)
{
    // The hot link needs a shared pointer to this source. It has to come from the registry: a new
    // QSharedPointer made from this would be a second, independent owner and delete the source
    // twice.
    const QSharedPointer<AbstractAlarmSource> registered = findInstance(this);
    if (!registered) {
        MSG_CRITICAL(this) << "Request to connect system " << system << " for unknown AlarmSourceOnline instance";
        return false;
    }
    const QSharedPointer<AlarmSourceOnline> self = registered.dynamicCast<AlarmSourceOnline>();
    if (!self) {
        MSG_CRITICAL(this) << "Request to connect system " << system
                           << ": dynamic cast from AbstractAlarmSource to AlarmSourceOnline did not succeed";
        return false;
    }
    const QSharedPointer<AlarmsQueryHotLink> callback(new AlarmsQueryHotLink(system, self));
    setState(Constants::Prepare);
    // The counts stay as they are; the call is made for the notice it sends to the targets.
    setCounts(getReceivedCount(), getPassedCount());

    const QString text = getQueryText(system, dpNames);
    MSG_DEBUG(this) << "query to tun is: " << text;
    unsigned connectionId = 0;
    // The manager gets only a raw pointer to the callback, so the record below has to hold the hot
    // link for as long as the query is open. A result of zero means failure, and then no record is
    // made.
    const int result = Manager::dpQueryConnectSingle(
        CharString(text.toLocal8Bit()), connectionId, true, Manager::eventId, callback.data(), false);
    const MsgLoggingProducer* modelLog = logOf(model, this);
    if (!result) {
        MSG_CRITICAL(modelLog) << "AlarmSource::addConnectionToSystem(): connection failed for " << system;
        return false;
    }
    Connection connection;
    connection.system = system;
    connection.queryText = text;
    // Needed by closeConnection to name the query to the manager.
    connection.connectionId = connectionId;
    connection.callback = callback;
    m_connections.insert(system, connection);
    MSG_DEBUG(modelLog) << "AlarmSource::addConnectionToSystem(): connected to " << system;
    setState(Constants::Connect);
    return true;
}

QString AlarmSourceOnline::getQueryText(const QString& system, const QStringList& dpNames) const
{
    const SourceAndFilter filter(this);
    // Without names the filter is not narrowed, and the text covers the whole system.
    if (!dpNames.isEmpty())
        filter.setDpNames(dpNames);
    QStringList warnings;
    getQueryBuilder()->prepareQuery(filter, system, warnings);
    return getQueryBuilder()->getQueryText();
}

bool AlarmSourceOnline::copySystemAlarms(const TargetPtr& model, const QString& system) const
{
    // No second query is opened for the model. The walk goes from the newest target to the oldest,
    // so the newest other model connected to the system supplies the alarms.
    for (const TargetPtr& other : liveTargets()) {
        if (other != model && other->isSystemConnected(system)) {
            model->copyAlarmsOfSystemFromOther(*other, system);
            return true;
        }
    }
    MSG_CRITICAL(this) << "INTERNAL: the model to copy alarms for system " << system
                       << " is not found: " << targetsToString();
    return false;
}

bool AlarmSourceOnline::disconnectFromSystem(const AlarmSourceTarget* model, const QString& system)
{
    const TargetPtr target = findTarget(model);
    if (!target) {
        MSG_CRITICAL(logOf(model, this)) << "Request to disconnect system " << system << " from unknown AlarmsModel";
        return false;
    }
    // A system without a connection counts as disconnected, so asking twice is no error.
    if (!m_connections.contains(system)) {
        MSG_DEBUG(target->targetLogProducer()) << "disconnectFromSystem(" << system << "): no connection to " << system;
        return true;
    }
    // A point list is closed as a whole, not system by system.
    if (m_dpListMode)
        return disconnectFromDps(model);
    return disconnectFromSystem(target, system);
}

bool AlarmSourceOnline::disconnectFromSystem(const TargetPtr& target, const QString& system)
{
    for (const TargetPtr& other : liveTargets()) {
        // What counts is whether another model wants the system, not whether it already has alarms
        // of it. One such model is enough to keep the query open.
        if (other != target && other->getAutoConnection(system) == SystemConnectionsControl::Connect) {
            MSG_DEBUG(target->targetLogProducer())
                << "disconnectFromSystem(): system " << system << " is still needed for others";
            return true;
        }
    }
    // Must come before removeSystem, which drops the record and with it the connection id and the
    // hot link.
    closeConnection(m_connections.value(system));
    MSG_DEBUG(this) << "AlarmSource::disconnectFromSystem(): disconnected from " << system;
    return removeSystem(system, true);
}

// A failure is only logged; the callers go on and drop their record all the same.
void AlarmSourceOnline::closeConnection(const Connection& connection)
{
    if (Manager::dpQueryDisconnect(connection.connectionId, Manager::eventId, nullptr) != 1) {
        MSG_CRITICAL(this) << "dpQueryDisconnect() failed for system " << connection.system;
    }
}

// The model does not matter: all connections are closed, and every live target loses their
// systems.
bool AlarmSourceOnline::disconnectFromDps(const AlarmSourceTarget* model)
{
    Q_UNUSED(model)
    // A copy: removeSystem drops records while the walk goes on.
    const QMap<QString, Connection> connections = m_connections;
    for (const Connection& connection : connections) {
        closeConnection(connection);
        for (const TargetPtr& target : liveTargets())
            target->removeSystem(connection.system, true);
        MSG_DEBUG(this) << "disconnected from " << connection.system;
    }
    m_connections.clear();
    m_dpListMode = false;
    return true;
}

QStringList AlarmSourceOnline::disconnectForReconnect()
{
    // The copy also supplies the list of systems to return after the record has been cleared.
    const QMap<QString, Connection> connections = m_connections;
    for (const Connection& connection : connections) {
        closeConnection(connection);
        MSG_DEBUG(this) << "AlarmSource::disconnectFromSystem(): disconnected from " << connection.system;
        // The false marks the removal as not final, since the same systems are to be connected
        // again by reconnect.
        for (const TargetPtr& target : liveTargets())
            target->removeSystem(connection.system, false);
    }
    const QStringList systems = connections.keys();
    m_connections.clear();
    return systems;
}

void AlarmSourceOnline::reconnect(const QStringList& systems)
{
    if (systems.isEmpty())
        return;
    // Must be asked before liveTargets: it still reports gone models as null while dropping them,
    // and only so can an empty target list be told from one whose models are all gone.
    const QVector<TargetPtr> entries = targetEntries();
    if (entries.isEmpty()) {
        MSG_CRITICAL(this) << "attempt to reconnect to " << systems.size() << " system(s) without target models";
        return;
    }
    const QVector<TargetPtr> live = liveTargets();
    if (live.isEmpty()) {
        MSG_CRITICAL(this) << "attempt to reconnect to " << systems.size()
                           << " system(s) without not-NULL target models";
        return;
    }
    // One query per system serves all targets, because updateAlarms spreads each batch. The newest
    // target is passed on only for its log.
    for (const QString& system : systems)
        addConnectionToSystem(live.first().data(), system, QStringList());
}

// Takes the system away from every live target. Only a final disconnect also drops the record;
// otherwise the query stays open and can deliver again, as after a request error.
bool AlarmSourceOnline::removeSystem(const QString& system, bool finalDisconnect)
{
    MSG_DEBUG(this) << "removeSystem(" << system << ", " << (finalDisconnect ? 1 : 0) << ")";
    for (const TargetPtr& target : liveTargets())
        target->removeSystem(system, finalDisconnect);
    if (finalDisconnect && m_connections.contains(system)) {
        MSG_INFO(this) << "final disconnect from system " << system;
        m_connections.remove(system);
    }
    return true;
}

QStringList AlarmSourceOnline::getConnectedSystems() const
{
    return m_connections.keys(); // QMap keys: sorted
}

QString AlarmSourceOnline::targetsToString() const
{
    const QVector<TargetPtr> entries = targetEntries();
    QString text = QStringLiteral("Total %1 targets:").arg(entries.size());
    for (const TargetPtr& target : entries)
        text += QStringLiteral("\n    ") + (target ? target->toString() : QStringLiteral("NULL model"));
    return text;
}

QString AlarmSourceOnline::validateFilter(const SourceAndFilter&) const
{
    return QString();
}

// Holds because applyFilter changes nothing here, so no data can be replaced.
bool AlarmSourceOnline::newFilterWillResetData(const SourceAndFilter&) const
{
    return false;
}

QStringList AlarmSourceOnline::tryFilter(const SourceAndFilter&)
{
    return QStringList();
}

void AlarmSourceOnline::applyFilter(const SourceAndFilter&) { }

SourceAndFilter AlarmSourceOnline::getFilter() const
{
    // Built anew from the source on each call, as this class stores no filter.
    return SourceAndFilter(this);
}

void AlarmSourceOnline::processNewAlarms(const QString& system, AlarmMap& alarms)
{
    // The newest target takes over the alarm objects themselves, so they are no longer the
    // caller's to change.
    updateAlarms(system, alarms);
}

void AlarmSourceOnline::processRequestError(const QString& system)
{
    removeSystem(system, false);
}
