#pragma once

#include "AlarmModelsExport.h"
#include "GroupingConfiguration.h"
#include "MsgLoggingProducer.h"
#include "VariantCompare.h"

#include <QMap>
#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

class QTreeView;

// Remembers which group rows of a grouping tree a QTreeView has expanded, by the group values (edit-role data) along
// each row's path rather than by row, so that the expansion survives a rebuild of the tree and, as far as the leading
// grouping levels stay the same, a change of the grouping rules. It records the view's expanded and collapsed signals
// as the user works, and restoreState() replays them on the rebuilt tree. Only rows expanded or collapsed at least
// once, and the rows on their paths, are recorded; rows never recorded keep whatever state the view gives them.
//
// Threads: UI thread only, like the view; nothing is locked.
// Ownership: the view is borrowed (held weakly: a destroyed view counts as none); the state is a plain value tree.
class ALARMMODELS_EXPORT TreeNodesState : public QObject, public MsgLoggingProducer
{
    Q_OBJECT

public:
    // One recorded row: its group value, whether it was left expanded, and the recorded rows below it.
    class ALARMMODELS_EXPORT SingleNodeState
    {
    public:
        SingleNodeState() = default;
        explicit SingleNodeState(const QVariant& value);

        // One Warning per node, this one first, then the children in key order, each level indented two more blanks:
        // "<indent>mainValue: <value>, expanded 1".
        void printState(const MsgLoggingProducer* producer, const QString& indent) const;

    private:
        friend class TreeNodesState;

        // Children are keyed in the shared value order: QVariant's own operator< is deprecated and is no strict weak
        // order over mixed types, which a map key needs.
        struct ValueKey
        {
            QVariant value;
            bool operator<(const ValueKey& other) const { return VariantCompare::lessThan(value, other.value); }
        };

        void setExpandedBelow(bool expanded);
        // Keeps the children of the nodes down to depth lastKeptDepth + 1 (this node being at depth).
        void prune(int depth, int lastKeptDepth);

        QVariant m_value; // shown as "mainValue"
        QMap<ValueKey, SingleNodeState> m_children;
        bool m_expanded = false;
    };

    TreeNodesState(const MsgLoggingProducer* producer, QObject* parent = nullptr);
    ~TreeNodesState() override;

    // Detaches the previous view, forgets the whole state and follows the new view's expansions (none for null).
    void setTreeView(QTreeView* view);
    // Keeps the state of the leading grouping levels the new rules share with the stored ones (same role and
    // property, level by level) and forgets the rest; then stores the configuration.
    void setGroupingConfig(const GroupingConfiguration& configuration);
    // Marks every recorded row expanded; until collapseAll or reset, restoreState expands the whole tree but for the
    // rows collapsed since, which stay collapsed until the next expandAll.
    void expandAll();
    // Marks every recorded row collapsed.
    void collapseAll();
    // Forgets the whole state; the view and the configuration stay.
    void reset();
    // Replays the recorded state on the view's current model; call it after the model was rebuilt. The view's
    // signals that the replay causes are not recorded.
    void restoreState() const;
    // Writes the recorded state through this object's log, one Warning per node (see SingleNodeState::printState).
    void printState() const;

private slots:
    void nodeExpanded(const QModelIndex& index);
    void nodeCollapsed(const QModelIndex& index);

private:
    // The index of the last of the leading rules that the given and the stored configuration share; -1 for none.
    int findGrooupingCompatibility(const GroupingConfiguration& configuration) const;
    void nodeExpansionChanged(const QModelIndex& index, bool expanded);
    void restoreNode(const SingleNodeState& node, const QModelIndex& index) const;
    void forgetState();

    SingleNodeState m_rootState; // the invisible root: invalid value
    GroupingConfiguration m_groupingConfig;
    QPointer<QTreeView> m_treeView;
    bool m_expandAll = false;
    mutable bool m_restoring = false; // set only while restoreState runs
};
