#include "AlarmsProxySortKeys.h"

#include "AlarmInstance.h"
#include "AlarmsModel.h"
#include "AlarmsModelColumn.h"
#include "AlarmsProxyModel.h"
#include "AlarmsProxyModelPrivate.h"
#include "GroupingAlarmsProxyModel.h"
#include "SortingColumn.h"
#include "VariantCompare.h"

#include <algorithm>

namespace {

const QString ascendingMark = QString(QChar(0x2191));
const QString descendingMark = QString(QChar(0x2193));

} // namespace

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
    AlarmsProxyModel* q = d.q;
    const int columns = q->columnCount();
    if (columns > 0) {
        emit q->headerDataChanged(Qt::Horizontal, 0, columns - 1);
    }
    int next = q->sortColumn() + 1;
    if (next >= columns) {
        next = 0;
    }
    if (next == q->sortColumn()) {
        // One column only: leave sorting for a moment so that the sort runs again.
        d.rows->forgetSort();
    }
    q->sort(next, Qt::AscendingOrder);
}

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
    const auto alarmAt = [this](const QModelIndex& index) {
        return d.groupingModel ? d.groupingModel->getAlarmAtIndex(index) : d.model->getAlarmAtRow(index.row());
    };
    const QSharedPointer<AlarmInstance> leftAlarm = alarmAt(left);
    const QSharedPointer<AlarmInstance> rightAlarm = alarmAt(right);
    if (!leftAlarm) {
        MSG_WARNING(q) << "not found alarm for left source index (" << left.row() << ", " << left.column() << ")";
        return !rightAlarm.isNull();
    }
    if (!rightAlarm) {
        MSG_WARNING(q) << "not found alarm for right source index (" << right.row() << ", " << right.column() << ")";
        return false;
    }
    if (q->sortRole() < 0 || q->sortRole() > Qt::UserRole) {
        return false; // alarms have no data in that role: all equal
    }
    const Qt::ItemDataRole role = static_cast<Qt::ItemDataRole>(q->sortRole());
    for (const QSharedPointer<SortingColumn>& key : qAsConst(d.sort)) {
        const QSharedPointer<AlarmsModelColumn> column = key->getModelColumn();
        if (!column) {
            continue;
        }
        const QVariant leftValue = leftAlarm->getProperty(column->getSource(), column->getId(), role, column->isOld());
        const QVariant rightValue
            = rightAlarm->getProperty(column->getSource(), column->getId(), role, column->isOld());
        MSG_DEBUG(q) << "comapring for " << column->getId() << " (" << static_cast<int>(column->getSource())
                     << "): " << leftValue.toString() << " and " << rightValue.toString();
        const int order = VariantCompare::compare(leftValue, rightValue);
        if (order != 0) {
            const bool result = key->isAscending() ? order < 0 : order > 0;
            MSG_DEBUG(q) << "     not equal, result is " << result;
            return result;
        }
    }
    MSG_DEBUG(q) << "Rows content is equal, comparing row numbers";
    return left.row() < right.row();
}
