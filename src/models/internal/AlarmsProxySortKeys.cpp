/*
 * Keeps a proxy's list of sort keys and orders rows by it. Changes of the list end in resort(),
 * which repaints the headers and calls the proxy's sort() with a different column number, so that
 * number says nothing about what is sorted. For each pair of rows lessThan() finds the two alarms,
 * has prepare() flatten the keys and lets compare() walk them until one differs. The flattened
 * keys hold raw column pointers, so they must not outlive the keys or a change of them.
 */
#include "AlarmsProxySortKeys.h"

#include "AlarmInstance.h"
#include "AlarmTimeTextOrder.h"
#include "AlarmsModel.h"
#include "AlarmsModelColumn.h"
#include "AlarmsProxyModel.h"
#include "AlarmsProxyModelPrivate.h"
#include "DateTimeText.h"
#include "GroupingAlarmsProxyModel.h"
#include "PropertyId.h"
#include "SortingColumn.h"
#include "VariantCompare.h"

#include <algorithm>

namespace {

const QString ascendingMark = QString(QChar(0x2191));
const QString descendingMark = QString(QChar(0x2193));

} // namespace

// Keys are matched to columns by title. With keys A, B: B without add leaves B alone, flipped; B
// with add keeps A, B and flips B in its place; C with add gives A, B, C. proxyColumn must be a
// valid index into d.columns.
void AlarmsProxySortKeys::modify(int proxyColumn, bool add)
{
    const QSharedPointer<AlarmsModelColumn>& definition = d.columns.at(proxyColumn);
    QSharedPointer<SortingColumn> found;
    for (const QSharedPointer<SortingColumn>& key : qAsConst(d.sort)) {
        if (key->getTitle() == definition->getTitle()) {
            found = key;
            break;
        }
    }
    if (found) {
        // Flips the shared object itself, so other holders of this key see the new direction too.
        found->flipSortOrder();
        if (!add) {
            d.sort = { found };
        }
    } else {
        const QSharedPointer<SortingColumn> key
            = QSharedPointer<SortingColumn>::create(d.q, definition->getTitle(), true);
        key->setModelColumn(definition);
        if (!add) {
            d.sort.clear();
        }
        d.sort.append(key);
    }
    resort();
}

// Keeps the given order and ties each key to the first column with its title. The list passed in
// must not be d.sort itself, which is emptied before the keys are read. With no usable key the
// list stays empty, and rows then fall back to source row order.
void AlarmsProxySortKeys::set(const QList<QSharedPointer<SortingColumn>>& keys)
{
    d.sort.clear();
    for (const QSharedPointer<SortingColumn>& key : keys) {
        const auto column = std::find_if(
            d.columns.cbegin(), d.columns.cend(), [&key](const QSharedPointer<AlarmsModelColumn>& candidate) {
                return candidate->getTitle() == key->getTitle();
            });
        if (column == d.columns.cend()) {
            MSG_WARNING(d.q) << "column not found for sort: '" << key->getTitle() << "'";
            continue;
        }
        key->setModelColumn(*column);
        d.sort.append(key);
    }
    resort();
}

// A change of the sort column is what makes the row handler sort again.
void AlarmsProxySortKeys::resort()
{
    // Raised before the signal and the sort, so that code they call directly already finds the new
    // revision.
    ++d.sortRevision;
    AlarmsProxyModel* q = d.q;
    const int columns = q->columnCount();
    if (columns > 0) {
        emit q->headerDataChanged(Qt::Horizontal, 0, columns - 1);
    }
    // Steps to the next column and wraps around: of 5 columns, 2 becomes 3 and 4 becomes 0; an
    // unsorted proxy (-1) goes to 0.
    int next = q->sortColumn() + 1;
    if (next >= columns) {
        next = 0;
    }
    if (next == q->sortColumn()) {
        // One column only: leave sorting for a moment so that the sort runs again.
        d.rows->forgetSort();
    }
    // Ascending whatever the keys say: each key carries its own direction, which a descending sort
    // would turn around once more.
    q->sort(next, Qt::AscendingOrder);
}

// Matches by id, source and old flag, not by title. Keys without a model column are passed over
// but still count, so the result is an index into d.sort, or -1.
int AlarmsProxySortKeys::keyPosition(const AlarmsModelColumn& column) const
{
    for (int i = 0; i < d.sort.size(); ++i) {
        const QSharedPointer<AlarmsModelColumn> sorted = d.sort.at(i)->getModelColumn();
        if (sorted && sorted->getId() == column.getId() && sorted->getSource() == column.getSource()
            && sorted->isOld() == column.isOld()) {
            return i;
        }
    }
    return -1;
}

// With keys A ascending and B descending, the headers read "↑ A" and "↓2 B": the first key goes
// without a number, later ones count from 2.
QString AlarmsProxySortKeys::headerText(const AlarmsModelColumn& column) const
{
    const int position = keyPosition(column);
    if (position < 0) {
        return column.getTitle();
    }
    QString text = d.sort.at(position)->isAscending() ? ascendingMark : descendingMark;
    if (position > 0) {
        text += QString::number(position + 1);
    }
    return text + QLatin1Char(' ') + column.getTitle();
}

bool AlarmsProxySortKeys::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const AlarmsProxyModel* q = d.q;
    MSG_DEBUG(q) << "comparing indices: " << AlarmsProxyModel::modelIndexToString(left) << " and "
                 << AlarmsProxyModel::modelIndexToString(right);
    // The tree's alarms are borrowed: a sort compares each row many times.
    const auto alarmAt = [this](const QModelIndex& index, QSharedPointer<AlarmInstance>& held) {
        if (d.groupingModel) {
            return d.groupingModel->borrowAlarmAtIndex(index);
        }
        held = d.model->getAlarmAtRow(index.row());
        return static_cast<const AlarmInstance*>(held.data());
    };
    // These keep the model's alarms alive while the raw pointers below are in use; with a grouping
    // tree they stay null.
    QSharedPointer<AlarmInstance> leftHeld;
    QSharedPointer<AlarmInstance> rightHeld;
    const AlarmInstance* leftAlarm = alarmAt(left, leftHeld);
    const AlarmInstance* rightAlarm = alarmAt(right, rightHeld);
    // Rows without an alarm come first. Two such rows must compare as equal, hence true only when
    // the right alarm exists; otherwise each would be less than the other and the sort would
    // break.
    if (!leftAlarm) {
        MSG_WARNING(q) << "not found alarm for left source index (" << left.row() << ", " << left.column() << ")";
        return rightAlarm != nullptr;
    }
    if (!rightAlarm) {
        MSG_WARNING(q) << "not found alarm for right source index (" << right.row() << ", " << right.column() << ")";
        return false;
    }
    if (!sortsByRole()) {
        return false; // alarms have no data in that role: all equal
    }
    // The tree keeps each row's time key: a sort reads one array instead of every alarm.
    qint64 leftKey = 0;
    qint64 rightKey = 0;
    // Both keys or none: when either row has no time key, compare() gets two null pointers and
    // reads the times from the alarms.
    const bool keys = d.groupingModel && d.groupingModel->getTimeKeyAtIndex(left, leftKey)
        && d.groupingModel->getTimeKeyAtIndex(right, rightKey);
    const int order
        = compare(prepare(), *leftAlarm, keys ? &leftKey : nullptr, *rightAlarm, keys ? &rightKey : nullptr);
    if (order != 0) {
        return order < 0;
    }
    MSG_DEBUG(q) << "Rows content is equal, comparing row numbers";
    return left.row() < right.row();
}

// Accepts 0 up to and including Qt::UserRole; -1 or Qt::UserRole + 1 are refused. prepare() relies
// on this when it casts the role to Qt::ItemDataRole.
bool AlarmsProxySortKeys::sortsByRole() const
{
    const int role = d.q->sortRole();
    return role >= 0 && role <= Qt::UserRole;
}

AlarmsProxySortKeys::Prepared AlarmsProxySortKeys::prepare() const
{
    const Qt::ItemDataRole role = static_cast<Qt::ItemDataRole>(d.q->sortRole());
    Prepared prepared;
    for (const QSharedPointer<SortingColumn>& key : qAsConst(d.sort)) {
        // Borrowed: a sort compares each row many times, and a copy costs two atomic operations.
        const QSharedPointer<AlarmsModelColumn>& column = key->getModelColumn();
        if (!column) {
            continue;
        }
        // The alarm time's display text is written on every read: its order comes from the time itself.
        const bool time = role == Qt::DisplayRole && column->getId() == PropertyId::AlarmTime;
        // In the display role an alarm time is read as Qt::EditRole with time set, and ownTime
        // only if its source is This. In any other role the same column is an ordinary value with
        // both flags false.
        prepared.append(PreparedKey { column.data(), time ? Qt::EditRole : role, time,
            time && column->getSource() == Constants::This, key->isAscending() });
    }
    return prepared;
}

// The sign already includes the direction: values 5 and 3 under a descending key give order > 0,
// so result is true and -1 puts the left alarm first. Callers must not reverse it again.
int AlarmsProxySortKeys::compare(const Prepared& keys, const AlarmInstance& leftAlarm, const qint64* leftTime,
    const AlarmInstance& rightAlarm, const qint64* rightTime) const
{
    const AlarmsProxyModel* q = d.q;
    for (const PreparedKey& key : keys) {
        const AlarmsModelColumn& column = *key.column;
        const auto valueOf = [&column, &key](const AlarmInstance& alarm) {
            return alarm.getProperty(column.getSource(), column.getId(), key.read, column.isOld());
        };
        // Serves the debug lines only; the order below never depends on this text.
        const auto text = [&key](const QVariant& value) {
            return key.time ? DateTimeText::format(value.toDateTime()) : value.toString();
        };
        int order = 0;
        // The quick way needs a usable key on both sides. A single ByText sends the pair to the
        // branch below, which compares the full times.
        if (key.ownTime && leftTime && rightTime && *leftTime != AlarmTimeTextOrder::ByText
            && *rightTime != AlarmTimeTextOrder::ByText) {
            MSG_DEBUG(q) << "comapring for " << column.getId() << " (" << static_cast<int>(column.getSource())
                         << "): " << text(valueOf(leftAlarm)) << " and " << text(valueOf(rightAlarm));
            order = AlarmTimeTextOrder::compareKeys(*leftTime, *rightTime);
        } else {
            const QVariant leftValue = valueOf(leftAlarm);
            const QVariant rightValue = valueOf(rightAlarm);
            MSG_DEBUG(q) << "comapring for " << column.getId() << " (" << static_cast<int>(column.getSource())
                         << "): " << text(leftValue) << " and " << text(rightValue);
            order = key.time ? AlarmTimeTextOrder::compare(leftValue.toDateTime(), rightValue.toDateTime())
                             : VariantCompare::compare(leftValue, rightValue);
        }
        if (order != 0) {
            const bool result = key.ascending ? order < 0 : order > 0;
            MSG_DEBUG(q) << "     not equal, result is " << result;
            return result ? -1 : 1;
        }
    }
    return 0;
}
