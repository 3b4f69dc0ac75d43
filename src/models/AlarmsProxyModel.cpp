#include "AlarmsProxyModel.h"

#include "AbstractAlarmSource.h"
#include "AlarmInstance.h"
#include "AlarmViewColumn.h"
#include "AlarmsModel.h"
#include "FilterStatistics.h"
#include "GroupingAlarmsProxyModel.h"
#include "ModelRowSelection.h"
#include "PropertyId.h"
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
    , m_config(config)
    , m_quickFilter(this)
    , m_structuredFilter(this)
{
    // Log through the own copy of the configuration: the caller's may go before the proxy does.
    addLogProducer(&m_config);
    removeLogProducer(&config);
    m_counter.reset(
        new FilterStatistics(&m_config, QStringLiteral("internalCounter"), SourceAndFilter(&m_config), true));
    MSG_DEBUG(this) << "[AlarmsProxyModel::AlarmsProxyModel] this " << QString::number(reinterpret_cast<quintptr>(this));
    setDynamicSortFilter(true);
    m_model = AlarmsModel::getInstance(m_config.getAlarmModelConfiguration(), {}, Constants::Online);
    connectToModel();
    configureForFiltering();
    connect(this, &QAbstractItemModel::dataChanged, this, &AlarmsProxyModel::testMyDataChanged);
}

AlarmsProxyModel::AlarmsProxyModel(const AlarmsProxyModel& outer)
    : QSortFilterProxyModel(outer.QObject::parent())
    , SystemConnectionsControl(&outer)
    , m_model(outer.m_model)
    , m_config(outer.m_config)
    , m_oldDataVisible(outer.m_oldDataVisible)
    , m_quickFilter(this)
    , m_structuredFilter(this)
{
    const FilterStatistics& outerCounter = *outer.m_counter;
    m_counter.reset(new FilterStatistics(&outer, outerCounter.getName(), outerCounter.getFilter(), true));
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
    m_structuredFilter = outer.m_structuredFilter;
    m_connectedToDps = outer.m_connectedToDps;
    m_counter->setConnectedToDps(m_connectedToDps);
    if (!outer.m_quickFilter.isEmpty()) {
        m_quickFilter = outer.m_quickFilter;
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
    if (m_groupingModel) {
        // Takes the inner proxy with it, which unregisters from the shared model.
        delete m_groupingModel.data();
    } else if (m_model) {
        m_model->removeConsumer(this);
    }
    m_counter.reset(); // it unregisters itself; the proxy is its mirror, so it goes first
}

void AlarmsProxyModel::configureForFiltering()
{
    // The mirror first, so that the first count already admits only the systems the view asks for.
    m_counter->setMirror(this);
    m_counter->setModel(m_model);
    connect(m_counter.data(), &FilterStatistics::changed, this, &AlarmsProxyModel::statsChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &AlarmsProxyModel::filterResetModel);
    connect(this, &QAbstractItemModel::rowsInserted, this, &AlarmsProxyModel::filterRrowsInserted);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &AlarmsProxyModel::filterRrowsRemoved);
    if (m_model) {
        m_model->addConsumer(this);
    }
    buildIndexConversionRules(UserSettings(this));
    setSourceModel(m_model.data());
}

AlarmsProxyModel* AlarmsProxyModel::innermost()
{
    AlarmsProxyModel* proxy = this;
    while (proxy->m_innerProxy) {
        proxy = proxy->m_innerProxy;
    }
    return proxy;
}

const AlarmsProxyModel* AlarmsProxyModel::innermost() const
{
    return const_cast<AlarmsProxyModel*>(this)->innermost();
}

void AlarmsProxyModel::connectToModel()
{
    if (!m_model) {
        return;
    }
    AlarmsModel* model = m_model.data();
    connect(model, &AlarmsModel::oldColumnSetHasChanged, this, &AlarmsProxyModel::oldColumnSetHasChanged);
    connect(model, &QAbstractItemModel::dataChanged, this, &AlarmsProxyModel::testSourceDataChanged);
    if (m_innerProxy) {
        return; // the inner proxy re-emits the source state and counts; the rows reach this proxy through the tree
    }
    connect(model, &AlarmsModel::sourceStateChanged, this, &AlarmsProxyModel::sourceStateChanged);
    connect(model, &AlarmsModel::sourceCountsChanged, this, &AlarmsProxyModel::sourceCountsChanged);
    connect(model, &QAbstractItemModel::dataChanged, this, &AlarmsProxyModel::sourceRowsChanged);
    connect(model, &AlarmsModel::updateBatchCompleted, this, &AlarmsProxyModel::sourceBatchCompleted);
    connect(model, &QAbstractItemModel::rowsInserted, this, &AlarmsProxyModel::sourceRowsTouched);
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &AlarmsProxyModel::sourceRowsAboutToBeRemoved);
    connect(model, &QAbstractItemModel::modelReset, this, &AlarmsProxyModel::sourceReset);
}

void AlarmsProxyModel::disconnectModelSignals()
{
    if (!m_model) {
        return;
    }
    // One by one: the base class listens to the same model with this object as receiver.
    AlarmsModel* model = m_model.data();
    disconnect(model, &AlarmsModel::sourceStateChanged, this, &AlarmsProxyModel::sourceStateChanged);
    disconnect(model, &AlarmsModel::sourceCountsChanged, this, &AlarmsProxyModel::sourceCountsChanged);
    disconnect(model, &AlarmsModel::oldColumnSetHasChanged, this, &AlarmsProxyModel::oldColumnSetHasChanged);
    disconnect(model, &QAbstractItemModel::dataChanged, this, &AlarmsProxyModel::testSourceDataChanged);
    disconnect(model, &QAbstractItemModel::dataChanged, this, &AlarmsProxyModel::sourceRowsChanged);
    disconnect(model, &AlarmsModel::updateBatchCompleted, this, &AlarmsProxyModel::sourceBatchCompleted);
    disconnect(model, &QAbstractItemModel::rowsInserted, this, &AlarmsProxyModel::sourceRowsTouched);
    disconnect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &AlarmsProxyModel::sourceRowsAboutToBeRemoved);
    disconnect(model, &QAbstractItemModel::modelReset, this, &AlarmsProxyModel::sourceReset);
    sourceReset();
}

void AlarmsProxyModel::disconnectFromModel()
{
    if (!m_model) {
        return;
    }
    disconnectModelSignals();
    m_model->removeConsumer(this);
}

// ---------------------------------------------------------------------------------------------------------------------
// Filtering

bool AlarmsProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    if (m_innerProxy) {
        return true; // the source is the tree over the inner proxy, which filtered already
    }
    if (!m_model) {
        return false;
    }
    const AlarmPtr alarm = m_model->getAlarmAtRow(sourceRow);
    if (!alarm) {
        return false;
    }
    const bool accepted = alarmPassesFilters(alarm);
    alarm->setMatchesFilter(accepted);
    return accepted;
}

bool AlarmsProxyModel::filterAcceptsColumn(int sourceColumn, const QModelIndex&) const
{
    // The base class keeps one column per proxy column; the translation to the shared model's columns is ours.
    // The tree's columns are the group column and the inner proxy's: all of them are shown.
    return m_groupingModel || sourceColumn < m_columns.size();
}

bool AlarmsProxyModel::alarmPassesFilters(const AlarmPtr& alarm) const
{
    if (m_singleRowPerPair && alarm->isHiddenPartOfPair()) {
        return false;
    }
    if (!m_connectedToDps && m_model->getSourceMode() == Constants::Online) {
        const QString system = alarm->getIdent().getSystemName(Qt::DisplayRole).toString();
        if (getAutoConnection(system) != Connect) {
            return false;
        }
    }
    if (!m_structuredFilter.isNull() && !m_structuredFilter->alarmMatches(alarm)) {
        return false;
    }
    return m_quickFilter.isEmpty() || quickFilterMatches(alarm);
}

bool AlarmsProxyModel::quickFilterMatches(const AlarmPtr& alarm) const
{
    for (const ColumnPtr& column : m_columns) {
        if (!isColumnVisible(*column)) {
            continue;
        }
        const QVariant text = alarm->getProperty(column->getId(), Qt::DisplayRole, column->isOld());
        if (m_quickFilter.matches(text.toString())) {
            return true;
        }
    }
    return false;
}

QStringList AlarmsProxyModel::applyFilters(SourceAndFilter filters, bool force)
{
    if (!filters.isNull() && !force && !filters.isEqual(getStructuredFilter())) {
        const QSharedPointer<AbstractAlarmSource> tester
            = AbstractAlarmSource::getTestInstance(filters.getSourceMode(), m_config.getAlarmModelConfiguration());
        if (tester) {
            const QStringList problems = tester->tryFilter(filters);
            if (!problems.isEmpty()) {
                return problems;
            }
        }
    }
    if (m_model && filters.getSourceMode() != m_model->getSourceMode()) {
        UserSettings settings(this);
        collectUserSettings(settings);
        if (m_innerProxy) {
            m_innerProxy->switchSourceMode(filters.getSourceMode());
            // Follow the inner proxy to its model.
            disconnectModelSignals();
            m_model = m_innerProxy->m_model;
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
    if (m_innerProxy) {
        m_innerProxy->applyFilters(filters, force);
        return QStringList();
    }
    if (m_model && m_model->getSourceMode() == Constants::Online && filters.isEqual(m_structuredFilter)) {
        m_structuredFilter = filters;
        return QStringList();
    }
    m_structuredFilter = filters;
    switch (m_structuredFilter.getSourceMode()) {
    case Constants::None:
        MSG_WARNING(this) << "INTERNAL: applying filter with source mode None";
        break;
    case Constants::Online:
        if (m_structuredFilter.isUseDpList()) {
            connectToDps(m_structuredFilter.getDpNames());
        }
        break;
    case Constants::ArchiveOracle:
    case Constants::ArchiveValarch:
        if (m_model) {
            m_model->applySourceAndFilter(m_structuredFilter);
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
        = AbstractAlarmSource::getTestInstance(filter.getSourceMode(), m_config.getAlarmModelConfiguration());
    return tester ? tester->validateFilter(filter) : QString();
}

QString AlarmsProxyModel::validateArchiveQueryParms(const QDateTime& start, const QDateTime& end) const
{
    return m_model ? m_model->validateArchiveQueryParms(start, end) : QString();
}

SourceAndFilter AlarmsProxyModel::getStructuredFilter() const
{
    return m_innerProxy ? m_innerProxy->getStructuredFilter() : m_structuredFilter;
}

void AlarmsProxyModel::clearFilters()
{
    AlarmsProxyModel* proxy = innermost();
    if (proxy->m_structuredFilter.isEmpty()) {
        return;
    }
    proxy->m_structuredFilter.reset();
    proxy->invalidateFilter();
}

void AlarmsProxyModel::setQuickFilter(const QuickCellFilter& filter)
{
    AlarmsProxyModel* proxy = innermost();
    if (proxy->m_quickFilter == filter) {
        return;
    }
    proxy->m_quickFilter = filter;
    proxy->invalidateFilter();
}

void AlarmsProxyModel::setSingleRowPerPair(bool on)
{
    for (AlarmsProxyModel* proxy = this; proxy && proxy->m_singleRowPerPair != on; proxy = proxy->m_innerProxy) {
        proxy->m_singleRowPerPair = on;
        if (!proxy->m_innerProxy) {
            proxy->invalidateFilter();
            proxy->m_counter->setSingleRowPerPair(on);
        }
    }
}

void AlarmsProxyModel::setQueryFilterParams(const QString& key, const QStringList& values)
{
    if (m_model) {
        m_model->setQueryFilterParams(key, values);
    }
}

void AlarmsProxyModel::abortSourceQuery()
{
    if (m_model) {
        m_model->abortSourceQuery();
    }
}

void AlarmsProxyModel::switchSourceMode(Constants::SourceMode mode)
{
    const QStringList systems = getConnectedSystems();
    const QMap<QString, QStringList> params = m_model ? m_model->getQueryFilterParams() : QMap<QString, QStringList>();
    const QSharedPointer<AlarmsModel> previous = m_model;
    const QSharedPointer<AlarmsModel> next = AlarmsModel::getInstance(m_config.getAlarmModelConfiguration(), params, mode);
    if (!next) {
        // Without a model the view would lose every row and every later call: stay where we are.
        MSG_WARNING(this) << "no alarm model for source mode " << static_cast<int>(mode) << ", keeping source mode "
                          << static_cast<int>(getSourceMode());
        return;
    }

    disconnectFromModel();
    m_model = next;
    connectToModel();
    m_counter->setModel(m_model);
    if (m_model) {
        m_model->addConsumer(this);
    }
    setSourceModel(m_model.data());
    if (m_model && previous) {
        m_model->setColorEngine(previous->getColorEngine());
    }
    if (m_connectedToDps) {
        setConnectedToDps(QStringList(), false);
    } else if (m_model && !systems.isEmpty()) {
        m_model->connectToSystems(this, systems);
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
    if (m_innerProxy) {
        return innermost()->connectToSystem(system);
    }
    if (m_connectedToDps) {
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
    const bool connected = m_model && m_model->connectToSystem(this, system);
    if (connected) {
        addConnectedSystem(system);
        if (alreadyConnected) {
            // Nothing was added, but the wish changed what passes.
            emit connectedSystemsChanged();
            m_counter->connectedSystemsChanged();
            invalidateFilter();
        }
    }
    return connected;
}

void AlarmsProxyModel::disconnectFromSystem(const QString& system)
{
    if (m_innerProxy) {
        innermost()->disconnectFromSystem(system);
        return;
    }
    setAutoConnection(system, Disconnect);
    if (m_model) {
        m_model->disconnectFromSystem(this, system);
    }
    removeConnectedSystem(system);
}

bool AlarmsProxyModel::connectToDps(const QStringList& dpNames)
{
    if (m_innerProxy) {
        return innermost()->connectToDps(dpNames);
    }
    if (!m_model || !m_model->connectToDps(this, dpNames)) {
        return false;
    }
    setConnectedToDps(dpNames, true);
    return true;
}

bool AlarmsProxyModel::disconnectFromDps()
{
    if (m_innerProxy) {
        return m_innerProxy->disconnectFromDps();
    }
    if (m_model && m_model->disconnectFromDps(this)) {
        setConnectedToDps(QStringList(), false);
    }
    return true;
}

void AlarmsProxyModel::setConnectedToDps(const QStringList& dpNames, bool on)
{
    m_connectedToDps = on;
    m_counter->setConnectedToDps(on);
    if (on) {
        clearSystems();
        m_structuredFilter.setDpNames(dpNames);
    } else {
        // Data-point mode emptied the wishes, so only systems asked for since then are listed.
        m_structuredFilter.setSystems(getConnectedSystems());
    }
    // The system test starts or stops applying: both the rows and the counter follow at once.
    m_counter->connectedSystemsChanged();
    invalidateFilter();
}

bool AlarmsProxyModel::isSystemToBeAutoConnected(const QString& system) const
{
    return m_model && m_model->isSystemToBeAutoConnected(system);
}

const AutoConnectionFilter& AlarmsProxyModel::getAutoConnectFilter() const
{
    return m_config.getAlarmModelConfiguration().getSourceConfiguration().getAutoConnectFilter();
}

QStringList AlarmsProxyModel::getConnectedSystems() const
{
    if (SystemConnectionsControl* mirror = getMirror()) {
        return mirror->getConnectedSystems();
    }
    // The outer proxy of a chain is not the shared model's consumer: the inner proxy's systems are the view's.
    return m_innerProxy ? m_innerProxy->getConnectedSystems() : SystemConnectionsControl::getConnectedSystems();
}

bool AlarmsProxyModel::isSystemConnected(const QString& system) const
{
    if (SystemConnectionsControl* mirror = getMirror()) {
        return mirror->isSystemConnected(system);
    }
    return m_innerProxy ? m_innerProxy->isSystemConnected(system) : SystemConnectionsControl::isSystemConnected(system);
}

bool AlarmsProxyModel::addConnectedSystem(const QString& system)
{
    if (SystemConnectionsControl* mirror = getMirror()) {
        return mirror->addConnectedSystem(system);
    }
    const bool added = SystemConnectionsControl::addConnectedSystem(system);
    if (added) {
        emit connectedSystemsChanged();
        m_counter->connectedSystemsChanged();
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
        m_counter->connectedSystemsChanged();
    }
    if (m_model && m_model->isSystemConnected(system)) {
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
    for (const ColumnPtr& column : m_config.getColumns()) {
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
    if (!(m_innerProxy ? m_innerProxy->validateColumnTitles(settings, error) : validateColumnTitles(settings, error))) {
        return false;
    }
    if (settings.getGroupingConfiguration().getRules().isEmpty()) {
        return true;
    }
    return settings.getGroupingConfiguration().validate(m_model.data(), error);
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
    if (!m_groupingModel) {
        buildGroupingChain(settings);
        return;
    }
    setSingleRowPerPair(settings.isSingleRowPerPair());
    m_innerProxy->buildIndexConversionRules(settings);
    m_groupingModel->setGroupingConfiguration(settings.getGroupingConfiguration());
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
    if (m_model) {
        m_model->removeConsumer(this);
    }
    inner->buildIndexConversionRules(settings);
    m_counter->setModel(QSharedPointer<AlarmsModel>()); // the inner proxy's new one, which never met a system
    disconnectModelSignals();

    GroupingAlarmsProxyModel* grouping
        = new GroupingAlarmsProxyModel(settings.getGroupingConfiguration(), inner, QObject::parent());
    // The tree mirrors the inner proxy from the start, so that every later row signal of it finds its rows.
    grouping->rebuildGroups();
    m_innerProxy = inner;
    m_groupingModel = grouping;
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
    AlarmsProxyModel* inner = m_innerProxy;
    GroupingAlarmsProxyModel* grouping = m_groupingModel;
    m_structuredFilter = inner->m_structuredFilter;
    m_quickFilter = inner->m_quickFilter;
    if (m_model) {
        m_model->addConsumer(this);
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
    const bool connectedToDps = inner->m_connectedToDps;

    setSourceModel(nullptr);
    disconnect(inner, nullptr, this, nullptr);
    disconnect(grouping, nullptr, this, nullptr);
    disconnectModelSignals();
    m_innerProxy = nullptr;
    m_groupingModel = nullptr;
    // The inner proxy leaves the model with no systems of its own: they and the counter are this proxy's again.
    exchangeCounters(inner);
    inner->clearSystems();
    delete grouping; // and with it the inner proxy, which unregisters from the shared model

    m_connectedToDps = connectedToDps;
    m_counter->setConnectedToDps(connectedToDps);
    m_counter->setModel(m_model);
    connectToModel();
    setSourceModel(m_model.data());
    if (!connectedToDps && m_model) {
        QStringList wished;
        for (const QString& system : innerSystems) {
            if (getAutoConnection(system) == Connect) {
                wished << system;
            }
        }
        std::sort(wished.begin(), wished.end());
        if (!wished.isEmpty()) {
            m_model->connectToSystems(this, wished);
        }
    }
    emit connectedSystemsChanged();
    m_counter->connectedSystemsChanged();
}

void AlarmsProxyModel::exchangeCounters(AlarmsProxyModel* other)
{
    disconnect(m_counter.data(), &FilterStatistics::changed, this, &AlarmsProxyModel::statsChanged);
    disconnect(other->m_counter.data(), &FilterStatistics::changed, other, &AlarmsProxyModel::statsChanged);
    m_counter.swap(other->m_counter);
    m_counter->setMirror(this);
    other->m_counter->setMirror(other);
    connect(m_counter.data(), &FilterStatistics::changed, this, &AlarmsProxyModel::statsChanged);
    connect(other->m_counter.data(), &FilterStatistics::changed, other, &AlarmsProxyModel::statsChanged);
}

void AlarmsProxyModel::applyUserSettingsWithoutGrouping(const UserSettings& settings)
{
    if (m_groupingModel) {
        dissolveGroupingChain();
    }
    buildIndexConversionRules(settings);
    setSort(settings.getSort());
    if (settings.isSingleRowPerPair() != m_singleRowPerPair) {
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
    for (const QSharedPointer<SortingColumn>& key : m_sort) {
        settings.addSort(key);
    }
    if (m_groupingModel) {
        settings.setGroupingConfiguration(m_groupingModel->getGroupingConfiguration());
    }
    settings.setSingleRowPerPair(m_singleRowPerPair);
}

GroupingConfiguration AlarmsProxyModel::getGroupingConfiguration() const
{
    return m_groupingModel ? m_groupingModel->getGroupingConfiguration() : GroupingConfiguration(this, QString());
}

// ---------------------------------------------------------------------------------------------------------------------
// Counts and state

// The outer proxy of a chain counts group rows: the inner proxy reports the count of alarms shown.
void AlarmsProxyModel::filterResetModel()
{
    if (!m_innerProxy) {
        emit filteredRowCountChanged(rowCount());
    }
}

void AlarmsProxyModel::filterRrowsInserted(const QModelIndex&, int, int)
{
    if (!m_innerProxy) {
        emit filteredRowCountChanged(rowCount());
    }
}

void AlarmsProxyModel::filterRrowsRemoved(const QModelIndex&, int, int)
{
    if (!m_innerProxy) {
        emit filteredRowCountChanged(rowCount());
    }
}

int AlarmsProxyModel::getAlarmsCount() const
{
    return m_innerProxy ? m_innerProxy->getAlarmsCount() : rowCount();
}

int AlarmsProxyModel::getTotalAlarmsCount() const
{
    return innermost()->m_counter->getAlarmCount(FilterStatistics::Total);
}

Constants::SourceMode AlarmsProxyModel::getSourceMode() const
{
    return m_model ? m_model->getSourceMode() : Constants::None;
}

Constants::SourceState AlarmsProxyModel::getSourceState() const
{
    return m_model ? m_model->getSourceState() : Constants::Invalid;
}

QMap<QString, QVariant> AlarmsProxyModel::getSourceStatistics() const
{
    return m_model ? m_model->getSourceStatistics() : QMap<QString, QVariant>();
}

AlarmMap AlarmsProxyModel::getAlarmMap() const
{
    return m_model ? m_model->getAlarmMap() : AlarmMap();
}

QSharedPointer<AlarmInstance> AlarmsProxyModel::getAlarmByIdent(const AlarmIdent& ident) const
{
    return m_model ? m_model->getAlarmByIdent(ident) : AlarmPtr();
}

QVector<AlarmProp> AlarmsProxyModel::getAlarmProperties() const
{
    return m_model ? m_model->getAlarmProperties() : QVector<AlarmProp>();
}

void AlarmsProxyModel::debugPrintCounts() const
{
    if (m_model) {
        m_model->debugPrintCounts();
    }
}

// ---------------------------------------------------------------------------------------------------------------------
// Columns

void AlarmsProxyModel::buildIndexConversionRules(const UserSettings& settings)
{
    m_proxyToSource.clear();
    m_sourceToProxy.clear();
    m_coloredColumns.clear();
    buildModelColumns(settings);
    if (m_model && !m_innerProxy && !m_columns.isEmpty()) {
        m_sourceToProxy.fill(-1, m_model->columnCount());
        m_proxyToSource.fill(-1, m_columns.size());
        for (int i = m_columns.size() - 1; i >= 0; --i) {
            const ColumnPtr& column = m_columns.at(i);
            MSG_DEBUG(this) << "building rules: column " << i << ", visible " << (isColumnVisible(*column) ? 1 : 0)
                            << ", width " << column->getWidth() << ", title " << column->getTitle();
            const int sourceColumn = m_model->getColumnIndex(column);
            if (sourceColumn >= 0) {
                m_sourceToProxy[sourceColumn] = i;
                m_proxyToSource[i] = sourceColumn;
                if (column->getBackColorSourcePtr() || column->getForeColorSourcePtr()) {
                    m_coloredColumns.insert(i, column);
                }
            } else {
                MSG_CRITICAL(this) << "column definition not found in alarms model: " << column->toString();
            }
        }
    }
    // The base class rebuilds its mapping (the column count may have changed) inside one layout change.
    invalidate();
}

void AlarmsProxyModel::buildModelColumns(const UserSettings& settings)
{
    QList<ColumnPtr> pending;
    for (const ColumnPtr& column : m_config.getColumns()) {
        pending.append(ColumnPtr::create(*column));
    }
    QList<QSharedPointer<AlarmViewColumn>> users;
    for (const QSharedPointer<AlarmViewColumn>& column : settings.getColumns()) {
        users.append(QSharedPointer<AlarmViewColumn>::create(*column));
    }
    m_columns.clear();
    while (!users.isEmpty()) {
        const QSharedPointer<AlarmViewColumn> user = users.takeFirst();
        placeColumnsUpTo(pending, user, users);
    }
    placeColumnsUpTo(pending, QSharedPointer<AlarmViewColumn>::create(this), {});
    addOldValueColumns();
}

void AlarmsProxyModel::placeColumnsUpTo(QList<ColumnPtr>& pending, const QSharedPointer<AlarmViewColumn>& user,
    const QList<QSharedPointer<AlarmViewColumn>>& remaining)
{
    const QString userTitle = user->getTitle();
    auto namedLater = [&remaining](const QString& title) {
        return std::any_of(remaining.cbegin(), remaining.cend(),
            [&title](const QSharedPointer<AlarmViewColumn>& later) { return later->getTitle() == title; });
    };
    for (auto it = pending.begin(); it != pending.end();) {
        const ColumnPtr column = *it;
        const QString title = column->getTitle();
        if (title != userTitle && namedLater(title)) {
            ++it; // its user column comes later
            continue;
        }
        it = pending.erase(it);
        m_columns.append(column);
        if (!userTitle.isEmpty() && title == userTitle) {
            column->applyUserSettings(
                user, m_config.getAlarmModelConfiguration().getSourceConfiguration().getArchiveSource());
            break;
        }
    }
}

void AlarmsProxyModel::addOldValueColumns()
{
    if (!m_oldDataVisible || !m_model) {
        return;
    }
    const QMap<QString, bool> oldIds = m_model->getOldColumnPropertyIds();
    if (oldIds.isEmpty()) {
        return;
    }
    QString format = m_config.getOldColumnHeaderFormat();
    if (format.isEmpty()) {
        format = tr("Old %1");
    }
    for (int i = m_columns.size() - 1; i >= 0; --i) {
        const ColumnPtr column = m_columns.at(i);
        if (!oldIds.value(column->getId(), false)) {
            continue;
        }
        const ColumnPtr old = ColumnPtr::create(*column, true);
        if (m_model->getColumnIndex(old) >= 0) {
            old->setTitle(format.arg(column->getTitle()));
            m_columns.insert(i, old);
        }
    }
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
        return m_oldDataVisible && mode == Constants::ArchiveOracle;
    default:
        return false;
    }
}

bool AlarmsProxyModel::columnVisibilityDependsOnSourceMode() const
{
    return std::any_of(m_columns.cbegin(), m_columns.cend(), [](const ColumnPtr& column) {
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
    if (visible == m_oldDataVisible) {
        return false;
    }
    UserSettings settings(this);
    collectUserSettings(settings);
    m_oldDataVisible = visible;
    if (m_innerProxy) {
        m_innerProxy->m_oldDataVisible = visible;
        m_innerProxy->buildIndexConversionRules(settings);
    }
    buildIndexConversionRules(settings);
    return true;
}

void AlarmsProxyModel::oldColumnSetHasChanged()
{
    MSG_DEBUG(this) << "AlarmsProxyModel::oldColumnSetHasChanged(): oldColumnsVisible " << m_oldDataVisible
                    << ", number of old columns " << (m_model ? m_model->getOldColumnPropertyIds().size() : 0);
    if (m_oldDataVisible) {
        if (m_innerProxy) {
            m_innerProxy->rebuildColumnsFromCollectedSettings();
        }
        rebuildColumnsFromCollectedSettings();
    }
}

// With grouping, view column 0 is the group column and view column n is proxy column n - 1.
void AlarmsProxyModel::modifyColumnVisibility(int column, bool visible)
{
    if (m_groupingModel) {
        --column; // the group column is always shown
    }
    if (column < 0 || column >= m_columns.size()) {
        return;
    }
    m_columns[column]->setVisibility(visible ? Constants::VisibleAlways : Constants::VisibleNever);
    if (m_innerProxy) {
        // Its columns are built from the same settings: the quick filter there looks at what the view shows.
        m_innerProxy->modifyColumnVisibility(column, visible);
    }
}

void AlarmsProxyModel::modifyColumnWidth(int column, int width)
{
    if (m_groupingModel) {
        if (column == 0 && width > 0) {
            m_groupingModel->setGroupColumnWidth(width);
            return;
        }
        --column;
    }
    if (column < 0 || column >= m_columns.size() || width <= 0) {
        return;
    }
    m_columns[column]->setWidth(width);
}

QVector<QSharedPointer<AlarmsModelColumn>> AlarmsProxyModel::getColumnsDefinition(bool withGroupColumn) const
{
    if (!withGroupColumn || !m_groupingModel) {
        return m_columns;
    }
    QVector<ColumnPtr> columns;
    columns.reserve(m_columns.size() + 1);
    columns.append(m_groupingModel->getGroupColumnDefinition());
    columns += m_columns;
    return columns;
}

// ---------------------------------------------------------------------------------------------------------------------
// Header, cells and index mapping

int AlarmsProxyModel::sortKeyPosition(const AlarmsModelColumn& column) const
{
    for (int i = 0; i < m_sort.size(); ++i) {
        const ColumnPtr sorted = m_sort.at(i)->getModelColumn();
        if (sorted && sorted->getId() == column.getId() && sorted->getSource() == column.getSource()
            && sorted->isOld() == column.isOld()) {
            return i;
        }
    }
    return -1;
}

QVariant AlarmsProxyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (m_groupingModel && orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        if (section == 0) {
            return m_groupingModel->headerData(0, orientation, role);
        }
        --section;
    }
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_columns.size()) {
        return QSortFilterProxyModel::headerData(section, orientation, role);
    }
    const AlarmsModelColumn& column = *m_columns.at(section);
    const int position = sortKeyPosition(column);
    if (position < 0) {
        return column.getTitle();
    }
    QString text = m_sort.at(position)->isAscending() ? upArrow : downArrow;
    if (position > 0) {
        text += QString::number(position + 1);
    }
    return text + QLatin1Char(' ') + column.getTitle();
}

Qt::ItemFlags AlarmsProxyModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    if (m_groupingModel) {
        return m_groupingModel->flags(mapToSource(index));
    }
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

QVariant AlarmsProxyModel::data(const QModelIndex& index, int role) const
{
    if (m_groupingModel) {
        return m_groupingModel->data(mapToSource(index), role);
    }
    // Alarm properties answer the Qt roles only; other numbers (a view's match() asks with -1) are no role.
    if (role < 0 || role > Qt::UserRole || index.column() < 0 || index.column() >= m_columns.size()) {
        return QVariant();
    }
    QVariant result;
    if (role == Qt::BackgroundRole || role == Qt::ForegroundRole) {
        result = getCellColorData(index, role, m_columns.at(index.column())->getColorSourcePtr(role));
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
    return m_model->data(
        alarm, colorSource->getId(), colorSource->getSource(), Qt::DisplayRole, colorSource->isOld());
}

QVariant AlarmsProxyModel::data(const QSharedPointer<AlarmInstance>& alarm, int column, int role) const
{
    if (!alarm || !m_model || column < 0 || column >= m_columns.size() || role < 0 || role > Qt::UserRole) {
        return QVariant();
    }
    const AlarmsModelColumn& definition = *m_columns.at(column);
    const AlarmsModelColumn* colorSource = (role == Qt::BackgroundRole || role == Qt::ForegroundRole)
        ? definition.getColorSourcePtr(role)
        : nullptr;
    const QVariant result = colorSource
        ? alarm->getProperty(colorSource->getId(), Qt::DisplayRole, colorSource->isOld())
        : m_model->data(alarm, definition.getId(), definition.getSource(), role, definition.isOld());
    MSG_DEBUG(this) << "[AlarmsProxyModel::data()]: alarm " << alarm->toString() << ", column " << column
                    << ", role " << role << ", result: " << result.toString();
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
            && m_model->data(alarm, source->getId(), source->getSource(), Qt::DisplayRole, source->isOld()).toString()
                == colorName) {
            return true;
        }
    }
    return false;
}

QSharedPointer<AlarmInstance> AlarmsProxyModel::getAlarmAtRow(const QModelIndex& index) const
{
    if (!m_model || !index.isValid() || index.model() != this) {
        return AlarmPtr();
    }
    const QModelIndex source = QSortFilterProxyModel::mapToSource(index);
    if (m_groupingModel) {
        return m_groupingModel->getAlarmAtIndex(source); // null for a group row
    }
    return source.isValid() ? m_model->getAlarmAtRow(source.row()) : AlarmPtr();
}

QModelIndex AlarmsProxyModel::mapToSource(const QModelIndex& proxyIndex) const
{
    const QModelIndex base = QSortFilterProxyModel::mapToSource(proxyIndex);
    if (!base.isValid() || !m_model || m_innerProxy) {
        return base;
    }
    const int column = proxyIndex.column();
    if (column < 0 || column >= m_proxyToSource.size() || m_proxyToSource.at(column) < 0) {
        return base;
    }
    return m_model->createIndexForMapping(base.row(), m_proxyToSource.at(column), m_columns.at(column)->getSource());
}

QModelIndex AlarmsProxyModel::mapFromSource(const QModelIndex& sourceIndex) const
{
    MSG_DEBUG(this) << "mapFromSource: original: " << modelIndexToString(sourceIndex);
    if (!sourceIndex.isValid() || !sourceModel()) {
        return QModelIndex();
    }
    if (m_groupingModel) {
        const QModelIndex mapped = QSortFilterProxyModel::mapFromSource(sourceIndex);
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
    // The row through the base mapping (column 0 always takes part), the column through the proxy's own map.
    const QModelIndex rowIndex = QSortFilterProxyModel::mapFromSource(sourceModel()->index(sourceIndex.row(), 0));
    if (!rowIndex.isValid()) {
        if (m_columns.isEmpty() || filterAcceptsRow(sourceIndex.row(), QModelIndex())) {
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
    const int column = sourceIndex.column() < m_sourceToProxy.size() ? m_sourceToProxy.at(sourceIndex.column()) : -1;
    MSG_DEBUG(this) << "   final result: [" << rowIndex.row() << " " << column << "]";
    if (column < 0) {
        return QModelIndex(); // the column is not shown
    }
    return createIndex(rowIndex.row(), column, rowIndex.internalPointer());
}

// ---------------------------------------------------------------------------------------------------------------------
// Sorting

void AlarmsProxyModel::sort(int column, Qt::SortOrder order)
{
    MSG_DEBUG(this) << "sort(" << column << "," << static_cast<int>(order) << ")";
    QSortFilterProxyModel::sort(column, order);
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
        // One column only: leave sorting for a moment so that the base class sorts again.
        QSortFilterProxyModel::sort(-1, Qt::AscendingOrder);
    }
    sort(next, Qt::AscendingOrder);
}

void AlarmsProxyModel::modifySort(int column, bool add)
{
    MSG_DEBUG(this) << "modifySort(" << column << ", " << add << ")";
    if (m_groupingModel) {
        --column; // the group column sorts by the rules only
    }
    if (column < 0 || column >= m_columns.size()) {
        return;
    }
    const ColumnPtr& definition = m_columns.at(column);
    QSharedPointer<SortingColumn> found;
    for (const QSharedPointer<SortingColumn>& key : m_sort) {
        if (key->getTitle() == definition->getTitle()) {
            found = key;
            break;
        }
    }
    if (found) {
        found->flipSortOrder();
        if (!add) {
            m_sort = { found };
        }
    } else {
        const QSharedPointer<SortingColumn> key
            = QSharedPointer<SortingColumn>::create(this, definition->getTitle(), true);
        key->setModelColumn(definition);
        if (!add) {
            m_sort.clear();
        }
        m_sort.append(key);
    }
    resort();
}

void AlarmsProxyModel::setSort(const QList<QSharedPointer<SortingColumn>>& sort)
{
    m_sort.clear();
    for (const QSharedPointer<SortingColumn>& key : sort) {
        const auto column = std::find_if(m_columns.cbegin(), m_columns.cend(),
            [&key](const ColumnPtr& candidate) { return candidate->getTitle() == key->getTitle(); });
        if (column == m_columns.cend()) {
            MSG_WARNING(this) << "column not found for sort: '" << key->getTitle() << "'";
            continue;
        }
        key->setModelColumn(*column);
        m_sort.append(key);
    }
    resort();
}

bool AlarmsProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    if (m_groupingModel) {
        const int groupOrder = m_groupingModel->compareGroupRows(left, right, sortOrder() == Qt::DescendingOrder);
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
        = m_groupingModel ? m_groupingModel->getAlarmAtIndex(left) : m_model->getAlarmAtRow(left.row());
    const AlarmPtr rightAlarm
        = m_groupingModel ? m_groupingModel->getAlarmAtIndex(right) : m_model->getAlarmAtRow(right.row());
    if (!leftAlarm) {
        MSG_WARNING(this) << "not found alarm for left source index (" << left.row() << ", " << left.column() << ")";
        return !rightAlarm.isNull();
    }
    if (!rightAlarm) {
        MSG_WARNING(this) << "not found alarm for right source index (" << right.row() << ", " << right.column()
                          << ")";
        return false;
    }
    if (sortRole() < 0 || sortRole() > Qt::UserRole) {
        return false; // alarms have no data in that role: all equal
    }
    const Qt::ItemDataRole role = static_cast<Qt::ItemDataRole>(sortRole());
    for (const QSharedPointer<SortingColumn>& key : m_sort) {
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
    collectRows(params, QModelIndex(), {});
    return params.rows;
}

QList<QVariant> AlarmsProxyModel::getForAcknowledgement(SelectionForAck kind, const ModelRowSelection* selection) const
{
    AlarmCollectingParams params { selection, true, kind, Qt::EditRole, {}, {} };
    collectRows(params, QModelIndex(), {});
    // Oldest first, then by index. Invalid times sort before every valid one: placing them by index alone, as
    // when two times are equal, would not be a consistent order and std::sort may then misbehave.
    auto earlier = [](const QVariant& left, const QVariant& right) {
        const QVariantMap leftRow = left.toMap();
        const QVariantMap rightRow = right.toMap();
        const int byTime = VariantCompare::compare(leftRow.value(PropertyId::AlarmTime).toDateTime(),
            rightRow.value(PropertyId::AlarmTime).toDateTime());
        if (byTime != 0) {
            return byTime < 0;
        }
        return leftRow.value(PropertyId::Index).toInt() < rightRow.value(PropertyId::Index).toInt();
    };
    std::stable_sort(params.rows.begin(), params.rows.end(), earlier);
    return params.rows;
}

void AlarmsProxyModel::collectRows(
    AlarmCollectingParams& params, const QModelIndex& parent, const QList<QVariant>& path) const
{
    const ModelRowSelection* levelSelection = params.selection;
    const int rows = rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const ModelRowSelection* below = levelSelection->getChildRowSelection(row);
        if (!below) {
            continue;
        }
        QList<QVariant> rowPath = path;
        rowPath.append(row);
        const QModelIndex index = this->index(row, 0, parent);
        if (hasChildren(index)) {
            params.selection = below;
            collectRows(params, index, rowPath);
            params.selection = levelSelection;
            continue;
        }
        const AlarmPtr alarm = getAlarmAtRow(index);
        if (!alarm) {
            MSG_CRITICAL(this) << "INTERNAL: NULL alarm for " << indicesToString(rowPath);
            continue;
        }
        if (params.forAcknowledgement) {
            collectForAcknowledgement(params, alarm, rowPath);
        } else {
            addAlarmData(params, alarm, rowPath, false, false);
        }
    }
}

void AlarmsProxyModel::collectForAcknowledgement(
    AlarmCollectingParams& params, const AlarmPtr& alarm, const QList<QVariant>& path) const
{
    const bool suitable = alarm->isSuitableForAcknowledgement();
    if (params.kind != WholePairs) {
        if (suitable) {
            addAlarmData(params, alarm, path, true, false);
        }
        return;
    }
    const bool coming = alarm->getProperty(PropertyId::Direction, Qt::EditRole, false).toBool();
    if (coming && !alarm->getPartnerId().isValid()) {
        return;
    }
    const AlarmPtr partner = m_model->getAlarmByIdent(alarm->getPartnerId());
    if (partner) {
        if (suitable) {
            addAlarmData(params, alarm, path, true, false);
        }
        if (partner->isSuitableForAcknowledgement()) {
            addAlarmData(params, partner, path, true, false);
        }
    } else {
        addAlarmData(params, alarm, path, suitable, true);
    }
}

void AlarmsProxyModel::addAlarmData(AlarmCollectingParams& params, const AlarmPtr& alarm, const QList<QVariant>& path,
    bool thisToAck, bool noPartnerData) const
{
    if (params.forAcknowledgement) {
        if (params.collected.contains(alarm->getIdent())) {
            return;
        }
        params.collected.insert(alarm->getIdent(), true);
    }
    if (params.role < 0 || params.role > Qt::UserRole) {
        MSG_WARNING(this) << "alarms have no data in role " << params.role;
        return;
    }
    const Qt::ItemDataRole role = static_cast<Qt::ItemDataRole>(params.role);
    const bool useOld = m_model->isUseOldMetaData();
    const Constants::SourceMode mode = m_model->getSourceMode();
    QVariantMap row;
    for (const AlarmProp& prop : m_model->getAlarmProperties()) {
        if ((prop.isOld() && !useOld) || !prop.isAvailableForMode(mode)) {
            continue;
        }
        QVariant value = alarm->getProperty(prop, role);
        if (role == Qt::EditRole && !value.isValid()) {
            value = alarm->getProperty(prop, Qt::DisplayRole);
        }
        const QString key = prop.isOld() ? QStringLiteral("%1_old").arg(prop.getPropertyId()) : prop.getPropertyId();
        row.insert(key, value);
    }
    if (params.forAcknowledgement) {
        row.insert(PropertyId::ThisToAck, thisToAck);
        row.insert(PropertyId::NoPartnerData, noPartnerData);
    }
    row.insert(QStringLiteral("row"), path);
    params.rows.append(row);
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

QString AlarmsProxyModel::indicesToString(const QList<QVariant>& path)
{
    QString text;
    for (const QVariant& element : path) {
        text += element.toString() + QLatin1Char(' ');
    }
    return text;
}

void AlarmsProxyModel::sourceBatchCompleted()
{
    const bool check = m_touchedSourceRows.size() > 1 && sortColumn() >= 0 && !m_sort.isEmpty();
    const bool inOrder = !check || (!m_touchedRowsShifted && touchedRowsInOrder());
    m_touchedSourceRows.clear();
    m_touchedRowsShifted = false;
    if (!inOrder) {
        // Rows were placed against rows whose own change was announced later: sort the whole table once more.
        MSG_DEBUG(this) << "rows of the last batch out of order, sorting again";
        const int column = sortColumn();
        const Qt::SortOrder order = sortOrder();
        QSortFilterProxyModel::sort(-1, order);
        QSortFilterProxyModel::sort(column, order);
    }
}

// Rows the batch did not touch kept their values and their order, so each touched row only needs to be in order with
// its neighbours for the whole table to be.
bool AlarmsProxyModel::touchedRowsInOrder() const
{
    const QAbstractItemModel* source = sourceModel();
    const bool descending = sortOrder() == Qt::DescendingOrder;
    const int rows = rowCount();
    auto sourceIndexAt = [this, source](int proxyRow) {
        return source->index(QSortFilterProxyModel::mapToSource(index(proxyRow, 0)).row(), 0);
    };
    auto inOrder = [this, descending](const QModelIndex& upper, const QModelIndex& lower) {
        return descending ? lessThan(lower, upper) : lessThan(upper, lower);
    };
    for (const QPair<int, int>& range : m_touchedSourceRows) {
        for (int row = range.first; row <= range.second && row < source->rowCount(); ++row) {
            const QModelIndex touched = source->index(row, 0);
            const int proxyRow = QSortFilterProxyModel::mapFromSource(touched).row();
            if (proxyRow < 0) {
                continue; // filtered out
            }
            if ((proxyRow > 0 && !inOrder(sourceIndexAt(proxyRow - 1), touched))
                || (proxyRow + 1 < rows && !inOrder(touched, sourceIndexAt(proxyRow + 1)))) {
                return false;
            }
        }
    }
    return true;
}

void AlarmsProxyModel::sourceRowsTouched(const QModelIndex&, int first, int last)
{
    m_touchedSourceRows.append(qMakePair(first, last));
}

void AlarmsProxyModel::sourceReset()
{
    // The base class sorts a reset table afresh.
    m_touchedSourceRows.clear();
    m_touchedRowsShifted = false;
}

void AlarmsProxyModel::sourceRowsAboutToBeRemoved()
{
    if (!m_touchedSourceRows.isEmpty()) {
        m_touchedRowsShifted = true;
    }
}

void AlarmsProxyModel::sourceRowsChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    sourceRowsTouched(QModelIndex(), topLeft.row(), bottomRight.row());
}

void AlarmsProxyModel::testSourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    MSG_DEBUG(this) << "src data changed (this " << pointerText(this) << ", group model is "
                    << pointerText(m_groupingModel.data()) << "): topLeft " << modelIndexToString(topLeft)
                    << ", bottomRight " << modelIndexToString(bottomRight);
}

void AlarmsProxyModel::groupSourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    MSG_DEBUG(this) << "group src data changed (this " << pointerText(this) << ", group model is "
                    << pointerText(m_groupingModel.data()) << "): topLeft " << modelIndexToString(topLeft)
                    << ", bottomRight " << modelIndexToString(bottomRight);
}

void AlarmsProxyModel::testMyDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    MSG_DEBUG(this) << "my data changed (this " << pointerText(this) << ", group model is "
                    << pointerText(m_groupingModel.data()) << "): topLeft " << modelIndexToString(topLeft)
                    << ", bottomRight " << modelIndexToString(bottomRight);
}
