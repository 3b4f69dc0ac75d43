#include "AlarmsProxyRowOrder.h"

#include "VariantCompare.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Free slots at each end of the order when it is laid out afresh, at least.
const int rowOrderMinimumRoom = 256;

// Free slots at each end when the order is laid out afresh: room for the rows of many batches to come.
int roomFor(int rows)
{
    return qMax(rows / 4, rowOrderMinimumRoom);
}

template <typename T> int threeWay(const QVariant& left, const QVariant& right)
{
    const T& l = *static_cast<const T*>(left.constData());
    const T& r = *static_cast<const T*>(right.constData());
    return l < r ? -1 : (r < l ? 1 : 0);
}

// VariantCompare's order; two values of one of the usual key types (times are
// kept as whole numbers) compare without its conversions.
int compareKeys(const QVariant& left, const QVariant& right)
{
    const int type = left.userType();
    if (type == right.userType()) {
        switch (type) {
        case QMetaType::Int:
            return threeWay<int>(left, right);
        case QMetaType::LongLong:
            return threeWay<qlonglong>(left, right);
        case QMetaType::QString: {
            const int order = static_cast<const QString*>(left.constData())
                                  ->compare(*static_cast<const QString*>(right.constData()), Qt::CaseSensitive);
            return order < 0 ? -1 : (order > 0 ? 1 : 0);
        }
        default:
            break;
        }
    }
    return VariantCompare::compare(left, right);
}

} // namespace

AlarmsProxyRowOrder::AlarmsProxyRowOrder(Host& host)
    : m_host(host)
{
}

// ---------------------------------------------------------------------------------------------------------------------
// The view

int AlarmsProxyRowOrder::sourceRowAt(int proxyRow) const
{
    Q_ASSERT(proxyRow >= 0 && proxyRow < rowCount());
    return modelRow(m_slots.at(proxyRow < m_splitRow ? m_front + proxyRow : m_tailBase + proxyRow));
}

int AlarmsProxyRowOrder::proxyRowOf(int sourceRow) const
{
    const int stored = storedRow(sourceRow);
    if (stored < 0 || stored >= m_slotOfSource.size()) {
        return -1;
    }
    const int slot = m_slotOfSource.at(stored);
    if (slot < 0) {
        return -1;
    }
    const int head = slot - m_front;
    if (head >= 0 && head < m_splitRow) {
        return head;
    }
    const int tail = slot - m_tailBase;
    return tail >= m_splitRow && tail < m_viewRows ? tail : -1;
}

int AlarmsProxyRowOrder::sourceRows() const
{
    int removed = 0;
    for (const QPair<int, int>& range : m_pendingRemovals) {
        removed += qMax(qMin(range.second, m_slotOfSource.size() - 1) - qMax(range.first, 0) + 1, 0);
    }
    return m_slotOfSource.size() - removed;
}

// The pending ranges come from the highest down, each below the one before:
// their numbers hold before any of them.
int AlarmsProxyRowOrder::storedRow(int sourceRow) const
{
    if (sourceRow < 0) {
        return -1;
    }
    int stored = sourceRow;
    for (int i = m_pendingRemovals.size() - 1; i >= 0; --i) {
        const QPair<int, int>& range = m_pendingRemovals.at(i);
        if (stored >= range.first) {
            stored += range.second - range.first + 1;
        }
    }
    return stored;
}

int AlarmsProxyRowOrder::modelRow(int storedRow) const
{
    if (storedRow < 0) {
        return -1;
    }
    int row = storedRow;
    for (const QPair<int, int>& range : m_pendingRemovals) {
        if (storedRow > range.second) {
            row -= range.second - range.first + 1;
        } else if (storedRow >= range.first) {
            return -1;
        }
    }
    return row;
}

// The model removed these ranges since the last change; their rows left the
// view before. The per-row state above the lowest removed row moves down in
// blocks; the sort values move as bytes (QVariant is relocatable), so that a
// batch costs a copy of the state rather than a move of every value.
void AlarmsProxyRowOrder::applyPendingRemovals()
{
    Q_ASSERT(m_splitRow == m_count);
    const int rows = m_slotOfSource.size();
    const int keyCount = m_keyAscending.size();
    const int lowest = qMax(m_pendingRemovals.last().first, 0);
    // The changed rows keep their alarms: their new numbers while the ranges still tell them.
    int kept = 0;
    for (const int changed : qAsConst(m_changedRows)) {
        const int renumbered = changed < rows ? modelRow(changed) : -1;
        if (renumbered >= 0) {
            m_changedRows[kept++] = renumbered;
        }
    }
    m_changedRows.resize(kept);
    int next = lowest;
    int row = lowest;
    int* const slotOfSource = m_slotOfSource.data();
    int* const tag = m_tag.data();
    char* const keysValid = m_keysValid.data();
    QVariant* const keys = m_keys.data();
    // The rows up to end keep their state, moved down in one block.
    auto keep = [&](int end) {
        if (row >= end) {
            return;
        }
        if (next != row) {
            std::copy(slotOfSource + row, slotOfSource + end, slotOfSource + next);
            std::copy(tag + row, tag + end, tag + next);
            std::copy(keysValid + row, keysValid + end, keysValid + next);
            std::memmove(static_cast<void*>(keys + next * keyCount), static_cast<const void*>(keys + row * keyCount),
                sizeof(QVariant) * size_t((end - row) * keyCount));
        }
        next += end - row;
        row = end;
    };
    for (int i = m_pendingRemovals.size() - 1; i >= 0; --i) {
        const QPair<int, int>& range = m_pendingRemovals.at(i);
        keep(qMin(qMax(range.first, row), rows));
        const int end = qMin(range.second + 1, rows);
        for (; row < end; ++row) {
            Q_ASSERT(slotOfSource[row] < 0);
            // Its values go now: the block moved over it next takes their bytes.
            std::fill(keys + row * keyCount, keys + (row + 1) * keyCount, QVariant());
        }
    }
    keep(rows);
    m_pendingRemovals.clear();
    // The bytes left behind belong to the values moved down: made empty without being destroyed.
    for (QVariant* value = keys + next * keyCount; value != keys + rows * keyCount; ++value) {
        new (value) QVariant();
    }
    m_slotOfSource.resize(next);
    m_tag.resize(next);
    m_keysValid.resize(next);
    m_keys.resize(next * keyCount);
    for (int moved = lowest; moved < next; ++moved) {
        const int slot = slotOfSource[moved];
        if (slot >= 0) {
            m_slots[slot] = moved;
        }
    }
    Q_ASSERT(isConsistent());
}

// On the stored numbers: the model's pending removals keep their order, and
// their rows must be hidden.
bool AlarmsProxyRowOrder::isConsistent() const
{
    const int rows = m_slotOfSource.size();
    if (m_splitRow != m_count || m_tailBase != m_front || m_viewRows != m_count || m_front < 0
        || m_front + m_count > m_slots.size() || m_tag.size() != rows || m_keysValid.size() != rows
        || m_keys.size() != rows * m_keyAscending.size()) {
        return false;
    }
    int shown = 0;
    for (int row = 0; row < rows; ++row) {
        const int slot = m_slotOfSource.at(row);
        if (slot == -1) {
            continue;
        }
        if (slot < m_front || slot >= m_front + m_count || m_slots.at(slot) != row) {
            return false;
        }
        ++shown;
    }
    if (shown != m_count) {
        return false;
    }
    for (const QPair<int, int>& range : m_pendingRemovals) {
        for (int row = qMax(range.first, 0); row <= range.second && row < rows; ++row) {
            if (m_slotOfSource.at(row) >= 0) {
                return false;
            }
        }
    }
    for (int slot = m_front + 1; slot < m_front + m_count; ++slot) {
        if (!rowBefore(m_slots.at(slot - 1), m_slots.at(slot), false)) {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------------
// Sorting

void AlarmsProxyRowOrder::setSortKeys(const QVector<bool>& ascending)
{
    settle();
    m_keyAscending = ascending;
    m_keysValid.fill(0, m_slotOfSource.size());
    m_keys.clear();
    m_keys.resize(m_slotOfSource.size() * m_keyAscending.size());
}

void AlarmsProxyRowOrder::setSorted(bool sorted, Qt::SortOrder order)
{
    m_sorted = sorted;
    m_descending = order == Qt::DescendingOrder;
}

void AlarmsProxyRowOrder::ensureKeys(int sourceRow)
{
    if (m_keysValid.at(sourceRow)) {
        return;
    }
    m_keysValid[sourceRow] = 1;
    const int keyCount = m_keyAscending.size();
    if (keyCount > 0) {
        m_host.readSortKeys(sourceRow, m_keys.data() + sourceRow * keyCount);
    }
}

// The row comparison on cached values: the keys in order, then the source rows.
bool AlarmsProxyRowOrder::keysLess(int left, int right, bool log) const
{
    const int keyCount = m_keyAscending.size();
    const QVariant* leftKeys = m_keys.constData() + left * keyCount;
    const QVariant* rightKeys = m_keys.constData() + right * keyCount;
    for (int key = 0; key < keyCount; ++key) {
        const int order = compareKeys(leftKeys[key], rightKeys[key]);
        if (log) {
            m_host.logKeyComparison(key, leftKeys[key], rightKeys[key]);
        }
        if (order != 0) {
            const bool result = m_keyAscending.at(key) ? order < 0 : order > 0;
            if (log) {
                m_host.logComparisonResult(key, result);
            }
            return result;
        }
    }
    if (log) {
        m_host.logComparisonResult(-1, left < right);
    }
    return left < right;
}

bool AlarmsProxyRowOrder::rowBefore(int left, int right) const
{
    return rowBefore(left, right, m_logComparisons);
}

bool AlarmsProxyRowOrder::rowBefore(int left, int right, bool log) const
{
    if (!m_sorted) {
        return left < right; // the model's order
    }
    return m_descending ? keysLess(right, left, log) : keysLess(left, right, log);
}

void AlarmsProxyRowOrder::sortRows(int* first, int* last) const
{
    std::sort(first, last, [this](int left, int right) { return rowBefore(left, right); });
}

// ---------------------------------------------------------------------------------------------------------------------
// Whole passes

void AlarmsProxyRowOrder::clear()
{
    Q_ASSERT(m_splitRow == m_count);
    m_slots.clear();
    m_front = 0;
    m_count = 0;
    settleView();
    m_slotOfSource.clear();
    m_tag.clear();
    m_keysValid.clear();
    m_keys.clear();
    m_changedRows.clear();
    m_pendingRemovals.clear();
    m_repaintsDeferred = false;
}

void AlarmsProxyRowOrder::rebuild()
{
    clear();
    const int rows = m_host.sourceRowCount();
    m_slotOfSource.fill(-1, rows);
    m_tag.fill(-1, rows);
    m_keysValid.fill(0, rows);
    m_keys.resize(rows * m_keyAscending.size());
    QVector<int> order;
    order.reserve(rows);
    m_host.beginFilterPass();
    for (int row = 0; row < rows; ++row) {
        if (m_host.acceptsSourceRow(row)) {
            ensureKeys(row);
            order.append(row);
        }
    }
    m_host.endFilterPass();
    sortRows(order.begin(), order.end());
    placeOrder(order);
    Q_ASSERT(isConsistent());
}

void AlarmsProxyRowOrder::resort()
{
    settle();
    int* const first = m_slots.data() + m_front;
    for (int slot = m_front; slot < m_front + m_count; ++slot) {
        ensureKeys(m_slots.at(slot));
    }
    sortRows(first, first + m_count);
    takeSlots(m_front, m_front + m_count - 1);
    Q_ASSERT(isConsistent());
}

void AlarmsProxyRowOrder::placeOrder(const QVector<int>& order)
{
    m_slots.clear();
    m_slots.resizeForOverwrite(qMax(order.size() + 2 * roomFor(order.size()), m_slots.capacity()));
    m_front = (m_slots.size() - order.size()) / 2;
    m_count = order.size();
    std::copy(order.cbegin(), order.cend(), m_slots.begin() + m_front);
    settleView();
    takeSlots(m_front, m_front + m_count - 1);
    anticipateSlots();
}

// The inverse of the slots in [firstSlot, lastSlot], whose rows moved there.
void AlarmsProxyRowOrder::takeSlots(int firstSlot, int lastSlot)
{
    for (int slot = firstSlot; slot <= lastSlot; ++slot) {
        m_slotOfSource[m_slots.at(slot)] = slot;
    }
}

void AlarmsProxyRowOrder::settleView()
{
    m_splitRow = m_count;
    m_tailBase = m_front;
    m_viewRows = m_count;
}

// The slots an order of that many rows needs before it is laid out again:
// at each end an eighth of the rows (at least the minimum) still free.
int AlarmsProxyRowOrder::slotsNeeded(int rows)
{
    return rows + 2 * qMax(rows / 8, rowOrderMinimumRoom);
}

// Moving the order rewrites every row's slot: the free slots are shared out
// evenly between both ends, and the array grows (to a successor made ready
// ahead) only once both ends together run short, so that it happens seldom.
void AlarmsProxyRowOrder::reserveSlots(int front, int back)
{
    Q_ASSERT(m_splitRow == m_count);
    if (m_front >= front && m_slots.size() - m_front - m_count >= back) {
        return;
    }
    const int rows = front + m_count + back;
    if (m_slots.size() < slotsNeeded(rows)) {
        const int wanted = rows + 2 * roomFor(rows);
        m_slots.resizeForOverwrite(
            wanted <= m_slots.capacity() ? m_slots.capacity() : qMax(wanted, m_slots.nextCapacity()));
    }
    const int laidFront = front + (m_slots.size() - rows) / 2;
    int* const order = m_slots.data();
    std::memmove(order + laidFront, order + m_front, sizeof(int) * size_t(m_count));
    m_front = laidFront;
    settleView();
    takeSlots(m_front, m_front + m_count - 1);
}

void AlarmsProxyRowOrder::moveRows(int first, int last, int by)
{
    if (by == 0 || first >= last) {
        return;
    }
    int* const from = m_slots.data() + m_front;
    if (by > 0) {
        std::copy_backward(from + first, from + last, from + last + by);
    } else {
        std::copy(from + first, from + last, from + first + by);
    }
    takeSlots(m_front + first + by, m_front + last + by - 1);
}

// ---------------------------------------------------------------------------------------------------------------------
// Changes

// Each range is taken out while it is announced, the highest first. The rows
// between two ranges move once, to their final slots: towards the front by the
// number of rows removed above them, or towards the back by the number removed
// below them, whichever moves fewer rows; the view reads the rows below the
// range under way where they were.
//
//   rows  0 1 2 3 4 5 6 7 8       removed: 2, 6-7
//   c = 3 (all below move up)     after 6-7: 0 1 2 3 4 5 . . 8    after 2: . .
//   . 0 1 3 4 5 8 c = 1 (the top moves down)    after 6-7: 0 1 2 3 4 5 8 . .
//   after 2: . 0 1 3 4 5 8 . .
void AlarmsProxyRowOrder::removeProxyRows(const QVector<int>& proxyRows)
{
    if (proxyRows.isEmpty()) {
        return;
    }
    Q_ASSERT(std::is_sorted(proxyRows.cbegin(), proxyRows.cend()));
    Q_ASSERT(m_splitRow == m_count);
    const int rows = m_count;
    const int removed = proxyRows.size();
    int topFirst = removed - 1;
    while (topFirst > 0 && proxyRows.at(topFirst - 1) == proxyRows.at(topFirst) - 1) {
        --topFirst;
    }
    // The final order starts at slot m_front + shift. Each block between two
    // ranges moves by shift minus the rows removed below it: with shift = removed
    // the rows above the highest range stay, with shift = topFirst those right
    // below it.
    const int above = rows - 1 - proxyRows.last();
    const int belowTop = proxyRows.at(topFirst) - (topFirst > 0 ? proxyRows.at(topFirst - 1) + 1 : 0);
    const int shift = above < belowTop ? topFirst : removed;
    int blockEnd = rows;
    for (int last = removed - 1; last >= 0;) {
        int first = last;
        while (first > 0 && proxyRows.at(first - 1) == proxyRows.at(first) - 1) {
            --first;
        }
        m_host.beginRemoveRows(proxyRows.at(first), proxyRows.at(last));
        for (int i = first; i <= last; ++i) {
            const int source = m_slots.at(m_front + proxyRows.at(i));
            if (source >= 0) { // -1: gone from the model already
                m_slotOfSource[source] = -1;
            }
        }
        moveRows(proxyRows.at(last) + 1, blockEnd, shift - (last + 1));
        if (first == 0) {
            moveRows(0, proxyRows.first(), shift);
            m_front += shift;
            m_count = rows - removed;
            settleView();
        } else {
            m_splitRow = proxyRows.at(first);
            m_tailBase = m_front + shift - first;
            m_viewRows = rows - (removed - first);
        }
        m_host.endRemoveRows();
        blockEnd = proxyRows.at(first);
        last = first - 1;
    }
}

// Shown source rows that are not in the view yet, with their keys read. Merged
// in from the highest range down, as the base class announces them: the rows
// above a range move once, by the number of new rows below them, or, where
// fewer move so, the rows below the lowest range move towards the front by the
// size of that range.
void AlarmsProxyRowOrder::insertSourceRows(QVector<int> sourceRows)
{
    if (sourceRows.isEmpty()) {
        return;
    }
    Q_ASSERT(m_splitRow == m_count);
    sortRows(sourceRows.begin(), sourceRows.end());
    const int rows = m_count;
    const int added = sourceRows.size();
    auto before = [this](int left, int right) { return rowBefore(left, right); };
    // Each new row's final row: the old rows before it plus the new ones. The new rows come sorted and a flood's land
    // together (the newest at one end), so each is sought from the one before in steps that double: a few
    // comparisons for a row next to the last, log n for one far from it.
    QVector<int> at(added);
    const int* const order = m_slots.constData() + m_front;
    int position = 0;
    for (int i = 0; i < added; ++i) {
        const int row = sourceRows.at(i);
        int low = position;
        int step = 1;
        while (low + step <= rows && !rowBefore(row, order[low + step - 1])) {
            low += step;
            step *= 2;
        }
        position = int(std::upper_bound(order + low, order + qMin(low + step - 1, rows), row, before) - order);
        at[i] = position + i;
    }
    int lowestLast = 0;
    while (lowestLast + 1 < added && at.at(lowestLast + 1) == at.at(lowestLast) + 1) {
        ++lowestLast;
    }
    const int below = at.first();
    const int between = (lowestLast + 1 < added ? at.at(lowestLast + 1) - (lowestLast + 1) : rows) - below;
    // The final order starts shift slots before the order now.
    const int shift = below < between ? lowestLast + 1 : 0;
    reserveSlots(shift, added - shift);
    int blockEnd = rows;
    for (int last = added - 1; last >= 0;) {
        int first = last;
        while (first > 0 && at.at(first - 1) == at.at(first) - 1) {
            --first;
        }
        const int start = at.at(first) - first;
        m_host.beginInsertRows(start, start + last - first);
        moveRows(start, blockEnd, last + 1 - shift);
        if (first == 0) {
            moveRows(0, start, -shift);
        }
        const int base = m_front - shift;
        for (int i = first; i <= last; ++i) {
            m_slots[base + at.at(i)] = sourceRows.at(i);
            m_slotOfSource[sourceRows.at(i)] = base + at.at(i);
        }
        if (first == 0) {
            m_front = base;
            m_count = rows + added;
            settleView();
        } else {
            m_splitRow = start;
            m_tailBase = base + first;
            m_viewRows = rows + added - first;
        }
        m_host.endInsertRows();
        blockEnd = start;
        last = first - 1;
    }
    anticipateSlots();
}

// Shown rows whose sort values changed: taken out and merged back in place in
// one layout change; only the slots between the lowest and the highest place a
// moving row left or took are written again.
void AlarmsProxyRowOrder::repositionSourceRows(QVector<int> sourceRows)
{
    m_host.layoutAboutToBeChanged();
    const int end = m_front + m_count;
    int lowest = end;
    int highest = m_front - 1;
    for (const int row : qAsConst(sourceRows)) {
        const int slot = m_slotOfSource.at(row);
        lowest = qMin(lowest, slot);
        highest = qMax(highest, slot);
        m_slots[slot] = -1;
    }
    int kept = lowest;
    for (int slot = lowest; slot < end; ++slot) {
        if (m_slots.at(slot) >= 0) {
            m_slots[kept++] = m_slots.at(slot);
        }
    }
    sortRows(sourceRows.begin(), sourceRows.end());
    int out = end - 1;
    int staying = kept - 1;
    for (int next = sourceRows.size() - 1; next >= 0; --out) {
        if (staying >= m_front && rowBefore(sourceRows.at(next), m_slots.at(staying))) {
            m_slots[out] = m_slots.at(staying--);
        } else {
            highest = qMax(highest, out);
            lowest = qMin(lowest, out);
            m_slots[out] = sourceRows.at(next--);
        }
    }
    takeSlots(lowest, highest);
    m_host.layoutChanged();
}

// Rows the model repainted: re-filtered, re-read and re-placed together, as the
// base class would one by one.
void AlarmsProxyRowOrder::applyRowChanges(QVector<int> sourceRows)
{
    settle();
    std::sort(sourceRows.begin(), sourceRows.end());
    sourceRows.erase(std::unique(sourceRows.begin(), sourceRows.end()), sourceRows.end());
    QVector<int> leaving;
    QVector<int> entering;
    QVector<int> staying;
    m_host.beginFilterPass();
    for (const int row : qAsConst(sourceRows)) {
        if (row < 0 || row >= m_slotOfSource.size()) {
            continue;
        }
        const int slot = m_slotOfSource.at(row);
        m_keysValid[row] = 0;
        const bool accepted = m_host.acceptsSourceRow(row);
        if (slot >= 0 && !accepted) {
            leaving.append(slot - m_front);
        } else if (accepted) {
            ensureKeys(row);
            (slot >= 0 ? staying : entering).append(row);
        }
    }
    m_host.endFilterPass();
    std::sort(leaving.begin(), leaving.end());
    removeProxyRows(leaving);
    if (m_sorted && !staying.isEmpty()) {
        const int end = m_front + m_count;
        const bool inOrder = std::all_of(staying.cbegin(), staying.cend(), [this, end](int row) {
            const int slot = m_slotOfSource.at(row);
            return (slot == m_front || rowBefore(m_slots.at(slot - 1), row))
                && (slot + 1 >= end || rowBefore(row, m_slots.at(slot + 1)));
        });
        if (!inOrder) {
            repositionSourceRows(staying);
        }
    }
    insertSourceRows(entering);
    Q_ASSERT(isConsistent());
    if (staying.isEmpty()) {
        return;
    }
    QVector<int> repainted;
    repainted.reserve(staying.size());
    for (const int row : qAsConst(staying)) {
        repainted.append(m_slotOfSource.at(row) - m_front);
    }
    std::sort(repainted.begin(), repainted.end());
    for (int first = 0; first < repainted.size();) {
        int last = first;
        while (last + 1 < repainted.size() && repainted.at(last + 1) == repainted.at(last) + 1) {
            ++last;
        }
        m_host.rowsRepainted(repainted.at(first), repainted.at(last));
        first = last + 1;
    }
}

void AlarmsProxyRowOrder::refilter()
{
    settle();
    QVector<int> leaving;
    QVector<int> entering;
    m_host.beginFilterPass();
    const int rows = m_slotOfSource.size();
    for (int row = 0; row < rows; ++row) {
        const int slot = m_slotOfSource.at(row);
        const bool accepted = m_host.acceptsSourceRowAgain(row, slot >= 0);
        if (accepted == (slot >= 0)) {
            continue;
        }
        if (slot >= 0) {
            leaving.append(slot - m_front);
        } else {
            ensureKeys(row);
            entering.append(row);
        }
    }
    m_host.endFilterPass();
    std::sort(leaving.begin(), leaving.end());
    removeProxyRows(leaving);
    insertSourceRows(entering);
    Q_ASSERT(isConsistent());
}

void AlarmsProxyRowOrder::rowsAboutToBeRemovedTogether(const QVector<int>& sourceRows)
{
    settle();
    QVector<int> proxyRows;
    for (const int row : sourceRows) {
        if (row >= 0 && row < m_slotOfSource.size() && m_slotOfSource.at(row) >= 0) {
            proxyRows.append(m_slotOfSource.at(row) - m_front);
        }
    }
    std::sort(proxyRows.begin(), proxyRows.end());
    removeProxyRows(proxyRows);
}

void AlarmsProxyRowOrder::sourceRowsAboutToBeRemoved(int first, int last)
{
    // The model announces ranges from the highest down, so the ranges noted
    // before do not move this one.
    if (!m_pendingRemovals.isEmpty() && last >= m_pendingRemovals.last().first) {
        settle();
    }
    QVector<int> proxyRows; // normally none: the model told the observer first
    for (int row = qMax(first, 0); row <= last && row < m_slotOfSource.size(); ++row) {
        if (m_slotOfSource.at(row) >= 0) {
            proxyRows.append(m_slotOfSource.at(row));
        }
    }
    if (proxyRows.isEmpty()) {
        return;
    }
    settle(); // the pending ranges lie above: the numbers of this one hold
    for (int& row : proxyRows) {
        row -= m_front;
    }
    std::sort(proxyRows.begin(), proxyRows.end());
    removeProxyRows(proxyRows);
}

void AlarmsProxyRowOrder::sourceRowsRemoved(int first, int last)
{
    if (!m_pendingRemovals.isEmpty() && last >= m_pendingRemovals.last().first) {
        settle();
    }
    for (int row = qMax(first, 0); row <= last && row < m_slotOfSource.size(); ++row) {
        if (m_slotOfSource.at(row) >= 0) {
            dropUnnoticedRows(first, last);
            return;
        }
    }
    m_pendingRemovals.append(qMakePair(first, last));
}

// Rows still shown here missed their advance notice (the view was made while
// the model announced them) and are gone from the model already: the order is
// renumbered at once, so that the rows around them still show the right alarms,
// and they leave with no source row.
void AlarmsProxyRowOrder::dropUnnoticedRows(int first, int last)
{
    settle();
    first = qMax(first, 0);
    last = qMin(last, m_slotOfSource.size() - 1);
    const int count = last - first + 1;
    const int keyCount = m_keyAscending.size();
    QVector<int> proxyRows;
    for (int row = first; row <= last; ++row) {
        if (m_slotOfSource.at(row) >= 0) {
            proxyRows.append(m_slotOfSource.at(row) - m_front);
        }
    }
    std::sort(proxyRows.begin(), proxyRows.end());
    for (int slot = m_front; slot < m_front + m_count; ++slot) {
        int& row = m_slots[slot];
        row = row > last ? row - count : (row >= first ? -1 : row);
    }
    m_slotOfSource.remove(first, count);
    m_tag.remove(first, count);
    m_keysValid.remove(first, count);
    m_keys.remove(first * keyCount, count * keyCount);
    int kept = 0;
    for (const int row : qAsConst(m_changedRows)) {
        if (row < first || row > last) {
            m_changedRows[kept++] = row > last ? row - count : row;
        }
    }
    m_changedRows.resize(kept);
    removeProxyRows(proxyRows);
    Q_ASSERT(isConsistent());
}

void AlarmsProxyRowOrder::sourceRowsInserted(int first, int last)
{
    settle();
    const int count = last - first + 1;
    const int rows = m_slotOfSource.size();
    const int keyCount = m_keyAscending.size();
    if (first < rows) {
        for (int slot = m_front; slot < m_front + m_count; ++slot) {
            int& row = m_slots[slot];
            row += row >= first ? count : 0;
        }
        for (int& row : m_changedRows) {
            row += row >= first ? count : 0;
        }
        m_slotOfSource.insert(first, count, -1);
        m_tag.insert(first, count, -1);
        m_keysValid.insert(first, count, 0);
        m_keys.insert(first * keyCount, count * keyCount, QVariant());
    } else {
        m_slotOfSource.resize(rows + count, -1);
        m_tag.resize(rows + count, -1);
        m_keysValid.resize(rows + count, 0);
        m_keys.resize((rows + count) * keyCount);
    }
    QVector<int> shown;
    m_host.beginFilterPass();
    for (int row = first; row <= last; ++row) {
        if (m_host.acceptsSourceRow(row)) {
            ensureKeys(row);
            shown.append(row);
        }
    }
    m_host.endFilterPass();
    insertSourceRows(shown);
    Q_ASSERT(isConsistent());
}

void AlarmsProxyRowOrder::sourceRowsChanged(int first, int last)
{
    settle();
    QVector<int> rows;
    rows.reserve(last - first + 1);
    for (int row = first; row <= last; ++row) {
        rows.append(row);
    }
    if (m_repaintsDeferred) {
        m_changedRows += rows;
    } else {
        applyRowChanges(rows);
    }
}

void AlarmsProxyRowOrder::batchCompleted()
{
    if (!m_repaintsDeferred) {
        return;
    }
    m_repaintsDeferred = false;
    QVector<int> rows;
    rows.swap(m_changedRows);
    applyRowChanges(rows);
}
