#pragma once

#include "AlarmModelsExport.h"

#include <QPair>
#include <QVariant>
#include <QVector>

// The rows one view shows of the shared alarm model, in the view's order: the shown source rows in view order and the
// inverse, each shown row's sort values read once and kept until the model announces a change of the row, and the
// model's removals, renumbered in one pass before the next use. A batch of k changes costs one pass over the n rows
// plus k log k, whatever number of ranges the model announces it in, while the view still announces one removal or
// insertion per contiguous range of its rows, a layout change for rows that moved, and a repaint per range.
//
// Ranges are announced from the highest down, so the rows below the range under way are still those of the order
// before; while they are announced, the view answers from the order before (below the split row) and the order after:
//
//   removal of view rows 2, 5, 6             insertion of new rows at final rows 1, 4, 5
//     before 5-6: order before                 before 3-4: order before
//     after 5-6:  row < 5: before[row]          after 3-4:  row < 3: before[row]
//                 else:    after[row - 1]                   else:    after[row + 1]
//     after 2:    order after                  after 1:    order after
//
// The host (the view) decides which rows pass, reads the sort values and makes the announcements.
// Threads: the host's thread only.
class ALARMMODELS_INTERNAL_EXPORT AlarmsProxyRowOrder
{
public:
    class Host
    {
    public:
        virtual ~Host() = default;
        virtual int sourceRowCount() const = 0;
        // Filter decisions come in passes, so that what holds for a whole pass is asked once.
        virtual void beginFilterPass() = 0;
        virtual bool acceptsSourceRow(int sourceRow) = 0;
        // The same for a row filtered before, shown or not: the host may keep what it noted of an unchanged decision.
        virtual bool acceptsSourceRowAgain(int sourceRow, bool shown)
        {
            Q_UNUSED(shown)
            return acceptsSourceRow(sourceRow);
        }
        virtual void endFilterPass() = 0;
        // keyCount() values.
        virtual void readSortKeys(int sourceRow, QVariant* keys) = 0;
        virtual void beginRemoveRows(int first, int last) = 0;
        virtual void endRemoveRows() = 0;
        virtual void beginInsertRows(int first, int last) = 0;
        virtual void endInsertRows() = 0;
        // Rows move: sourceRowAt() answers with the order before until layoutChanged(), proxyRowOf() after it.
        virtual void layoutAboutToBeChanged() = 0;
        virtual void layoutChanged() = 0;
        virtual void rowsRepainted(int first, int last) = 0;
        // Debug lines of a comparison, asked for with setLogComparisons.
        virtual void logKeyComparison(int key, const QVariant& left, const QVariant& right) = 0;
        // key: the first key that differs, -1 when all were equal and the source rows decided.
        virtual void logComparisonResult(int key, bool result) = 0;
    };

    explicit AlarmsProxyRowOrder(Host& host);

    // ---- the view ----
    int rowCount() const { return m_head ? m_transitionRows : m_order.size(); }
    // -1 for a row whose source row is gone while its removal is announced.
    int sourceRowAt(int proxyRow) const;
    // -1 for a hidden or unknown row.
    int proxyRowOf(int sourceRow) const;
    // The host's number for a source row, kept with the row; -1 for a row not seen yet. The view keeps the slot of
    // the row's system there.
    int tag(int sourceRow) const { return settled().m_tag.at(sourceRow); }
    void setTag(int sourceRow, int tag) { m_tag[sourceRow] = tag; }
    int sourceRows() const { return settled().m_rowOfSource.size(); }

    // ---- sorting ----
    // One direction per key; the cached values are read again.
    void setSortKeys(const QVector<bool>& ascending);
    int keyCount() const { return m_keyAscending.size(); }
    // Unsorted rows keep the model's order.
    void setSorted(bool sorted, Qt::SortOrder order);
    void setLogComparisons(bool on) { m_logComparisons = on; }

    // ---- whole passes; the caller announces a reset or a layout change around them ----
    void clear();
    // Every row filtered and placed afresh.
    void rebuild();
    // The shown rows placed afresh, with their sort values read again.
    void resort();

    // ---- changes, announced here ----
    // Every row filtered again: rows that leave, then rows that come.
    void refilter();
    void rowsAboutToBeRemovedTogether(const QVector<int>& sourceRows);
    void sourceRowsAboutToBeRemoved(int first, int last);
    void sourceRowsRemoved(int first, int last);
    void sourceRowsInserted(int first, int last);
    void sourceRowsChanged(int first, int last);
    // Repaints from here on wait for batchCompleted().
    void batchRepaintsBegin() { m_repaintsDeferred = true; }
    bool repaintsDeferred() const { return m_repaintsDeferred; }
    void batchCompleted();

    // Whether order, inverse, sort and per-row state agree (asserted in debug builds after each change).
    bool isConsistent() const;

private:
    // Applies the model's pending removals, which change the numbers but nothing a reader sees.
    const AlarmsProxyRowOrder& settled() const
    {
        if (!m_pendingRemovals.isEmpty()) {
            applyPendingRemovals();
        }
        return *this;
    }
    void applyPendingRemovals() const;
    void ensureKeys(int sourceRow);
    bool keysLess(int left, int right, bool log) const;
    bool rowBefore(int left, int right) const;
    bool rowBefore(int left, int right, bool log) const;
    void sortRows(QVector<int>& sourceRows) const;
    void shiftProxyRows(int fromProxyRow, int delta);
    void rebuildRowOfSource(int fromProxyRow);
    void beginTransition(const QVector<int>* tail);
    void endTransition();
    void removeProxyRows(const QVector<int>& proxyRows);
    void insertSourceRows(QVector<int> sourceRows);
    void repositionSourceRows(QVector<int> sourceRows);
    void applyRowChanges(QVector<int> sourceRows);
    void dropUnnoticedRows(int first, int last);

    Host& m_host;
    // The removals of the model are renumbered lazily: source row numbers in the order and the per-row state below
    // are those before the ranges in m_pendingRemovals until the next use.
    mutable QVector<int> m_order; // proxy row -> source row
    mutable QVector<int> m_rowOfSource; // source row -> proxy row, -1 hidden
    mutable QVector<int> m_tag;
    mutable QVector<char> m_keysValid;
    mutable QVector<QVariant> m_keys; // keyCount() per source row
    mutable QVector<int> m_changedRows; // source rows repainted in the batch under way
    mutable QVector<QPair<int, int>> m_pendingRemovals; // in announced order
    // While a batch of ranges is announced: rows below m_splitRow come from *m_head, the others from
    // (*m_tail)[row + m_tailShift]; m_transitionRows rows in all. m_headRowOfSource is the inverse of *m_head,
    // m_rowOfSource that of *m_tail. Null m_head: m_order alone.
    const QVector<int>* m_head = nullptr;
    const QVector<int>* m_tail = nullptr;
    QVector<int> m_headRowOfSource;
    int m_splitRow = 0;
    int m_tailShift = 0;
    int m_transitionRows = 0;
    QVector<bool> m_keyAscending;
    bool m_sorted = false;
    bool m_descending = false;
    bool m_repaintsDeferred = false;
    bool m_logComparisons = false;
};
