/*
 * Hands each row operation of the proxy to QSortFilterProxyModel, which keeps the mapping, sort
 * state and filter result itself, so this class holds nothing but a reference to the proxy's
 * private side. Calls name the base class explicitly because a plain virtual call would land in
 * the proxy's own override wherever it has one. Only the filter refresh, the full refresh and
 * mapping from the source differ from that pattern.
 */
#include "SortFilterProxyRows.h"

#include "AlarmsProxyModel.h"
#include "AlarmsProxyModelPrivate.h"
#include "GroupingAlarmsProxyModel.h"

int SortFilterProxyRows::rowCount(const QModelIndex& parent) const
{
    return d.q->QSortFilterProxyModel::rowCount(parent);
}

int SortFilterProxyRows::columnCount(const QModelIndex& parent) const
{
    return d.q->QSortFilterProxyModel::columnCount(parent);
}

bool SortFilterProxyRows::hasChildren(const QModelIndex& parent) const
{
    return d.q->QSortFilterProxyModel::hasChildren(parent);
}

QModelIndex SortFilterProxyRows::index(int row, int column, const QModelIndex& parent) const
{
    return d.q->QSortFilterProxyModel::index(row, column, parent);
}

QModelIndex SortFilterProxyRows::parent(const QModelIndex& child) const
{
    return d.q->QSortFilterProxyModel::parent(child);
}

QModelIndex SortFilterProxyRows::sibling(int row, int column, const QModelIndex& index) const
{
    return d.q->QSortFilterProxyModel::sibling(row, column, index);
}

QVariant SortFilterProxyRows::headerData(int section, Qt::Orientation orientation, int role) const
{
    return d.q->QSortFilterProxyModel::headerData(section, orientation, role);
}

QModelIndex SortFilterProxyRows::mapToSource(const QModelIndex& proxyIndex) const
{
    return d.q->QSortFilterProxyModel::mapToSource(proxyIndex);
}

// Only the grouping tree's rows map back: over no model there is nothing to map.
QModelIndex SortFilterProxyRows::mapFromSource(const QModelIndex& sourceIndex) const
{
    return d.groupingModel ? d.q->QSortFilterProxyModel::mapFromSource(sourceIndex) : QModelIndex();
}

void SortFilterProxyRows::sort(int column, Qt::SortOrder order)
{
    d.q->QSortFilterProxyModel::sort(column, order);
}

int SortFilterProxyRows::sortColumn() const
{
    return d.q->QSortFilterProxyModel::sortColumn();
}

Qt::SortOrder SortFilterProxyRows::sortOrder() const
{
    return d.q->QSortFilterProxyModel::sortOrder();
}

void SortFilterProxyRows::forgetSort()
{
    // Column -1 puts the rows back in source order, and sortColumn() then reports -1; the order
    // argument has no effect.
    d.q->QSortFilterProxyModel::sort(-1, Qt::AscendingOrder);
}

void SortFilterProxyRows::invalidateFilter()
{
    // QSortFilterProxyModel::invalidateFilter() is protected, so the call goes through the private
    // side instead of d.q.
    d.baseInvalidateFilter();
}

void SortFilterProxyRows::relayout()
{
    // Sorts and filters again, where invalidateFilter() only filters. It is not virtual in Qt, so
    // it needs no base class name.
    d.q->invalidate();
}

void SortFilterProxyRows::attach(QAbstractItemModel* source)
{
    d.q->QSortFilterProxyModel::setSourceModel(source);
}
