#pragma once

#include <QModelIndex>
#include <QVariant>

// How a per-view proxy numbers its rows: its own order over the shared alarm model, or the base class's row handling
// over any other source (the grouping tree of a chain). The proxy's row operations go here; its columns are its own.
class AlarmsProxyRows
{
public:
    virtual ~AlarmsProxyRows() = default;

    virtual int rowCount(const QModelIndex& parent) const = 0;
    virtual int columnCount(const QModelIndex& parent) const = 0;
    virtual bool hasChildren(const QModelIndex& parent) const = 0;
    virtual QModelIndex index(int row, int column, const QModelIndex& parent) const = 0;
    virtual QModelIndex parent(const QModelIndex& child) const = 0;
    virtual QModelIndex sibling(int row, int column, const QModelIndex& index) const = 0;
    // Header sections that the proxy's own columns do not answer.
    virtual QVariant headerData(int section, Qt::Orientation orientation, int role) const = 0;
    // Rows only: the column stays the proxy's, to be translated by the proxy.
    virtual QModelIndex mapToSource(const QModelIndex& proxyIndex) const = 0;
    virtual QModelIndex mapFromSource(const QModelIndex& sourceIndex) const = 0;

    virtual void sort(int column, Qt::SortOrder order) = 0;
    virtual int sortColumn() const = 0;
    virtual Qt::SortOrder sortOrder() const = 0;
    // Leaves sorting for a moment, so that the next sort() runs again.
    virtual void forgetSort() = 0;
    // Rows that leave, then rows that come.
    virtual void invalidateFilter() = 0;
    // Every row filtered and sorted afresh inside one layout change.
    virtual void relayout() = 0;
    // The source comes (the rows arrive in one reset) or goes (they leave in one).
    virtual void attach(QAbstractItemModel* source) = 0;
    virtual void detach() = 0;
};
