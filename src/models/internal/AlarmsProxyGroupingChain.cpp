#include "AlarmsProxyGroupingChain.h"

#include "AlarmsModel.h"
#include "AlarmsProxyColumns.h"
#include "AlarmsProxyModel.h"
#include "AlarmsProxyModelPrivate.h"
#include "AlarmsProxySortKeys.h"
#include "FilterStatistics.h"
#include "GroupingAlarmsProxyModel.h"
#include "UserSettings.h"

#include <algorithm>

void AlarmsProxyGroupingChain::build(const UserSettings& settings)
{
    AlarmsProxyModel* q = d.q;
    AlarmsProxyModel* inner = new AlarmsProxyModel(*q); // registers with the shared model
    AlarmsProxyModelPrivate& innerSide = AlarmsProxyModelPrivate::of(*inner);
    // The systems are the inner proxy's now, and so is the view's counter. Whatever leaves the model leaves it with
    // no systems, so that it disconnects nothing: systems that only a data-point connection brought are wished by
    // nobody and would go with their alarms.
    exchangeCounters(d, innerSide);
    d.clearSystems();
    if (d.model) {
        d.model->removeConsumer(q);
    }
    AlarmsProxyColumns(innerSide).rebuild(settings);
    d.counter->setModel(QSharedPointer<AlarmsModel>()); // the inner proxy's new one, which never met a system
    d.disconnectModelSignals();

    GroupingAlarmsProxyModel* grouping
        = new GroupingAlarmsProxyModel(settings.getGroupingConfiguration(), inner, q->QObject::parent());
    // The tree mirrors the inner proxy from the start, so that every later row signal of it finds its rows.
    grouping->rebuildGroups();
    d.innerProxy = inner;
    d.groupingModel = grouping;
    d.connectToModel();
    q->setSourceModel(nullptr);
    q->setSourceModel(grouping);
    d.followGroupingModel(grouping);

    AlarmsProxyColumns(d).rebuild(settings);
    AlarmsProxySortKeys(d).set(settings.getSort());

    QObject::connect(inner, &AlarmsProxyModel::connectedSystemsChanged, q, &AlarmsProxyModel::connectedSystemsChanged);
    QObject::connect(inner, &AlarmsProxyModel::statsChanged, q, &AlarmsProxyModel::statsChanged);
    QObject::connect(inner, &AlarmsProxyModel::filteredRowCountChanged, q, &AlarmsProxyModel::filteredRowCountChanged);
    QObject::connect(inner, &AlarmsProxyModel::sourceStateChanged, q, &AlarmsProxyModel::sourceStateChanged);
    QObject::connect(inner, &AlarmsProxyModel::sourceCountsChanged, q, &AlarmsProxyModel::sourceCountsChanged);

    q->setSingleRowPerPair(settings.isSingleRowPerPair());
    inner->setSingleRowPerPair(settings.isSingleRowPerPair());
}

void AlarmsProxyGroupingChain::update(const UserSettings& settings)
{
    d.q->setSingleRowPerPair(settings.isSingleRowPerPair());
    AlarmsProxyColumns(AlarmsProxyModelPrivate::of(*d.innerProxy)).rebuild(settings);
    d.groupingModel->setGroupingConfiguration(settings.getGroupingConfiguration());
    AlarmsProxyColumns(d).rebuild(settings);
    AlarmsProxySortKeys(d).set(settings.getSort());
}

void AlarmsProxyGroupingChain::dissolve()
{
    AlarmsProxyModel* q = d.q;
    AlarmsProxyModel* inner = d.innerProxy;
    AlarmsProxyModelPrivate& innerSide = AlarmsProxyModelPrivate::of(*inner);
    GroupingAlarmsProxyModel* grouping = d.groupingModel;
    const QStringList innerSystems = takeOverInnerState();
    const bool connectedToDps = innerSide.connectedToDps;

    q->setSourceModel(nullptr);
    QObject::disconnect(inner, nullptr, q, nullptr);
    QObject::disconnect(grouping, nullptr, q, nullptr);
    d.disconnectModelSignals();
    d.innerProxy = nullptr;
    d.groupingModel = nullptr;
    // The inner proxy leaves the model with no systems of its own: they and the counter are this proxy's again.
    exchangeCounters(d, innerSide);
    innerSide.clearSystems();
    delete grouping; // and with it the inner proxy, which unregisters from the shared model

    d.connectedToDps = connectedToDps;
    d.counter->setConnectedToDps(connectedToDps);
    d.counter->setModel(d.model);
    d.connectToModel();
    q->setSourceModel(d.model.data());
    if (!connectedToDps) {
        reconnectWishedSystems(innerSystems);
    }
    emit q->connectedSystemsChanged();
    d.counter->connectedSystemsChanged();
}

QStringList AlarmsProxyGroupingChain::takeOverInnerState()
{
    AlarmsProxyModel* q = d.q;
    const AlarmsProxyModel* inner = d.innerProxy;
    const AlarmsProxyModelPrivate& innerSide = AlarmsProxyModelPrivate::of(*inner);
    d.structuredFilter = innerSide.structuredFilter;
    d.quickFilter = innerSide.quickFilter;
    if (d.model) {
        d.model->addConsumer(q);
    }
    // The inner proxy's wishes and connected systems become the view's again, before the inner proxy leaves the
    // model: the model then keeps every system the view wishes, and what this proxy recorded before the chain
    // (wishes changed since, systems gone since) does not come back.
    const QStringList innerSystems = inner->getConnectedSystems();
    QStringList systems = q->SystemConnectionsControl::getConnectedSystems() + innerSystems;
    systems.removeDuplicates();
    for (const QString& system : qAsConst(systems)) {
        q->setAutoConnection(system, inner->getAutoConnection(system));
        if (!innerSystems.contains(system)) {
            q->SystemConnectionsControl::removeConnectedSystem(system);
        }
    }
    for (const QString& system : innerSystems) {
        if (q->getAutoConnection(system) != SystemConnectionsControl::Disconnect) {
            q->SystemConnectionsControl::addConnectedSystem(system);
        }
    }
    return innerSystems;
}

void AlarmsProxyGroupingChain::reconnectWishedSystems(const QStringList& innerSystems)
{
    if (!d.model) {
        return;
    }
    QStringList wished;
    for (const QString& system : innerSystems) {
        if (d.q->getAutoConnection(system) == SystemConnectionsControl::Connect) {
            wished << system;
        }
    }
    std::sort(wished.begin(), wished.end());
    if (!wished.isEmpty()) {
        d.model->connectToSystems(d.q, wished);
    }
}

void AlarmsProxyGroupingChain::exchangeCounters(AlarmsProxyModelPrivate& one, AlarmsProxyModelPrivate& other)
{
    QObject::disconnect(one.counter.data(), &FilterStatistics::changed, one.q, &AlarmsProxyModel::statsChanged);
    QObject::disconnect(other.counter.data(), &FilterStatistics::changed, other.q, &AlarmsProxyModel::statsChanged);
    one.counter.swap(other.counter);
    one.counter->setMirror(one.q);
    other.counter->setMirror(other.q);
    QObject::connect(one.counter.data(), &FilterStatistics::changed, one.q, &AlarmsProxyModel::statsChanged);
    QObject::connect(other.counter.data(), &FilterStatistics::changed, other.q, &AlarmsProxyModel::statsChanged);
}
