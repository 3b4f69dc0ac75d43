/*
 * Ties one proxy to the shared alarm model, answers the quick filter and opens protected calls of
 * the proxy's bases to its helpers. configureForFiltering() sets up counter, columns and source;
 * switchSourceMode() releases one shared model and hooks up the next. A filter pass is bracketed
 * by beginFilterPass() and endFilterPass(): in between, quickFilterMatches() works from a snapshot
 * of the visible columns and remembers its last system verdict, and outside a pass it asks the
 * columns directly.
 */
#include "AlarmsProxyModelPrivate.h"

#include "AlarmInstance.h"
#include "AlarmsModel.h"
#include "AlarmsProxyColumns.h"
#include "AlarmsProxyModel.h"
#include "FilterStatistics.h"
#include "GroupingAlarmsProxyModel.h"
#include "PropertyId.h"
#include "SortFilterProxyRows.h"
#include "UserSettings.h"

namespace {

QString proxyAddressText(const void* address)
{
    return QStringLiteral("0x") + QString::number(reinterpret_cast<quintptr>(address), 16);
}

} // namespace

// The row handler receives a half-built object: quickFilter, structuredFilter and the other
// members declared after rows do not exist yet, so its constructor must not use them. counter
// stays null here and has to be set before configureForFiltering().
AlarmsProxyModelPrivate::AlarmsProxyModelPrivate(AlarmsProxyModel* proxy, const ProxyModelConfiguration& configuration)
    : q(proxy)
    , config(configuration)
    , rows(new SortFilterProxyRows(*this))
    , quickFilter(proxy)
    , structuredFilter(proxy)
{
}

// Defaulted here because QScopedPointer needs the full FilterStatistics type to delete the
// counter, and the header only declares it.
AlarmsProxyModelPrivate::~AlarmsProxyModelPrivate() = default;

AlarmsProxyModelPrivate& AlarmsProxyModelPrivate::of(AlarmsProxyModel& proxy)
{
    return *proxy.d;
}

const AlarmsProxyModelPrivate& AlarmsProxyModelPrivate::of(const AlarmsProxyModel& proxy)
{
    return *proxy.d;
}

// ---- the shared model ----

void AlarmsProxyModelPrivate::connectToModel()
{
    if (!model) {
        return;
    }
    // These connections are not unique ones: a second call without disconnectModelSignals() in
    // between would run the slots twice per signal.
    AlarmsModel* shared = model.data();
    QObject::connect(shared, &AlarmsModel::oldColumnSetHasChanged, q, &AlarmsProxyModel::oldColumnSetHasChanged);
    QObject::connect(shared, &QAbstractItemModel::dataChanged, q, &AlarmsProxyModel::testSourceDataChanged);
    if (innerProxy) {
        return; // the inner proxy re-emits the source state and counts; the rows reach this proxy through the tree
    }
    QObject::connect(shared, &AlarmsModel::sourceStateChanged, q, &AlarmsProxyModel::sourceStateChanged);
    QObject::connect(shared, &AlarmsModel::sourceCountsChanged, q, &AlarmsProxyModel::sourceCountsChanged);
}

void AlarmsProxyModelPrivate::disconnectModelSignals()
{
    if (!model) {
        return;
    }
    // One by one: the base class listens to the same model with the proxy as receiver.
    AlarmsModel* shared = model.data();
    // An outer proxy never made the first two connections; disconnecting what is not connected
    // does nothing, so both kinds of proxy can share this code.
    QObject::disconnect(shared, &AlarmsModel::sourceStateChanged, q, &AlarmsProxyModel::sourceStateChanged);
    QObject::disconnect(shared, &AlarmsModel::sourceCountsChanged, q, &AlarmsProxyModel::sourceCountsChanged);
    QObject::disconnect(shared, &AlarmsModel::oldColumnSetHasChanged, q, &AlarmsProxyModel::oldColumnSetHasChanged);
    QObject::disconnect(shared, &QAbstractItemModel::dataChanged, q, &AlarmsProxyModel::testSourceDataChanged);
}

// Also ends the registration as consumer, which connectToModel() does not make; whoever connects
// again has to call addConsumer() as well.
void AlarmsProxyModelPrivate::disconnectFromModel()
{
    if (!model) {
        return;
    }
    disconnectModelSignals();
    model->removeConsumer(q);
}

void AlarmsProxyModelPrivate::configureForFiltering()
{
    // The mirror first, so that the first count already admits only the systems the view asks for.
    counter->setMirror(q);
    counter->setModel(model);
    QObject::connect(counter.data(), &FilterStatistics::changed, q, &AlarmsProxyModel::statsChanged);
    QObject::connect(q, &QAbstractItemModel::modelReset, q, &AlarmsProxyModel::filterResetModel);
    QObject::connect(q, &QAbstractItemModel::rowsInserted, q, &AlarmsProxyModel::filterRrowsInserted);
    QObject::connect(q, &QAbstractItemModel::rowsRemoved, q, &AlarmsProxyModel::filterRrowsRemoved);
    if (model) {
        model->addConsumer(q);
    }
    // The columns are built and the proxy's own row signals connected before the source is set, so
    // a reset raised by setSourceModel() finds both ready.
    AlarmsProxyColumns(*this).rebuild(UserSettings(q));
    q->setSourceModel(model.data());
}

void AlarmsProxyModelPrivate::switchSourceMode(Constants::SourceMode mode)
{
    const QStringList systems = q->getConnectedSystems();
    const QMap<QString, QStringList> params = model ? model->getQueryFilterParams() : QMap<QString, QStringList>();
    // This extra reference keeps the old model alive while it is still the proxy's source; the
    // assignment to model below could otherwise release the last one.
    const QSharedPointer<AlarmsModel> previous = model;
    const QSharedPointer<AlarmsModel> next
        = AlarmsModel::getInstance(config.getAlarmModelConfiguration(), params, mode);
    if (!next) {
        // Without a model the view would lose every row and every later call: stay where we are.
        MSG_WARNING(q) << "no alarm model for source mode " << static_cast<int>(mode) << ", keeping source mode "
                       << static_cast<int>(q->getSourceMode());
        return;
    }

    // Must run while model still points to the old one, since it disconnects and unregisters from
    // whatever model holds.
    disconnectFromModel();
    model = next;
    connectToModel();
    counter->setModel(model);
    model->addConsumer(q);
    q->setSourceModel(model.data());
    if (previous) {
        model->setColorEngine(previous->getColorEngine());
    }
    // A proxy in data-point mode leaves that mode and its systems are not reconnected here;
    // otherwise the systems read at the start are asked of the new model.
    if (connectedToDps) {
        q->setConnectedToDps(QStringList(), false);
    } else if (!systems.isEmpty()) {
        model->connectToSystems(q, systems);
    }
    AlarmsProxyColumns columns(*this);
    if (columns.visibilityDependsOnSourceMode()) {
        columns.rebuildFromCollectedSettings();
    }
    // previous goes out of scope here: the old model is released last.
}

// No matching disconnect is needed: Qt drops the connection when the grouping model or the proxy
// is destroyed.
void AlarmsProxyModelPrivate::followGroupingModel(GroupingAlarmsProxyModel* grouping)
{
    QObject::connect(grouping, &QAbstractItemModel::dataChanged, q, &AlarmsProxyModel::groupSourceDataChanged);
}

bool AlarmsProxyModelPrivate::checksSystems() const
{
    return !connectedToDps && model && model->getSourceMode() == Constants::Online;
}

// One matching visible column is enough. With no visible column the result is false, so a
// non-empty quick filter then hides every alarm.
bool AlarmsProxyModelPrivate::quickFilterMatches(const AlarmPtr& alarm) const
{
    if (quickColumnsValid) {
        for (const QuickColumn& column : qAsConst(quickColumns)) {
            if (column.systemName && !alarm->getIdent().getDpIdentifier().isNull()) {
                const int system = alarm->getIdent().getDpIdentifier().getSystem();
                // Only the last system is remembered: alarms of systems 1, 1, 2, 1 ask the filter
                // three times. The separate flag is needed because the initial 0 in quickSystem is
                // no answer for a system 0.
                if (!quickSystemKnown || system != quickSystem) {
                    quickSystem = system;
                    quickSystemKnown = true;
                    quickSystemMatches = quickFilter.matches(
                        alarm->getPropertyTextByNumber(column.idNumber, Qt::DisplayRole, column.old));
                }
                if (quickSystemMatches) {
                    return true;
                }
            } else if (quickFilter.matches(
                           alarm->getPropertyTextByNumber(column.idNumber, Qt::DisplayRole, column.old))) {
                return true;
            }
        }
        return false;
    }
    // Outside a pass neither the snapshot nor the system verdict is used, so a changed filter or
    // column set takes effect at once.
    for (const ColumnPtr& column : columns) {
        if (q->isColumnVisible(*column)
            && quickFilter.matches(alarm->getProperty(column->getId(), Qt::DisplayRole, column->isOld()).toString())) {
            return true;
        }
    }
    return false;
}

// Forgets the system verdict because the filter text may have changed since the last pass. Columns
// shown or hidden during the pass are not noticed until the next call.
void AlarmsProxyModelPrivate::beginFilterPass()
{
    quickColumns.clear();
    quickSystemKnown = false;
    for (const ColumnPtr& column : qAsConst(columns)) {
        if (q->isColumnVisible(*column)) {
            quickColumns.append({ AlarmInstance::propertyNumber(column->getId()), column->isOld(),
                column->getId() == PropertyId::SystemName });
        }
    }
    quickColumnsValid = true;
}

QModelIndex AlarmsProxyModelPrivate::createIndex(int row, int column) const
{
    return q->createIndex(row, column);
}

void AlarmsProxyModelPrivate::beginResetModel()
{
    q->beginResetModel();
}

void AlarmsProxyModelPrivate::endResetModel()
{
    q->endResetModel();
}

void AlarmsProxyModelPrivate::beginRemoveRows(int first, int last)
{
    // The parent is the invalid index because these rows are top-level ones; first and last are
    // both included.
    q->beginRemoveRows(QModelIndex(), first, last);
}

void AlarmsProxyModelPrivate::endRemoveRows()
{
    q->endRemoveRows();
}

void AlarmsProxyModelPrivate::beginInsertRows(int first, int last)
{
    // The range names the rows as they will be after the insertion: two new rows before row 3 are
    // 3 to 4.
    q->beginInsertRows(QModelIndex(), first, last);
}

void AlarmsProxyModelPrivate::endInsertRows()
{
    q->endInsertRows();
}

QModelIndexList AlarmsProxyModelPrivate::persistentIndexList() const
{
    return q->persistentIndexList();
}

void AlarmsProxyModelPrivate::changePersistentIndexList(const QModelIndexList& from, const QModelIndexList& to)
{
    // The lists are matched by position, so they must have the same length; an invalid entry in
    // the second makes that persistent index invalid.
    q->changePersistentIndexList(from, to);
}

void AlarmsProxyModelPrivate::baseInvalidateFilter()
{
    q->QSortFilterProxyModel::invalidateFilter();
}

bool AlarmsProxyModelPrivate::logsDebug() const
{
    return q->isLogged(MsgLoggerEnums::Debug);
}

void AlarmsProxyModelPrivate::clearSystems()
{
    q->clearSystems();
}

// ---- texts for logs ----

void AlarmsProxyModelPrivate::warnUnmappedSourceIndex(const QModelIndex& source, const char* kind) const
{
    // Needs a source model to be set, as its header and row count are read. Two different model
    // addresses in the text show that the index came from another model.
    const QAbstractItemModel* sourceModel = q->sourceModel();
    MSG_WARNING(q) << "invalid index resulted from source: " << AlarmsProxyModel::modelIndexToString(source)
                   << ", source header is " << sourceModel->headerData(source.column(), Qt::Horizontal).toString()
                   << ", model " << proxyAddressText(source.model()) << " this " << proxyAddressText(q)
                   << " sourceModel " << proxyAddressText(sourceModel) << " source rows " << sourceModel->rowCount()
                   << ", this is " << kind;
}

QString AlarmsProxyModelPrivate::dataChangedText(
    const char* what, const QModelIndex& topLeft, const QModelIndex& bottomRight) const
{
    // With grouping off the group model is printed as 0x0.
    return QLatin1String(what) + QStringLiteral(" data changed (this ") + proxyAddressText(q)
        + QStringLiteral(", group model is ") + proxyAddressText(groupingModel.data()) + QStringLiteral("): topLeft ")
        + AlarmsProxyModel::modelIndexToString(topLeft) + QStringLiteral(", bottomRight ")
        + AlarmsProxyModel::modelIndexToString(bottomRight);
}
