/*
 * Presents a flat alarm source as a tree, with a group column in front, groups nested by the
 * configured rules and the alarms as rows of the leaf groups. m_sourceRows and m_sourceLeaves
 * record, by slot, the alarm and the leaf of a source row, and m_holes marks the slots of removed
 * rows. Insertions and data changes compact these lists first; removals are prepared while the
 * source still has the rows and carried out once they are gone. An insertion or removal that does
 * not fit the records ends in a full rebuild.
 */
#include "GroupingAlarmsProxyModel.h"

#include "AlarmInstance.h"
#include "AlarmsProxyModel.h"
#include "AlarmsProxyModelGroup.h"
#include "VariantCompare.h"

#include <algorithm>

namespace {

// Holes beyond which a removal compacts the row lists first.
const int maxHoles = 4096;

// Counts the steps up to the root: 0 for the root itself, 1 for its child groups. A null group
// gives 0 too.
int groupingDepthOf(const AlarmsProxyModelGroup* group)
{
    int depth = 0;
    for (; group && group->getParent(); group = group->getParent()) {
        ++depth;
    }
    return depth;
}

QString groupingAlarmText(const QSharedPointer<AlarmInstance>& alarm)
{
    return alarm ? alarm->toString() : QStringLiteral("NULL");
}

// A source signal handled: what was computed from the tree before it, or inside it, holds no longer.
class RevisionStep
{
public:
    explicit RevisionStep(quint64& revision)
        : m_revision(revision)
    {
        // Counted at both ends, so that what is computed while the signal is being handled is
        // outdated as well once handling ends. The destructor covers the handlers' early returns.
        ++m_revision;
    }
    ~RevisionStep() { ++m_revision; }
    RevisionStep(const RevisionStep&) = delete;
    RevisionStep& operator=(const RevisionStep&) = delete;

private:
    quint64& m_revision;
};

} // namespace

GroupingAlarmsProxyModel::GroupingAlarmsProxyModel(
    const GroupingConfiguration& config, AlarmsProxyModel* source, QObject* parent)
    : QAbstractItemModel(parent)
    , MsgLoggingProducer(&config)
    , m_source(source)
    , m_config(config)
    , m_root(new AlarmsProxyModelGroup(this))
{
    // Connected before any receiver: each of them sees the revision of the tree it is told about.
    const auto step = [this] { ++m_revision; };
    connect(this, &QAbstractItemModel::dataChanged, this, step);
    connect(this, &QAbstractItemModel::modelAboutToBeReset, this, step);
    connect(this, &QAbstractItemModel::modelReset, this, step);
    connect(this, &QAbstractItemModel::rowsAboutToBeInserted, this, step);
    connect(this, &QAbstractItemModel::rowsInserted, this, step);
    connect(this, &QAbstractItemModel::rowsAboutToBeRemoved, this, step);
    connect(this, &QAbstractItemModel::rowsRemoved, this, step);
    connect(this, &QAbstractItemModel::layoutAboutToBeChanged, this, step);
    connect(this, &QAbstractItemModel::layoutChanged, this, step);
    if (!source) {
        return;
    }
    // Kept as a member because index() and columnCount() work from it; fillTree reads it again, so
    // a changed number of columns takes effect with a reset.
    m_sourceColumns = source->columnCount();
    connect(source, &QAbstractItemModel::dataChanged, this, &GroupingAlarmsProxyModel::srcDataChanged);
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, &GroupingAlarmsProxyModel::srcModelAboutToBeReset);
    connect(source, &QAbstractItemModel::modelReset, this, &GroupingAlarmsProxyModel::srcModelReset);
    connect(source, &QAbstractItemModel::rowsInserted, this, &GroupingAlarmsProxyModel::srcRowsInserted);
    connect(
        source, &QAbstractItemModel::rowsAboutToBeRemoved, this, &GroupingAlarmsProxyModel::srcRowsAboutToBeRemoved);
    connect(source, &QAbstractItemModel::rowsRemoved, this, &GroupingAlarmsProxyModel::srcRowsRemoved);
    // The source re-filters inside a layout change when its columns change (the quick filter looks at the visible
    // ones), so rows may come and go without row signals: the tree is built afresh then.
    connect(
        source, &QAbstractItemModel::layoutAboutToBeChanged, this, &GroupingAlarmsProxyModel::srcModelAboutToBeReset);
    connect(source, &QAbstractItemModel::layoutChanged, this, &GroupingAlarmsProxyModel::srcModelReset);
}

GroupingAlarmsProxyModel::~GroupingAlarmsProxyModel()
{
    if (m_source) {
        // Its own teardown resets it: nothing of that may reach a tree that is going away.
        disconnect(m_source, nullptr, this, nullptr);
        // The proxy owns its source: whoever passes one to the constructor hands it over.
        delete m_source.data();
    }
    m_root.reset();
}

// ---------------------------------------------------------------------------------------------------------------------
// Configuration

void GroupingAlarmsProxyModel::setGroupingConfiguration(const GroupingConfiguration& config)
{
    const RevisionStep step(m_revision);
    m_config = config;
    // The new configuration must be in place first, as fillTree places each alarm by m_config.
    // While the source is resetting, this just refills the tree inside the reset already begun.
    rebuildGroups();
}

void GroupingAlarmsProxyModel::setGroupColumnWidth(int width)
{
    m_config.setColumnWidth(width);
}

QSharedPointer<AlarmsModelColumn> GroupingAlarmsProxyModel::getGroupColumnDefinition() const
{
    const QSharedPointer<AlarmsModelColumn> column = QSharedPointer<AlarmsModelColumn>::create(this, false);
    column->setTitle(m_config.getGroupHeader());
    column->setVisibility(Constants::VisibleAlways);
    column->setWidth(m_config.getColumnWidth()); // ignored unless above 0
    return column;
}

// ---------------------------------------------------------------------------------------------------------------------
// The tree

void GroupingAlarmsProxyModel::rebuildGroups()
{
    if (m_sourceResetting) {
        fillTree(); // inside the reset that follows the source's; it ends with the source's
        return;
    }
    beginResetModel();
    fillTree();
    endResetModel();
}

// Builds the tree and the records anew from the source and emits nothing itself. It must run
// between beginResetModel and endResetModel, because the old groups go away and indexes handed out
// earlier point to them.
void GroupingAlarmsProxyModel::fillTree()
{
    m_root.reset(new AlarmsProxyModelGroup(this));
    // These entries point into the tree just dropped, as do the pending batches below, so none of
    // them may survive it.
    m_sourceLeaves.clear();
    m_sourceRows.clear();
    m_holes.clear();
    m_holeSlots = 0;
    m_pendingBatches.clear();
    clearPreparedRemoval();
    const int rows = m_source ? m_source->rowCount() : 0;
    m_sourceColumns = m_source ? m_source->columnCount() : 0;
    for (int row = 0; row < rows; ++row) {
        const AlarmPtr alarm = sourceAlarmAt(row);
        m_sourceRows.append(alarm); // null too: the list keeps the source's row numbers
        // The two lists grow in step, one slot per source row and without holes, so slot and row
        // number are equal after a rebuild. A row without an alarm gets no leaf.
        m_sourceLeaves.append(alarm ? m_root->addAlarm(alarm, m_config, 0) : nullptr);
    }
}

GroupingAlarmsProxyModel::AlarmPtr GroupingAlarmsProxyModel::sourceAlarmAt(int row) const
{
    return m_source ? m_source->getAlarmAtRow(m_source->index(row, 0)) : AlarmPtr();
}

// The internal pointer of an index is the group that contains the row, not the group the row
// stands for. To reach the latter, callers ask the result for getChildGroup(index.row()). An
// invalid index means the root.
AlarmsProxyModelGroup* GroupingAlarmsProxyModel::groupOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<AlarmsProxyModelGroup*>(index.internalPointer()) : m_root.data();
}

QModelIndex GroupingAlarmsProxyModel::indexOfGroup(AlarmsProxyModelGroup* group) const
{
    if (!group || group == m_root.data() || !group->getParent()) {
        return QModelIndex();
    }
    // For a group that is row 2 of the root, this is row 2 with the root as internal pointer, the
    // same form index() creates. The root has no row and is the invalid index above.
    return createIndex(group->getRowInParent(), 0, group->getParent());
}

// Announces the group's own row and then that of each ancestor below the root, so a change deep in
// the tree reaches the rows above it. For the root itself nothing is emitted.
void GroupingAlarmsProxyModel::notifyGroupChanged(AlarmsProxyModelGroup* group)
{
    for (; group && group != m_root.data(); group = group->getParent()) {
        const QModelIndex own = indexOfGroup(group);
        emit dataChanged(own, own);
    }
}

QSharedPointer<AlarmInstance> GroupingAlarmsProxyModel::getAlarmAtIndex(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this) {
        return AlarmPtr();
    }
    const AlarmsProxyModelGroup* group = groupOf(index);
    return group->holdsAlarms() ? group->getAlarm(index.row()) : AlarmPtr();
}

const AlarmsProxyModelGroup* GroupingAlarmsProxyModel::leafOf(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this) {
        return nullptr;
    }
    const AlarmsProxyModelGroup* group = groupOf(index);
    return group->holdsAlarms() ? group : nullptr;
}

// Hands out a plain pointer instead of a shared one, so the caller holds no share in the alarm and
// must not keep the pointer across a change of the tree.
const AlarmInstance* GroupingAlarmsProxyModel::borrowAlarmAtIndex(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this) {
        return nullptr;
    }
    const AlarmsProxyModelGroup* group = groupOf(index);
    return group->holdsAlarms() ? group->borrowAlarm(index.row()) : nullptr;
}

bool GroupingAlarmsProxyModel::getTimeKeyAtIndex(const QModelIndex& index, qint64& key) const
{
    if (!index.isValid() || index.model() != this) {
        return false;
    }
    const AlarmsProxyModelGroup* group = groupOf(index);
    return group->holdsAlarms() && group->getTimeKey(index.row(), key);
}

// Gives a negative number when the left group row sorts first, a positive one when the right does,
// and 0 when the values are equal or the rows are not group rows under one parent. The 0 leaves
// the decision to the caller.
int GroupingAlarmsProxyModel::compareGroupRows(const QModelIndex& left, const QModelIndex& right, bool descending) const
{
    if (!left.isValid() || !right.isValid() || left.model() != this || right.model() != this) {
        return 0;
    }
    const AlarmsProxyModelGroup* group = groupOf(left);
    if (group->holdsAlarms() || group != groupOf(right)) {
        return 0;
    }
    const AlarmsProxyModelGroup* leftGroup = group->getChildGroup(left.row());
    const AlarmsProxyModelGroup* rightGroup = group->getChildGroup(right.row());
    if (!leftGroup || !rightGroup) {
        return 0;
    }
    const int order = VariantCompare::compare(leftGroup->getValue(), rightGroup->getValue());
    if (order == 0) {
        return 0;
    }
    // The outer proxy reverses a descending sort: the factor undoes that, so groups keep the rule's direction.
    const int viewFactor = descending ? -1 : 1;
    const int ruleFactor = leftGroup->getRule().isAscendingSorting() ? 1 : -1;
    // With values 1 and 2, an ascending rule and a descending view, this is -1 * 1 * -1 = 1: the
    // left row counts as greater, and the outer reversal puts 1 before 2 again.
    return (order < 0 ? -1 : 1) * ruleFactor * viewFactor;
}

// ---------------------------------------------------------------------------------------------------------------------
// QAbstractItemModel

QModelIndex GroupingAlarmsProxyModel::index(int row, int column, const QModelIndex& parent) const
{
    AlarmsProxyModelGroup* group = m_root.data();
    if (parent.isValid()) {
        // Only column 0 of a group row has children.
        group = parent.column() == 0 ? groupOf(parent)->getChildGroup(parent.row()) : nullptr;
    }
    if (!group) {
        MSG_CRITICAL(this) << "GroupingAlarmsProxyModel::index(): NULL parent group";
        return QModelIndex();
    }
    if (row < 0 || row >= group->getRowCount()) {
        MSG_CRITICAL(this) << "GroupingAlarmsProxyModel::index(): invalid row " << row << " for group "
                           << group->toString();
        return QModelIndex();
    }
    if (column < 0 || column > m_sourceColumns) { // the group column and the source's
        return QModelIndex();
    }
    // The group stored is the parent of the row; parent() and data() rely on this.
    return createIndex(row, column, group);
}

QModelIndex GroupingAlarmsProxyModel::parent(const QModelIndex& child) const
{
    if (!child.isValid()) {
        return QModelIndex();
    }
    // The child already carries its parent group, so what remains is to turn that group into its
    // own index; for a top-level row that is the root and thus an invalid index.
    return indexOfGroup(groupOf(child));
}

int GroupingAlarmsProxyModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid()) {
        return m_root->getRowCount();
    }
    // Must agree with index(), which gives children to column 0 alone.
    if (parent.column() > 0) {
        return 0;
    }
    const AlarmsProxyModelGroup* group = groupOf(parent)->getChildGroup(parent.row());
    // One step down from the containing group to the one the row stands for. Where there is none,
    // the row has no children.
    return group ? group->getRowCount() : 0;
}

int GroupingAlarmsProxyModel::columnCount(const QModelIndex&) const
{
    // The source is flat: every row of the tree has the source's columns after the group column.
    return m_sourceColumns + 1;
}

QVariant GroupingAlarmsProxyModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) {
        return QVariant();
    }
    const AlarmsProxyModelGroup* group = groupOf(index);
    if (group->holdsAlarms()) {
        const AlarmPtr alarm = group->getAlarm(index.row());
        if (index.column() == 0 || !alarm || !m_source) {
            return QVariant();
        }
        // The source is asked by alarm, not by row, as the position in a leaf says nothing of the
        // source row. Columns shift by one for the group column: tree column 3 is source column 2.
        return m_source->data(alarm, index.column() - 1, role);
    }
    return index.column() == 0 ? group->getChildData(index.row(), role) : QVariant();
}

bool GroupingAlarmsProxyModel::setData(const QModelIndex&, const QVariant&, int)
{
    return false;
}

QVariant GroupingAlarmsProxyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractItemModel::headerData(section, orientation, role);
    }
    if (section == 0) {
        return m_config.getGroupHeader();
    }
    if (section > 0 && m_source) {
        // The same shift by one as in data(), so headers stay above their values.
        return m_source->headerData(section - 1, Qt::Horizontal, Qt::DisplayRole);
    }
    return QAbstractItemModel::headerData(section, orientation, role);
}

bool GroupingAlarmsProxyModel::setHeaderData(int, Qt::Orientation, const QVariant&, int)
{
    return false;
}

bool GroupingAlarmsProxyModel::canFetchMore(const QModelIndex& parent) const
{
    return QAbstractItemModel::canFetchMore(parent);
}

Qt::ItemFlags GroupingAlarmsProxyModel::flags(const QModelIndex& index) const
{
    // The root has no flags: views and the model tester take flags there as a drop target.
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

void GroupingAlarmsProxyModel::sort(int, Qt::SortOrder)
{
    // The outer proxy sorts.
}

QModelIndexList GroupingAlarmsProxyModel::match(const QModelIndex&, int, const QVariant&, int, Qt::MatchFlags) const
{
    return QModelIndexList();
}

bool GroupingAlarmsProxyModel::submit()
{
    return true;
}

void GroupingAlarmsProxyModel::revert() { }

// ---------------------------------------------------------------------------------------------------------------------
// Source signals

void GroupingAlarmsProxyModel::srcModelAboutToBeReset()
{
    const RevisionStep step(m_revision);
    // A second announcement during a running reset must not begin another one: srcModelReset ends
    // the reset a single time. While the flag is set, the row and data handlers return at once, as
    // the tree is filled afresh at the end anyway.
    if (!m_sourceResetting) {
        m_sourceResetting = true;
        beginResetModel();
    }
}

void GroupingAlarmsProxyModel::srcModelReset()
{
    const RevisionStep step(m_revision);
    // The source finished without having announced anything, so there is no open reset to end and
    // rebuildGroups runs a complete one.
    if (!m_sourceResetting) {
        rebuildGroups();
        return;
    }
    // Cleared before endResetModel emits: a receiver that sets a new configuration at that moment
    // must get a full reset of its own and not a bare refill.
    m_sourceResetting = false;
    fillTree();
    endResetModel();
}

void GroupingAlarmsProxyModel::clearPreparedRemoval()
{
    // A first row of -1 stands for no removal prepared; srcRowsAboutToBeRemoved and srcRowsRemoved
    // test for it.
    m_preparedFirst = -1;
    m_preparedLast = -1;
}

// Runs after the source has taken in the rows, so sourceAlarmAt already finds them under their new
// numbers. Batches are collected first and applied afterwards, which leaves the tree untouched
// while the rows are being sorted into groups.
void GroupingAlarmsProxyModel::srcRowsInserted(const QModelIndex&, int first, int last)
{
    const RevisionStep step(m_revision);
    if (m_sourceResetting) {
        return;
    }
    // Without holes a source row number is also the slot, which the range check and the insertion
    // into the lists depend on. With 10 rows recorded, a first row of 0 to 10 fits, 10 being an
    // append.
    compactRows();
    if (m_config.getRules().isEmpty() || first < 0 || first > m_sourceRows.size() || last < first) {
        // Without rules the root is the one leaf; rows that do not fit the recorded ones: the tree afresh.
        rebuildGroups();
        return;
    }
    m_pendingBatches.clear();
    const bool applied = prepareInsertRows(first, last) && applyInsertRows();
    m_pendingBatches.clear();
    if (!applied) {
        // The recorded rows hold alarms the tree lacks: only a new tree shows the source again.
        rebuildGroups();
    }
}

// Records the new rows and files each alarm in the batch of the deepest group that already exists
// for it. Nothing is added to the tree here, so alarms that need the same missing group all stop
// at the same ancestor and meet in one entry of its batch.
bool GroupingAlarmsProxyModel::prepareInsertRows(int first, int last)
{
    // Opens the gap in both lists before it is filled: for rows 3 to 5, three empty slots appear
    // and the former row 3 moves to slot 6. The leaves stay null until applyInsertRows knows them.
    m_sourceRows.insert(first, last - first + 1, AlarmPtr());
    m_sourceLeaves.insert(first, last - first + 1, nullptr);
    AlarmsProxyModelGroup* lastGroup = nullptr;
    Batches::iterator batch = m_pendingBatches.end();
    for (int row = first; row <= last; ++row) {
        const AlarmPtr alarm = sourceAlarmAt(row);
        m_sourceRows[row] = alarm;
        if (!alarm) {
            MSG_CRITICAL(this) << "GroupingAlarmsProxyModel::prepareInsertRows(): no alarm for source row " << row;
            // The slot stays, with neither alarm nor leaf, so that the rows after it keep their
            // numbers.
            continue;
        }
        int depth = 0;
        QVariant value; // of the first missing level; none for an existing leaf
        AlarmsProxyModelGroup* group = m_root->findDeepestGroup(alarm, m_config, depth, &value);
        if (group != lastGroup || batch == m_pendingBatches.end()) {
            // Neighbouring rows mostly share their group.
            lastGroup = group;
            batch = m_pendingBatches.find(group);
            if (batch == m_pendingBatches.end()) {
                batch = m_pendingBatches.insert(group, GroupModelUpdateBatch(this));
            }
        }
        // A refusal makes the caller rebuild, because by now the lists hold rows that would never
        // reach the tree.
        if (!batch->addAlarm(alarm, group, value, depth, row)) {
            MSG_CRITICAL(this) << "GroupingAlarmsProxyModel::prepareInsertRows() failed";
            return false;
        }
    }
    return true;
}

// Works through the batches one group at a time. They only append, so applying one neither deletes
// a group nor shifts a row that another batch depends on; the order between groups is therefore
// free.
bool GroupingAlarmsProxyModel::applyInsertRows()
{
    const int levels = m_config.getRules().size();
    while (!m_pendingBatches.isEmpty()) {
        // A copy, because the batch is erased from the map before it is used.
        const GroupModelUpdateBatch batch = m_pendingBatches.first(); // lowest group address first
        AlarmsProxyModelGroup* group = batch.getGroup();
        int first = 0;
        int last = 0;
        if (!batch.getRowsToInsert(first, last)) {
            MSG_CRITICAL(this) << "GroupingAlarmsProxyModel::applyInsertRows(): getRowsToInsert() failed";
            return false;
        }
        m_pendingBatches.erase(m_pendingBatches.begin());
        // The range has to match what the loop below adds to this group: one row per alarm in a
        // leaf, otherwise one per distinct value. Five alarms with two new values are announced as
        // two rows, and their deeper levels arrive inside those rows without signals of their own.
        beginInsertRows(indexOfGroup(group), first, last);
        for (const auto& entry : batch.getEntries()) {
            // The key is the value of the missing level, already computed in prepareInsertRows.
            // Once depth equals the number of rules the group is a leaf and there is no level left
            // to pass a value for.
            const QVariant* value = entry.second.depth < levels ? &entry.first : nullptr;
            for (int i = 0; i < entry.second.alarms.size(); ++i) {
                AlarmsProxyModelGroup* leaf
                    = group->addAlarm(entry.second.alarms.at(i), m_config, entry.second.depth, value);
                const int sourceRow = entry.second.sourceRows.at(i);
                if (sourceRow >= 0 && sourceRow < m_sourceLeaves.size()) {
                    // Set before endInsertRows, so that receivers of the signal meet records that
                    // agree with the tree.
                    m_sourceLeaves[sourceRow] = leaf;
                }
            }
        }
        endInsertRows();
        notifyGroupChanged(group);
    }
    return true;
}

// Works out which tree rows will go, while leaving the tree as it is; srcRowsRemoved carries it
// out. It reads the recorded alarms and leaves, not the source. The result waits in
// m_pendingBatches, with the source range kept for comparison.
void GroupingAlarmsProxyModel::srcRowsAboutToBeRemoved(const QModelIndex&, int first, int last)
{
    const RevisionStep step(m_revision);
    if (m_sourceResetting) {
        return;
    }
    if (m_preparedFirst >= 0) {
        MSG_CRITICAL(this) << "GroupingAlarmsProxyModel::srcRowsAboutToBeRemoved(): unexpected invocation with range "
                           << first << "..." << last << ", while model is prepared for range " << m_preparedFirst
                           << "..." << m_preparedLast;
    }
    m_pendingBatches.clear();
    m_preparedFirst = first;
    m_preparedLast = last;
    if (m_holes.size() > maxHoles) {
        compactRows(); // removals in an unusual order: a row's slot costs a walk over the holes
    }
    const int rows = recordedRowCount();
    // From the last row down, which suits addToExistingBatches. A source range may be spread over
    // many groups, and within one group its rows need not be adjacent, so one group can end up
    // with several batches.
    for (int row = last; row >= first; --row) {
        // Rows outside the recorded ones get no slot and are logged and skipped, which keeps the
        // list access in range.
        const int slot = row >= 0 && row < rows ? slotOfRow(row) : -1;
        const AlarmPtr alarm = slot >= 0 ? m_sourceRows.at(slot) : AlarmPtr();
        if (!alarm) {
            MSG_CRITICAL(this) << "GroupingAlarmsProxyModel::srcRowsAboutToBeRemoved(): no alarm found for row " << row;
            continue;
        }
        AlarmsProxyModelGroup* group = m_sourceLeaves.at(slot);
        if (!group) {
            MSG_CRITICAL(this) << "GroupingAlarmsProxyModel::srcRowsAboutToBeRemoved(): no group found for row " << row
                               << ", alarm " << alarm->toString();
            continue;
        }
        // Looked up once for every batch it is offered to. Not found (logged): it is in no row of the group, so
        // no row is announced for it; it leaves the lists with its source row.
        const int groupRow = group->getRowInGroup(alarm);
        if (groupRow < 0 || addToExistingBatches(alarm, group, groupRow)) {
            continue;
        }
        GroupModelUpdateBatch batch(this);
        if (batch.removeAlarm(alarm, group, groupRow)) {
            m_pendingBatches.insert(group, batch);
        }
    }
    bool changed = true;
    // Joining and lifting feed each other. If a group has two child groups that both lose all
    // rows, their batches lift to rows 0 and 1 of that group, join to 0 to 1, and can then lift
    // again. It ends because a join lowers the number of batches and a lift moves one closer to
    // the root.
    while (changed) {
        changed = joinGroupBatches();
        changed = liftFullBatches() || changed;
    }
}

bool GroupingAlarmsProxyModel::addToExistingBatches(const AlarmPtr& alarm, AlarmsProxyModelGroup* group, int row)
{
    // The newest batch of a group comes first: rows arrive from the last down, so it is the likely one.
    for (Batches::iterator it = m_pendingBatches.find(group); it != m_pendingBatches.end() && it.key() == group; ++it) {
        if (it->removeAlarm(alarm, group, row)) {
            return true;
        }
    }
    return false;
}

// Merges batches of one group that came to touch only later. If group rows arrive as 5, 3, 4, then
// 5 and 3 start a batch each and 4 goes to the newer one; 3 to 4 and 5 to 5 are now neighbours and
// become 3 to 5.
bool GroupingAlarmsProxyModel::joinGroupBatches()
{
    bool joinedAny = false;
    const QList<AlarmsProxyModelGroup*> groups = m_pendingBatches.uniqueKeys();
    for (AlarmsProxyModelGroup* group : groups) {
        QList<GroupModelUpdateBatch> batches = m_pendingBatches.values(group);
        if (batches.size() < 2) {
            continue;
        }
        // Ranges of one group never overlap: in the order of their rows, each touches at most its neighbours.
        std::sort(batches.begin(), batches.end(), [](const GroupModelUpdateBatch& a, const GroupModelUpdateBatch& b) {
            return a.getFirstRow() < b.getFirstRow();
        });
        QList<GroupModelUpdateBatch> joined;
        joined.append(batches.first());
        for (int i = 1; i < batches.size(); ++i) {
            // The last joined range keeps growing while the next one touches it: 0 to 1, 2 to 4
            // and 6 to 7 become 0 to 4 and 6 to 7.
            if (!joined.last().joinOther(batches.at(i))) {
                joined.append(batches.at(i));
            }
        }
        if (joined.size() == batches.size()) {
            continue;
        }
        joinedAny = true;
        // Replaces the whole set of the group's batches. The loop runs over a separate list of
        // keys, so changing the map here does not disturb it.
        m_pendingBatches.remove(group);
        for (const GroupModelUpdateBatch& batch : qAsConst(joined)) {
            m_pendingBatches.insert(group, batch);
        }
    }
    return joinedAny;
}

bool GroupingAlarmsProxyModel::liftFullBatches()
{
    bool liftedAny = false;
    Batches refiled;
    for (Batches::iterator it = m_pendingBatches.begin(); it != m_pendingBatches.end(); ++it) {
        GroupModelUpdateBatch batch = it.value();
        liftedAny = batch.liftToParent() || liftedAny;
        // A lifted batch belongs to another group and must be filed under that one, or
        // joinGroupBatches would not see it next to the batches of its new group. A second map is
        // filled so that the one being walked stays unchanged.
        refiled.insert(batch.getGroup(), batch);
    }
    if (liftedAny) {
        m_pendingBatches = refiled;
    }
    return liftedAny;
}

// Carries out the removal prepared for exactly this range, then drops the rows from the records.
void GroupingAlarmsProxyModel::srcRowsRemoved(const QModelIndex&, int first, int last)
{
    const RevisionStep step(m_revision);
    if (m_sourceResetting) {
        return;
    }
    if (first != m_preparedFirst || last != m_preparedLast) {
        if (m_preparedFirst < 0) {
            MSG_CRITICAL(this) << "GroupingAlarmsProxyModel::srcRowsRemoved(): rows range removed " << first << "..."
                               << last << " while we are not prepared for removing";
        } else {
            MSG_CRITICAL(this) << "GroupingAlarmsProxyModel::srcRowsRemoved(): rows range removed " << first << "..."
                               << last << " while we are prepared for removing the range " << m_preparedFirst << "..."
                               << m_preparedLast;
        }
        m_pendingBatches.clear();
        clearPreparedRemoval();
        // The recorded rows no longer match the source's: only a new tree shows the source again.
        rebuildGroups();
        return;
    }
    QList<GroupModelUpdateBatch> batches = m_pendingBatches.values();
    // Puts the higher rows of a group first: with 6 to 7 removed before 0 to 2, both ranges are
    // still right when their turn comes. The sort by depth below is stable in order to keep this.
    std::sort(batches.begin(), batches.end());
    // Deeper groups first: a group is never deleted before its own batch ran, whatever the addresses.
    std::stable_sort(
        batches.begin(), batches.end(), [](const GroupModelUpdateBatch& a, const GroupModelUpdateBatch& b) {
            return groupingDepthOf(a.getGroup()) > groupingDepthOf(b.getGroup());
        });
    for (const GroupModelUpdateBatch& batch : qAsConst(batches)) {
        AlarmsProxyModelGroup* group = batch.getGroup();
        // Announced before the group changes, as Qt requires. After lifting, a single range can
        // take out whole subtrees, and no signals are sent for the groups inside.
        beginRemoveRows(indexOfGroup(group), batch.getFirstRow(), batch.getLastRow());
        group->removeChildrenRows(batch.getFirstRow(), batch.getLastRow());
        endRemoveRows();
        notifyGroupChanged(group);
    }
    const int from = std::max(first, 0);
    const int to = std::min(last, recordedRowCount() - 1);
    if (from <= to) {
        // The rows become holes instead of shifting both lists with each removal; compactRows
        // closes them later in one pass. The range was cut to the recorded rows above, since
        // punchHoles needs rows that exist.
        punchHoles(from, to);
    }
    m_pendingBatches.clear();
    clearPreparedRemoval();
}

// Turns a source row number into its place in the lists by stepping over the holes. m_holes is
// sorted from the highest hole to the lowest, and a hole's end is the first slot after it. With
// holes at slots 2 to 4 and 8, row 1 is slot 1, row 2 is slot 5, and row 5 moves to 8 and then to
// 9.
int GroupingAlarmsProxyModel::slotOfRow(int row) const
{
    int slot = row;
    // From the lowest hole up: each one at or below the slot found so far shifts it.
    for (auto hole = m_holes.crbegin(); hole != m_holes.crend() && hole->start <= slot; ++hole) {
        slot += hole->end - hole->start;
    }
    return slot;
}

// Empties the slots of the given rows, run by run, since holes may lie between them. With 10 slots
// and a hole at 4 and 5, removing rows 2 to 5 first empties slots 2 and 3; row 2 is then slot 6,
// and slots 6 and 7 follow. One hole from 2 to 7 remains.
void GroupingAlarmsProxyModel::punchHoles(int first, int last)
{
    int remaining = last - first + 1;
    int slot = slotOfRow(first);
    while (remaining > 0) {
        // The live slots from here up to the next hole above, if any.
        const auto above = std::partition_point(
            m_holes.cbegin(), m_holes.cend(), [slot](const Hole& hole) { return hole.start > slot; });
        // The holes are sorted downwards, so the element before the partition point is the nearest
        // hole above; without one, the run reaches the end of the list.
        const int runEnd = above == m_holes.cbegin() ? m_sourceRows.size() : (above - 1)->start;
        const int count = std::min(remaining, runEnd - slot);
        for (int i = slot; i < slot + count; ++i) {
            // Lets go of the alarm now, although its slot stays until the lists are compacted.
            m_sourceRows[i].reset();
            m_sourceLeaves[i] = nullptr;
        }
        addHole(slot, slot + count);
        remaining -= count;
        slot = slotOfRow(first); // the rows still to go are the first ones after the rows gone
    }
}

// Adds the slots from start up to, but not including, end. They must not overlap an existing hole.
// Order and separation of the holes are kept, so touching ones are merged; slotOfRow and
// punchHoles rely on the order.
void GroupingAlarmsProxyModel::addHole(int start, int end)
{
    m_holeSlots += end - start;
    auto at = std::partition_point(
        m_holes.begin(), m_holes.end(), [start](const Hole& hole) { return hole.start > start; });
    // Joined with the hole just above and the one just below where they touch.
    if (at != m_holes.begin() && (at - 1)->start == end) {
        // Earlier elements are higher holes, so the one above is extended downwards here. The
        // check below may still merge the result with the next lower hole, when the new range
        // closes the gap between two.
        --at;
        at->start = start;
    } else {
        at = m_holes.insert(at, Hole { start, end });
    }
    const auto below = at + 1;
    if (below != m_holes.end() && below->end == at->start) {
        at->start = below->start;
        m_holes.erase(below);
    }
}

// Moves the live slots down over the holes in one pass, after which slot and source row are the
// same number again. Callers that index the lists by row must run it first.
void GroupingAlarmsProxyModel::compactRows()
{
    if (m_holes.isEmpty()) {
        return;
    }
    // Slots below the lowest hole are already in place. With 8 slots and holes at 2 and 5, slots 3
    // and 4 move to 2 and 3, then 6 and 7 to 4 and 5, and 6 slots remain.
    int write = m_holes.last().start;
    int read = write;
    const int size = m_sourceRows.size();
    for (auto hole = m_holes.crbegin(); hole != m_holes.crend(); ++hole) {
        for (; read < hole->start; ++read, ++write) {
            m_sourceRows[write] = std::move(m_sourceRows[read]);
            m_sourceLeaves[write] = m_sourceLeaves.at(read);
        }
        read = hole->end;
    }
    for (; read < size; ++read, ++write) {
        m_sourceRows[write] = std::move(m_sourceRows[read]);
        m_sourceLeaves[write] = m_sourceLeaves.at(read);
    }
    m_sourceRows.resize(write);
    m_sourceLeaves.resize(write);
    m_holes.clear();
    m_holeSlots = 0;
}

// Handles alarms that changed or were replaced in their source rows. One that still belongs to its
// leaf is only repainted; one whose group values changed is taken out of the tree and added again.
void GroupingAlarmsProxyModel::srcDataChanged(
    const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles)
{
    const RevisionStep step(m_revision);
    if (m_sourceResetting) {
        return;
    }
    // The lists are read by source row number below, which is right only without holes.
    compactRows();
    MSG_DEBUG(this) << "start processing:  from " << AlarmsProxyModel::modelIndexToString(topLeft) << " to "
                    << AlarmsProxyModel::modelIndexToString(bottomRight);
    // The rows to repaint, per leaf in the order first met. Each leaf's rows are announced in one range at the end:
    // values that changed in place (live values, late properties) change before any row is announced, and a view
    // sorting the rows one announcement at a time would place each against neighbours not yet placed themselves.
    QVector<AlarmsProxyModelGroup*> leaves;
    QHash<AlarmsProxyModelGroup*, QVector<AlarmPtr>> repaint;
    const auto noteRepaint = [&leaves, &repaint](AlarmsProxyModelGroup* leaf, const AlarmPtr& alarm) {
        QVector<AlarmPtr>& alarms = repaint[leaf];
        // An empty list means the leaf is met for the first time; the separate vector keeps that
        // order, which a hash does not.
        if (alarms.isEmpty()) {
            leaves.append(leaf);
        }
        alarms.append(alarm);
    };
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const AlarmPtr current = sourceAlarmAt(row);
        const AlarmPtr recorded = row >= 0 && row < m_sourceRows.size() ? m_sourceRows.at(row) : AlarmPtr();
        if (!current || !recorded) {
            MSG_CRITICAL(this) << "GroupingAlarmsProxyModel::srcDataChanged(): no alarm at row " << row << ": current "
                               << groupingAlarmText(current) << ", recorded " << groupingAlarmText(recorded);
            continue;
        }
        if (current->getIdent() != recorded->getIdent()) {
            MSG_CRITICAL(this) << "GroupingAlarmsProxyModel::srcDataChanged(): alarm ID mistamtch at row " << row
                               << ": old " << recorded->getIdent().toString() << ", new "
                               << current->getIdent().toString();
        }
        AlarmsProxyModelGroup* group = row < m_sourceLeaves.size() ? m_sourceLeaves.at(row) : nullptr;
        if (!group) {
            MSG_CRITICAL(this) << "GroupingAlarmsProxyModel::srcDataChanged(): group for alarm in row " << row
                               << " is not found in srcDataChanged()) " << recorded->getIdent().toString();
            continue;
        }
        // Looked up with the recorded alarm, since that is the object the leaf still holds; the
        // new one takes its place only in replaceAlarm, which returns the row to go on with.
        int groupRow = group->getRowInGroup(recorded);
        AlarmPtr alarm = recorded;
        if (current != recorded) {
            MSG_DEBUG(this) << "replace alarm at row " << row << ", new is " << current->toString();
            m_sourceRows[row] = current;
            groupRow = group->replaceAlarm(recorded, current, groupRow);
            alarm = current;
        }
        if (groupRow < 0) {
            MSG_CRITICAL(this) << "internal: alarm " << alarm->toString() << " for source row " << row
                               << " is not found in group " << group->toString();
            continue;
        }
        if (group->isAlarmOfGroup(alarm)) {
            MSG_DEBUG(this) << "alarm in the same group at row " << groupRow << ", alarm: " << alarm->toString();
            noteRepaint(group, alarm);
            continue;
        }
        MSG_DEBUG(this) << "moving alarm at row " << groupRow << " to another group, alarm: " << alarm->toString();
        GroupModelUpdateBatch batch(this);
        batch.removeAlarm(alarm, group, groupRow);
        // If the alarm was the last one of its leaf, the emptied group has to go too: row 0 of a
        // leaf that is row 3 of the root becomes row 3 of the root. An ancestor left empty goes
        // the same way.
        batch.liftToParent();
        AlarmsProxyModelGroup* from = batch.getGroup();
        beginRemoveRows(indexOfGroup(from), batch.getFirstRow(), batch.getLastRow());
        from->removeChildrenRows(batch.getFirstRow(), batch.getLastRow());
        // The leaf may just have been deleted together with its row, so the record must not point
        // to it when endRemoveRows notifies receivers.
        m_sourceLeaves[row] = nullptr;
        endRemoveRows();
        notifyGroupChanged(from);
        m_sourceLeaves[row] = addAlarmToTree(alarm);
        noteRepaint(m_sourceLeaves.at(row), alarm); // placed at the end of its group: its neighbours may not be
    }
    // Every leaf met still holds the alarms noted for it: only the alarms of the range moved, each once.
    const int lastColumn = columnCount() - 1;
    for (AlarmsProxyModelGroup* leaf : qAsConst(leaves)) {
        int first = -1;
        int last = -1;
        for (const AlarmPtr& alarm : repaint.value(leaf)) {
            // Looked up only now, because moves in the loop above may have shifted the rows.
            // Alarms found at rows 7, 2 and 4 are announced as 2 to 7, with the unchanged rows
            // between them included.
            const int groupRow = leaf->getRowInGroup(alarm);
            if (groupRow >= 0) {
                first = first < 0 ? groupRow : std::min(first, groupRow);
                last = std::max(last, groupRow);
            }
        }
        if (first >= 0) {
            emit dataChanged(createIndex(first, 0, leaf), createIndex(last, lastColumn, leaf), roles);
        }
    }
    MSG_DEBUG(this) << "finish processing";
}

// Adds a single alarm that is not in the tree at the moment and returns its leaf, for the caller
// to record.
AlarmsProxyModelGroup* GroupingAlarmsProxyModel::addAlarmToTree(const AlarmPtr& alarm)
{
    int depth = 0;
    AlarmsProxyModelGroup* group = m_root->findDeepestGroup(alarm, m_config, depth);
    const int row = group->getRowCount();
    // One row is announced even if several levels are missing: the new groups hang below each
    // other under a single new row of the deepest existing group.
    beginInsertRows(indexOfGroup(group), row, row);
    AlarmsProxyModelGroup* leaf = group->addAlarm(alarm, m_config, depth);
    endInsertRows();
    // Starts from the leaf rather than from the group announced above, so that the rows of newly
    // created levels are included.
    notifyGroupChanged(leaf);
    return leaf;
}
