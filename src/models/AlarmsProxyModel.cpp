#include "AlarmsProxyModel.h"

#include "AbstractAlarmSource.h"
#include "AlarmInstance.h"
#include "AlarmViewColumn.h"
#include "AlarmsModel.h"
#include "AlarmsModelRowObserver.h"
#include "FilterStatistics.h"
#include "GroupingAlarmsProxyModel.h"
#include "ModelRowSelection.h"
#include "PropertyId.h"
#include "UserSettings.h"
#include "VariantCompare.h"

#include <algorithm>
#include <limits>

namespace {

// Up to this many rows a batch is applied in place (binary search, one move of the order per range); above it the
// order is rebuilt in one pass.
const int smallBatch = 16;

QString hexAddress(const void* address)
{
    return QStringLiteral("%1").arg(reinterpret_cast<quintptr>(address), 16, 16, QLatin1Char('0'));
}

QString pointerText(const void* address)
{
    return QStringLiteral("0x") + QString::number(reinterpret_cast<quintptr>(address), 16);
}

// The display text of a time is "yyyy.MM.dd HH:mm:ss.zzz" in the time's own zone; for the years 0 to 9999 its
// order is that of the wall-clock time, which compares without building the text. No time sorts first, as "" does.
QVariant wallClockKey(const QDateTime& time)
{
    if (!time.isValid()) {
        return std::numeric_limits<qint64>::min();
    }
    return time.date().toJulianDay() * qint64(86400000) + time.time().msecsSinceStartOfDay();
}

const QString upArrow = QString(QChar(0x2191));
const QString downArrow = QString(QChar(0x2193));

} // namespace

// Hands the shared model's advance notices of a batch to the proxy.
class AlarmsProxyModel::BatchObserver : public AlarmsModelRowObserver
{
public:
    explicit BatchObserver(AlarmsProxyModel* proxy)
        : m_proxy(proxy)
    {
    }
    void rowsAboutToBeRemovedTogether(const QVector<int>& rows) override
    {
        m_proxy->rowsAboutToBeRemovedTogether(rows);
    }
    void batchRepaintsBegin() override { m_proxy->batchRepaintsBegin(); }

private:
    AlarmsProxyModel* m_proxy; // not owned: it owns this observer
};

// ---------------------------------------------------------------------------------------------------------------------
// Construction

AlarmsProxyModel::AlarmsProxyModel(const ProxyModelConfiguration& config, QObject* parent)
    : QSortFilterProxyModel(parent)
    , SystemConnectionsControl(&config)
    , m_config(config)
    , m_observer(new BatchObserver(this))
    , m_quickFilter(this)
    , m_structuredFilter(this)
{
    // Log through the own copy of the configuration: the caller's may go before the proxy does.
    addLogProducer(&m_config);
    removeLogProducer(&config);
    m_counter.reset(
        new FilterStatistics(&m_config, QStringLiteral("internalCounter"), SourceAndFilter(&m_config), true));
    MSG_DEBUG(this) << "[AlarmsProxyModel::AlarmsProxyModel] this "
                    << QString::number(reinterpret_cast<quintptr>(this));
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
    , m_observer(new BatchObserver(this))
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
    const bool accepted = alarmPassesFilters(alarm, m_flat && sourceRow < m_systemSlot.size() ? sourceRow : -1);
    alarm->setMatchesFilter(accepted);
    return accepted;
}

bool AlarmsProxyModel::filterAcceptsColumn(int sourceColumn, const QModelIndex&) const
{
    // The base class keeps one column per proxy column; the translation to the shared model's columns is ours.
    // The tree's columns are the group column and the inner proxy's: all of them are shown.
    return m_groupingModel || sourceColumn < m_columns.size();
}

bool AlarmsProxyModel::alarmPassesFilters(const AlarmPtr& alarm, int sourceRow) const
{
    return alarmPassesFilters(alarm, sourceRow, !m_connectedToDps && m_model->getSourceMode() == Constants::Online);
}

bool AlarmsProxyModel::alarmPassesFilters(const AlarmPtr& alarm, int sourceRow, bool checkSystem) const
{
    if (m_singleRowPerPair && alarm->isHiddenPartOfPair()) {
        return false;
    }
    if (checkSystem && !systemWished(sourceRow, alarm)) {
        return false;
    }
    if (!m_structuredFilter.isNull() && !m_structuredFilter->alarmMatches(alarm)) {
        return false;
    }
    return m_quickFilter.isEmpty() || quickFilterMatches(alarm);
}

bool AlarmsProxyModel::quickFilterMatches(const AlarmPtr& alarm) const
{
    if (m_quickColumnsValid) {
        for (const AlarmsModelColumn* column : qAsConst(m_quickColumns)) {
            if (m_quickFilter.matches(
                    alarm->getProperty(column->getId(), Qt::DisplayRole, column->isOld()).toString())) {
                return true;
            }
        }
        return false;
    }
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
    const QSharedPointer<AlarmsModel> next
        = AlarmsModel::getInstance(m_config.getAlarmModelConfiguration(), params, mode);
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
    // The mapping is rebuilt (the column count may have changed) inside one layout change.
    relayout();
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
        if (!m_flat) {
            return QSortFilterProxyModel::headerData(section, orientation, role);
        }
        if (flatRowCount() > 0 && columnCount() > 0) {
            return QAbstractProxyModel::headerData(section, orientation, role);
        }
        return orientation == Qt::Horizontal && section >= 0 && section < columnCount()
            ? m_model->headerData(section, orientation, role)
            : QVariant();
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
    return m_model->data(alarm, colorSource->getId(), colorSource->getSource(), Qt::DisplayRole, colorSource->isOld());
}

QVariant AlarmsProxyModel::data(const QSharedPointer<AlarmInstance>& alarm, int column, int role) const
{
    if (!alarm || !m_model || column < 0 || column >= m_columns.size() || role < 0 || role > Qt::UserRole) {
        return QVariant();
    }
    const AlarmsModelColumn& definition = *m_columns.at(column);
    const AlarmsModelColumn* colorSource
        = (role == Qt::BackgroundRole || role == Qt::ForegroundRole) ? definition.getColorSourcePtr(role) : nullptr;
    const QVariant result = colorSource
        ? alarm->getProperty(colorSource->getId(), Qt::DisplayRole, colorSource->isOld())
        : m_model->data(alarm, definition.getId(), definition.getSource(), role, definition.isOld());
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
    if (m_flat) {
        return index.row() < flatRowCount() ? m_model->getAlarmAtRow(sourceRowAt(index.row())) : AlarmPtr();
    }
    const QModelIndex source = QSortFilterProxyModel::mapToSource(index);
    if (m_groupingModel) {
        return m_groupingModel->getAlarmAtIndex(source); // null for a group row
    }
    return source.isValid() ? m_model->getAlarmAtRow(source.row()) : AlarmPtr();
}

QModelIndex AlarmsProxyModel::mapToSource(const QModelIndex& proxyIndex) const
{
    if (m_flat) {
        if (!proxyIndex.isValid() || proxyIndex.model() != this || proxyIndex.row() >= flatRowCount()) {
            return QModelIndex();
        }
        const int row = sourceRowAt(proxyIndex.row());
        const int column = proxyIndex.column();
        if (column < m_proxyToSource.size() && m_proxyToSource.at(column) >= 0) {
            return m_model->createIndexForMapping(row, m_proxyToSource.at(column), m_columns.at(column)->getSource());
        }
        return m_model->index(row, column);
    }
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
    // The row through the own order, the column through the proxy's own map.
    const int proxyRow = m_flat ? proxyRowOf(sourceIndex.row()) : -1;
    const QModelIndex rowIndex = proxyRow >= 0 ? createIndex(proxyRow, 0) : QModelIndex();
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
    return createIndex(rowIndex.row(), column);
}

// ---------------------------------------------------------------------------------------------------------------------
// Sorting

void AlarmsProxyModel::sort(int column, Qt::SortOrder order)
{
    MSG_DEBUG(this) << "sort(" << column << "," << static_cast<int>(order) << ")";
    if (m_flat) {
        sortFlat(column, order);
    } else {
        QSortFilterProxyModel::sort(column, order);
    }
}

int AlarmsProxyModel::sortColumn() const
{
    return m_flat ? m_flatSortColumn : QSortFilterProxyModel::sortColumn();
}

Qt::SortOrder AlarmsProxyModel::sortOrder() const
{
    return m_flat ? m_flatSortOrder : QSortFilterProxyModel::sortOrder();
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
        if (m_flat) {
            m_flatSortColumn = -2;
        } else {
            QSortFilterProxyModel::sort(-1, Qt::AscendingOrder);
        }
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
        MSG_WARNING(this) << "not found alarm for right source index (" << right.row() << ", " << right.column() << ")";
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

// ---------------------------------------------------------------------------------------------------------------------
// Own row order over the shared model
//
// m_order lists the shown source rows in view order; m_rowOfSource is its inverse (-1 for a hidden row). A batch of
// k changes costs one pass over the n rows plus k log k, whatever number of ranges it is announced in:
//
// Ranges are announced from the highest down, so the rows below the range under way are still those of m_order:
//
//   removal of proxy rows 2, 5, 6            insertion of new rows at final rows 1, 4, 5
//     before 5-6: m_order                      before 3-4: m_order
//     after 5-6:  row < 5: m_order[row]         after 3-4:  row < 3: m_order[row]
//                 else:    final[row - 1]                   else:    final[row + 1]
//     after 2:    final                        after 1:    final

void AlarmsProxyModel::setSourceModel(QAbstractItemModel* source)
{
    AlarmsModel* shared = source && !m_groupingModel && m_model && source == m_model.data() ? m_model.data() : nullptr;
    if (m_flat) {
        beginResetModel();
        if (AlarmsModel* previous = qobject_cast<AlarmsModel*>(sourceModel())) {
            disconnect(previous, &QAbstractItemModel::dataChanged, this, &AlarmsProxyModel::sourceRowsChanged);
            disconnect(previous, &QAbstractItemModel::rowsInserted, this, &AlarmsProxyModel::sourceRowsInserted);
            disconnect(previous, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                &AlarmsProxyModel::sourceRowsAboutToBeRemoved);
            disconnect(previous, &QAbstractItemModel::rowsRemoved, this, &AlarmsProxyModel::sourceRowsRemoved);
            disconnect(
                previous, &QAbstractItemModel::modelAboutToBeReset, this, &AlarmsProxyModel::sourceAboutToBeReset);
            disconnect(previous, &QAbstractItemModel::modelReset, this, &AlarmsProxyModel::sourceReset);
            disconnect(previous, &QAbstractItemModel::layoutAboutToBeChanged, this,
                &AlarmsProxyModel::sourceLayoutAboutToBeChanged);
            disconnect(previous, &QAbstractItemModel::layoutChanged, this, &AlarmsProxyModel::sourceLayoutChanged);
            disconnect(previous, &AlarmsModel::updateBatchCompleted, this, &AlarmsProxyModel::sourceBatchCompleted);
            previous->removeRowObserver(m_observer.get());
        }
        m_flat = false;
        clearRowState();
        QAbstractProxyModel::setSourceModel(nullptr);
        endResetModel();
    }
    if (!shared) {
        QSortFilterProxyModel::setSourceModel(source);
        return;
    }
    if (sourceModel()) {
        QSortFilterProxyModel::setSourceModel(nullptr); // the base class lets go of the model it followed
    }
    beginResetModel();
    // Only the proxy model base: the base class's row handling stays disconnected, the own order serves instead.
    QAbstractProxyModel::setSourceModel(shared);
    m_flat = true;
    connect(shared, &QAbstractItemModel::dataChanged, this, &AlarmsProxyModel::sourceRowsChanged);
    connect(shared, &QAbstractItemModel::rowsInserted, this, &AlarmsProxyModel::sourceRowsInserted);
    connect(shared, &QAbstractItemModel::rowsAboutToBeRemoved, this, &AlarmsProxyModel::sourceRowsAboutToBeRemoved);
    connect(shared, &QAbstractItemModel::rowsRemoved, this, &AlarmsProxyModel::sourceRowsRemoved);
    connect(shared, &QAbstractItemModel::modelAboutToBeReset, this, &AlarmsProxyModel::sourceAboutToBeReset);
    connect(shared, &QAbstractItemModel::modelReset, this, &AlarmsProxyModel::sourceReset);
    connect(shared, &QAbstractItemModel::layoutAboutToBeChanged, this, &AlarmsProxyModel::sourceLayoutAboutToBeChanged);
    connect(shared, &QAbstractItemModel::layoutChanged, this, &AlarmsProxyModel::sourceLayoutChanged);
    connect(shared, &AlarmsModel::updateBatchCompleted, this, &AlarmsProxyModel::sourceBatchCompleted);
    shared->addRowObserver(m_observer.get());
    rebuildOrder();
    endResetModel();
}

QModelIndex AlarmsProxyModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!m_flat) {
        return QSortFilterProxyModel::index(row, column, parent);
    }
    if (parent.isValid() || row < 0 || column < 0 || row >= flatRowCount() || column >= columnCount()) {
        return QModelIndex();
    }
    return createIndex(row, column);
}

QModelIndex AlarmsProxyModel::parent(const QModelIndex& child) const
{
    return m_flat ? QModelIndex() : QSortFilterProxyModel::parent(child);
}

QModelIndex AlarmsProxyModel::sibling(int row, int column, const QModelIndex& index) const
{
    return m_flat ? this->index(row, column) : QSortFilterProxyModel::sibling(row, column, index);
}

int AlarmsProxyModel::rowCount(const QModelIndex& parent) const
{
    if (!m_flat) {
        return QSortFilterProxyModel::rowCount(parent);
    }
    return parent.isValid() ? 0 : flatRowCount();
}

int AlarmsProxyModel::columnCount(const QModelIndex& parent) const
{
    if (!m_flat) {
        return QSortFilterProxyModel::columnCount(parent);
    }
    return parent.isValid() ? 0 : qMin(m_columns.size(), m_model->columnCount());
}

bool AlarmsProxyModel::hasChildren(const QModelIndex& parent) const
{
    if (!m_flat) {
        return QSortFilterProxyModel::hasChildren(parent);
    }
    return !parent.isValid() && flatRowCount() > 0 && columnCount() > 0;
}

int AlarmsProxyModel::flatRowCount() const
{
    return m_head ? m_transitionRows : m_order.size();
}

int AlarmsProxyModel::sourceRowAt(int proxyRow) const
{
    const_cast<AlarmsProxyModel*>(this)->applyPendingRemovals();
    if (m_head) {
        return proxyRow < m_splitRow ? m_head->at(proxyRow) : m_tail->at(proxyRow + m_tailShift);
    }
    return m_order.at(proxyRow);
}

int AlarmsProxyModel::proxyRowOf(int sourceRow) const
{
    const_cast<AlarmsProxyModel*>(this)->applyPendingRemovals();
    if (sourceRow < 0 || sourceRow >= m_rowOfSource.size()) {
        return -1;
    }
    if (m_head) {
        // Only while the proxy announces a batch of ranges: the inverse is rebuilt once at the end.
        for (int row = 0; row < m_transitionRows; ++row) {
            if (sourceRowAt(row) == sourceRow) {
                return row;
            }
        }
        return -1;
    }
    return m_rowOfSource.at(sourceRow);
}

void AlarmsProxyModel::clearRowState()
{
    m_order.clear();
    m_head = nullptr;
    m_tail = nullptr;
    m_rowOfSource.clear();
    m_systemSlot.clear();
    m_keysValid.clear();
    m_keys.clear();
    m_pendingRemovals.clear();
    m_changedRows.clear();
    m_repaintsDeferred = false;
    m_systemNames.clear();
    m_systemSlotOf.clear();
    m_slotWish.clear();
    m_slotOfSystemNumber.clear();
}

void AlarmsProxyModel::resizeRowState(int sourceRows)
{
    m_rowOfSource.fill(-1, sourceRows);
    m_systemSlot.fill(-1, sourceRows);
    m_keysValid.fill(0, sourceRows);
    m_keys.clear();
    m_keys.resize(sourceRows * m_keyCount);
}

// The model removed these ranges since the last pass; their rows left the view before. Renumber once.
void AlarmsProxyModel::applyPendingRemovals()
{
    if (m_pendingRemovals.isEmpty()) {
        return;
    }
    if (m_pendingRemovals.size() <= smallBatch) {
        // In announced order, the highest first: each range's numbers still hold when it is applied.
        for (const QPair<int, int>& range : qAsConst(m_pendingRemovals)) {
            const int first = qMax(range.first, 0);
            const int count = qMin(range.second, m_rowOfSource.size() - 1) - first + 1;
            if (count <= 0) {
                continue;
            }
            m_rowOfSource.remove(first, count);
            m_systemSlot.remove(first, count);
            m_keysValid.remove(first, count);
            m_keys.remove(first * m_keyCount, count * m_keyCount);
            for (int& row : m_order) {
                row -= row >= first ? count : 0;
            }
            QVector<int> changed;
            for (const int row : qAsConst(m_changedRows)) {
                if (row < first || row >= first + count) {
                    changed.append(row >= first ? row - count : row);
                }
            }
            m_changedRows = changed;
        }
        m_pendingRemovals.clear();
        return;
    }
    const int rows = m_rowOfSource.size();
    QVector<int> newRow(rows, 0);
    for (const QPair<int, int>& range : qAsConst(m_pendingRemovals)) {
        for (int row = qMax(range.first, 0); row <= range.second && row < rows; ++row) {
            newRow[row] = -1;
        }
    }
    m_pendingRemovals.clear();
    int next = 0;
    for (int row = 0; row < rows; ++row) {
        if (newRow.at(row) < 0) {
            continue;
        }
        newRow[row] = next;
        if (next != row) {
            m_rowOfSource[next] = m_rowOfSource.at(row);
            m_systemSlot[next] = m_systemSlot.at(row);
            m_keysValid[next] = m_keysValid.at(row);
            for (int key = 0; key < m_keyCount; ++key) {
                m_keys[next * m_keyCount + key] = std::move(m_keys[row * m_keyCount + key]);
            }
        }
        ++next;
    }
    m_rowOfSource.resize(next);
    m_systemSlot.resize(next);
    m_keysValid.resize(next);
    m_keys.resize(next * m_keyCount);
    for (int& row : m_order) {
        row = newRow.at(row);
    }
    QVector<int> changed;
    for (const int row : qAsConst(m_changedRows)) {
        if (row < rows && newRow.at(row) >= 0) {
            changed.append(newRow.at(row));
        }
    }
    m_changedRows = changed;
}

// Wishes and visible columns are asked once per filter pass, not once per row.
void AlarmsProxyModel::resetWishCache()
{
    m_slotWish.fill(-1, m_systemNames.size());
    m_quickColumns.clear();
    for (const ColumnPtr& column : qAsConst(m_columns)) {
        if (isColumnVisible(*column)) {
            m_quickColumns.append(column.data());
        }
    }
    m_quickColumnsValid = true;
}

void AlarmsProxyModel::endFilterPass()
{
    m_quickColumnsValid = false;
}

bool AlarmsProxyModel::systemWished(int sourceRow, const AlarmPtr& alarm) const
{
    if (sourceRow < 0) {
        return getAutoConnection(alarm->getIdent().getSystemName(Qt::DisplayRole).toString()) == Connect;
    }
    int slot = m_systemSlot.at(sourceRow);
    if (slot < 0) {
        // By system number where the alarm has one: the name is looked up once per system, not once per row.
        const DpIdentifier dpId = alarm->getIdent().getDpIdentifier();
        const qint64 number = dpId.isNull() ? -1 : qint64(dpId.getSystem());
        slot = number >= 0 ? m_slotOfSystemNumber.value(number, -1) : -1;
        if (slot < 0) {
            const QString system = alarm->getIdent().getSystemName(Qt::DisplayRole).toString();
            slot = m_systemSlotOf.value(system, -1);
            if (slot < 0) {
                slot = m_systemNames.size();
                m_systemNames.append(system);
                m_systemSlotOf.insert(system, slot);
                m_slotWish.append(-1);
            }
            if (number >= 0 && !system.isEmpty()) {
                m_slotOfSystemNumber.insert(number, slot);
            }
        }
        m_systemSlot[sourceRow] = slot;
    }
    signed char& wish = m_slotWish[slot];
    if (wish < 0) {
        wish = getAutoConnection(m_systemNames.at(slot)) == Connect ? 1 : 0;
    }
    return wish == 1;
}

bool AlarmsProxyModel::acceptsSourceRow(int sourceRow)
{
    const AlarmPtr& alarm = m_model->alarmAtRow(sourceRow);
    if (!alarm) {
        return false;
    }
    const bool accepted = alarmPassesFilters(alarm, sourceRow);
    alarm->setMatchesFilter(accepted);
    return accepted;
}

// The cached sort values follow the sort keys of the last sort.
void AlarmsProxyModel::refreshKeySpec()
{
    m_keyColumns.clear();
    m_keyAscending.clear();
    for (const QSharedPointer<SortingColumn>& key : qAsConst(m_sort)) {
        m_keyColumns.append(key->getModelColumn());
        m_keyAscending.append(key->isAscending());
    }
    m_keyCount = m_keyColumns.size();
    m_keysValid.fill(0, m_rowOfSource.size());
    m_keys.clear();
    m_keys.resize(m_rowOfSource.size() * m_keyCount);
}

void AlarmsProxyModel::ensureKeys(int sourceRow)
{
    if (m_keysValid.at(sourceRow)) {
        return;
    }
    m_keysValid[sourceRow] = 1;
    const int role = sortRole();
    if (m_keyCount == 0 || role < 0 || role > Qt::UserRole) {
        return; // alarms have no data in that role: all equal
    }
    const AlarmPtr& alarm = m_model->alarmAtRow(sourceRow);
    for (int key = 0; key < m_keyCount; ++key) {
        const ColumnPtr& column = m_keyColumns.at(key);
        QVariant& value = m_keys[sourceRow * m_keyCount + key];
        if (!alarm || !column) {
            value = QVariant();
        } else if (role == Qt::DisplayRole && column->getId() == PropertyId::AlarmTime) {
            value = wallClockKey(
                alarm->getProperty(column->getSource(), column->getId(), Qt::EditRole, column->isOld()).toDateTime());
        } else {
            value = alarm->getProperty(
                column->getSource(), column->getId(), static_cast<Qt::ItemDataRole>(role), column->isOld());
        }
    }
}

// The row comparison on cached values: the keys in order, then the source rows.
bool AlarmsProxyModel::keysLess(int left, int right) const
{
    const QVariant* leftKeys = m_keys.constData() + left * m_keyCount;
    const QVariant* rightKeys = m_keys.constData() + right * m_keyCount;
    for (int key = 0; key < m_keyCount; ++key) {
        const int order = VariantCompare::compare(leftKeys[key], rightKeys[key]);
        if (m_logComparisons) {
            const ColumnPtr& column = m_keyColumns.at(key);
            MSG_DEBUG(this) << "comapring for " << (column ? column->getId() : QString()) << " ("
                            << (column ? static_cast<int>(column->getSource()) : -1)
                            << "): " << leftKeys[key].toString() << " and " << rightKeys[key].toString();
        }
        if (order != 0) {
            const bool result = m_keyAscending.at(key) ? order < 0 : order > 0;
            if (m_logComparisons) {
                MSG_DEBUG(this) << "     not equal, result is " << result;
            }
            return result;
        }
    }
    if (m_logComparisons) {
        MSG_DEBUG(this) << "Rows content is equal, comparing row numbers";
    }
    return left < right;
}

bool AlarmsProxyModel::rowBefore(int left, int right) const
{
    if (m_flatSortColumn < 0) {
        return left < right; // unsorted: the model's order
    }
    return m_flatSortOrder == Qt::DescendingOrder ? keysLess(right, left) : keysLess(left, right);
}

void AlarmsProxyModel::sortRows(QVector<int>& sourceRows) const
{
    std::sort(sourceRows.begin(), sourceRows.end(), [this](int left, int right) { return rowBefore(left, right); });
}

// One sequential pass, cheaper than rewriting the entries of the rows that moved, which lie all over the table.
void AlarmsProxyModel::shiftProxyRows(int fromProxyRow, int delta)
{
    for (int& row : m_rowOfSource) {
        row += row >= fromProxyRow ? delta : 0;
    }
}

void AlarmsProxyModel::rebuildRowOfSource(int fromProxyRow)
{
    for (int row = qMax(fromProxyRow, 0); row < m_order.size(); ++row) {
        m_rowOfSource[m_order.at(row)] = row;
    }
}

// Every row filtered and placed afresh; the caller announces it.
void AlarmsProxyModel::rebuildOrder()
{
    m_head = nullptr;
    m_tail = nullptr;
    m_pendingRemovals.clear();
    m_changedRows.clear();
    m_repaintsDeferred = false;
    m_logComparisons = isLogged(MsgLoggerEnums::Debug);
    const int rows = m_model ? m_model->rowCount() : 0;
    m_keyCount = 0;
    resizeRowState(rows);
    refreshKeySpec();
    resetWishCache();
    m_order.clear();
    m_order.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        if (acceptsSourceRow(row)) {
            ensureKeys(row);
            m_order.append(row);
        }
    }
    endFilterPass();
    sortRows(m_order);
    rebuildRowOfSource(0);
}

void AlarmsProxyModel::removeProxyRows(const QVector<int>& proxyRows)
{
    if (proxyRows.isEmpty()) {
        return;
    }
    const int rows = m_order.size();
    const int removed = proxyRows.size();
    if (removed <= smallBatch) {
        // A few rows: taken out of the order in place, the highest range first, so no range moves another.
        for (int last = removed - 1; last >= 0;) {
            int first = last;
            while (first > 0 && proxyRows.at(first - 1) == proxyRows.at(first) - 1) {
                --first;
            }
            beginRemoveRows(QModelIndex(), proxyRows.at(first), proxyRows.at(last));
            for (int i = first; i <= last; ++i) {
                m_rowOfSource[m_order.at(proxyRows.at(i))] = -1;
            }
            m_order.remove(proxyRows.at(first), last - first + 1);
            shiftProxyRows(proxyRows.at(last) + 1, -(last - first + 1));
            endRemoveRows();
            last = first - 1;
        }
        return;
    }
    QVector<int> remaining;
    remaining.reserve(rows - removed);
    for (int row = 0, next = 0; row < rows; ++row) {
        if (next < removed && proxyRows.at(next) == row) {
            ++next;
            m_rowOfSource[m_order.at(row)] = -1;
            continue;
        }
        remaining.append(m_order.at(row));
    }
    // Ranges from the highest down: the rows below a range keep their numbers until it is announced.
    for (int last = removed - 1; last >= 0;) {
        int first = last;
        while (first > 0 && proxyRows.at(first - 1) == proxyRows.at(first) - 1) {
            --first;
        }
        beginRemoveRows(QModelIndex(), proxyRows.at(first), proxyRows.at(last));
        m_head = &m_order;
        m_tail = &remaining;
        m_splitRow = proxyRows.at(first);
        m_tailShift = -first;
        m_transitionRows = rows - (removed - first);
        endRemoveRows();
        last = first - 1;
    }
    m_head = nullptr;
    m_tail = nullptr;
    m_order.swap(remaining);
    rebuildRowOfSource(proxyRows.first());
}

// Shown source rows that are not in the view yet, with their keys read.
void AlarmsProxyModel::insertSourceRows(QVector<int> sourceRows)
{
    if (sourceRows.isEmpty()) {
        return;
    }
    sortRows(sourceRows);
    const int rows = m_order.size();
    const int added = sourceRows.size();
    if (added <= smallBatch) {
        // A few rows: each found by binary search and put in place, the highest first, so none moves another.
        QVector<int> at(added);
        for (int i = 0; i < added; ++i) {
            at[i]
                = int(std::upper_bound(m_order.cbegin(), m_order.cend(), sourceRows.at(i), [this](int left, int right) {
                      return rowBefore(left, right);
                  }) - m_order.cbegin());
        }
        for (int last = added - 1; last >= 0;) {
            int first = last;
            while (first > 0 && at.at(first - 1) == at.at(first)) {
                --first;
            }
            beginInsertRows(QModelIndex(), at.at(first), at.at(first) + last - first);
            m_order.insert(at.at(first), last - first + 1, 0);
            shiftProxyRows(at.at(first), last - first + 1);
            for (int i = first; i <= last; ++i) {
                m_order[at.at(first) + i - first] = sourceRows.at(i);
                m_rowOfSource[sourceRows.at(i)] = at.at(first) + i - first;
            }
            endInsertRows();
            last = first - 1;
        }
        return;
    }
    QVector<int> merged;
    merged.reserve(rows + added);
    QVector<int> positions;
    positions.reserve(added);
    int bits = 1;
    while ((1 << bits) < rows) {
        ++bits;
    }
    if (qint64(added) * bits < rows) {
        // Few rows into many: each one's place by binary search above the previous one's, the rest copied.
        auto from = m_order.cbegin();
        for (const int row : qAsConst(sourceRows)) {
            const auto at = std::upper_bound(
                from, m_order.cend(), row, [this](int left, int right) { return rowBefore(left, right); });
            std::copy(from, at, std::back_inserter(merged));
            positions.append(merged.size());
            merged.append(row);
            from = at;
        }
        std::copy(from, m_order.cend(), std::back_inserter(merged));
    } else {
        for (int old = 0, next = 0; old < rows || next < added;) {
            if (next < added && (old >= rows || rowBefore(sourceRows.at(next), m_order.at(old)))) {
                positions.append(merged.size());
                merged.append(sourceRows.at(next++));
            } else {
                merged.append(m_order.at(old++));
            }
        }
    }
    // Ranges from the highest down, as the base class announces them: the rows below a range are not in yet.
    for (int last = added - 1; last >= 0;) {
        int first = last;
        while (first > 0 && positions.at(first - 1) == positions.at(first) - 1) {
            --first;
        }
        const int start = positions.at(first) - first;
        beginInsertRows(QModelIndex(), start, start + last - first);
        m_head = &m_order;
        m_tail = &merged;
        m_splitRow = start;
        m_tailShift = first;
        m_transitionRows = rows + added - first;
        endInsertRows();
        last = first - 1;
    }
    m_head = nullptr;
    m_tail = nullptr;
    m_order.swap(merged);
    rebuildRowOfSource(positions.first());
}

void AlarmsProxyModel::beginLayoutChange(QModelIndexList& persistent, QVector<int>& persistentSource)
{
    emit layoutAboutToBeChanged(QList<QPersistentModelIndex>(), QAbstractItemModel::VerticalSortHint);
    persistent = persistentIndexList();
    persistentSource.clear();
    persistentSource.reserve(persistent.size());
    for (const QModelIndex& index : qAsConst(persistent)) {
        persistentSource.append(index.row() >= 0 && index.row() < m_order.size() ? m_order.at(index.row()) : -1);
    }
}

void AlarmsProxyModel::endLayoutChange(const QModelIndexList& persistent, const QVector<int>& persistentSource)
{
    QModelIndexList moved;
    moved.reserve(persistent.size());
    const int columns = columnCount();
    for (int i = 0; i < persistent.size(); ++i) {
        const int source = persistentSource.at(i);
        const int row = source >= 0 && source < m_rowOfSource.size() ? m_rowOfSource.at(source) : -1;
        const int column = persistent.at(i).column();
        moved.append(row >= 0 && column < columns ? createIndex(row, column) : QModelIndex());
    }
    changePersistentIndexList(persistent, moved);
    emit layoutChanged(QList<QPersistentModelIndex>(), QAbstractItemModel::VerticalSortHint);
}

// Shown rows whose sort values changed: taken out and merged back in one layout change.
void AlarmsProxyModel::repositionSourceRows(QVector<int> sourceRows)
{
    QModelIndexList persistent;
    QVector<int> persistentSource;
    beginLayoutChange(persistent, persistentSource);
    QVector<char> moving(m_order.size(), 0);
    for (const int row : qAsConst(sourceRows)) {
        moving[m_rowOfSource.at(row)] = 1;
    }
    QVector<int> staying;
    staying.reserve(m_order.size() - sourceRows.size());
    for (int row = 0; row < m_order.size(); ++row) {
        if (!moving.at(row)) {
            staying.append(m_order.at(row));
        }
    }
    sortRows(sourceRows);
    QVector<int> merged;
    merged.reserve(m_order.size());
    std::merge(staying.cbegin(), staying.cend(), sourceRows.cbegin(), sourceRows.cend(), std::back_inserter(merged),
        [this](int left, int right) { return rowBefore(left, right); });
    m_order.swap(merged);
    rebuildRowOfSource(0);
    endLayoutChange(persistent, persistentSource);
}

// Rows the model repainted: re-filtered, re-read and re-placed together, as the base class would one by one.
void AlarmsProxyModel::applyRowChanges(QVector<int> sourceRows)
{
    applyPendingRemovals();
    std::sort(sourceRows.begin(), sourceRows.end());
    sourceRows.erase(std::unique(sourceRows.begin(), sourceRows.end()), sourceRows.end());
    resetWishCache();
    m_logComparisons = isLogged(MsgLoggerEnums::Debug);
    QVector<int> leaving;
    QVector<int> entering;
    QVector<int> staying;
    for (const int row : qAsConst(sourceRows)) {
        if (row < 0 || row >= m_rowOfSource.size()) {
            continue;
        }
        const int proxyRow = m_rowOfSource.at(row);
        m_keysValid[row] = 0;
        const bool accepted = acceptsSourceRow(row);
        if (proxyRow >= 0 && !accepted) {
            leaving.append(proxyRow);
        } else if (accepted) {
            ensureKeys(row);
            (proxyRow >= 0 ? staying : entering).append(row);
        }
    }
    endFilterPass();
    std::sort(leaving.begin(), leaving.end());
    removeProxyRows(leaving);
    if (m_flatSortColumn >= 0 && !staying.isEmpty()) {
        const int rows = m_order.size();
        const bool inOrder = std::all_of(staying.cbegin(), staying.cend(), [this, rows](int row) {
            const int proxyRow = m_rowOfSource.at(row);
            return (proxyRow == 0 || rowBefore(m_order.at(proxyRow - 1), row))
                && (proxyRow + 1 >= rows || rowBefore(row, m_order.at(proxyRow + 1)));
        });
        if (!inOrder) {
            repositionSourceRows(staying);
        }
    }
    insertSourceRows(entering);
    const int lastColumn = columnCount() - 1;
    if (staying.isEmpty() || lastColumn < 0) {
        return;
    }
    QVector<int> repainted;
    repainted.reserve(staying.size());
    for (const int row : qAsConst(staying)) {
        repainted.append(m_rowOfSource.at(row));
    }
    std::sort(repainted.begin(), repainted.end());
    for (int first = 0; first < repainted.size();) {
        int last = first;
        while (last + 1 < repainted.size() && repainted.at(last + 1) == repainted.at(last) + 1) {
            ++last;
        }
        emit dataChanged(index(repainted.at(first), 0), index(repainted.at(last), lastColumn), QVector<int>());
        first = last + 1;
    }
}

void AlarmsProxyModel::invalidateFilter()
{
    if (!m_flat) {
        QSortFilterProxyModel::invalidateFilter();
        return;
    }
    applyPendingRemovals();
    resetWishCache();
    m_logComparisons = isLogged(MsgLoggerEnums::Debug);
    const bool checkSystem = !m_connectedToDps && m_model->getSourceMode() == Constants::Online;
    QVector<int> leaving;
    QVector<int> entering;
    for (int row = 0; row < m_rowOfSource.size(); ++row) {
        const bool shown = m_rowOfSource.at(row) >= 0;
        const AlarmPtr& alarm = m_model->alarmAtRow(row);
        const bool accepted = alarm && alarmPassesFilters(alarm, row, checkSystem);
        if (alarm) {
            alarm->setMatchesFilter(accepted);
        }
        if (accepted == shown) {
            continue;
        }
        if (shown) {
            leaving.append(m_rowOfSource.at(row));
        } else {
            ensureKeys(row);
            entering.append(row);
        }
    }
    endFilterPass();
    std::sort(leaving.begin(), leaving.end());
    removeProxyRows(leaving);
    insertSourceRows(entering);
}

void AlarmsProxyModel::relayout()
{
    if (!m_flat) {
        invalidate();
        return;
    }
    applyPendingRemovals();
    QModelIndexList persistent;
    QVector<int> persistentSource;
    beginLayoutChange(persistent, persistentSource);
    rebuildOrder();
    endLayoutChange(persistent, persistentSource);
}

void AlarmsProxyModel::sortFlat(int column, Qt::SortOrder order)
{
    if (column == m_flatSortColumn && order == m_flatSortOrder) {
        return;
    }
    m_flatSortColumn = column;
    m_flatSortOrder = order;
    applyPendingRemovals();
    QModelIndexList persistent;
    QVector<int> persistentSource;
    beginLayoutChange(persistent, persistentSource);
    m_logComparisons = isLogged(MsgLoggerEnums::Debug);
    refreshKeySpec();
    for (const int row : qAsConst(m_order)) {
        ensureKeys(row);
    }
    sortRows(m_order);
    rebuildRowOfSource(0);
    endLayoutChange(persistent, persistentSource);
}

void AlarmsProxyModel::rowsAboutToBeRemovedTogether(const QVector<int>& rows)
{
    if (!m_flat) {
        return;
    }
    applyPendingRemovals();
    QVector<int> proxyRows;
    for (const int row : rows) {
        if (row >= 0 && row < m_rowOfSource.size() && m_rowOfSource.at(row) >= 0) {
            proxyRows.append(m_rowOfSource.at(row));
        }
    }
    std::sort(proxyRows.begin(), proxyRows.end());
    removeProxyRows(proxyRows);
}

void AlarmsProxyModel::batchRepaintsBegin()
{
    m_repaintsDeferred = m_flat;
}

void AlarmsProxyModel::sourceRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last)
{
    if (!m_flat || parent.isValid()) {
        return;
    }
    // The model announces ranges from the highest down, so the ranges noted before do not move this one.
    if (!m_pendingRemovals.isEmpty() && last >= m_pendingRemovals.last().first) {
        applyPendingRemovals();
    }
    QVector<int> proxyRows; // normally none: the model told the observer first
    for (int row = qMax(first, 0); row <= last && row < m_rowOfSource.size(); ++row) {
        if (m_rowOfSource.at(row) >= 0) {
            proxyRows.append(m_rowOfSource.at(row));
        }
    }
    std::sort(proxyRows.begin(), proxyRows.end());
    removeProxyRows(proxyRows);
}

void AlarmsProxyModel::sourceRowsRemoved(const QModelIndex& parent, int first, int last)
{
    if (!m_flat || parent.isValid()) {
        return;
    }
    // Rows still shown here missed their advance notice (the view was made while the model announced them): they
    // leave now, before the range is renumbered away.
    sourceRowsAboutToBeRemoved(parent, first, last);
    m_pendingRemovals.append(qMakePair(first, last));
}

void AlarmsProxyModel::sourceRowsInserted(const QModelIndex& parent, int first, int last)
{
    if (!m_flat || parent.isValid()) {
        return;
    }
    applyPendingRemovals();
    const int count = last - first + 1;
    const int rows = m_rowOfSource.size();
    if (first < rows) {
        for (int& row : m_order) {
            if (row >= first) {
                row += count;
            }
        }
        for (int& row : m_changedRows) {
            if (row >= first) {
                row += count;
            }
        }
        m_rowOfSource.insert(first, count, -1);
        m_systemSlot.insert(first, count, -1);
        m_keysValid.insert(first, count, 0);
        m_keys.insert(first * m_keyCount, count * m_keyCount, QVariant());
    } else {
        m_rowOfSource.resize(rows + count);
        m_systemSlot.resize(rows + count);
        m_keysValid.resize(rows + count);
        m_keys.resize((rows + count) * m_keyCount);
        std::fill(m_rowOfSource.begin() + rows, m_rowOfSource.end(), -1);
        std::fill(m_systemSlot.begin() + rows, m_systemSlot.end(), -1);
        std::fill(m_keysValid.begin() + rows, m_keysValid.end(), 0);
    }
    resetWishCache();
    m_logComparisons = isLogged(MsgLoggerEnums::Debug);
    QVector<int> shown;
    for (int row = first; row <= last; ++row) {
        if (acceptsSourceRow(row)) {
            ensureKeys(row);
            shown.append(row);
        }
    }
    endFilterPass();
    insertSourceRows(shown);
}

void AlarmsProxyModel::sourceRowsChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    if (!m_flat || topLeft.parent().isValid()) {
        return;
    }
    applyPendingRemovals();
    QVector<int> rows;
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        rows.append(row);
    }
    if (m_repaintsDeferred) {
        m_changedRows += rows;
    } else {
        applyRowChanges(rows);
    }
}

void AlarmsProxyModel::sourceBatchCompleted()
{
    if (!m_flat || !m_repaintsDeferred) {
        return;
    }
    m_repaintsDeferred = false;
    QVector<int> rows;
    rows.swap(m_changedRows);
    applyRowChanges(rows);
}

void AlarmsProxyModel::sourceAboutToBeReset()
{
    if (m_flat) {
        beginResetModel();
        clearRowState();
    }
}

void AlarmsProxyModel::sourceReset()
{
    if (m_flat) {
        rebuildOrder();
        endResetModel();
    }
}

void AlarmsProxyModel::sourceLayoutAboutToBeChanged()
{
    sourceAboutToBeReset(); // the shared model never moves rows; should it, a reset shows the result
}

void AlarmsProxyModel::sourceLayoutChanged()
{
    sourceReset();
}
