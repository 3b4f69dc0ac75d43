/*
 * Keeps expansion in one tree of nodes, m_rootState. The view's signals arrive in two slots that
 * share nodeExpansionChanged: it climbs from the row to the top to collect the group values, then
 * descends the recorded tree along them to set one flag. restoreState walks the model's rows
 * instead and descends wherever a row's value has a record. m_expandAll stands in for rows without
 * a record. New grouping rules belong before the replay, since setGroupingConfig drops the records
 * that no longer fit.
 */
#include "TreeNodesState.h"

#include <QScopedValueRollback>
#include <QTreeView>

TreeNodesState::SingleNodeState::SingleNodeState(const QVariant& value)
    : m_value(value)
{
}

void TreeNodesState::SingleNodeState::printState(const MsgLoggingProducer* producer, const QString& indent) const
{
    // Returning here skips the whole subtree, which would be logged at the same level.
    if (!producer->isLogged(MsgLoggerEnums::Warning)) {
        return;
    }
    MSG_WARNING(producer) << indent << "mainValue: " << m_value.toString() << ", expanded " << (m_expanded ? 1 : 0);
    const QString childIndent = indent + QStringLiteral("  ");
    for (const SingleNodeState& child : m_children) {
        child.printState(producer, childIndent);
    }
}

void TreeNodesState::SingleNodeState::setExpandedBelow(bool expanded)
{
    m_expanded = expanded;
    for (SingleNodeState& child : m_children) {
        child.setExpandedBelow(expanded);
    }
}

void TreeNodesState::SingleNodeState::prune(int depth, int lastKeptDepth)
{
    // With lastKeptDepth 0, the root at depth 0 keeps its children and each of those, at depth 1,
    // loses its own; with -1 the root is emptied at once.
    if (lastKeptDepth < depth) {
        m_children.clear();
        return;
    }
    for (SingleNodeState& child : m_children) {
        child.prune(depth + 1, lastKeptDepth);
    }
}

TreeNodesState::TreeNodesState(const MsgLoggingProducer* producer, QObject* parent)
    : QObject(parent)
    , MsgLoggingProducer(producer)
    , m_groupingConfig(producer, QString())
{
}

TreeNodesState::~TreeNodesState() = default;

void TreeNodesState::setTreeView(QTreeView* view)
{
    // Without the disconnect, setting the same view twice would connect each signal twice, and a
    // replaced view would go on recording here.
    if (m_treeView) {
        disconnect(m_treeView, &QTreeView::expanded, this, &TreeNodesState::nodeExpanded);
        disconnect(m_treeView, &QTreeView::collapsed, this, &TreeNodesState::nodeCollapsed);
    }
    forgetState();
    m_treeView = view;
    if (view) {
        connect(view, &QTreeView::expanded, this, &TreeNodesState::nodeExpanded);
        connect(view, &QTreeView::collapsed, this, &TreeNodesState::nodeCollapsed);
    }
}

void TreeNodesState::setGroupingConfig(const GroupingConfiguration& configuration)
{
    // Level d of the tree comes from rule d - 1: the levels up to the last shared rule keep their rows.
    m_rootState.prune(0, findGrooupingCompatibility(configuration));
    // Stored last, because the comparison above needs the old rules.
    m_groupingConfig = configuration;
}

int TreeNodesState::findGrooupingCompatibility(const GroupingConfiguration& configuration) const
{
    const QList<QSharedPointer<AlarmsGroupRule>>& stored = m_groupingConfig.getRules();
    const QList<QSharedPointer<AlarmsGroupRule>>& given = configuration.getRules();
    // Stored rules A, B, C against given A, B, D stop at index 1, so prune keeps the nodes of
    // levels 1 and 2 and drops those below.
    const int count = qMin(stored.size(), given.size());
    int lastShared = -1;
    // Sort direction and text format change how groups look, not which rows form a group.
    while (lastShared + 1 < count) {
        const AlarmsGroupRule& storedRule = *stored.at(lastShared + 1);
        const AlarmsGroupRule& givenRule = *given.at(lastShared + 1);
        if (storedRule.getGroupingRole() != givenRule.getGroupingRole()
            || storedRule.getAlarmPropId() != givenRule.getAlarmPropId()) {
            break;
        }
        ++lastShared;
    }
    return lastShared;
}

void TreeNodesState::expandAll()
{
    // The view itself is not touched here; a later restoreState applies the flag and the records
    // to it.
    m_expandAll = true;
    m_rootState.setExpandedBelow(true);
}

void TreeNodesState::collapseAll()
{
    m_expandAll = false;
    m_rootState.setExpandedBelow(false);
}

void TreeNodesState::reset()
{
    forgetState();
}

void TreeNodesState::forgetState()
{
    m_rootState.m_expanded = false;
    m_rootState.m_children.clear();
    m_expandAll = false;
}

void TreeNodesState::restoreState() const
{
    if (!m_treeView) {
        MSG_WARNING(this) << "call to restoreState() without tree view";
        return;
    }
    if (!m_treeView->model()) {
        MSG_WARNING(this) << "call to restoreState() for tree view without model";
        return;
    }
    // setExpanded emits the view's signals before it returns, and the slots ignore them while this
    // is set.
    const QScopedValueRollback<bool> restoring(m_restoring, true);
    // After "expand all" a new group opens, but a group the user closed since stays closed.
    if (m_expandAll) {
        // Must come before restoreNode, or it would reopen the groups just closed there.
        m_treeView->expandAll();
    }
    restoreNode(m_rootState, QModelIndex());
}

void TreeNodesState::restoreNode(const SingleNodeState& node, const QModelIndex& index) const
{
    if (index.isValid()) {
        m_treeView->setExpanded(index, node.m_expanded);
    }
    if (node.m_children.isEmpty()) {
        return;
    }
    // The children of a collapsed row are replayed too, so nested groups keep their recorded state
    // for when it is opened.
    const QAbstractItemModel* model = m_treeView->model();
    // The count is read again at every step: expanding a row may let the model fetch more rows.
    for (int row = 0; row < model->rowCount(index); ++row) {
        const QModelIndex child = model->index(row, 0, index);
        if (!child.isValid()) {
            continue;
        }
        // Looked up by value, so a group that moved from row 2 to row 0 still finds its record;
        // siblings with equal values share one.
        const auto found = node.m_children.constFind(SingleNodeState::ValueKey { child.data(Qt::EditRole) });
        if (found != node.m_children.constEnd()) {
            restoreNode(found.value(), child);
        }
    }
}

void TreeNodesState::nodeExpanded(const QModelIndex& index)
{
    if (!m_restoring) {
        nodeExpansionChanged(index, true);
    }
}

void TreeNodesState::nodeCollapsed(const QModelIndex& index)
{
    if (!m_restoring) {
        nodeExpansionChanged(index, false);
    }
}

void TreeNodesState::nodeExpansionChanged(const QModelIndex& index, bool expanded)
{
    if (!index.isValid()) {
        return;
    }
    QVariantList path; // top-level row first
    for (QModelIndex step = index; step.isValid(); step = step.parent()) {
        // The climb meets the deepest row first, so prepending turns a row b under a into the path
        // a, b.
        path.prepend(step.data(Qt::EditRole));
    }
    // Rows on the way that were never recorded are created as the view shows them: collapsed, or expanded after
    // "expand all".
    SingleNodeState* node = &m_rootState;
    for (const QVariant& value : qAsConst(path)) {
        const SingleNodeState::ValueKey key { value };
        auto found = node->m_children.find(key);
        if (found == node->m_children.end()) {
            found = node->m_children.insert(key, SingleNodeState(value));
            found.value().m_expanded = m_expandAll;
        }
        node = &found.value();
    }
    // Only the last node takes the new state: collapsing a group leaves the records below it as
    // they were.
    node->m_expanded = expanded;
}

void TreeNodesState::printState() const
{
    m_rootState.printState(this, QString());
}
