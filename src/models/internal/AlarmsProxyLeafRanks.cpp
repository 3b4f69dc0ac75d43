#include "AlarmsProxyLeafRanks.h"

#include "AlarmTimeTextOrder.h"
#include "AlarmsProxyModel.h"
#include "AlarmsProxyModelGroup.h"
#include "AlarmsProxyModelPrivate.h"
#include "AlarmsProxySortKeys.h"
#include "GroupingAlarmsProxyModel.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// Below this the comparisons of a sort cost less than ranking.
const int smallLeaf = 64;

} // namespace

bool AlarmsProxyLeafRanks::lessThan(
    AlarmsProxyModelPrivate& proxy, const QModelIndex& left, const QModelIndex& right, bool& less)
{
    const GroupingAlarmsProxyModel* tree = proxy.groupingModel;
    if (!tree) {
        return false;
    }
    const AlarmsProxyModelGroup* leaf = tree->leafOf(left);
    if (!leaf || leaf != tree->leafOf(right)) {
        return false;
    }
    if (!m_last || leaf != m_lastLeaf || !holds(proxy, *tree)) {
        enter(proxy, *tree, leaf);
    }
    Leaf& state = *m_last;
    if (state.comparisons < 0 || left.row() >= state.rows || right.row() >= state.rows) {
        return false;
    }
    if (state.ranks.isEmpty()) {
        if (++state.comparisons <= state.rows / 2) {
            return false;
        }
        if (!rank(proxy, *leaf, state.ranks)) {
            state.comparisons = -1; // the long way for this leaf, until the tree changes
            return false;
        }
    }
    less = state.ranks.at(left.row()) < state.ranks.at(right.row());
    return true;
}

bool AlarmsProxyLeafRanks::holds(const AlarmsProxyModelPrivate& proxy, const GroupingAlarmsProxyModel& tree) const
{
    return tree.getRevision() == m_revision && proxy.sortRevision == m_sortRevision && proxy.q->sortRole() == m_role;
}

void AlarmsProxyLeafRanks::enter(
    AlarmsProxyModelPrivate& proxy, const GroupingAlarmsProxyModel& tree, const AlarmsProxyModelGroup* leaf)
{
    if (!holds(proxy, tree)) {
        m_leaves.clear();
        m_revision = tree.getRevision();
        m_sortRevision = proxy.sortRevision;
        m_role = proxy.q->sortRole();
    }
    const bool added = m_leaves.find(leaf) == m_leaves.end();
    m_lastLeaf = leaf;
    m_last = &m_leaves[leaf];
    if (added) {
        m_last->rows = leaf->getRowCount();
        // Small leaves sort quickly the long way; with the debug log on each comparison is logged.
        const bool ranked = m_last->rows >= smallLeaf && AlarmsProxySortKeys(proxy).sortsByRole() && !proxy.logsDebug();
        m_last->comparisons = ranked ? 0 : -1;
    }
}

bool AlarmsProxyLeafRanks::rank(AlarmsProxyModelPrivate& proxy, const AlarmsProxyModelGroup& leaf, QVector<int>& ranks)
{
    const int rows = leaf.getRowCount();
    const AlarmsProxySortKeys keys(proxy);
    const AlarmsProxySortKeys::Prepared prepared = keys.prepare();
    std::vector<qint64> times(rows);
    bool byTimeKeys = !prepared.isEmpty();
    for (const AlarmsProxySortKeys::PreparedKey& key : prepared) {
        byTimeKeys = byTimeKeys && key.ownTime;
    }
    for (int row = 0; row < rows; ++row) {
        if (!leaf.borrowAlarm(row) || !leaf.getTimeKey(row, times[row])) {
            return false;
        }
        byTimeKeys = byTimeKeys && times[row] != AlarmTimeTextOrder::ByText;
    }
    std::vector<int> order(rows);
    std::iota(order.begin(), order.end(), 0);
    if (byTimeKeys) {
        // Only the alarms' own times, which every key reads alike: the first key's direction decides.
        const bool ascending = prepared.first().ascending;
        std::sort(order.begin(), order.end(), [&times, ascending](int a, int b) {
            if (times[a] != times[b]) {
                return ascending ? times[a] < times[b] : times[a] > times[b];
            }
            return a < b;
        });
    } else {
        // Ties by row as in lessThan: one total order, so the ranks give the base class's own result. Stable
        // sorting never reads outside the range, even where a key's order is not strict.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const int compared
                = keys.compare(prepared, *leaf.borrowAlarm(a), &times[a], *leaf.borrowAlarm(b), &times[b]);
            return compared != 0 ? compared < 0 : a < b;
        });
    }
    ranks.resize(rows);
    for (int position = 0; position < rows; ++position) {
        ranks[order[position]] = position;
    }
    return true;
}
