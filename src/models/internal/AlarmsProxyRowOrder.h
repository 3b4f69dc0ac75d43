#pragma once

#include "AlarmModelsExport.h"
#include "GrowAheadArray.h"

#include <QPair>
#include <QVariant>
#include <QVector>

// The rows one view shows of the shared alarm model, in the view's order: the shown source rows in view order and the
// inverse, each shown row's sort values read once and kept until the model announces a change of the row, and the
// model's removals, renumbered in one pass before the next change. A batch of k changes costs k log k plus a move of
// the rows between its first and last place (the shorter side where one end of the order can grow), whatever number
// of ranges the model announces it in, while the view still announces one removal or insertion per contiguous range
// of its rows, a layout change for rows that moved, and a repaint per range.
//
// The order lives in a slot array with room at both ends (rows m_front.. in view order); the inverse gives each
// shown row's slot, so a row that does not move is not written. Ranges are announced from the highest down, so the
// rows below the range under way are still those of the order before; the rows above it are already in their final
// slots, and the view reads two windows of the one array:
//
//   insertion of new rows at final rows 1, 4, 5   (o: old rows, n: new, .: free slot)
//     slots before:          .  o0 o1 o2 o3 .  .
//     after 3-4 (final 4-5): .  o0 o1 o2 n  n  o3    row < 3: slot m_front + row, else slot m_tailBase + row
//     after 1:               o0 n  o1 o2 n  n  o3    o1 and o2 never moved: o0 took the free slot at the front
//
// Removals mirror this: the rows between two removed ranges move once, towards the end whose rows stay. While the
// model's removals wait, the numbers stored here are those before them; readers translate, so that nothing that only
// reads (the view, the consistency check) changes what is stored.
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
    int rowCount() const { return m_viewRows; }
    // -1 for a row whose source row is gone while its removal is announced.
    int sourceRowAt(int proxyRow) const;
    // -1 for a hidden or unknown row.
    int proxyRowOf(int sourceRow) const;
    // The host's number for a source row, kept with the row; -1 for a row not seen yet. The view keeps the slot of
    // the row's system there.
    int tag(int sourceRow) const { return m_tag.at(storedRow(sourceRow)); }
    void setTag(int sourceRow, int tag) { m_tag[storedRow(sourceRow)] = tag; }
    int sourceRows() const;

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

    // The slot array, for tests: its length and the free slots at each end.
    int slotCount() const { return m_slots.size(); }
    int freeSlotsBefore() const { return m_front; }
    int freeSlotsAfter() const { return m_slots.size() - m_front - m_count; }

    // Whether order, inverse, sort and per-row state agree (asserted in debug builds after each change). Reads only,
    // so that a build with the checks behaves as one without.
    bool isConsistent() const;

private:
    // The stored number of a model row while the model's removals wait, and back (-1 for a removed row).
    int storedRow(int sourceRow) const;
    int modelRow(int storedRow) const;
    void settle()
    {
        if (!m_pendingRemovals.isEmpty()) {
            applyPendingRemovals();
        }
    }
    void applyPendingRemovals();
    void ensureKeys(int sourceRow);
    bool keysLess(int left, int right, bool log) const;
    bool rowBefore(int left, int right) const;
    bool rowBefore(int left, int right, bool log) const;
    void sortRows(int* first, int* last) const;
    // Room for `front` more rows before the order and `back` more after it; moves the order only when it lacks room:
    // within the array while both ends together have enough, else into a larger one.
    void reserveSlots(int front, int back);
    // The order as given, with room at both ends for the rows to come.
    void placeOrder(const QVector<int>& order);
    // Tells the slot array how long it must soon be.
    void anticipateSlots() { m_slots.anticipate(slotsNeeded(m_count)); }
    static int slotsNeeded(int rows);
    void takeSlots(int firstSlot, int lastSlot);
    // Rows [first, last) of the order before the batch under way, moved by `by` slots.
    void moveRows(int first, int last, int by);
    void settleView();
    void removeProxyRows(const QVector<int>& proxyRows);
    void insertSourceRows(QVector<int> sourceRows);
    void repositionSourceRows(QVector<int> sourceRows);
    void applyRowChanges(QVector<int> sourceRows);
    void dropUnnoticedRows(int first, int last);

    Host& m_host;
    // The model's removals are renumbered lazily: source row numbers in the order and the per-row state below are
    // those before the ranges in m_pendingRemovals until the next change.
    // The order in m_slots[m_front .. m_front + m_count): source rows, the rest free and never read. The arrays grow
    // ahead of the rows, so that no batch pays for moving them all to new memory.
    GrowAheadArray<int> m_slots { GrowAheadArray<int>::Pacing::ByDemand };
    int m_front = 0;
    int m_count = 0;
    GrowAheadArray<int> m_slotOfSource; // source row -> its slot, -1 hidden
    GrowAheadArray<int> m_tag;
    GrowAheadArray<char> m_keysValid;
    GrowAheadArray<QVariant> m_keys; // keyCount() per source row
    QVector<int> m_changedRows; // source rows repainted in the batch under way
    QVector<QPair<int, int>> m_pendingRemovals; // in announced order, the highest first
    // The view: rows below m_splitRow in slot m_front + row, the others in slot m_tailBase + row; m_viewRows rows in
    // all. Outside a batch m_splitRow is m_count and m_tailBase m_front.
    int m_splitRow = 0;
    int m_tailBase = 0;
    int m_viewRows = 0;
    QVector<bool> m_keyAscending;
    bool m_sorted = false;
    bool m_descending = false;
    bool m_repaintsDeferred = false;
    bool m_logComparisons = false;
};
