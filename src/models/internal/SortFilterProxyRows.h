#pragma once

#include "AlarmsProxyRows.h"

class AlarmsProxyModelPrivate;

// A proxy's rows as its base class, QSortFilterProxyModel, handles them: over the grouping tree in the outer proxy
// of a chain, or over no model.
// Ownership: made and owned by the proxy's private side.
class SortFilterProxyRows : public AlarmsProxyRows
{
public:
    explicit SortFilterProxyRows(AlarmsProxyModelPrivate& proxy)
        : d(proxy)
    {
    }

    int rowCount(const QModelIndex& parent) const override;
    int columnCount(const QModelIndex& parent) const override;
    bool hasChildren(const QModelIndex& parent) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    void sort(int column, Qt::SortOrder order) override;
    int sortColumn() const override;
    Qt::SortOrder sortOrder() const override;
    void forgetSort() override;
    void invalidateFilter() override;
    void relayout() override;
    void attach(QAbstractItemModel* source) override;
    void detach() override { }

private:
    AlarmsProxyModelPrivate& d;
};
