/*
 * Presents the alarms of a shared AlarmsModel as one view's filtered and sorted table or tree.
 * Flat, the proxy sits directly on the shared model, registers as its consumer and filters the
 * rows itself. Grouped, it is the outer end of a chain (outer proxy, tree, inner proxy, shared
 * model): the inner proxy filters, connects and counts, and the outer one passes such calls down.
 * Rows and their order come from the handler in d->rows, which setSourceModel picks to suit the
 * source; the shared model's columns are translated here. Connections are shared between views, so
 * a changed wish for a system needs a refilter.
 */
#include "AlarmsProxyModel.h"

#include "AbstractAlarmSource.h"
#include "AlarmInstance.h"
#include "AlarmsModel.h"
#include "AlarmsProxyColumns.h"
#include "AlarmsProxyModelPrivate.h"
#include "AlarmsProxyRowCollector.h"
#include "AlarmsProxySortKeys.h"
#include "AlarmsProxyUserSettings.h"
#include "FilterStatistics.h"
#include "GroupingAlarmsProxyModel.h"
#include "ModelRowSelection.h"
#include "SharedModelProxyRows.h"
#include "SortFilterProxyRows.h"
#include "UserSettings.h"

namespace {

// Pads to 16 hexadecimal digits, so addresses line up and compare easily in a log: 0x1f gives
// 000000000000001f.
QString hexAddress(const void* address)
{
    return QStringLiteral("%1").arg(reinterpret_cast<quintptr>(address), 16, 16, QLatin1Char('0'));
}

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
    // The counter has to exist before systems or data points are connected: addConnectedSystem,
    // removeConnectedSystem and setConnectedToDps use it without a null test.
    d->counter.reset(
        new FilterStatistics(&d->config, QStringLiteral("internalCounter"), SourceAndFilter(&d->config), true));
    MSG_DEBUG(this) << "[AlarmsProxyModel::AlarmsProxyModel] this "
                    << QString::number(reinterpret_cast<quintptr>(this));
    setDynamicSortFilter(true);
    // Views with an equal configuration get the same model here. The pointer is null when no
    // source can be made for the mode, which is why the methods below test d->model before they
    // use it.
    d->model = AlarmsModel::getInstance(d->config.getAlarmModelConfiguration(), {}, Constants::Online);
    d->connectToModel();
    d->configureForFiltering();
    connect(this, &QAbstractItemModel::dataChanged, this, &AlarmsProxyModel::testMyDataChanged);
}

// Makes a second proxy on the same shared model with outer's configuration, counter filter, system
// wishes, filters and data-point state. The state is copied piece by piece without notifications,
// and the rows are filtered once at the end, when all of it is in place.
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
    d->connectToModel();
    // The outer proxy's wish for each system, not a wish for every connected one: the shared model reports the
    // systems of every view as connected, and only the wish lets a system's alarms through.
    for (const QString& system : outer.getConnectedSystems()) {
        // The qualified call goes past this class's own override, which would emit
        // connectedSystemsChanged, tell the counter and refilter once per system.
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
    d->configureForFiltering();
    invalidateFilter();
    connect(this, &QAbstractItemModel::dataChanged, this, &AlarmsProxyModel::testMyDataChanged);
}

AlarmsProxyModel::~AlarmsProxyModel()
{
    MSG_DEBUG(this) << "destroying AlarmsProxyModel " << hexAddress(this);
    // Leave the model's signals first: unregistering may remove rows of systems no other consumer wants.
    setSourceModel(nullptr);
    d->disconnectModelSignals();
    // Exactly one proxy of a chain is the shared model's consumer. With a tree that is the inner
    // proxy, so this one has nothing to unregister; without a tree it is this proxy, and the model
    // borrows its pointer, so it must leave before it is gone.
    if (d->groupingModel) {
        // Takes the inner proxy with it, which unregisters from the shared model.
        delete d->groupingModel.data();
    } else if (d->model) {
        d->model->removeConsumer(this);
    }
    d->counter.reset(); // it unregisters itself; the proxy is its mirror, so it goes first
}

AlarmsProxyModel* AlarmsProxyModel::innermost()
{
    // Reuses the const walk. The cast only gives back the write access that the caller of this
    // non-const overload already has.
    return const_cast<AlarmsProxyModel*>(qAsConst(*this).innermost());
}

// Follows the inner proxies to the one that sits on the shared model. A flat proxy returns itself,
// so the result is never null and callers need no test.
const AlarmsProxyModel* AlarmsProxyModel::innermost() const
{
    const AlarmsProxyModel* proxy = this;
    while (proxy->d->innerProxy) {
        proxy = proxy->d->innerProxy;
    }
    return proxy;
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
    // The alarm object belongs to the shared model, so the flag holds the verdict of whichever
    // view filtered it last and says nothing lasting about this view. The static call after it
    // reports this write to SharedModelProxyRows, so the two lines belong together.
    alarm->setMatchesFilter(accepted);
    SharedModelProxyRows::flagsWrittenElsewhere();
    return accepted;
}

// Decides by number, not by content: with five columns shown, source columns 0 to 4 are accepted
// whatever properties they hold. They only serve as places to be filled; mapToSource finds the
// property that each one really shows.
bool AlarmsProxyModel::filterAcceptsColumn(int sourceColumn, const QModelIndex&) const
{
    // The base class keeps one column per proxy column; the translation to the shared model's columns is ours.
    // The tree's columns are the group column and the inner proxy's: all of them are shown.
    return d->groupingModel || sourceColumn < d->columns.size();
}

// Gives the verdict without writing the alarm's filter-match flag. mapFromSource relies on this
// when it asks about a missing row only to choose its log message.
bool AlarmsProxyModel::alarmPassesFilters(const AlarmPtr& alarm) const
{
    // In single-row mode the hidden half of a pair fails before any rule is looked at, so a rule
    // that matches only that half does not bring it back.
    if (d->singleRowPerPair && alarm->isHiddenPartOfPair()) {
        return false;
    }
    // The test is on this view's wish, not on the connection: a system that another view has
    // connected delivers its alarms to the shared model too, and without this test they would
    // appear here.
    if (d->checksSystems()
        && getAutoConnection(alarm->getIdent().getSystemName(Qt::DisplayRole).toString()) != Connect) {
        return false;
    }
    return d->passesRules(alarm);
}

// Returns the problems found, or an empty list once the filter is taken. The order is: try the
// filter, switch the source mode, hand over to the inner proxy or stop at an unchanged online
// filter, then store it and bring the source and the rows into line. The force flag skips only the
// try-out; an equal filter in online mode still ends early.
QStringList AlarmsProxyModel::applyFilters(SourceAndFilter filters, bool force)
{
    if (!filters.isNull() && !force && !filters.isEqual(getStructuredFilter())) {
        const QSharedPointer<AbstractAlarmSource> tester
            = AbstractAlarmSource::getTestInstance(filters.getSourceMode(), d->config.getAlarmModelConfiguration());
        if (tester) {
            const QStringList problems = tester->tryFilter(filters);
            // Nothing has been changed up to here, so a refused filter leaves the view with its
            // old filter, source mode and rows.
            if (!problems.isEmpty()) {
                return problems;
            }
        }
    }
    // The switch comes before the tests below, because they read the mode from the model and have
    // to see the new one.
    if (d->model && filters.getSourceMode() != d->model->getSourceMode()) {
        AlarmsProxyUserSettings(*d).switchSourceMode(filters.getSourceMode());
    }
    // The inner proxy goes through the same steps and stores the filter. The outer one keeps no
    // copy, which is why getStructuredFilter also reads it from the inner proxy.
    if (d->innerProxy) {
        d->innerProxy->applyFilters(filters, force);
        return QStringList();
    }
    // An equal filter changes no row of the online source, so the refilter is saved. The archive
    // modes do not stop here: there the filter goes to the source again even when it is unchanged.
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
        // Only a filter with a data-point list changes the connection. When connectToDps succeeds
        // it puts the view into data-point mode and stores the names in the filter again.
        if (d->structuredFilter.isUseDpList()) {
            connectToDps(d->structuredFilter.getDpNames());
        }
        break;
    case Constants::ArchiveOracle:
    case Constants::ArchiveValarch:
        // An archive filter works twice: the model hands it to its source, and the refilter below
        // applies it to the rows that are already held.
        if (d->model) {
            d->model->applySourceAndFilter(d->structuredFilter);
        }
        break;
    }
    invalidateFilter();
    return QStringList();
}

// Asks a test instance made for the filter's own source mode, so a filter can be checked for a
// mode the view is not in. An empty text means no objection, also for a null filter or when no
// test instance exists.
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

// Clears the structured filter only; the quick filter stays in force. An empty filter returns
// early and so saves a refilter of all rows.
void AlarmsProxyModel::clearFilters()
{
    AlarmsProxyModel* proxy = innermost();
    if (proxy->d->structuredFilter.isEmpty()) {
        return;
    }
    proxy->d->structuredFilter.reset();
    proxy->invalidateFilter();
}

// The quick filter has to be stored in the innermost proxy, because the outer one of a chain
// accepts every row it is given and would ignore it.
void AlarmsProxyModel::setQuickFilter(const QuickCellFilter& filter)
{
    AlarmsProxyModel* proxy = innermost();
    if (proxy->d->quickFilter == filter) {
        return;
    }
    proxy->d->quickFilter = filter;
    proxy->invalidateFilter();
}

// Each proxy of a chain stores the flag, since isSingleRowPerPair reads the own one, but only the
// innermost refilters and tells its counter. The loop ends at the first proxy that already has the
// value, so the proxies of a chain have to agree before the call. Turning it on with outer and
// inner both false sets the outer, then sets and refilters the inner.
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

// ---------------------------------------------------------------------------------------------------------------------
// Systems and data points

bool AlarmsProxyModel::connectToSystem(const QString& system)
{
    if (d->innerProxy) {
        return innermost()->connectToSystem(system);
    }
    // Systems and data points exclude each other in a view, so asking for a system ends data-point
    // mode first. That also makes the stored filter list systems again.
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
    // The wish is set before the model is asked, so that rows arriving during the call are already
    // judged with it. It stays set when the connection fails.
    setAutoConnection(system, Connect);
    const bool connected = d->model && d->model->connectToSystem(this, system);
    if (connected) {
        // Three cases: a system connected and wished has returned above; a system new to this view
        // is added here, which notifies and refilters; a system that another view brought in is
        // already listed, so this call does nothing and the block below has to notify and
        // refilter.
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
    // The wish goes first, so that any refilter during the steps below already rejects the
    // system's alarms.
    setAutoConnection(system, Disconnect);
    if (d->model) {
        // Must come before removeConnectedSystem, which asks the model whether the system is still
        // connected for another consumer and refilters only then.
        d->model->disconnectFromSystem(this, system);
    }
    removeConnectedSystem(system);
}

bool AlarmsProxyModel::connectToDps(const QStringList& dpNames)
{
    if (d->innerProxy) {
        return innermost()->connectToDps(dpNames);
    }
    // When the model refuses, the view keeps its systems, wishes and filter as they were.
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
    // The state changes only when the model has let go. The result is true in either case, so a
    // caller that needs the outcome reads isConnectedToDps.
    if (d->model && d->model->disconnectFromDps(this)) {
        setConnectedToDps(QStringList(), false);
    }
    return true;
}

// Switches the view between systems and data points and rewrites the stored filter to match, so
// that getStructuredFilter describes what is shown. connectToDps and disconnectFromDps call it
// once the model has agreed, not before.
void AlarmsProxyModel::setConnectedToDps(const QStringList& dpNames, bool on)
{
    d->connectedToDps = on;
    d->counter->setConnectedToDps(on);
    if (on) {
        // Empties the systems before the names are stored: from now on the rows are chosen by data
        // point, and wishes left over would come back as systems when the mode ends.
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

// Where a mirror is set, it holds the list of systems in place of this proxy. Reads here and in
// isSystemConnected and changes in addConnectedSystem and removeConnectedSystem ask it first, so
// both sides work on one list.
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
    // Only a real addition is announced. A system already listed gives false and causes no signal
    // and no refilter, so repeated announcements by the shared model cost little.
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
    // Tested even when the own list did not change, because the wish may have been withdrawn
    // before. When the model has dropped the system, its rows have left the shared model and no
    // refilter is needed.
    if (d->model && d->model->isSystemConnected(system)) {
        // Another consumer keeps the system, so its rows stay in the shared model: hide them here.
        MSG_WARNING(this) << "invalidating filter because of system disconnect";
        invalidateFilter();
    }
    return removed;
}

// ---------------------------------------------------------------------------------------------------------------------
// User settings

bool AlarmsProxyModel::applyUserSettings(const UserSettings& settings, QString& error)
{
    AlarmsProxyUserSettings userSettings(*d);
    // The settings are validated as a whole before the first one is applied, so a refused set
    // leaves the view unchanged.
    if (!userSettings.validate(settings, error)) {
        return false;
    }
    userSettings.apply(settings);
    return true;
}

void AlarmsProxyModel::collectUserSettings(UserSettings& settings) const
{
    AlarmsProxyUserSettings(*d).collect(settings);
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

// The range is not used: the signal carries the full number of rows after the change, so a
// listener never has to add up differences.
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

// Asks the innermost proxy's counter, because changes of systems, data points and single-row mode
// are passed to that one in a chain.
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

// The alarms held by the shared model, not those shown: the filters of this view play no part, and
// alarms of systems that only other views wish are included.
AlarmMap AlarmsProxyModel::getAlarmMap() const
{
    return d->model ? d->model->getAlarmMap() : AlarmMap();
}

// Looks in the shared model, so it also finds an alarm that this view filters out; a result does
// not mean that the view has a row for it.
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

bool AlarmsProxyModel::isColumnVisible(const AlarmsModelColumn& column) const
{
    return AlarmsProxyColumns(*d).isVisible(column);
}

bool AlarmsProxyModel::setOldDataVisibility(bool visible)
{
    return AlarmsProxyColumns(*d).setOldDataVisible(visible);
}

void AlarmsProxyModel::oldColumnSetHasChanged()
{
    MSG_DEBUG(this) << "AlarmsProxyModel::oldColumnSetHasChanged(): oldColumnsVisible " << d->oldDataVisible
                    << ", number of old columns " << (d->model ? d->model->getOldColumnPropertyIds().size() : 0);
    AlarmsProxyColumns(*d).oldColumnSetChanged();
}

// With grouping, view column 0 is the group column and view column n is proxy column n - 1.
void AlarmsProxyModel::modifyColumnVisibility(int column, bool visible)
{
    AlarmsProxyColumns(*d).setVisibility(column, visible);
}

void AlarmsProxyModel::modifyColumnWidth(int column, int width)
{
    AlarmsProxyColumns(*d).setWidth(column, width);
}

QVector<QSharedPointer<AlarmsModelColumn>> AlarmsProxyModel::getColumnsDefinition(bool withGroupColumn) const
{
    return AlarmsProxyColumns(*d).definitions(withGroupColumn);
}

// ---------------------------------------------------------------------------------------------------------------------
// Header, cells and index mapping

QVariant AlarmsProxyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The view counts the group column as section 0, while d->columns does not contain it. Section
    // 0 is therefore answered by the tree, and view section 3 becomes d->columns entry 2.
    if (d->groupingModel && orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        if (section == 0) {
            return d->groupingModel->headerData(0, orientation, role);
        }
        --section;
    }
    // Vertical headers, other roles and sections beyond the shown columns go to the row handler,
    // which keeps the access to d->columns below within its range.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= d->columns.size()) {
        return d->rows->headerData(section, orientation, role);
    }
    return AlarmsProxySortKeys(*d).headerText(*d->columns.at(section));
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
    // A cell's colour can come from a different property than its text, so the colour roles take a
    // separate path through the column's colour source.
    if (role == Qt::BackgroundRole || role == Qt::ForegroundRole) {
        result = getCellColorData(index, role, d->columns.at(index.column())->getColorSourcePtr(role));
    } else {
        // The base class calls the virtual mapToSource, so the model receives an index with the
        // translated column and the value source in its internal id.
        result = QSortFilterProxyModel::data(index, role);
    }
    MSG_DEBUG(this) << "[AlarmsProxyModel::data()]: " << modelIndexToString(index) << ", role " << role
                    << ", result: " << result.toString();
    return result;
}

// Colours are kept as ordinary alarm properties. The colour is therefore the display value of the
// source column, read with DisplayRole although the cell was asked for a background or foreground.
// Without a colour source, or for a row without an alarm, the base class answers.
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

// Reads a cell by alarm instead of by index, so the alarm needs no row in this view. The column
// counts the proxy's own columns, without the group column of a tree; an unknown column or role
// gives an empty value.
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
    // Both colours of the cell are compared by name, and a column without a colour source is
    // passed over. d->model needs no test here, because getAlarmAtRow returns null without a
    // model.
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
    // An index of another model is refused: its row number would be read as a row of this proxy
    // and lead to an unrelated alarm.
    if (!d->model || !index.isValid() || index.model() != this) {
        return AlarmPtr();
    }
    // Goes to the row handler directly, because only the row matters here and the column
    // translation of the own mapToSource is not needed.
    const QModelIndex source = d->rows->mapToSource(index);
    if (d->groupingModel) {
        return d->groupingModel->getAlarmAtIndex(source); // null for a group row
    }
    return source.isValid() ? d->model->getAlarmAtRow(source.row()) : AlarmPtr();
}

// The row comes from the handler, the column from proxyToSource: if that holds 4, 0, 2, proxy
// column 1 leads to model column 0. The index returned carries the column's value source as its
// internal id, so the model can tell an alarm's own value from its partner's. Over a tree the
// handler's index is returned as it is.
QModelIndex AlarmsProxyModel::mapToSource(const QModelIndex& proxyIndex) const
{
    Q_ASSERT(checkIndex(proxyIndex));
    const QModelIndex base = d->rows->mapToSource(proxyIndex);
    if (!base.isValid() || !d->model || d->innerProxy) {
        return base;
    }
    const int column = proxyIndex.column();
    // A negative entry means that no model column stands behind the proxy column; the untranslated
    // index is then returned.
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
        // The tree's columns are all shown in their own order, so the handler's result needs no
        // column translation.
        const QModelIndex mapped = d->rows->mapFromSource(sourceIndex);
        if (!mapped.isValid()) {
            d->warnUnmappedSourceIndex(sourceIndex, "GROUP");
            MSG_DEBUG(this) << "new is invalid";
            return QModelIndex();
        }
        MSG_DEBUG(this) << "mapFromSource: new: " << modelIndexToString(mapped);
        return mapped;
    }
    // The row through the own order, the column through the proxy's own map.
    const QModelIndex rowIndex = d->rows->mapFromSource(sourceIndex);
    if (!rowIndex.isValid()) {
        // Only to say why the row is missing: the alarm's filter-match flag keeps the last filter's decision.
        const AlarmPtr alarm = d->model ? d->model->getAlarmAtRow(sourceIndex.row()) : AlarmPtr();
        // A row that the filter rejects is missing by rule and causes no warning. One is logged
        // only when the alarm would pass now, or when no columns are set up yet.
        if (d->columns.isEmpty() || (alarm && alarmPassesFilters(alarm))) {
            d->warnUnmappedSourceIndex(sourceIndex, "FILTER");
        }
        MSG_DEBUG(this) << "new is invalid";
        return QModelIndex();
    }
    MSG_DEBUG(this) << "mapFromSource: new: " << modelIndexToString(rowIndex);
    // The way back from mapToSource: with proxy columns showing model columns 4, 0, 2, model
    // column 0 gives 1 and model column 3 gives -1. Columns beyond the end of the map count as not
    // shown as well.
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

// sort() passes column and direction to the row handler, so both are read back from there.
int AlarmsProxyModel::sortColumn() const
{
    return d->rows->sortColumn();
}

Qt::SortOrder AlarmsProxyModel::sortOrder() const
{
    return d->rows->sortOrder();
}

void AlarmsProxyModel::modifySort(int column, bool add)
{
    MSG_DEBUG(this) << "modifySort(" << column << ", " << add << ")";
    // In a grouped view a click on view column 3 modifies the sort of proxy column 2; in a flat
    // one the numbers are the same.
    const int proxyColumn = AlarmsProxyColumns(*d).proxyColumn(column); // the group column sorts by the rules only
    if (proxyColumn >= 0) {
        AlarmsProxySortKeys(*d).modify(proxyColumn, add);
    }
}

void AlarmsProxyModel::setSort(const QList<QSharedPointer<SortingColumn>>& sort)
{
    AlarmsProxySortKeys(*d).set(sort);
}

// Decides in steps: in a tree, first the ranks for alarm rows of one leaf, then the comparison of
// group rows, and the view's sort keys when neither has settled the order. A flat view uses the
// sort keys alone.
bool AlarmsProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    if (d->groupingModel) {
        bool less = false;
        // The return value says whether the ranks could decide; the order itself comes back in
        // less, which means nothing when the result is false.
        if (d->leafRanks.lessThan(*d, left, right, less)) { // alarm rows of one leaf
            return less;
        }
        // The direction is passed along because Qt sorts descending by calling lessThan with the
        // two sides swapped. Zero means that the group comparison sees no difference.
        const int groupOrder = d->groupingModel->compareGroupRows(left, right, sortOrder() == Qt::DescendingOrder);
        if (groupOrder != 0) {
            return groupOrder < 0;
        }
    }
    return AlarmsProxySortKeys(*d).lessThan(left, right);
}

// ---------------------------------------------------------------------------------------------------------------------
// Rows for export and acknowledgement

QList<QVariant> AlarmsProxyModel::getAllRowsData(int role, const ModelRowSelection* selection) const
{
    if (role != Qt::DisplayRole && role != Qt::EditRole) {
        MSG_WARNING(this) << "unexpected role value " << role << " for request of all rows data";
        return QList<QVariant>();
    }
    // The braces fill the members by position, so their order must match the struct. The collector
    // puts its result into params.rows, which starts empty.
    AlarmCollectingParams params { selection, false, SingleAlarms, role, {}, {} };
    AlarmsProxyRowCollector(*this).collectRows(params, QModelIndex(), {});
    return params.rows;
}

QList<QVariant> AlarmsProxyModel::getForAcknowledgement(SelectionForAck kind, const ModelRowSelection* selection) const
{
    AlarmCollectingParams params { selection, true, kind, Qt::EditRole, {}, {} };
    AlarmsProxyRowCollector(*this).collectRows(params, QModelIndex(), {});
    // The rows are collected in the order of the view, which depends on its sorting and grouping;
    // acknowledgement takes them by age instead.
    AlarmsProxyRowCollector::sortOldestFirst(params.rows);
    return params.rows;
}

// ---------------------------------------------------------------------------------------------------------------------
// Texts for logs

QString AlarmsProxyModel::modelIndexToString(QModelIndex index)
{
    if (!index.isValid()) {
        return QStringLiteral("[invalid]");
    }
    // Calls itself for the parent and ends at the invalid index above the top level. Row 2, column
    // 1 of a flat view with no internal pointer reads [ r: 2, c: 1, int: 0 (parent [invalid])].
    return QStringLiteral("[ r: %1, c: %2, int: %3 (parent %4)]")
        .arg(index.row())
        .arg(index.column())
        .arg(QString::number(reinterpret_cast<quintptr>(index.internalPointer()), 16))
        .arg(modelIndexToString(index.parent()));
}

// This slot and the two after it only write to the debug log. The tag in the text tells where the
// change was seen: at the source, at the source of the tree, or at this proxy's own signal.
void AlarmsProxyModel::testSourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    MSG_DEBUG(this) << d->dataChangedText("src", topLeft, bottomRight);
}

void AlarmsProxyModel::groupSourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    MSG_DEBUG(this) << d->dataChangedText("group src", topLeft, bottomRight);
}

void AlarmsProxyModel::testMyDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    MSG_DEBUG(this) << d->dataChangedText("my", topLeft, bottomRight);
}

// ---------------------------------------------------------------------------------------------------------------------
// Rows: the own order over the shared model, the base class's handling over any other source

void AlarmsProxyModel::setSourceModel(QAbstractItemModel* source)
{
    // The own row order is used only when the source is exactly the shared model and there is no
    // tree. A null source, as set in the destructor, gets the base class's handling.
    AlarmsModel* shared
        = source && !d->groupingModel && d->model && source == d->model.data() ? d->model.data() : nullptr;
    // The old handler lets go before reset destroys it, and the new one is in d->rows before it
    // attaches, because index, rowCount and the other calls made meanwhile are answered through
    // d->rows. A handler must already be there when this is called.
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
    // Without DoNotUseParent, checkIndex would call parent() on the index and so run into this
    // method again without end.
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

// Stands in for the base class's method of the same name, so that a refilter reaches whichever
// handler keeps the rows at the moment.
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

// Hands out shared ownership: the model object lives on while the caller holds the pointer, but
// once its last consumer has left it is off its source and accepts no new one.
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
