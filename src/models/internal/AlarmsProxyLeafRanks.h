#pragma once

#include <QModelIndex>
#include <QVector>

#include <unordered_map>

class AlarmsProxyModelGroup;
class AlarmsProxyModelPrivate;
class GroupingAlarmsProxyModel;

// The order of the alarm rows of one leaf of a grouping tree, for the outer proxy's sort of a whole leaf. The base
// class sorts a leaf (when it maps it first, or when the keys change) by comparing two indexes at a time, n log n
// times, each comparison reading both alarms through the tree; once a leaf has taken half its row count of
// comparisons, its rows are ranked in one sort of their own by the same keys (ties by row, as the comparison has
// them), and each further comparison reads two ranks. Rows placed one at a time after a change take a few
// comparisons each and rarely add up to that. Where every key is the alarms' own time (the usual sort), the ranks come
// from the tree's time keys alone.
//
// The ranks hold while the tree's revision, the keys' revision (their list, columns and directions) and the sort role
// stay as they were; with the debug log on the comparisons go the long way, so that each is logged as before.
// Threads: UI thread only. Ownership: borrows the proxy's private side for each call; holds no alarm.
class AlarmsProxyLeafRanks
{
public:
    // Whether the ranks decide between the two indexes (alarm rows of one leaf); less: whether left comes first.
    bool lessThan(AlarmsProxyModelPrivate& proxy, const QModelIndex& left, const QModelIndex& right, bool& less);

private:
    struct Leaf
    {
        int rows = 0;
        int comparisons = 0; // -1: never ranked
        QVector<int> ranks; // by row; empty until ranked
    };

    // Whether the ranks were made with this revision of the tree and of the keys, and this role.
    bool holds(const AlarmsProxyModelPrivate& proxy, const GroupingAlarmsProxyModel& tree) const;
    // Makes the leaf the current one, after forgetting every leaf if the ranks no longer hold.
    void enter(AlarmsProxyModelPrivate& proxy, const GroupingAlarmsProxyModel& tree, const AlarmsProxyModelGroup* leaf);
    // False when a row holds no alarm.
    static bool rank(AlarmsProxyModelPrivate& proxy, const AlarmsProxyModelGroup& leaf, QVector<int>& ranks);

    // Node-based: a leaf's entry stays where it is while others are added.
    std::unordered_map<const AlarmsProxyModelGroup*, Leaf> m_leaves;
    const AlarmsProxyModelGroup* m_lastLeaf = nullptr;
    Leaf* m_last = nullptr; // the entry of m_lastLeaf
    quint64 m_revision = 0;
    quint64 m_sortRevision = 0;
    int m_role = -1;
};
