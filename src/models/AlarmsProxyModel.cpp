#include "AlarmsProxyModel.h"

#include "AbstractAlarmSource.h"
#include "AlarmInstance.h"
#include "AlarmViewColumn.h"
#include "AlarmsModel.h"
#include "AlarmsProxyModelPrivate.h"
#include "AlarmsProxyRowCollector.h"
#include "FilterStatistics.h"
#include "GroupingAlarmsProxyModel.h"
#include "ModelRowSelection.h"
#include "PropertyId.h"
#include "SharedModelProxyRows.h"
#include "SortFilterProxyRows.h"
#include "UserSettings.h"
#include "VariantCompare.h"

#include <algorithm>

namespace {

QString hexAddress(const void* address)
{
    return QStringLiteral("%1").arg(reinterpret_cast<quintptr>(address), 16, 16, QLatin1Char('0'));
}

QString pointerText(const void* address)
{
    return QStringLiteral("0x") + QString::number(reinterpret_cast<quintptr>(address), 16);
}

const QString upArrow = QString(QChar(0x2191));
const QString downArrow = QString(QChar(0x2193));

} // namespace

// ---------------------------------------------------------------------------------------------------------------------
// Construction

AlarmsProxyModel::AlarmsProxyModel(const ProxyModelConfiguration& config, QObject* parent)
    : QSortFilterProxyModel(parent)
    , SystemConnectionsControl(&config)
    , d(new AlarmsProxyModelPrivate(this, config))
{
    // Log through the own copy of the configuration: the caller's may go before the proxy does.
    addLogProducer(&d->config);
    removeLogProducer(&config);
    d->counter.reset(
        new FilterStatistics(&d->config, QStringLiteral("internalCounter"), SourceAndFilter(&d->config), true));
    MSG_DEBUG(this) << "[AlarmsProxyModel::AlarmsProxyModel] this "
                    << QString::number(reinterpret_cast<quintptr>(this));
    setDynamicSortFilter(true);
    d->model = AlarmsModel::getInstance(d->config.getAlarmModelConfiguration(), {}, Constants::Online);
    connectToModel();
    configureForFiltering();
    connect(this, &QAbstractItemModel::dataChanged, this, &AlarmsProxyModel::testMyDataChanged);
}

AlarmsProxyModel::AlarmsProxyModel(const AlarmsProxyModel& outer)
    : QSortFilterProxyModel(outer.QObject::parent())
    , SystemConnectionsControl(&outer)
    , d(new AlarmsProxyModelPrivate(this, outer.d->config))
{
    d->model = outer.d->model;
    d->oldDataVisible = outer.d->oldDataVisible;
    const FilterStatistics& outerCounter = *outer.d->counter;
    d->counter.reset(new FilterStatistics(&outer, outerCounter.getName(), outerCounter.getFilter(), true));
    MSG_DEBUG(this) << "[AlarmsProxyModel::AlarmsProxyModel] copy of " << hexAddress(&outer) << ", this "
                    << QString::number(reinterpret_cast<quintptr>(this));
    setDynamicSortFilter(true);
    connectToModel();
    // The outer proxy's wish for each system, not a wish for every connected one: the shared model reports the
    // systems of every view as connected, and only the wish lets a system's alarms through.
    for (const QString& system : outer.getConnectedSystems()) {
        SystemConnectionsControl::addConnectedSystem(system);
        setAutoConnection(system, outer.getAutoConnection(system));
    }
    // The whole filter (mode, time range, systems, data points, rules) and the data-point state: a view connected to
    // data points keeps showing them.
    d->structuredFilter = outer.d->structuredFilter;
    d->connectedToDps = outer.d->connectedToDps;
    d->counter->setConnectedToDps(d->connectedToDps);
    if (!outer.d->quickFilter.isEmpty()) {
        d->quickFilter = outer.d->quickFilter;
    }
    configureForFiltering();
    invalidateFilter();
    connect(this, &QAbstractItemModel::dataChanged, this, &AlarmsProxyModel::testMyDataChanged);
}

AlarmsProxyModel::~AlarmsProxyModel()
{
    MSG_DEBUG(this) << "destroying AlarmsProxyModel " << hexAddress(this);
    // Leave the model's signals first: unregistering may remove rows of systems no other consumer wants.
    setSourceModel(nullptr);
    disconnectModelSignals();
    if (d->groupingModel) {
        // Takes the inner proxy with it, which unregisters from the shared model.
        delete d->groupingModel.data();
    } else if (d->model) {
        d->model->removeConsumer(this);
    }
    d->counter.reset(); // it unregisters itself; the proxy is its mirror, so it goes first
}

void AlarmsProxyModel::configureForFiltering()
{
    // The mirror first, so that the first count already admits only the systems the view asks for.
    d->counter->setMirror(this);
    d->counter->setModel(d->model);
    connect(d->counter.data(), &FilterStatistics::changed, this, &AlarmsProxyModel::statsChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &AlarmsProxyModel::filterResetModel);
    connect(this, &QAbstractItemModel::rowsInserted, this, &AlarmsProxyModel::filterRrowsInserted);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &AlarmsProxyModel::filterRrowsRemoved);
    if (d->model) {
        d->model->addConsumer(this);
    }
    buildIndexConversionRules(UserSettings(this));
    setSourceModel(d->model.data());
}

AlarmsProxyModel* AlarmsProxyModel::innermost()
{
    AlarmsProxyModel* proxy = this;
    while (proxy->d->innerProxy) {
        proxy = proxy->d->innerProxy;
    }
    return proxy;
}

const AlarmsProxyModel* AlarmsProxyModel::innermost() const
{
    const AlarmsProxyModel* proxy = this;
    while (proxy->d->innerProxy) {
        proxy = proxy->d->innerProxy;
    }
    return proxy;
}

void AlarmsProxyModel::connectToModel()
{
    if (!d->model) {
        return;
    }
    AlarmsModel* model = d->model.data();
    connect(model, &AlarmsModel::oldColumnSetHasChanged, this, &AlarmsProxyModel::oldColumnSetHasChanged);
    connect(model, &QAbstractItemModel::dataChanged, this, &AlarmsProxyModel::testSourceDataChanged);
    if (d->innerProxy) {
        return; // the inner proxy re-emits the source state and counts; the rows reach this proxy through the tree
    }
    connect(model, &AlarmsModel::sourceStateChanged, this, &AlarmsProxyModel::sourceStateChanged);
    connect(model, &AlarmsModel::sourceCountsChanged, this, &AlarmsProxyModel::sourceCountsChanged);
}

void AlarmsProxyModel::disconnectModelSignals()
{
    if (!d->model) {
        return;
    }
    // One by one: the base class listens to the same model with this object as receiver.
    AlarmsModel* model = d->model.data();
    disconnect(model, &AlarmsModel::sourceStateChanged, this, &AlarmsProxyModel::sourceStateChanged);
    disconnect(model, &AlarmsModel::sourceCountsChanged, this, &AlarmsProxyModel::sourceCountsChanged);
    disconnect(model, &AlarmsModel::oldColumnSetHasChanged, this, &AlarmsProxyModel::oldColumnSetHasChanged);
    disconnect(model, &QAbstractItemModel::dataChanged, this, &AlarmsProxyModel::testSourceDataChanged);
}

void AlarmsProxyModel::disconnectFromModel()
{
    if (!d->model) {
        return;
    }
    disconnectModelSignals();
    d->model->removeConsumer(this);
}

// ---------------------------------------------------------------------------------------------------------------------
// Filtering

bool AlarmsProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    if (d->innerProxy) {
        return true; // the source is the tree over the inner proxy, which filtered already
    }
    if (!d->model) {
        return false;
    }
    const AlarmPtr alarm = d->model->getAlarmAtRow(sourceRow);
    if (!alarm) {
        return false;
    }
    const bool accepted = alarmPassesFilters(alarm);
    alarm->setMatchesFilter(accepted);
    SharedModelProxyRows::flagsWrittenElsewhere();
    return accepted;
}

bool AlarmsProxyModel::filterAcceptsColumn(int sourceColumn, const QModelIndex&) const
{
    // The base class keeps one column per proxy column; the translation to the shared model's columns is ours.
    // The tree's columns are the group column and the inner proxy's: all of them are shown.
    return d->groupingModel || sourceColumn < d->columns.size();
}

bool AlarmsProxyModel::alarmPassesFilters(const AlarmPtr& alarm) const
{
    if (d->singleRowPerPair && alarm->isHiddenPartOfPair()) {
        return false;
    }
    if (d->checksSystems()
        && getAutoConnection(alarm->getIdent().getSystemName(Qt::DisplayRole).toString()) != Connect) {
        return false;
    }
    return d->passesRules(alarm);
}

QStringList AlarmsProxyModel::applyFilters(SourceAndFilter filters, bool force)
{
    if (!filters.isNull() && !force && !filters.isEqual(getStructuredFilter())) {
        const QSharedPointer<AbstractAlarmSource> tester
            = AbstractAlarmSource::getTestInstance(filters.getSourceMode(), d->config.getAlarmModelConfiguration());
        if (tester) {
            const QStringList problems = tester->tryFilter(filters);
            if (!problems.isEmpty()) {
                return problems;
            }
        }
    }
    if (d->model && filters.getSourceMode() != d->model->getSourceMode()) {
        UserSettings settings(this);
        collectUserSettings(settings);
        if (d->innerProxy) {
            d->innerProxy->switchSourceMode(filters.getSourceMode());
            // Follow the inner proxy to its model.
            disconnectModelSignals();
            d->model = d->innerProxy->d->model;
            connectToModel();
        } else {
            switchSourceMode(filters.getSourceMode());
        }
        QString error;
        if (validateUserSettings(settings, error)) {
            setSingleRowPerPair(settings.isSingleRowPerPair());
            if (settings.getGroupingConfiguration().isEmpty()) {
                applyUserSettingsWithoutGrouping(settings);
            } else {
                applyUserSettingsWithGrouping(settings);
            }
        } else {
            MSG_WARNING(this) << "error applying user setting after changing source mode to "
                              << static_cast<int>(filters.getSourceMode()) << ": " << error;
        }
    }
    if (d->innerProxy) {
        d->innerProxy->applyFilters(filters, force);
        return QStringList();
    }
    if (d->model && d->model->getSourceMode() == Constants::Online && filters.isEqual(d->structuredFilter)) {
        d->structuredFilter = filters;
        return QStringList();
    }
    d->structuredFilter = filters;
    switch (d->structuredFilter.getSourceMode()) {
    case Constants::None:
        MSG_WARNING(this) << "INTERNAL: applying filter with source mode None";
        break;
    case Constants::Online:
        if (d->structuredFilter.isUseDpList()) {
            connectToDps(d->structuredFilter.getDpNames());
        }
        break;
    case Constants::ArchiveOracle:
    case Constants::ArchiveValarch:
        if (d->model) {
            d->model->applySourceAndFilter(d->structuredFilter);
        }
        break;
    }
    invalidateFilter();
    return QStringList();
}

QString AlarmsProxyModel::validateFilter(SourceAndFilter filter)
{
    if (filter.isNull()) {
        return QString();
    }
    const QSharedPointer<AbstractAlarmSource> tester
        = AbstractAlarmSource::getTestInstance(filter.getSourceMode(), d->config.getAlarmModelConfiguration());
    return tester ? tester->validateFilter(filter) : QString();
}

QString AlarmsProxyModel::validateArchiveQueryParms(const QDateTime& start, const QDateTime& end) const
{
    return d->model ? d->model->validateArchiveQueryParms(start, end) : QString();
}

SourceAndFilter AlarmsProxyModel::getStructuredFilter() const
{
    return d->innerProxy ? d->innerProxy->getStructuredFilter() : d->structuredFilter;
}

void AlarmsProxyModel::clearFilters()
{
    AlarmsProxyModel* proxy = innermost();
    if (proxy->d->structuredFilter.isEmpty()) {
        return;
    }
    proxy->d->structuredFilter.reset();
    proxy->invalidateFilter();
}

void AlarmsProxyModel::setQuickFilter(const QuickCellFilter& filter)
{
    AlarmsProxyModel* proxy = innermost();
    if (proxy->d->quickFilter == filter) {
        return;
    }
    proxy->d->quickFilter = filter;
    proxy->invalidateFilter();
}

void AlarmsProxyModel::setSingleRowPerPair(bool on)
{
    for (AlarmsProxyModel* proxy = this; proxy && proxy->d->singleRowPerPair != on; proxy = proxy->d->innerProxy) {
        proxy->d->singleRowPerPair = on;
        if (!proxy->d->innerProxy) {
            proxy->invalidateFilter();
            proxy->d->counter->setSingleRowPerPair(on);
        }
    }
}

void AlarmsProxyModel::setQueryFilterParams(const QString& key, const QStringList& values)
{
    if (d->model) {
        d->model->setQueryFilterParams(key, values);
    }
}

void AlarmsProxyModel::abortSourceQuery()
{
    if (d->model) {
        d->model->abortSourceQuery();
    }
}

void AlarmsProxyModel::switchSourceMode(Constants::SourceMode mode)
{
    const QStringList systems = getConnectedSystems();
    const QMap<QString, QStringList> params
        = d->model ? d->model->getQueryFilterParams() : QMap<QString, QStringList>();
    const QSharedPointer<AlarmsModel> previous = d->model;
    const QSharedPointer<AlarmsModel> next
        = AlarmsModel::getInstance(d->config.getAlarmModelConfiguration(), params, mode);
    if (!next) {
        // Without a model the view would lose every row and every later call: stay where we are.
        MSG_WARNING(this) << "no alarm model for source mode " << static_cast<int>(mode) << ", keeping source mode "
                          << static_cast<int>(getSourceMode());
        return;
    }

    disconnectFromModel();
    d->model = next;
    connectToModel();
    d->counter->setModel(d->model);
    if (d->model) {
        d->model->addConsumer(this);
    }
    setSourceModel(d->model.data());
    if (d->model && previous) {
        d->model->setColorEngine(previous->getColorEngine());
    }
    if (d->connectedToDps) {
        setConnectedToDps(QStringList(), false);
    } else if (d->model && !systems.isEmpty()) {
        d->model->connectToSystems(this, systems);
    }
    if (columnVisibilityDependsOnSourceMode()) {
        rebuildColumnsFromCollectedSettings();
    }
    // previous goes out of scope here: the old model is released last.
}

// ---------------------------------------------------------------------------------------------------------------------
// Systems and data points

bool AlarmsProxyModel::connectToSystem(const QString& system)
{
    if (d->innerProxy) {
        return innermost()->connectToSystem(system);
    }
    if (d->connectedToDps) {
        disconnectFromDps();
    }
    // The shared model announces a system connected for one view to every view, so "connected" alone does not
    // mean that this view asked for it: only the wish lets its alarms through.
    const bool wished = getAutoConnection(system) == Connect;
    const bool alreadyConnected = isSystemConnected(system);
    if (alreadyConnected && wished) {
        return true;
    }
    setAutoConnection(system, Connect);
    const bool connected = d->model && d->model->connectToSystem(this, system);
    if (connected) {
        addConnectedSystem(system);
        if (alreadyConnected) {
            // Nothing was added, but the wish changed what passes.
            emit connectedSystemsChanged();
            d->counter->connectedSystemsChanged();
            invalidateFilter();
        }
    }
    return connected;
}

void AlarmsProxyModel::disconnectFromSystem(const QString& system)
{
    if (d->innerProxy) {
        innermost()->disconnectFromSystem(system);
        return;
    }
    setAutoConnection(system, Disconnect);
    if (d->model) {
        d->model->disconnectFromSystem(this, system);
    }
    removeConnectedSystem(system);
}

bool AlarmsProxyModel::connectToDps(const QStringList& dpNames)
{
    if (d->innerProxy) {
        return innermost()->connectToDps(dpNames);
    }
    if (!d->model || !d->model->connectToDps(this, dpNames)) {
        return false;
    }
    setConnectedToDps(dpNames, true);
    return true;
}

bool AlarmsProxyModel::disconnectFromDps()
{
    if (d->innerProxy) {
        return d->innerProxy->disconnectFromDps();
    }
    if (d->model && d->model->disconnectFromDps(this)) {
        setConnectedToDps(QStringList(), false);
    }
    return true;
}

void AlarmsProxyModel::setConnectedToDps(const QStringList& dpNames, bool on)
{
    d->connectedToDps = on;
    d->counter->setConnectedToDps(on);
    if (on) {
        clearSystems();
        d->structuredFilter.setDpNames(dpNames);
    } else {
        // Data-point mode emptied the wishes, so only systems asked for since then are listed.
        d->structuredFilter.setSystems(getConnectedSystems());
    }
    // The system test starts or stops applying: both the rows and the counter follow at once.
    d->counter->connectedSystemsChanged();
    invalidateFilter();
}

bool AlarmsProxyModel::isSystemToBeAutoConnected(const QString& system) const
{
    return d->model && d->model->isSystemToBeAutoConnected(system);
}

const AutoConnectionFilter& AlarmsProxyModel::getAutoConnectFilter() const
{
    return d->config.getAlarmModelConfiguration().getSourceConfiguration().getAutoConnectFilter();
}

QStringList AlarmsProxyModel::getConnectedSystems() const
{
    if (SystemConnectionsControl* mirror = getMirror()) {
        return mirror->getConnectedSystems();
    }
    // The outer proxy of a chain is not the shared model's consumer: the inner proxy's systems are the view's.
    return d->innerProxy ? d->innerProxy->getConnectedSystems() : SystemConnectionsControl::getConnectedSystems();
}

bool AlarmsProxyModel::isSystemConnected(const QString& system) const
{
    if (SystemConnectionsControl* mirror = getMirror()) {
        return mirror->isSystemConnected(system);
    }
    return d->innerProxy ? d->innerProxy->isSystemConnected(system)
                         : SystemConnectionsControl::isSystemConnected(system);
}

bool AlarmsProxyModel::addConnectedSystem(const QString& system)
{
    if (SystemConnectionsControl* mirror = getMirror()) {
        return mirror->addConnectedSystem(system);
    }
    const bool added = SystemConnectionsControl::addConnectedSystem(system);
    if (added) {
        emit connectedSystemsChanged();
        d->counter->connectedSystemsChanged();
        invalidateFilter();
    }
    return added;
}

bool AlarmsProxyModel::removeConnectedSystem(const QString& system)
{
    if (SystemConnectionsControl* mirror = getMirror()) {
        return mirror->removeConnectedSystem(system);
    }
    const bool removed = SystemConnectionsControl::removeConnectedSystem(system);
    if (removed) {
        emit connectedSystemsChanged();
        d->counter->connectedSystemsChanged();
    }
    if (d->model && d->model->isSystemConnected(system)) {
        // Another consumer keeps the system, so its rows stay in the shared model: hide them here.
        MSG_WARNING(this) << "invalidating filter because of system disconnect";
        invalidateFilter();
    }
    return removed;
}

// ---------------------------------------------------------------------------------------------------------------------
// User settings

QString AlarmsProxyModel::checkTitle(const QString& title) const
{
    if (title.isEmpty()) {
        return QStringLiteral("title is empty");
    }
    for (const ColumnPtr& column : d->config.getColumns()) {
        if (column->getTitle() == title) {
            return QString();
        }
    }
    return QStringLiteral("title '%1' is not known to proxy model").arg(title);
}

bool AlarmsProxyModel::validateColumnTitles(const UserSettings& settings, QString& error) const
{
    const QList<QSharedPointer<AlarmViewColumn>>& columns = settings.getColumns();
    for (int i = 0; i < columns.size(); ++i) {
        const QString problem = checkTitle(columns.at(i)->getTitle());
        if (!problem.isEmpty()) {
            error = QStringLiteral("title in visible column # %1 is not valid: %2").arg(i).arg(problem);
            return false;
        }
    }
    const QList<QSharedPointer<SortingColumn>>& sort = settings.getSort();
    for (int i = 0; i < sort.size(); ++i) {
        const QString problem = checkTitle(sort.at(i)->getTitle());
        if (!problem.isEmpty()) {
            error = QStringLiteral("title in sorting column # %1 is not valid: %2").arg(i).arg(problem);
            return false;
        }
    }
    return true;
}

bool AlarmsProxyModel::validateUserSettings(const UserSettings& settings, QString& error) const
{
    if (!(d->innerProxy ? d->innerProxy->validateColumnTitles(settings, error)
                        : validateColumnTitles(settings, error))) {
        return false;
    }
    if (settings.getGroupingConfiguration().getRules().isEmpty()) {
        return true;
    }
    return settings.getGroupingConfiguration().validate(d->model.data(), error);
}

bool AlarmsProxyModel::applyUserSettings(const UserSettings& settings, QString& error)
{
    if (!validateUserSettings(settings, error)) {
        return false;
    }
    setSingleRowPerPair(settings.isSingleRowPerPair());
    if (settings.getGroupingConfiguration().isEmpty()) {
        applyUserSettingsWithoutGrouping(settings);
    } else {
        applyUserSettingsWithGrouping(settings);
    }
    return true;
}

void AlarmsProxyModel::applyUserSettingsWithGrouping(const UserSettings& settings)
{
    if (!d->groupingModel) {
        buildGroupingChain(settings);
        return;
    }
    setSingleRowPerPair(settings.isSingleRowPerPair());
    d->innerProxy->buildIndexConversionRules(settings);
    d->groupingModel->setGroupingConfiguration(settings.getGroupingConfiguration());
    buildIndexConversionRules(settings);
    setSort(settings.getSort());
}

void AlarmsProxyModel::buildGroupingChain(const UserSettings& settings)
{
    AlarmsProxyModel* inner = new AlarmsProxyModel(*this); // registers with the shared model
    // The systems are the inner proxy's now, and so is the view's counter. Whatever leaves the model leaves it with
    // no systems, so that it disconnects nothing: systems that only a data-point connection brought are wished by
    // nobody and would go with their alarms.
    exchangeCounters(inner);
    clearSystems();
    if (d->model) {
        d->model->removeConsumer(this);
    }
    inner->buildIndexConversionRules(settings);
    d->counter->setModel(QSharedPointer<AlarmsModel>()); // the inner proxy's new one, which never met a system
    disconnectModelSignals();

    GroupingAlarmsProxyModel* grouping
        = new GroupingAlarmsProxyModel(settings.getGroupingConfiguration(), inner, QObject::parent());
    // The tree mirrors the inner proxy from the start, so that every later row signal of it finds its rows.
    grouping->rebuildGroups();
    d->innerProxy = inner;
    d->groupingModel = grouping;
    connectToModel();
    setSourceModel(nullptr);
    setSourceModel(grouping);
    connect(grouping, &QAbstractItemModel::dataChanged, this, &AlarmsProxyModel::groupSourceDataChanged);

    buildIndexConversionRules(settings);
    setSort(settings.getSort());

    connect(inner, &AlarmsProxyModel::connectedSystemsChanged, this, &AlarmsProxyModel::connectedSystemsChanged);
    connect(inner, &AlarmsProxyModel::statsChanged, this, &AlarmsProxyModel::statsChanged);
    connect(inner, &AlarmsProxyModel::filteredRowCountChanged, this, &AlarmsProxyModel::filteredRowCountChanged);
    connect(inner, &AlarmsProxyModel::sourceStateChanged, this, &AlarmsProxyModel::sourceStateChanged);
    connect(inner, &AlarmsProxyModel::sourceCountsChanged, this, &AlarmsProxyModel::sourceCountsChanged);

    setSingleRowPerPair(settings.isSingleRowPerPair());
    inner->setSingleRowPerPair(settings.isSingleRowPerPair());
}

void AlarmsProxyModel::dissolveGroupingChain()
{
    AlarmsProxyModel* inner = d->innerProxy;
    GroupingAlarmsProxyModel* grouping = d->groupingModel;
    d->structuredFilter = inner->d->structuredFilter;
    d->quickFilter = inner->d->quickFilter;
    if (d->model) {
        d->model->addConsumer(this);
    }
    // The inner proxy's wishes and connected systems become the view's again, before the inner proxy leaves the
    // model: the model then keeps every system the view wishes, and what this proxy recorded before the chain
    // (wishes changed since, systems gone since) does not come back.
    const QStringList innerSystems = inner->getConnectedSystems();
    QStringList systems = SystemConnectionsControl::getConnectedSystems() + innerSystems;
    systems.removeDuplicates();
    for (const QString& system : qAsConst(systems)) {
        setAutoConnection(system, inner->getAutoConnection(system));
        if (!innerSystems.contains(system)) {
            SystemConnectionsControl::removeConnectedSystem(system);
        }
    }
    for (const QString& system : innerSystems) {
        if (getAutoConnection(system) != Disconnect) {
            SystemConnectionsControl::addConnectedSystem(system);
        }
    }
    const bool connectedToDps = inner->d->connectedToDps;

    setSourceModel(nullptr);
    disconnect(inner, nullptr, this, nullptr);
    disconnect(grouping, nullptr, this, nullptr);
    disconnectModelSignals();
    d->innerProxy = nullptr;
    d->groupingModel = nullptr;
    // The inner proxy leaves the model with no systems of its own: they and the counter are this proxy's again.
    exchangeCounters(inner);
    inner->clearSystems();
    delete grouping; // and with it the inner proxy, which unregisters from the shared model

    d->connectedToDps = connectedToDps;
    d->counter->setConnectedToDps(connectedToDps);
    d->counter->setModel(d->model);
    connectToModel();
    setSourceModel(d->model.data());
    if (!connectedToDps && d->model) {
        QStringList wished;
        for (const QString& system : innerSystems) {
            if (getAutoConnection(system) == Connect) {
                wished << system;
            }
        }
        std::sort(wished.begin(), wished.end());
        if (!wished.isEmpty()) {
            d->model->connectToSystems(this, wished);
        }
    }
    emit connectedSystemsChanged();
    d->counter->connectedSystemsChanged();
}

void AlarmsProxyModel::exchangeCounters(AlarmsProxyModel* other)
{
    disconnect(d->counter.data(), &FilterStatistics::changed, this, &AlarmsProxyModel::statsChanged);
    disconnect(other->d->counter.data(), &FilterStatistics::changed, other, &AlarmsProxyModel::statsChanged);
    d->counter.swap(other->d->counter);
    d->counter->setMirror(this);
    other->d->counter->setMirror(other);
    connect(d->counter.data(), &FilterStatistics::changed, this, &AlarmsProxyModel::statsChanged);
    connect(other->d->counter.data(), &FilterStatistics::changed, other, &AlarmsProxyModel::statsChanged);
}

void AlarmsProxyModel::applyUserSettingsWithoutGrouping(const UserSettings& settings)
{
    if (d->groupingModel) {
        dissolveGroupingChain();
    }
    buildIndexConversionRules(settings);
    setSort(settings.getSort());
    if (settings.isSingleRowPerPair() != d->singleRowPerPair) {
        setSingleRowPerPair(settings.isSingleRowPerPair());
    }
}

void AlarmsProxyModel::collectUserSettings(UserSettings& settings) const
{
    for (const ColumnPtr& column : getColumnsDefinition(false)) {
        if (!column->isOld()) {
            settings.addColumn(QSharedPointer<AlarmViewColumn>::create(
                this, column->getTitle(), column->getWidth(), column->getVisibility()));
        }
    }
    for (const QSharedPointer<SortingColumn>& key : d->sort) {
        settings.addSort(key);
    }
    if (d->groupingModel) {
        settings.setGroupingConfiguration(d->groupingModel->getGroupingConfiguration());
    }
    settings.setSingleRowPerPair(d->singleRowPerPair);
}

GroupingConfiguration AlarmsProxyModel::getGroupingConfiguration() const
{
    return d->groupingModel ? d->groupingModel->getGroupingConfiguration() : GroupingConfiguration(this, QString());
}

// ---------------------------------------------------------------------------------------------------------------------
// Counts and state

// The outer proxy of a chain counts group rows: the inner proxy reports the count of alarms shown.
void AlarmsProxyModel::filterResetModel()
{
    if (!d->innerProxy) {
        emit filteredRowCountChanged(rowCount());
    }
}

void AlarmsProxyModel::filterRrowsInserted(const QModelIndex&, int, int)
{
    if (!d->innerProxy) {
        emit filteredRowCountChanged(rowCount());
    }
}

void AlarmsProxyModel::filterRrowsRemoved(const QModelIndex&, int, int)
{
    if (!d->innerProxy) {
        emit filteredRowCountChanged(rowCount());
    }
}

int AlarmsProxyModel::getAlarmsCount() const
{
    return d->innerProxy ? d->innerProxy->getAlarmsCount() : rowCount();
}

int AlarmsProxyModel::getTotalAlarmsCount() const
{
    return innermost()->d->counter->getAlarmCount(FilterStatistics::Total);
}

Constants::SourceMode AlarmsProxyModel::getSourceMode() const
{
    return d->model ? d->model->getSourceMode() : Constants::None;
}

Constants::SourceState AlarmsProxyModel::getSourceState() const
{
    return d->model ? d->model->getSourceState() : Constants::Invalid;
}

QMap<QString, QVariant> AlarmsProxyModel::getSourceStatistics() const
{
    return d->model ? d->model->getSourceStatistics() : QMap<QString, QVariant>();
}

AlarmMap AlarmsProxyModel::getAlarmMap() const
{
    return d->model ? d->model->getAlarmMap() : AlarmMap();
}

QSharedPointer<AlarmInstance> AlarmsProxyModel::getAlarmByIdent(const AlarmIdent& ident) const
{
    return d->model ? d->model->getAlarmByIdent(ident) : AlarmPtr();
}

QVector<AlarmProp> AlarmsProxyModel::getAlarmProperties() const
{
    return d->model ? d->model->getAlarmProperties() : QVector<AlarmProp>();
}

void AlarmsProxyModel::debugPrintCounts() const
{
    if (d->model) {
        d->model->debugPrintCounts();
    }
}

// ---------------------------------------------------------------------------------------------------------------------
// Columns

void AlarmsProxyModel::buildIndexConversionRules(const UserSettings& settings)
{
    d->proxyToSource.clear();
    d->sourceToProxy.clear();
    d->coloredColumns.clear();
    d->buildModelColumns(settings);
    if (d->model && !d->innerProxy && !d->columns.isEmpty()) {
        d->sourceToProxy.fill(-1, d->model->columnCount());
        d->proxyToSource.fill(-1, d->columns.size());
        for (int i = d->columns.size() - 1; i >= 0; --i) {
            const ColumnPtr& column = d->columns.at(i);
            MSG_DEBUG(this) << "building rules: column " << i << ", visible " << (isColumnVisible(*column) ? 1 : 0)
                            << ", width " << column->getWidth() << ", title " << column->getTitle();
            const int sourceColumn = d->model->getColumnIndex(column);
            if (sourceColumn >= 0) {
                d->sourceToProxy[sourceColumn] = i;
                d->proxyToSource[i] = sourceColumn;
                if (column->getBackColorSourcePtr() || column->getForeColorSourcePtr()) {
                    d->coloredColumns.insert(i, column);
                }
            } else {
                MSG_CRITICAL(this) << "column definition not found in alarms model: " << column->toString();
            }
        }
    }
    // The mapping is rebuilt (the column count may have changed) inside one layout change.
    d->rows->relayout();
}

bool AlarmsProxyModel::isColumnVisible(const AlarmsModelColumn& column) const
{
    const Constants::SourceMode mode = getSourceMode();
    if (!column.isAvailableForMode(mode)) {
        return false;
    }
    switch (column.getVisibility()) {
    case Constants::VisibleAlways:
        return true;
    case Constants::VisibleOnline:
        return mode == Constants::Online;
    case Constants::VisibleHistory:
        return mode == Constants::ArchiveOracle || mode == Constants::ArchiveValarch;
    case Constants::VisibleOldMeta:
        return d->oldDataVisible && mode == Constants::ArchiveOracle;
    default:
        return false;
    }
}

bool AlarmsProxyModel::columnVisibilityDependsOnSourceMode() const
{
    return std::any_of(d->columns.cbegin(), d->columns.cend(), [](const ColumnPtr& column) {
        return column->getVisibility() == Constants::VisibleOnline
            || column->getVisibility() == Constants::VisibleHistory;
    });
}

void AlarmsProxyModel::rebuildColumnsFromCollectedSettings()
{
    UserSettings settings(this);
    collectUserSettings(settings);
    buildIndexConversionRules(settings);
}

bool AlarmsProxyModel::setOldDataVisibility(bool visible)
{
    if (visible == d->oldDataVisible) {
        return false;
    }
    UserSettings settings(this);
    collectUserSettings(settings);
    d->oldDataVisible = visible;
    if (d->innerProxy) {
        d->innerProxy->d->oldDataVisible = visible;
        d->innerProxy->buildIndexConversionRules(settings);
    }
    buildIndexConversionRules(settings);
    return true;
}

void AlarmsProxyModel::oldColumnSetHasChanged()
{
    MSG_DEBUG(this) << "AlarmsProxyModel::oldColumnSetHasChanged(): oldColumnsVisible " << d->oldDataVisible
                    << ", number of old columns " << (d->model ? d->model->getOldColumnPropertyIds().size() : 0);
    if (d->oldDataVisible) {
        if (d->innerProxy) {
            d->innerProxy->rebuildColumnsFromCollectedSettings();
        }
        rebuildColumnsFromCollectedSettings();
    }
}

// With grouping, view column 0 is the group column and view column n is proxy column n - 1.
void AlarmsProxyModel::modifyColumnVisibility(int column, bool visible)
{
    if (d->groupingModel) {
        --column; // the group column is always shown
    }
    if (column < 0 || column >= d->columns.size()) {
        return;
    }
    d->columns[column]->setVisibility(visible ? Constants::VisibleAlways : Constants::VisibleNever);
    if (d->innerProxy) {
        // Its columns are built from the same settings: the quick filter there looks at what the view shows.
        d->innerProxy->modifyColumnVisibility(column, visible);
    }
}

void AlarmsProxyModel::modifyColumnWidth(int column, int width)
{
    if (d->groupingModel) {
        if (column == 0 && width > 0) {
            d->groupingModel->setGroupColumnWidth(width);
            return;
        }
        --column;
    }
    if (column < 0 || column >= d->columns.size() || width <= 0) {
        return;
    }
    d->columns[column]->setWidth(width);
}

QVector<QSharedPointer<AlarmsModelColumn>> AlarmsProxyModel::getColumnsDefinition(bool withGroupColumn) const
{
    if (!withGroupColumn || !d->groupingModel) {
        return d->columns;
    }
    QVector<ColumnPtr> columns;
    columns.reserve(d->columns.size() + 1);
    columns.append(d->groupingModel->getGroupColumnDefinition());
    columns += d->columns;
    return columns;
}

// ---------------------------------------------------------------------------------------------------------------------
// Header, cells and index mapping

int AlarmsProxyModel::sortKeyPosition(const AlarmsModelColumn& column) const
{
    for (int i = 0; i < d->sort.size(); ++i) {
        const ColumnPtr sorted = d->sort.at(i)->getModelColumn();
        if (sorted && sorted->getId() == column.getId() && sorted->getSource() == column.getSource()
            && sorted->isOld() == column.isOld()) {
            return i;
        }
    }
    return -1;
}

QVariant AlarmsProxyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (d->groupingModel && orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        if (section == 0) {
            return d->groupingModel->headerData(0, orientation, role);
        }
        --section;
    }
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= d->columns.size()) {
        return d->rows->headerData(section, orientation, role);
    }
    const AlarmsModelColumn& column = *d->columns.at(section);
    const int position = sortKeyPosition(column);
    if (position < 0) {
        return column.getTitle();
    }
    QString text = d->sort.at(position)->isAscending() ? upArrow : downArrow;
    if (position > 0) {
        text += QString::number(position + 1);
    }
    return text + QLatin1Char(' ') + column.getTitle();
}

Qt::ItemFlags AlarmsProxyModel::flags(const QModelIndex& index) const
{
    Q_ASSERT(checkIndex(index));
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    if (d->groupingModel) {
        return d->groupingModel->flags(mapToSource(index));
    }
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

QVariant AlarmsProxyModel::data(const QModelIndex& index, int role) const
{
    Q_ASSERT(checkIndex(index));
    if (d->groupingModel) {
        return d->groupingModel->data(mapToSource(index), role);
    }
    // Alarm properties answer the Qt roles only; other numbers (a view's match() asks with -1) are no role.
    if (role < 0 || role > Qt::UserRole || index.column() < 0 || index.column() >= d->columns.size()) {
        return QVariant();
    }
    QVariant result;
    if (role == Qt::BackgroundRole || role == Qt::ForegroundRole) {
        result = getCellColorData(index, role, d->columns.at(index.column())->getColorSourcePtr(role));
    } else {
        result = QSortFilterProxyModel::data(index, role);
    }
    MSG_DEBUG(this) << "[AlarmsProxyModel::data()]: " << modelIndexToString(index) << ", role " << role
                    << ", result: " << result.toString();
    return result;
}

QVariant AlarmsProxyModel::getCellColorData(
    const QModelIndex& index, int role, const AlarmsModelColumn* colorSource) const
{
    if (!colorSource) {
        return QSortFilterProxyModel::data(index, role);
    }
    const AlarmPtr alarm = getAlarmAtRow(index);
    if (!alarm) {
        return QSortFilterProxyModel::data(index, role);
    }
    return d->model->data(alarm, colorSource->getId(), colorSource->getSource(), Qt::DisplayRole, colorSource->isOld());
}

QVariant AlarmsProxyModel::data(const QSharedPointer<AlarmInstance>& alarm, int column, int role) const
{
    if (!alarm || !d->model || column < 0 || column >= d->columns.size() || role < 0 || role > Qt::UserRole) {
        return QVariant();
    }
    const AlarmsModelColumn& definition = *d->columns.at(column);
    const AlarmsModelColumn* colorSource
        = (role == Qt::BackgroundRole || role == Qt::ForegroundRole) ? definition.getColorSourcePtr(role) : nullptr;
    const QVariant result = colorSource
        ? alarm->getProperty(colorSource->getId(), Qt::DisplayRole, colorSource->isOld())
        : d->model->data(alarm, definition.getId(), definition.getSource(), role, definition.isOld());
    MSG_DEBUG(this) << "[AlarmsProxyModel::data()]: alarm " << alarm->toString() << ", column " << column << ", role "
                    << role << ", result: " << result.toString();
    return result;
}

bool AlarmsProxyModel::colorUsedByCell(
    const QModelIndex& index, const AlarmsModelColumn& column, const QString& colorName) const
{
    const AlarmPtr alarm = getAlarmAtRow(index);
    if (!alarm) {
        return false;
    }
    for (const AlarmsModelColumn* source : { column.getBackColorSourcePtr(), column.getForeColorSourcePtr() }) {
        if (source
            && d->model->data(alarm, source->getId(), source->getSource(), Qt::DisplayRole, source->isOld()).toString()
                == colorName) {
            return true;
        }
    }
    return false;
}

QSharedPointer<AlarmInstance> AlarmsProxyModel::getAlarmAtRow(const QModelIndex& index) const
{
    if (!d->model || !index.isValid() || index.model() != this) {
        return AlarmPtr();
    }
    const QModelIndex source = d->rows->mapToSource(index);
    if (d->groupingModel) {
        return d->groupingModel->getAlarmAtIndex(source); // null for a group row
    }
    return source.isValid() ? d->model->getAlarmAtRow(source.row()) : AlarmPtr();
}

QModelIndex AlarmsProxyModel::mapToSource(const QModelIndex& proxyIndex) const
{
    Q_ASSERT(checkIndex(proxyIndex));
    const QModelIndex base = d->rows->mapToSource(proxyIndex);
    if (!base.isValid() || !d->model || d->innerProxy) {
        return base;
    }
    const int column = proxyIndex.column();
    if (column < 0 || column >= d->proxyToSource.size() || d->proxyToSource.at(column) < 0) {
        return base;
    }
    return d->model->createIndexForMapping(base.row(), d->proxyToSource.at(column), d->columns.at(column)->getSource());
}

QModelIndex AlarmsProxyModel::mapFromSource(const QModelIndex& sourceIndex) const
{
    MSG_DEBUG(this) << "mapFromSource: original: " << modelIndexToString(sourceIndex);
    Q_ASSERT(!sourceIndex.isValid() || !sourceModel() || sourceIndex.model() == sourceModel());
    if (!sourceIndex.isValid() || !sourceModel()) {
        return QModelIndex();
    }
    if (d->groupingModel) {
        const QModelIndex mapped = d->rows->mapFromSource(sourceIndex);
        if (!mapped.isValid()) {
            MSG_WARNING(this) << "invalid index resulted from source: " << modelIndexToString(sourceIndex)
                              << ", source header is "
                              << sourceModel()->headerData(sourceIndex.column(), Qt::Horizontal).toString()
                              << ", model " << pointerText(sourceIndex.model()) << " this " << pointerText(this)
                              << " sourceModel " << pointerText(sourceModel()) << " source rows "
                              << sourceModel()->rowCount() << ", this is GROUP";
            MSG_DEBUG(this) << "new is invalid";
            return QModelIndex();
        }
        MSG_DEBUG(this) << "mapFromSource: new: " << modelIndexToString(mapped);
        return mapped;
    }
    // The row through the own order, the column through the proxy's own map.
    const QModelIndex rowIndex = d->rows->mapFromSource(sourceIndex);
    if (!rowIndex.isValid()) {
        if (d->columns.isEmpty() || filterAcceptsRow(sourceIndex.row(), QModelIndex())) {
            MSG_WARNING(this) << "invalid index resulted from source: " << modelIndexToString(sourceIndex)
                              << ", source header is "
                              << sourceModel()->headerData(sourceIndex.column(), Qt::Horizontal).toString()
                              << ", model " << pointerText(sourceIndex.model()) << " this " << pointerText(this)
                              << " sourceModel " << pointerText(sourceModel()) << " source rows "
                              << sourceModel()->rowCount() << ", this is FILTER";
        }
        MSG_DEBUG(this) << "new is invalid";
        return QModelIndex();
    }
    MSG_DEBUG(this) << "mapFromSource: new: " << modelIndexToString(rowIndex);
    const int column = sourceIndex.column() < d->sourceToProxy.size() ? d->sourceToProxy.at(sourceIndex.column()) : -1;
    MSG_DEBUG(this) << "   final result: [" << rowIndex.row() << " " << column << "]";
    if (column < 0) {
        return QModelIndex(); // the column is not shown
    }
    return createIndex(rowIndex.row(), column);
}

// ---------------------------------------------------------------------------------------------------------------------
// Sorting

void AlarmsProxyModel::sort(int column, Qt::SortOrder order)
{
    MSG_DEBUG(this) << "sort(" << column << "," << static_cast<int>(order) << ")";
    d->rows->sort(column, order);
}

int AlarmsProxyModel::sortColumn() const
{
    return d->rows->sortColumn();
}

Qt::SortOrder AlarmsProxyModel::sortOrder() const
{
    return d->rows->sortOrder();
}

void AlarmsProxyModel::resort()
{
    const int columns = columnCount();
    if (columns > 0) {
        emit headerDataChanged(Qt::Horizontal, 0, columns - 1);
    }
    int next = sortColumn() + 1;
    if (next >= columns) {
        next = 0;
    }
    if (next == sortColumn()) {
        // One column only: leave sorting for a moment so that the sort runs again.
        d->rows->forgetSort();
    }
    sort(next, Qt::AscendingOrder);
}

void AlarmsProxyModel::modifySort(int column, bool add)
{
    MSG_DEBUG(this) << "modifySort(" << column << ", " << add << ")";
    if (d->groupingModel) {
        --column; // the group column sorts by the rules only
    }
    if (column < 0 || column >= d->columns.size()) {
        return;
    }
    const ColumnPtr& definition = d->columns.at(column);
    QSharedPointer<SortingColumn> found;
    for (const QSharedPointer<SortingColumn>& key : d->sort) {
        if (key->getTitle() == definition->getTitle()) {
            found = key;
            break;
        }
    }
    if (found) {
        found->flipSortOrder();
        if (!add) {
            d->sort = { found };
        }
    } else {
        const QSharedPointer<SortingColumn> key
            = QSharedPointer<SortingColumn>::create(this, definition->getTitle(), true);
        key->setModelColumn(definition);
        if (!add) {
            d->sort.clear();
        }
        d->sort.append(key);
    }
    resort();
}

void AlarmsProxyModel::setSort(const QList<QSharedPointer<SortingColumn>>& sort)
{
    d->sort.clear();
    for (const QSharedPointer<SortingColumn>& key : sort) {
        const auto column = std::find_if(d->columns.cbegin(), d->columns.cend(),
            [&key](const ColumnPtr& candidate) { return candidate->getTitle() == key->getTitle(); });
        if (column == d->columns.cend()) {
            MSG_WARNING(this) << "column not found for sort: '" << key->getTitle() << "'";
            continue;
        }
        key->setModelColumn(*column);
        d->sort.append(key);
    }
    resort();
}

bool AlarmsProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    if (d->groupingModel) {
        const int groupOrder = d->groupingModel->compareGroupRows(left, right, sortOrder() == Qt::DescendingOrder);
        if (groupOrder != 0) {
            return groupOrder < 0;
        }
    }
    return lessThanForSpecialSort(left, right);
}

bool AlarmsProxyModel::lessThanForSpecialSort(const QModelIndex& left, const QModelIndex& right) const
{
    MSG_DEBUG(this) << "comparing indices: " << modelIndexToString(left) << " and " << modelIndexToString(right);
    const AlarmPtr leftAlarm
        = d->groupingModel ? d->groupingModel->getAlarmAtIndex(left) : d->model->getAlarmAtRow(left.row());
    const AlarmPtr rightAlarm
        = d->groupingModel ? d->groupingModel->getAlarmAtIndex(right) : d->model->getAlarmAtRow(right.row());
    if (!leftAlarm) {
        MSG_WARNING(this) << "not found alarm for left source index (" << left.row() << ", " << left.column() << ")";
        return !rightAlarm.isNull();
    }
    if (!rightAlarm) {
        MSG_WARNING(this) << "not found alarm for right source index (" << right.row() << ", " << right.column() << ")";
        return false;
    }
    if (sortRole() < 0 || sortRole() > Qt::UserRole) {
        return false; // alarms have no data in that role: all equal
    }
    const Qt::ItemDataRole role = static_cast<Qt::ItemDataRole>(sortRole());
    for (const QSharedPointer<SortingColumn>& key : d->sort) {
        const ColumnPtr column = key->getModelColumn();
        if (!column) {
            continue;
        }
        const QVariant leftValue = leftAlarm->getProperty(column->getSource(), column->getId(), role, column->isOld());
        const QVariant rightValue
            = rightAlarm->getProperty(column->getSource(), column->getId(), role, column->isOld());
        MSG_DEBUG(this) << "comapring for " << column->getId() << " (" << static_cast<int>(column->getSource())
                        << "): " << leftValue.toString() << " and " << rightValue.toString();
        const int order = VariantCompare::compare(leftValue, rightValue);
        if (order != 0) {
            const bool result = key->isAscending() ? order < 0 : order > 0;
            MSG_DEBUG(this) << "     not equal, result is " << result;
            return result;
        }
    }
    MSG_DEBUG(this) << "Rows content is equal, comparing row numbers";
    return left.row() < right.row();
}

// ---------------------------------------------------------------------------------------------------------------------
// Rows for export and acknowledgement

QList<QVariant> AlarmsProxyModel::getAllRowsData(int role, const ModelRowSelection* selection) const
{
    if (role != Qt::DisplayRole && role != Qt::EditRole) {
        MSG_WARNING(this) << "unexpected role value " << role << " for request of all rows data";
        return QList<QVariant>();
    }
    AlarmCollectingParams params { selection, false, SingleAlarms, role, {}, {} };
    AlarmsProxyRowCollector(*this).collectRows(params, QModelIndex(), {});
    return params.rows;
}

QList<QVariant> AlarmsProxyModel::getForAcknowledgement(SelectionForAck kind, const ModelRowSelection* selection) const
{
    AlarmCollectingParams params { selection, true, kind, Qt::EditRole, {}, {} };
    AlarmsProxyRowCollector(*this).collectRows(params, QModelIndex(), {});
    // Oldest first, then by index. Invalid times sort before every valid one: placing them by index alone, as
    // when two times are equal, would not be a consistent order and std::sort may then misbehave.
    auto earlier = [](const QVariant& left, const QVariant& right) {
        const QVariantMap leftRow = left.toMap();
        const QVariantMap rightRow = right.toMap();
        const int byTime = VariantCompare::compare(
            leftRow.value(PropertyId::AlarmTime).toDateTime(), rightRow.value(PropertyId::AlarmTime).toDateTime());
        if (byTime != 0) {
            return byTime < 0;
        }
        return leftRow.value(PropertyId::Index).toInt() < rightRow.value(PropertyId::Index).toInt();
    };
    std::stable_sort(params.rows.begin(), params.rows.end(), earlier);
    return params.rows;
}

// ---------------------------------------------------------------------------------------------------------------------
// Texts for logs

QString AlarmsProxyModel::modelIndexToString(QModelIndex index)
{
    if (!index.isValid()) {
        return QStringLiteral("[invalid]");
    }
    return QStringLiteral("[ r: %1, c: %2, int: %3 (parent %4)]")
        .arg(index.row())
        .arg(index.column())
        .arg(QString::number(reinterpret_cast<quintptr>(index.internalPointer()), 16))
        .arg(modelIndexToString(index.parent()));
}

void AlarmsProxyModel::testSourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    MSG_DEBUG(this) << "src data changed (this " << pointerText(this) << ", group model is "
                    << pointerText(d->groupingModel.data()) << "): topLeft " << modelIndexToString(topLeft)
                    << ", bottomRight " << modelIndexToString(bottomRight);
}

void AlarmsProxyModel::groupSourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    MSG_DEBUG(this) << "group src data changed (this " << pointerText(this) << ", group model is "
                    << pointerText(d->groupingModel.data()) << "): topLeft " << modelIndexToString(topLeft)
                    << ", bottomRight " << modelIndexToString(bottomRight);
}

void AlarmsProxyModel::testMyDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    MSG_DEBUG(this) << "my data changed (this " << pointerText(this) << ", group model is "
                    << pointerText(d->groupingModel.data()) << "): topLeft " << modelIndexToString(topLeft)
                    << ", bottomRight " << modelIndexToString(bottomRight);
}

// ---------------------------------------------------------------------------------------------------------------------
// Rows: the own order over the shared model, the base class's handling over any other source

void AlarmsProxyModel::setSourceModel(QAbstractItemModel* source)
{
    AlarmsModel* shared
        = source && !d->groupingModel && d->model && source == d->model.data() ? d->model.data() : nullptr;
    d->rows->detach();
    if (shared) {
        d->rows.reset(new SharedModelProxyRows(*d, shared));
    } else {
        d->rows.reset(new SortFilterProxyRows(*d));
    }
    d->rows->attach(source);
}

QModelIndex AlarmsProxyModel::index(int row, int column, const QModelIndex& parent) const
{
    Q_ASSERT(checkIndex(parent));
    return d->rows->index(row, column, parent);
}

QModelIndex AlarmsProxyModel::parent(const QModelIndex& child) const
{
    Q_ASSERT(checkIndex(child, CheckIndexOption::DoNotUseParent));
    return d->rows->parent(child);
}

QModelIndex AlarmsProxyModel::sibling(int row, int column, const QModelIndex& index) const
{
    Q_ASSERT(checkIndex(index));
    return d->rows->sibling(row, column, index);
}

int AlarmsProxyModel::rowCount(const QModelIndex& parent) const
{
    Q_ASSERT(checkIndex(parent));
    return d->rows->rowCount(parent);
}

int AlarmsProxyModel::columnCount(const QModelIndex& parent) const
{
    Q_ASSERT(checkIndex(parent));
    return d->rows->columnCount(parent);
}

bool AlarmsProxyModel::hasChildren(const QModelIndex& parent) const
{
    Q_ASSERT(checkIndex(parent));
    return d->rows->hasChildren(parent);
}

void AlarmsProxyModel::invalidateFilter()
{
    d->rows->invalidateFilter();
}

// ---------------------------------------------------------------------------------------------------------------------
// Accessors

const QuickCellFilter& AlarmsProxyModel::getQuickFilter() const
{
    return innermost()->d->quickFilter;
}

bool AlarmsProxyModel::isSingleRowPerPair() const
{
    return d->singleRowPerPair;
}

bool AlarmsProxyModel::isConnectedToDps() const
{
    return innermost()->d->connectedToDps;
}

const FilterStatistics* AlarmsProxyModel::getInternalCounter() const
{
    return innermost()->d->counter.data();
}

QSharedPointer<AlarmsModel> AlarmsProxyModel::getAlarmsModel() const
{
    return d->model;
}

bool AlarmsProxyModel::isTreeModel() const
{
    return !d->groupingModel.isNull();
}

QMap<int, QSharedPointer<AlarmsModelColumn>> AlarmsProxyModel::getColoredColumns() const
{
    return innermost()->d->coloredColumns;
}

bool AlarmsProxyModel::isOldDataVisible() const
{
    return d->oldDataVisible;
}

QList<QSharedPointer<SortingColumn>> AlarmsProxyModel::getSort() const
{
    return d->sort;
}
