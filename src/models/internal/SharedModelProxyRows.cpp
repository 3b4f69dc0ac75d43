/*
 * Presents the rows of a shared AlarmsModel through an AlarmsProxyModel, in place of the row
 * handling of QSortFilterProxyModel. Signals of the model, connected in attach, go to m_rows,
 * which holds the mapping between source and proxy rows; the filter decisions, sort values and
 * change announcements it needs are supplied here, and the announcements leave through the proxy.
 * A filter pass runs between beginFilterPass and endFilterPass, and a new order between
 * layoutAboutToBeChanged and layoutChanged. The filter-match flag sits on the alarms themselves,
 * which other views may write too, so lastFlagWriter records whose decisions the flags hold.
 */
#include "SharedModelProxyRows.h"

#include "AlarmInstance.h"
#include "AlarmsModel.h"
#include "AlarmsModelRowObservers.h"
#include "AlarmsProxyModel.h"
#include "AlarmsProxyModelPrivate.h"
#include "PropertyId.h"

#include <limits>

namespace {

// The view whose filter pass wrote alarms' filter-match flags last (0: another writer). UI thread only.
quint64 lastFlagWriter = 0;
// The last number handed out to a view. The constructor increments before it reads, so the first
// view gets 1 and 0 stays free for "another writer".
quint64 flagWriters = 0;

// The display text of a time is "yyyy.MM.dd HH:mm:ss.zzz" in the time's own zone; for the years 0 to 9999 its
// order is that of the wall-clock time, which compares without building the text. No time sorts first, as "" does.
QVariant wallClockKey(const QDateTime& time)
{
    if (!time.isValid()) {
        return std::numeric_limits<qint64>::min();
    }
    // Milliseconds since Julian day 0, with no conversion between zones: 1970-01-01 00:00:01.500
    // is day 2440588 and gives 2440588 * 86400000 + 1500 = 210866803201500, whatever zone the time
    // is in.
    return time.date().toJulianDay() * qint64(86400000) + time.time().msecsSinceStartOfDay();
}

} // namespace

// Takes a flag writer number but connects nothing: rows appear only once attach is called.
SharedModelProxyRows::SharedModelProxyRows(AlarmsProxyModelPrivate& proxy, AlarmsModel* model)
    : d(proxy)
    , m_model(model)
    , m_rows(*this)
    , m_flagWriter(++flagWriters)
{
    Q_ASSERT(model);
}

// The connections have the proxy as their context object, not this one, so Qt would keep them
// after this object is gone and the lambdas would use a dangling this. Unlike detach, this
// announces no reset.
SharedModelProxyRows::~SharedModelProxyRows()
{
    for (const QMetaObject::Connection& connection : qAsConst(m_connections)) {
        QObject::disconnect(connection);
    }
    if (m_model) {
        AlarmsModelRowObservers::remove(*m_model, this);
    }
}

// No view has the number 0, so the next filter pass of each view finds a foreign writer and stops
// relying on the flags it wrote earlier.
void SharedModelProxyRows::flagsWrittenElsewhere()
{
    lastFlagWriter = 0;
}

void SharedModelProxyRows::attach(QAbstractItemModel*)
{
    AlarmsProxyModel* q = d.q;
    if (q->sourceModel()) {
        q->QSortFilterProxyModel::setSourceModel(nullptr); // the base class lets go of the model it followed
    }
    // The reset stays open until the rows are built at the end, so views do not read a half-filled
    // proxy while the source is exchanged.
    d.beginResetModel();
    // Only the proxy model base: the base class's row handling stays disconnected.
    q->QAbstractProxyModel::setSourceModel(m_model.data());
    AlarmsModel* model = m_model.data();
    m_connections << QObject::connect(
        model, &QAbstractItemModel::dataChanged, q, [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
            if (!topLeft.parent().isValid()) {
                m_rows.sourceRowsChanged(topLeft.row(), bottomRight.row());
            }
        });
    m_connections << QObject::connect(
        model, &QAbstractItemModel::rowsInserted, q, [this](const QModelIndex& parent, int first, int last) {
            if (!parent.isValid()) {
                // Stays set until updateBatchCompleted. While it is set, filter passes write the
                // flag of each row they decide, even where the decision is unchanged.
                m_modelBatchOpen = true;
                m_rows.sourceRowsInserted(first, last);
            }
        });
    m_connections << QObject::connect(
        model, &QAbstractItemModel::rowsAboutToBeRemoved, q, [this](const QModelIndex& parent, int first, int last) {
            if (!parent.isValid()) {
                m_modelBatchOpen = true;
                m_rows.sourceRowsAboutToBeRemoved(first, last);
            }
        });
    m_connections << QObject::connect(
        model, &QAbstractItemModel::rowsRemoved, q, [this](const QModelIndex& parent, int first, int last) {
            if (!parent.isValid()) {
                m_rows.sourceRowsRemoved(first, last);
            }
        });
    // The shared model never moves rows; should it, a reset shows the result.
    auto aboutToBeReset = [this] {
        // The reset opened here is closed by the next lambda, after the rebuild. The rows are
        // dropped at once, because their source row numbers lose their meaning while the model
        // changes.
        d.beginResetModel();
        clear();
    };
    auto reset = [this] {
        rebuild();
        d.endResetModel();
    };
    m_connections << QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, q, aboutToBeReset);
    m_connections << QObject::connect(model, &QAbstractItemModel::modelReset, q, reset);
    m_connections << QObject::connect(model, &QAbstractItemModel::layoutAboutToBeChanged, q, aboutToBeReset);
    m_connections << QObject::connect(model, &QAbstractItemModel::layoutChanged, q, reset);
    m_connections << QObject::connect(model, &AlarmsModel::updateBatchCompleted, q, [this] {
        // Completed before the mark is cleared, so a filter pass started from here still counts as
        // part of the batch and does not skip flags.
        m_rows.batchCompleted();
        m_modelBatchOpen = false;
    });
    AlarmsModelRowObservers::add(*m_model, this);
    rebuild();
    d.endResetModel();
}

// Undoes attach inside one reset. The connections go first, so that no model signal reaches the
// rows while they are cleared; the emptied list leaves the destructor nothing to disconnect.
void SharedModelProxyRows::detach()
{
    d.beginResetModel();
    for (const QMetaObject::Connection& connection : qAsConst(m_connections)) {
        QObject::disconnect(connection);
    }
    m_connections.clear();
    if (m_model) {
        AlarmsModelRowObservers::remove(*m_model, this);
    }
    clear();
    d.q->QAbstractProxyModel::setSourceModel(nullptr);
    d.endResetModel();
}

// The tags of the rows are indexes into the system lists, so both have to go together: a tag that
// survived would point at the wrong system or past the end.
void SharedModelProxyRows::clear()
{
    m_rows.clear();
    m_systemNames.clear();
    m_systemSlotOf.clear();
    m_slotWish.clear();
    m_slotOfSystemNumber.clear();
}

void SharedModelProxyRows::rebuild()
{
    // Before the rows are built, because readSortKeys walks the key lists filled here.
    takeSortKeys();
    m_rows.rebuild();
}

// The cached sort values follow the sort keys of the last sort.
void SharedModelProxyRows::takeSortKeys()
{
    // Three parallel lists with one entry per sort key, in the order of d.sort; readSortKeys uses
    // the same index for all of them.
    m_keyColumns.clear();
    m_keyNumbers.clear();
    m_keyIsTime.clear();
    QVector<bool> ascending;
    for (const QSharedPointer<SortingColumn>& key : qAsConst(d.sort)) {
        m_keyColumns.append(key->getModelColumn());
        // -1 means not looked up yet: readSortKeys fills the number in when it first needs it.
        m_keyNumbers.append(-1);
        m_keyIsTime.append(key->getModelColumn() && key->getModelColumn()->getId() == PropertyId::AlarmTime);
        ascending.append(key->isAscending());
    }
    m_rows.setSortKeys(ascending);
    // Any negative column counts as unsorted, both -1 and the -2 that forgetSort leaves.
    m_rows.setSorted(d.ownSortColumn >= 0, d.ownSortOrder);
}

// ---------------------------------------------------------------------------------------------------------------------
// Rows

int SharedModelProxyRows::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.rowCount();
}

// None once the model is let go: a view that answers the reset of a going proxy finds nothing to show.
int SharedModelProxyRows::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_model || !d.q->sourceModel() ? 0 : qMin(d.columns.size(), m_model->columnCount());
}

bool SharedModelProxyRows::hasChildren(const QModelIndex& parent) const
{
    return !parent.isValid() && m_rows.rowCount() > 0 && columnCount(QModelIndex()) > 0;
}

QModelIndex SharedModelProxyRows::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || row >= m_rows.rowCount() || column >= columnCount(parent)) {
        return QModelIndex();
    }
    return d.createIndex(row, column);
}

QModelIndex SharedModelProxyRows::parent(const QModelIndex&) const
{
    return QModelIndex();
}

QModelIndex SharedModelProxyRows::sibling(int row, int column, const QModelIndex&) const
{
    return index(row, column, QModelIndex());
}

QVariant SharedModelProxyRows::headerData(int section, Qt::Orientation orientation, int role) const
{
    const int columns = columnCount(QModelIndex());
    // The base class finds the section by mapping an index of the first row or column to the
    // source, which needs at least one cell. Without rows the horizontal titles are asked from the
    // model directly, so an empty view keeps its header.
    if (m_rows.rowCount() > 0 && columns > 0) {
        return d.q->QAbstractProxyModel::headerData(section, orientation, role);
    }
    return orientation == Qt::Horizontal && section >= 0 && section < columns
        ? m_model->headerData(section, orientation, role)
        : QVariant();
}

QModelIndex SharedModelProxyRows::mapToSource(const QModelIndex& proxyIndex) const
{
    if (!proxyIndex.isValid() || proxyIndex.model() != d.q || proxyIndex.row() >= m_rows.rowCount()) {
        return QModelIndex();
    }
    return m_model->index(m_rows.sourceRowAt(proxyIndex.row()), proxyIndex.column());
}

QModelIndex SharedModelProxyRows::mapFromSource(const QModelIndex& sourceIndex) const
{
    const int row = m_rows.proxyRowOf(sourceIndex.row());
    return row >= 0 ? d.createIndex(row, 0) : QModelIndex();
}

void SharedModelProxyRows::sort(int column, Qt::SortOrder order)
{
    // A repeated request costs nothing. Code that needs the same sort to run again calls
    // forgetSort first.
    if (column == d.ownSortColumn && order == d.ownSortOrder) {
        return;
    }
    d.ownSortColumn = column;
    d.ownSortOrder = order;
    // The column and order are set before this because takeSortKeys reads them; the persistent
    // indexes are noted here while m_rows still has the old order.
    layoutAboutToBeChanged();
    m_rows.setLogComparisons(d.logsDebug());
    takeSortKeys();
    m_rows.resort();
    layoutChanged();
}

int SharedModelProxyRows::sortColumn() const
{
    return d.ownSortColumn;
}

Qt::SortOrder SharedModelProxyRows::sortOrder() const
{
    return d.ownSortOrder;
}

void SharedModelProxyRows::forgetSort()
{
    // Neither a column nor the -1 of "no sorting", so the next call of sort differs from it and
    // runs in full, even for -1.
    d.ownSortColumn = -2;
}

void SharedModelProxyRows::invalidateFilter()
{
    m_rows.refilter();
}

void SharedModelProxyRows::relayout()
{
    layoutAboutToBeChanged();
    if (d.quickFilter.isEmpty()) {
        // Of the filters only the quick one reads the columns: the rows stay, their sort values are read again.
        takeSortKeys();
        m_rows.resort();
    } else {
        // The filter reads the columns here, so rows may come or go within the layout change;
        // persistent indexes of rows that are no longer shown become invalid in layoutChanged.
        rebuild();
    }
    layoutChanged();
}

// ---------------------------------------------------------------------------------------------------------------------
// Filtering and sort values

int SharedModelProxyRows::sourceRowCount() const
{
    return m_model->rowCount();
}

void SharedModelProxyRows::beginFilterPass()
{
    // Another view, or a writer outside the views, has set flags since this view's last pass, so
    // they may no longer hold this view's decisions.
    if (lastFlagWriter != m_flagWriter) {
        m_flagsInSync = false;
        lastFlagWriter = m_flagWriter;
    }
    // Flags may be left alone only if they are known to hold this view's last decisions and no
    // model batch or deferred repaint is under way.
    m_keepFlags = m_flagsInSync && !m_modelBatchOpen && !m_rows.repaintsDeferred();
    m_rowsDecided = 0;
    // Each system's wish is asked afresh in every pass, as it can change in between; the slots
    // themselves stay.
    m_slotWish.fill(-1, m_systemNames.size());
    m_checkSystem = d.checksSystems();
    d.beginFilterPass();
    m_rows.setLogComparisons(d.logsDebug());
}

void SharedModelProxyRows::endFilterPass()
{
    d.endFilterPass();
    // Only a pass that decided every source row proves all flags current. A pass over 3 inserted
    // rows of 1000 leaves the mark as it was.
    if (m_rowsDecided >= m_rows.sourceRows()) {
        m_flagsInSync = true;
    }
}

inline bool SharedModelProxyRows::accepts(int sourceRow, const QSharedPointer<AlarmInstance>& alarm)
{
    // Evaluated left to right: the rules run only for alarms that the pair and system checks let
    // through.
    return !(d.singleRowPerPair && alarm->isHiddenPartOfPair()) && (!m_checkSystem || systemWished(sourceRow, alarm))
        && d.passesRules(alarm);
}

bool SharedModelProxyRows::acceptsSourceRow(int sourceRow)
{
    // Rows without an alarm count as decided too, or a pass over the whole model would never reach
    // the row count in endFilterPass.
    ++m_rowsDecided;
    const QSharedPointer<AlarmInstance>& alarm = m_model->alarmAtRow(sourceRow);
    if (!alarm) {
        return false;
    }
    const bool accepted = accepts(sourceRow, alarm);
    alarm->setMatchesFilter(accepted);
    return accepted;
}

// Writing a flag that holds the decision already would touch every alarm of the model.
bool SharedModelProxyRows::acceptsSourceRowAgain(int sourceRow, bool shown)
{
    ++m_rowsDecided;
    const QSharedPointer<AlarmInstance>& alarm = m_model->alarmAtRow(sourceRow);
    if (!alarm) {
        return false;
    }
    const bool accepted = accepts(sourceRow, alarm);
    // With shown and accepted both true, nothing is written while m_keepFlags holds; without it
    // the flag may carry another view's decision and is written regardless.
    if (accepted != shown || !m_keepFlags) {
        alarm->setMatchesFilter(accepted);
    }
    return accepted;
}

bool SharedModelProxyRows::systemWished(int sourceRow, const QSharedPointer<AlarmInstance>& alarm)
{
    // The tag of a row is the slot of its system, negative until the first look-up. A wish of -1
    // has not been asked in this pass; 0 and 1 are the answers.
    const int slot = m_rows.tag(sourceRow);
    const signed char wish = slot >= 0 ? m_slotWish.at(slot) : -1;
    return wish >= 0 ? wish == 1 : systemWishedFirstTime(sourceRow, alarm);
}

bool SharedModelProxyRows::systemWishedFirstTime(int sourceRow, const QSharedPointer<AlarmInstance>& alarm)
{
    int slot = m_rows.tag(sourceRow);
    if (slot < 0) {
        // By system number where the alarm has one: the name is looked up once per system, not once per row.
        const DpIdentifier dpId = alarm->getIdent().getDpIdentifier();
        const qint64 number = dpId.isNull() ? -1 : qint64(dpId.getSystem());
        slot = number >= 0 ? m_slotOfSystemNumber.value(number, -1) : -1;
        if (slot < 0) {
            const QString system = alarm->getIdent().getSystemName(Qt::DisplayRole).toString();
            // A system met by name before, or under no number, shares its existing slot, so each
            // name has one slot.
            slot = m_systemSlotOf.value(system, -1);
            if (slot < 0) {
                slot = m_systemNames.size();
                m_systemNames.append(system);
                m_systemSlotOf.insert(system, slot);
                m_slotWish.append(-1);
            }
            // A number is not tied to an empty name: later rows with that number ask for the name
            // again.
            if (number >= 0 && !system.isEmpty()) {
                m_slotOfSystemNumber.insert(number, slot);
            }
        }
        m_rows.setTag(sourceRow, slot);
    }
    // Taken only after the append above, which may move the list's storage. With 1000 rows of 3
    // systems, getAutoConnection is asked 3 times per pass.
    signed char& wish = m_slotWish[slot];
    if (wish < 0) {
        wish = d.q->getAutoConnection(m_systemNames.at(slot)) == SystemConnectionsControl::Connect ? 1 : 0;
    }
    return wish == 1;
}

// Writes one value per sort key, so keys must have room for as many entries as takeSortKeys
// collected.
void SharedModelProxyRows::readSortKeys(int sourceRow, QVariant* keys)
{
    const int role = d.q->sortRole();
    const QSharedPointer<AlarmInstance>& alarm = m_model->alarmAtRow(sourceRow);
    for (int key = 0; key < m_keyColumns.size(); ++key) {
        const QSharedPointer<AlarmsModelColumn>& column = m_keyColumns.at(key);
        if (!alarm || !column || role < 0 || role > Qt::UserRole) {
            keys[key] = QVariant(); // alarms have no data in that role: all equal
            continue;
        }
        // Only the displayed alarm time is read as a date and turned into a number; in other roles
        // it is compared as the value that role gives.
        const bool time = role == Qt::DisplayRole && m_keyIsTime.at(key);
        const Qt::ItemDataRole read = time ? Qt::EditRole : static_cast<Qt::ItemDataRole>(role);
        QVariant value;
        if (column->getSource() == Constants::This) {
            // The id is looked up once it is known, not for every row.
            int& number = m_keyNumbers[key];
            if (number < 0) {
                number = AlarmInstance::propertyNumber(column->getId());
            }
            value = alarm->getPropertyByNumber(number, read, column->isOld());
        } else {
            value = alarm->getProperty(column->getSource(), column->getId(), read, column->isOld());
        }
        keys[key] = time ? wallClockKey(value.toDateTime()) : value;
    }
}

void SharedModelProxyRows::logKeyComparison(int key, const QVariant& left, const QVariant& right)
{
    const QSharedPointer<AlarmsModelColumn>& column = m_keyColumns.at(key);
    MSG_DEBUG(d.q) << "comapring for " << (column ? column->getId() : QString()) << " ("
                   << (column ? static_cast<int>(column->getSource()) : -1) << "): " << left.toString() << " and "
                   << right.toString();
}

void SharedModelProxyRows::logComparisonResult(int key, bool result)
{
    // A negative key means that no sort key told the rows apart.
    if (key < 0) {
        MSG_DEBUG(d.q) << "Rows content is equal, comparing row numbers";
    } else {
        MSG_DEBUG(d.q) << "     not equal, result is " << result;
    }
}

// ---------------------------------------------------------------------------------------------------------------------
// Announcements

void SharedModelProxyRows::beginRemoveRows(int first, int last)
{
    d.beginRemoveRows(first, last);
}

void SharedModelProxyRows::endRemoveRows()
{
    d.endRemoveRows();
}

void SharedModelProxyRows::beginInsertRows(int first, int last)
{
    d.beginInsertRows(first, last);
}

void SharedModelProxyRows::endInsertRows()
{
    d.endInsertRows();
}

void SharedModelProxyRows::layoutAboutToBeChanged()
{
    // Emitted before the list is read, because receivers may create persistent indexes in answer
    // to it, and those have to be moved as well.
    emit d.q->layoutAboutToBeChanged(QList<QPersistentModelIndex>(), QAbstractItemModel::VerticalSortHint);
    m_persistent = d.persistentIndexList();
    m_persistentSource.clear();
    m_persistentSource.reserve(m_persistent.size());
    const int rows = m_rows.rowCount();
    for (const QModelIndex& index : qAsConst(m_persistent)) {
        // The source row identifies the entry across the new order: an index on proxy row 2
        // showing source row 7 is moved to wherever source row 7 ends up.
        m_persistentSource.append(index.row() >= 0 && index.row() < rows ? m_rows.sourceRowAt(index.row()) : -1);
    }
}

void SharedModelProxyRows::layoutChanged()
{
    QModelIndexList moved;
    moved.reserve(m_persistent.size());
    const int columns = columnCount(QModelIndex());
    for (int i = 0; i < m_persistent.size(); ++i) {
        const int row = m_rows.proxyRowOf(m_persistentSource.at(i));
        const int column = m_persistent.at(i).column();
        // A row that is filtered out or a column that is gone turns the persistent index invalid
        // instead of letting it point at another cell.
        moved.append(row >= 0 && column < columns ? d.createIndex(row, column) : QModelIndex());
    }
    // Before the signal, so that receivers of layoutChanged already find their persistent indexes
    // on the new rows.
    d.changePersistentIndexList(m_persistent, moved);
    m_persistent.clear();
    m_persistentSource.clear();
    emit d.q->layoutChanged(QList<QPersistentModelIndex>(), QAbstractItemModel::VerticalSortHint);
}

void SharedModelProxyRows::rowsRepainted(int first, int last)
{
    const int lastColumn = columnCount(QModelIndex()) - 1;
    if (lastColumn >= 0) {
        // Covers the full width of the rows; the empty role list tells views that any role may
        // have changed.
        emit d.q->dataChanged(d.createIndex(first, 0), d.createIndex(last, lastColumn), QVector<int>());
    }
}

void SharedModelProxyRows::rowsAboutToBeRemovedTogether(const QVector<int>& rows)
{
    m_rows.rowsAboutToBeRemovedTogether(rows);
}

void SharedModelProxyRows::batchRepaintsBegin()
{
    m_rows.batchRepaintsBegin();
}
