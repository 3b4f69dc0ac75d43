#include "GroupingAlarmsProxyModel.h"

#include "AlarmInstance.h"
#include "AlarmsProxyModel.h"
#include "AlarmsProxyModelGroup.h"
#include "VariantCompare.h"

#include <algorithm>

namespace {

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

} // namespace

GroupingAlarmsProxyModel::GroupingAlarmsProxyModel(
    const GroupingConfiguration& config, AlarmsProxyModel* source, QObject* parent)
    : QAbstractItemModel(parent)
    , MsgLoggingProducer(&config)
    , m_source(source)
    , m_config(config)
    , m_root(new AlarmsProxyModelGroup(this))
{
    if (!source) {
        return;
    }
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
        delete m_source.data();
    }
    m_root.reset();
}

// ---------------------------------------------------------------------------------------------------------------------
// Configuration

void GroupingAlarmsProxyModel::setGroupingConfiguration(const GroupingConfiguration& config)
{
    m_config = config;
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

void GroupingAlarmsProxyModel::fillTree()
{
    m_root.reset(new AlarmsProxyModelGroup(this));
    m_sourceLeaves.clear();
    m_sourceRows.clear();
    m_pendingBatches.clear();
    clearPreparedRemoval();
    const int rows = m_source ? m_source->rowCount() : 0;
    m_sourceColumns = m_source ? m_source->columnCount() : 0;
    m_sourceRows.reserve(rows);
    m_sourceLeaves.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        const AlarmPtr alarm = sourceAlarmAt(row);
        m_sourceRows.append(alarm); // null too: the list keeps the source's row numbers
        m_sourceLeaves.append(alarm ? m_root->addAlarm(alarm, m_config, 0) : nullptr);
    }
}

GroupingAlarmsProxyModel::AlarmPtr GroupingAlarmsProxyModel::sourceAlarmAt(int row) const
{
    return m_source ? m_source->getAlarmAtRow(m_source->index(row, 0)) : AlarmPtr();
}

AlarmsProxyModelGroup* GroupingAlarmsProxyModel::groupOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<AlarmsProxyModelGroup*>(index.internalPointer()) : m_root.data();
}

QModelIndex GroupingAlarmsProxyModel::indexOfGroup(AlarmsProxyModelGroup* group) const
{
    if (!group || group == m_root.data() || !group->getParent()) {
        return QModelIndex();
    }
    return createIndex(group->getRowInParent(), 0, group->getParent());
}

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
    if (column < 0 || column >= columnCount()) {
        return QModelIndex();
    }
    return createIndex(row, column, group);
}

QModelIndex GroupingAlarmsProxyModel::parent(const QModelIndex& child) const
{
    if (!child.isValid()) {
        return QModelIndex();
    }
    return indexOfGroup(groupOf(child));
}

int GroupingAlarmsProxyModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid()) {
        return m_root->getRowCount();
    }
    if (parent.column() > 0) {
        return 0;
    }
    const AlarmsProxyModelGroup* group = groupOf(parent)->getChildGroup(parent.row());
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
    if (!m_sourceResetting) {
        m_sourceResetting = true;
        beginResetModel();
    }
}

void GroupingAlarmsProxyModel::srcModelReset()
{
    if (!m_sourceResetting) {
        rebuildGroups();
        return;
    }
    m_sourceResetting = false;
    fillTree();
    endResetModel();
}

void GroupingAlarmsProxyModel::clearPreparedRemoval()
{
    m_preparedFirst = -1;
    m_preparedLast = -1;
}

void GroupingAlarmsProxyModel::srcRowsInserted(const QModelIndex&, int first, int last)
{
    if (m_sourceResetting) {
        return;
    }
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
        return;
    }
    // Each new alarm's leaf, found again by its values, which placed it a moment ago.
    const int levels = m_config.getRules().size();
    for (int row = first; row <= last; ++row) {
        const AlarmPtr& alarm = m_sourceRows.at(row);
        if (alarm) {
            int depth = 0;
            AlarmsProxyModelGroup* leaf = m_root->findDeepestGroup(alarm, m_config, depth);
            m_sourceLeaves[row] = depth == levels ? leaf : nullptr;
        }
    }
}

bool GroupingAlarmsProxyModel::prepareInsertRows(int first, int last)
{
    const QList<QSharedPointer<AlarmsGroupRule>>& rules = m_config.getRules();
    m_sourceRows.insert(first, last - first + 1, AlarmPtr());
    m_sourceLeaves.insert(first, last - first + 1, nullptr);
    for (int row = first; row <= last; ++row) {
        const AlarmPtr alarm = sourceAlarmAt(row);
        m_sourceRows[row] = alarm;
        if (!alarm) {
            MSG_CRITICAL(this) << "GroupingAlarmsProxyModel::prepareInsertRows(): no alarm for source row " << row;
            continue;
        }
        int depth = 0;
        AlarmsProxyModelGroup* group = m_root->findDeepestGroup(alarm, m_config, depth);
        const QVariant value
            = depth < rules.size() ? AlarmsProxyModelGroup::valueOf(*alarm, *rules.at(depth)) : QVariant();
        Batches::iterator batch = m_pendingBatches.find(group);
        if (batch == m_pendingBatches.end()) {
            batch = m_pendingBatches.insert(group, GroupModelUpdateBatch(this));
        }
        if (!batch->addAlarm(alarm, group, value, depth)) {
            MSG_CRITICAL(this) << "GroupingAlarmsProxyModel::prepareInsertRows() failed";
            return false;
        }
    }
    return true;
}

bool GroupingAlarmsProxyModel::applyInsertRows()
{
    while (!m_pendingBatches.isEmpty()) {
        const GroupModelUpdateBatch batch = m_pendingBatches.first(); // lowest group address first
        AlarmsProxyModelGroup* group = batch.getGroup();
        int first = 0;
        int last = 0;
        if (!batch.getRowsToInsert(first, last)) {
            MSG_CRITICAL(this) << "GroupingAlarmsProxyModel::applyInsertRows(): getRowsToInsert() failed";
            return false;
        }
        m_pendingBatches.erase(m_pendingBatches.begin());
        beginInsertRows(indexOfGroup(group), first, last);
        for (const auto& entry : batch.getEntries()) {
            for (const AlarmPtr& alarm : entry.second.alarms) {
                group->addAlarm(alarm, m_config, entry.second.depth);
            }
        }
        endInsertRows();
        notifyGroupChanged(group);
    }
    return true;
}

void GroupingAlarmsProxyModel::srcRowsAboutToBeRemoved(const QModelIndex&, int first, int last)
{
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
    for (int row = last; row >= first; --row) {
        const AlarmPtr alarm = row >= 0 && row < m_sourceRows.size() ? m_sourceRows.at(row) : AlarmPtr();
        if (!alarm) {
            MSG_CRITICAL(this) << "GroupingAlarmsProxyModel::srcRowsAboutToBeRemoved(): no alarm found for row " << row;
            continue;
        }
        AlarmsProxyModelGroup* group = m_sourceLeaves.at(row);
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
            if (!joined.last().joinOther(batches.at(i))) {
                joined.append(batches.at(i));
            }
        }
        if (joined.size() == batches.size()) {
            continue;
        }
        joinedAny = true;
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
        refiled.insert(batch.getGroup(), batch);
    }
    if (liftedAny) {
        m_pendingBatches = refiled;
    }
    return liftedAny;
}

void GroupingAlarmsProxyModel::srcRowsRemoved(const QModelIndex&, int first, int last)
{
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
    std::sort(batches.begin(), batches.end());
    // Deeper groups first: a group is never deleted before its own batch ran, whatever the addresses.
    std::stable_sort(
        batches.begin(), batches.end(), [](const GroupModelUpdateBatch& a, const GroupModelUpdateBatch& b) {
            return groupingDepthOf(a.getGroup()) > groupingDepthOf(b.getGroup());
        });
    for (const GroupModelUpdateBatch& batch : qAsConst(batches)) {
        AlarmsProxyModelGroup* group = batch.getGroup();
        beginRemoveRows(indexOfGroup(group), batch.getFirstRow(), batch.getLastRow());
        group->removeChildrenRows(batch.getFirstRow(), batch.getLastRow());
        endRemoveRows();
        notifyGroupChanged(group);
    }
    const int from = std::max(first, 0);
    const int to = std::min(last, m_sourceRows.size() - 1);
    if (from <= to) {
        m_sourceRows.erase(m_sourceRows.begin() + from, m_sourceRows.begin() + to + 1);
        m_sourceLeaves.erase(m_sourceLeaves.begin() + from, m_sourceLeaves.begin() + to + 1);
    }
    m_pendingBatches.clear();
    clearPreparedRemoval();
}

void GroupingAlarmsProxyModel::srcDataChanged(
    const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles)
{
    if (m_sourceResetting) {
        return;
    }
    MSG_DEBUG(this) << "start processing:  from " << AlarmsProxyModel::modelIndexToString(topLeft) << " to "
                    << AlarmsProxyModel::modelIndexToString(bottomRight);
    // The rows to repaint, per leaf in the order first met. Each leaf's rows are announced in one range at the end:
    // values that changed in place (live values, late properties) change before any row is announced, and a view
    // sorting the rows one announcement at a time would place each against neighbours not yet placed themselves.
    QVector<AlarmsProxyModelGroup*> leaves;
    QHash<AlarmsProxyModelGroup*, QVector<AlarmPtr>> repaint;
    const auto noteRepaint = [&leaves, &repaint](AlarmsProxyModelGroup* leaf, const AlarmPtr& alarm) {
        QVector<AlarmPtr>& alarms = repaint[leaf];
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
        batch.liftToParent();
        AlarmsProxyModelGroup* from = batch.getGroup();
        beginRemoveRows(indexOfGroup(from), batch.getFirstRow(), batch.getLastRow());
        from->removeChildrenRows(batch.getFirstRow(), batch.getLastRow());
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

AlarmsProxyModelGroup* GroupingAlarmsProxyModel::addAlarmToTree(const AlarmPtr& alarm)
{
    int depth = 0;
    AlarmsProxyModelGroup* group = m_root->findDeepestGroup(alarm, m_config, depth);
    const int row = group->getRowCount();
    beginInsertRows(indexOfGroup(group), row, row);
    AlarmsProxyModelGroup* leaf = group->addAlarm(alarm, m_config, depth);
    endInsertRows();
    notifyGroupChanged(leaf);
    return leaf;
}
