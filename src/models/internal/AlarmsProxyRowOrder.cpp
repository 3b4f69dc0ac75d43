#include "AlarmsProxyRowOrder.h"

#include "VariantCompare.h"

#include <algorithm>
#include <iterator>

namespace {

// Up to this many rows a batch is applied in place (binary search, one move of the order per range); above it the
// order is rebuilt in one pass.
const int rowOrderSmallBatch = 16;

template <typename T> int threeWay(const QVariant& left, const QVariant& right)
{
    const T& l = *static_cast<const T*>(left.constData());
    const T& r = *static_cast<const T*>(right.constData());
    return l < r ? -1 : (r < l ? 1 : 0);
}

// VariantCompare's order; two values of one of the usual key types (times are kept as whole numbers) compare without
// its conversions.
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
    settled();
    if (m_head) {
        return proxyRow < m_splitRow ? m_head->at(proxyRow) : m_tail->at(proxyRow + m_tailShift);
    }
    return m_order.at(proxyRow);
}

int AlarmsProxyRowOrder::proxyRowOf(int sourceRow) const
{
    settled();
    if (sourceRow < 0 || sourceRow >= m_rowOfSource.size()) {
        return -1;
    }
    if (m_head) {
        const int before = m_headRowOfSource.at(sourceRow);
        if (before >= 0 && before < m_splitRow) {
            return before;
        }
        const int after = m_rowOfSource.at(sourceRow) - m_tailShift;
        return after >= m_splitRow && after < m_transitionRows ? after : -1;
    }
    return m_rowOfSource.at(sourceRow);
}

// The model removed these ranges since the last pass; their rows left the view before. Renumber once.
void AlarmsProxyRowOrder::applyPendingRemovals() const
{
    if (m_pendingRemovals.isEmpty()) {
        return;
    }
    Q_ASSERT(!m_head);
    const int keyCount = m_keyAscending.size();
    if (m_pendingRemovals.size() <= rowOrderSmallBatch) {
        // In announced order, the highest first: each range's numbers still hold when it is applied.
        for (const QPair<int, int>& range : qAsConst(m_pendingRemovals)) {
            const int first = qMax(range.first, 0);
            const int count = qMin(range.second, m_rowOfSource.size() - 1) - first + 1;
            if (count <= 0) {
                continue;
            }
            m_rowOfSource.remove(first, count);
            m_tag.remove(first, count);
            m_keysValid.remove(first, count);
            m_keys.remove(first * keyCount, count * keyCount);
            for (int& row : m_order) {
                Q_ASSERT(row < first || row >= first + count);
                row -= row >= first ? count : 0;
            }
            QVector<int> changed;
            for (const int row : qAsConst(m_changedRows)) {
                if (row < first || row >= first + count) {
                    changed.append(row >= first ? row - count : row);
                }
            }
            m_changedRows = changed;
        }
        m_pendingRemovals.clear();
        Q_ASSERT(isConsistent());
        return;
    }
    const int rows = m_rowOfSource.size();
    QVector<int> newRow(rows, 0);
    for (const QPair<int, int>& range : qAsConst(m_pendingRemovals)) {
        for (int row = qMax(range.first, 0); row <= range.second && row < rows; ++row) {
            newRow[row] = -1;
        }
    }
    m_pendingRemovals.clear();
    int next = 0;
    for (int row = 0; row < rows; ++row) {
        if (newRow.at(row) < 0) {
            continue;
        }
        newRow[row] = next;
        if (next != row) {
            m_rowOfSource[next] = m_rowOfSource.at(row);
            m_tag[next] = m_tag.at(row);
            m_keysValid[next] = m_keysValid.at(row);
            for (int key = 0; key < keyCount; ++key) {
                m_keys[next * keyCount + key] = std::move(m_keys[row * keyCount + key]);
            }
        }
        ++next;
    }
    m_rowOfSource.resize(next);
    m_tag.resize(next);
    m_keysValid.resize(next);
    m_keys.resize(next * keyCount);
    for (int& row : m_order) {
        Q_ASSERT(newRow.at(row) >= 0);
        row = newRow.at(row);
    }
    QVector<int> changed;
    for (const int row : qAsConst(m_changedRows)) {
        if (row < rows && newRow.at(row) >= 0) {
            changed.append(newRow.at(row));
        }
    }
    m_changedRows = changed;
    Q_ASSERT(isConsistent());
}

bool AlarmsProxyRowOrder::isConsistent() const
{
    settled();
    if (m_head || m_tag.size() != m_rowOfSource.size() || m_keysValid.size() != m_rowOfSource.size()
        || m_keys.size() != m_rowOfSource.size() * m_keyAscending.size()) {
        return false;
    }
    int shown = 0;
    for (int row = 0; row < m_rowOfSource.size(); ++row) {
        const int proxyRow = m_rowOfSource.at(row);
        if (proxyRow < -1 || proxyRow >= m_order.size() || (proxyRow >= 0 && m_order.at(proxyRow) != row)) {
            return false;
        }
        shown += proxyRow >= 0 ? 1 : 0;
    }
    if (shown != m_order.size()) {
        return false;
    }
    for (int row = 1; row < m_order.size(); ++row) {
        if (!rowBefore(m_order.at(row - 1), m_order.at(row), false)) {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------------
// Sorting

void AlarmsProxyRowOrder::setSortKeys(const QVector<bool>& ascending)
{
    settled();
    m_keyAscending = ascending;
    m_keysValid.fill(0, m_rowOfSource.size());
    m_keys.clear();
    m_keys.resize(m_rowOfSource.size() * m_keyAscending.size());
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

void AlarmsProxyRowOrder::sortRows(QVector<int>& sourceRows) const
{
    std::sort(sourceRows.begin(), sourceRows.end(), [this](int left, int right) { return rowBefore(left, right); });
}

// ---------------------------------------------------------------------------------------------------------------------
// Whole passes

void AlarmsProxyRowOrder::clear()
{
    Q_ASSERT(!m_head);
    m_order.clear();
    m_rowOfSource.clear();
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
    m_rowOfSource.fill(-1, rows);
    m_tag.fill(-1, rows);
    m_keysValid.fill(0, rows);
    m_keys.resize(rows * m_keyAscending.size());
    m_order.reserve(rows);
    m_host.beginFilterPass();
    for (int row = 0; row < rows; ++row) {
        if (m_host.acceptsSourceRow(row)) {
            ensureKeys(row);
            m_order.append(row);
        }
    }
    m_host.endFilterPass();
    sortRows(m_order);
    rebuildRowOfSource(0);
    Q_ASSERT(isConsistent());
}

void AlarmsProxyRowOrder::resort()
{
    settled();
    for (const int row : qAsConst(m_order)) {
        ensureKeys(row);
    }
    sortRows(m_order);
    rebuildRowOfSource(0);
    Q_ASSERT(isConsistent());
}

// One sequential pass, cheaper than rewriting the entries of the rows that moved, which lie all over the table.
void AlarmsProxyRowOrder::shiftProxyRows(int fromProxyRow, int delta)
{
    for (int& row : m_rowOfSource) {
        row += row >= fromProxyRow ? delta : 0;
    }
}

void AlarmsProxyRowOrder::rebuildRowOfSource(int fromProxyRow)
{
    for (int row = qMax(fromProxyRow, 0); row < m_order.size(); ++row) {
        m_rowOfSource[m_order.at(row)] = row;
    }
}

// ---------------------------------------------------------------------------------------------------------------------
// Changes

// The order after is *tail; m_rowOfSource becomes its inverse from fromProxyRow on, the one before stays readable.
void AlarmsProxyRowOrder::beginTransition(const QVector<int>* tail)
{
    m_headRowOfSource = m_rowOfSource;
    m_head = &m_order;
    m_tail = tail;
    // Until the first range is announced, the view is the order before.
    m_splitRow = m_order.size();
    m_tailShift = 0;
    m_transitionRows = m_order.size();
}

void AlarmsProxyRowOrder::endTransition()
{
    m_head = nullptr;
    m_tail = nullptr;
    m_headRowOfSource = QVector<int>();
}

void AlarmsProxyRowOrder::removeProxyRows(const QVector<int>& proxyRows)
{
    if (proxyRows.isEmpty()) {
        return;
    }
    Q_ASSERT(std::is_sorted(proxyRows.cbegin(), proxyRows.cend()));
    const int rows = m_order.size();
    const int removed = proxyRows.size();
    if (removed <= rowOrderSmallBatch) {
        // A few rows: taken out of the order in place, the highest range first, so no range moves another.
        for (int last = removed - 1; last >= 0;) {
            int first = last;
            while (first > 0 && proxyRows.at(first - 1) == proxyRows.at(first) - 1) {
                --first;
            }
            m_host.beginRemoveRows(proxyRows.at(first), proxyRows.at(last));
            for (int i = first; i <= last; ++i) {
                m_rowOfSource[m_order.at(proxyRows.at(i))] = -1;
            }
            m_order.remove(proxyRows.at(first), last - first + 1);
            shiftProxyRows(proxyRows.at(last) + 1, -(last - first + 1));
            m_host.endRemoveRows();
            last = first - 1;
        }
        return;
    }
    QVector<int> remaining;
    remaining.reserve(rows - removed);
    for (int row = 0, next = 0; row < rows; ++row) {
        if (next < removed && proxyRows.at(next) == row) {
            ++next;
            continue;
        }
        remaining.append(m_order.at(row));
    }
    beginTransition(&remaining);
    for (const int row : proxyRows) {
        m_rowOfSource[m_order.at(row)] = -1;
    }
    for (int row = proxyRows.first(); row < remaining.size(); ++row) {
        m_rowOfSource[remaining.at(row)] = row;
    }
    // Ranges from the highest down: the rows below a range keep their numbers until it is announced.
    for (int last = removed - 1; last >= 0;) {
        int first = last;
        while (first > 0 && proxyRows.at(first - 1) == proxyRows.at(first) - 1) {
            --first;
        }
        m_host.beginRemoveRows(proxyRows.at(first), proxyRows.at(last));
        m_splitRow = proxyRows.at(first);
        m_tailShift = -first;
        m_transitionRows = rows - (removed - first);
        m_host.endRemoveRows();
        last = first - 1;
    }
    endTransition();
    m_order.swap(remaining);
}

// Shown source rows that are not in the view yet, with their keys read.
void AlarmsProxyRowOrder::insertSourceRows(QVector<int> sourceRows)
{
    if (sourceRows.isEmpty()) {
        return;
    }
    sortRows(sourceRows);
    const int rows = m_order.size();
    const int added = sourceRows.size();
    auto before = [this](int left, int right) { return rowBefore(left, right); };
    if (added <= rowOrderSmallBatch) {
        // A few rows: each found by binary search and put in place, the highest first, so none moves another.
        QVector<int> at(added);
        for (int i = 0; i < added; ++i) {
            at[i]
                = int(std::upper_bound(m_order.cbegin(), m_order.cend(), sourceRows.at(i), before) - m_order.cbegin());
        }
        for (int last = added - 1; last >= 0;) {
            int first = last;
            while (first > 0 && at.at(first - 1) == at.at(first)) {
                --first;
            }
            m_host.beginInsertRows(at.at(first), at.at(first) + last - first);
            m_order.insert(at.at(first), last - first + 1, 0);
            shiftProxyRows(at.at(first), last - first + 1);
            for (int i = first; i <= last; ++i) {
                m_order[at.at(first) + i - first] = sourceRows.at(i);
                m_rowOfSource[sourceRows.at(i)] = at.at(first) + i - first;
            }
            m_host.endInsertRows();
            last = first - 1;
        }
        return;
    }
    QVector<int> merged;
    merged.reserve(rows + added);
    QVector<int> positions;
    positions.reserve(added);
    int bits = 1;
    while ((1 << bits) < rows) {
        ++bits;
    }
    if (qint64(added) * bits < rows) {
        // Few rows into many: each one's place by binary search above the previous one's, the rest copied.
        auto from = m_order.cbegin();
        for (const int row : qAsConst(sourceRows)) {
            const auto at = std::upper_bound(from, m_order.cend(), row, before);
            std::copy(from, at, std::back_inserter(merged));
            positions.append(merged.size());
            merged.append(row);
            from = at;
        }
        std::copy(from, m_order.cend(), std::back_inserter(merged));
    } else {
        for (int old = 0, next = 0; old < rows || next < added;) {
            if (next < added && (old >= rows || rowBefore(sourceRows.at(next), m_order.at(old)))) {
                positions.append(merged.size());
                merged.append(sourceRows.at(next++));
            } else {
                merged.append(m_order.at(old++));
            }
        }
    }
    beginTransition(&merged);
    for (int row = positions.first(); row < merged.size(); ++row) {
        m_rowOfSource[merged.at(row)] = row;
    }
    // Ranges from the highest down, as the base class announces them: the rows below a range are not in yet.
    for (int last = added - 1; last >= 0;) {
        int first = last;
        while (first > 0 && positions.at(first - 1) == positions.at(first) - 1) {
            --first;
        }
        const int start = positions.at(first) - first;
        m_host.beginInsertRows(start, start + last - first);
        m_splitRow = start;
        m_tailShift = first;
        m_transitionRows = rows + added - first;
        m_host.endInsertRows();
        last = first - 1;
    }
    endTransition();
    m_order.swap(merged);
}

// Shown rows whose sort values changed: taken out and merged back in one layout change.
void AlarmsProxyRowOrder::repositionSourceRows(QVector<int> sourceRows)
{
    m_host.layoutAboutToBeChanged();
    QVector<char> moving(m_order.size(), 0);
    for (const int row : qAsConst(sourceRows)) {
        moving[m_rowOfSource.at(row)] = 1;
    }
    QVector<int> staying;
    staying.reserve(m_order.size() - sourceRows.size());
    for (int row = 0; row < m_order.size(); ++row) {
        if (!moving.at(row)) {
            staying.append(m_order.at(row));
        }
    }
    sortRows(sourceRows);
    QVector<int> merged;
    merged.reserve(m_order.size());
    std::merge(staying.cbegin(), staying.cend(), sourceRows.cbegin(), sourceRows.cend(), std::back_inserter(merged),
        [this](int left, int right) { return rowBefore(left, right); });
    m_order.swap(merged);
    rebuildRowOfSource(0);
    m_host.layoutChanged();
}

// Rows the model repainted: re-filtered, re-read and re-placed together, as the base class would one by one.
void AlarmsProxyRowOrder::applyRowChanges(QVector<int> sourceRows)
{
    settled();
    std::sort(sourceRows.begin(), sourceRows.end());
    sourceRows.erase(std::unique(sourceRows.begin(), sourceRows.end()), sourceRows.end());
    QVector<int> leaving;
    QVector<int> entering;
    QVector<int> staying;
    m_host.beginFilterPass();
    for (const int row : qAsConst(sourceRows)) {
        if (row < 0 || row >= m_rowOfSource.size()) {
            continue;
        }
        const int proxyRow = m_rowOfSource.at(row);
        m_keysValid[row] = 0;
        const bool accepted = m_host.acceptsSourceRow(row);
        if (proxyRow >= 0 && !accepted) {
            leaving.append(proxyRow);
        } else if (accepted) {
            ensureKeys(row);
            (proxyRow >= 0 ? staying : entering).append(row);
        }
    }
    m_host.endFilterPass();
    std::sort(leaving.begin(), leaving.end());
    removeProxyRows(leaving);
    if (m_sorted && !staying.isEmpty()) {
        const int rows = m_order.size();
        const bool inOrder = std::all_of(staying.cbegin(), staying.cend(), [this, rows](int row) {
            const int proxyRow = m_rowOfSource.at(row);
            return (proxyRow == 0 || rowBefore(m_order.at(proxyRow - 1), row))
                && (proxyRow + 1 >= rows || rowBefore(row, m_order.at(proxyRow + 1)));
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
        repainted.append(m_rowOfSource.at(row));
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
    settled();
    QVector<int> leaving;
    QVector<int> entering;
    m_host.beginFilterPass();
    const int rows = m_rowOfSource.size();
    for (int row = 0; row < rows; ++row) {
        const int proxyRow = m_rowOfSource.at(row);
        const bool accepted = m_host.acceptsSourceRowAgain(row, proxyRow >= 0);
        if (accepted == (proxyRow >= 0)) {
            continue;
        }
        if (proxyRow >= 0) {
            leaving.append(proxyRow);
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
    settled();
    QVector<int> proxyRows;
    for (const int row : sourceRows) {
        if (row >= 0 && row < m_rowOfSource.size() && m_rowOfSource.at(row) >= 0) {
            proxyRows.append(m_rowOfSource.at(row));
        }
    }
    std::sort(proxyRows.begin(), proxyRows.end());
    removeProxyRows(proxyRows);
}

void AlarmsProxyRowOrder::sourceRowsAboutToBeRemoved(int first, int last)
{
    // The model announces ranges from the highest down, so the ranges noted before do not move this one.
    if (!m_pendingRemovals.isEmpty() && last >= m_pendingRemovals.last().first) {
        applyPendingRemovals();
    }
    QVector<int> proxyRows; // normally none: the model told the observer first
    for (int row = qMax(first, 0); row <= last && row < m_rowOfSource.size(); ++row) {
        if (m_rowOfSource.at(row) >= 0) {
            proxyRows.append(m_rowOfSource.at(row));
        }
    }
    if (proxyRows.isEmpty()) {
        return;
    }
    settled(); // the pending ranges lie above: the numbers of this one hold
    std::sort(proxyRows.begin(), proxyRows.end());
    removeProxyRows(proxyRows);
}

void AlarmsProxyRowOrder::sourceRowsRemoved(int first, int last)
{
    if (!m_pendingRemovals.isEmpty() && last >= m_pendingRemovals.last().first) {
        applyPendingRemovals();
    }
    for (int row = qMax(first, 0); row <= last && row < m_rowOfSource.size(); ++row) {
        if (m_rowOfSource.at(row) >= 0) {
            dropUnnoticedRows(first, last);
            return;
        }
    }
    m_pendingRemovals.append(qMakePair(first, last));
}

// Rows still shown here missed their advance notice (the view was made while the model announced them) and are gone
// from the model already: the order is renumbered at once, so that the rows around them still show the right
// alarms, and they leave with no source row.
void AlarmsProxyRowOrder::dropUnnoticedRows(int first, int last)
{
    settled();
    last = qMin(last, m_rowOfSource.size() - 1);
    const int count = last - first + 1;
    const int keyCount = m_keyAscending.size();
    QVector<int> proxyRows;
    for (int row = first; row <= last; ++row) {
        if (m_rowOfSource.at(row) >= 0) {
            proxyRows.append(m_rowOfSource.at(row));
        }
    }
    std::sort(proxyRows.begin(), proxyRows.end());
    for (int& row : m_order) {
        row = row > last ? row - count : (row >= first ? -1 : row);
    }
    m_rowOfSource.remove(first, count);
    m_tag.remove(first, count);
    m_keysValid.remove(first, count);
    m_keys.remove(first * keyCount, count * keyCount);
    QVector<int> changed;
    for (const int row : qAsConst(m_changedRows)) {
        if (row < first || row > last) {
            changed.append(row > last ? row - count : row);
        }
    }
    m_changedRows = changed;
    for (int end = proxyRows.size() - 1; end >= 0;) {
        int start = end;
        while (start > 0 && proxyRows.at(start - 1) == proxyRows.at(start) - 1) {
            --start;
        }
        m_host.beginRemoveRows(proxyRows.at(start), proxyRows.at(end));
        m_order.remove(proxyRows.at(start), end - start + 1);
        shiftProxyRows(proxyRows.at(end) + 1, -(end - start + 1));
        m_host.endRemoveRows();
        end = start - 1;
    }
    Q_ASSERT(isConsistent());
}

void AlarmsProxyRowOrder::sourceRowsInserted(int first, int last)
{
    settled();
    const int count = last - first + 1;
    const int rows = m_rowOfSource.size();
    const int keyCount = m_keyAscending.size();
    if (first < rows) {
        for (int& row : m_order) {
            row += row >= first ? count : 0;
        }
        for (int& row : m_changedRows) {
            row += row >= first ? count : 0;
        }
        m_rowOfSource.insert(first, count, -1);
        m_tag.insert(first, count, -1);
        m_keysValid.insert(first, count, 0);
        m_keys.insert(first * keyCount, count * keyCount, QVariant());
    } else {
        m_rowOfSource.resize(rows + count);
        m_tag.resize(rows + count);
        m_keysValid.resize(rows + count);
        m_keys.resize((rows + count) * keyCount);
        std::fill(m_rowOfSource.begin() + rows, m_rowOfSource.end(), -1);
        std::fill(m_tag.begin() + rows, m_tag.end(), -1);
        std::fill(m_keysValid.begin() + rows, m_keysValid.end(), 0);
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
    settled();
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
