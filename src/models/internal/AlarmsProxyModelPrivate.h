#pragma once

#include "AlarmsModelColumn.h"
#include "AlarmsProxyRows.h"
#include "ProxyModelConfiguration.h"
#include "QuickCellFilter.h"
#include "SortingColumn.h"
#include "SourceAndFilter.h"

#include <QList>
#include <QMap>
#include <QModelIndex>
#include <QPointer>
#include <QScopedPointer>
#include <QSharedPointer>
#include <QVector>

#include <memory>

class AlarmInstance;
class AlarmViewColumn;
class AlarmsModel;
class AlarmsProxyModel;
class FilterStatistics;
class GroupingAlarmsProxyModel;
class UserSettings;

// The state of one AlarmsProxyModel, out of its installed header, and the protected side of the proxy's bases that
// its row handlers use.
// Ownership: the shared model is shared with the other consumers; the counter and the row handler are owned; the
// grouping model is owned by the proxy (deleted with it or when grouping ends) and owns the inner proxy. Column
// definitions and sort keys are shared with the user settings they came from or were handed to.
class AlarmsProxyModelPrivate
{
public:
    using AlarmPtr = QSharedPointer<AlarmInstance>;
    using ColumnPtr = QSharedPointer<AlarmsModelColumn>;

    AlarmsProxyModelPrivate(AlarmsProxyModel* proxy, const ProxyModelConfiguration& configuration);
    ~AlarmsProxyModelPrivate();

    // ---- filtering ----
    // Whether the system test applies: online, not connected to data points.
    bool checksSystems() const;
    // The structured filter, then the quick filter over the visible columns.
    bool passesRules(const AlarmPtr& alarm) const
    {
        return (structuredFilter.isNull() || structuredFilter->alarmMatches(alarm))
            && (quickFilter.isEmpty() || quickFilterMatches(alarm));
    }
    bool quickFilterMatches(const AlarmPtr& alarm) const;
    // The visible columns are looked up once per pass, not once per row.
    void beginFilterPass();
    void endFilterPass() { quickColumnsValid = false; }

    // ---- columns ----
    // The configuration's columns in the order of the user settings, then the old-value columns.
    void buildModelColumns(const UserSettings& settings);
    void placeColumnsUpTo(QList<ColumnPtr>& pending, const QSharedPointer<AlarmViewColumn>& user,
        const QList<QSharedPointer<AlarmViewColumn>>& remaining);
    void addOldValueColumns();

    // ---- the proxy's protected side ----
    QModelIndex createIndex(int row, int column) const;
    void beginResetModel();
    void endResetModel();
    void beginRemoveRows(int first, int last);
    void endRemoveRows();
    void beginInsertRows(int first, int last);
    void endInsertRows();
    QModelIndexList persistentIndexList() const;
    void changePersistentIndexList(const QModelIndexList& from, const QModelIndexList& to);
    void baseInvalidateFilter();
    bool logsDebug() const;

    AlarmsProxyModel* const q;
    QPointer<GroupingAlarmsProxyModel> groupingModel; // null while grouping is off
    QPointer<AlarmsProxyModel> innerProxy; // set in the outer proxy of a chain only
    QSharedPointer<AlarmsModel> model;
    ProxyModelConfiguration config;
    QScopedPointer<FilterStatistics> counter; // the proxy is its mirror
    std::unique_ptr<AlarmsProxyRows> rows;
    QVector<ColumnPtr> columns; // display order
    QMap<int, ColumnPtr> coloredColumns; // proxy column to column, for columns with a colour source
    QList<QSharedPointer<SortingColumn>> sort; // priority order
    QVector<int> proxyToSource; // per proxy column: the shared model's column or -1
    QVector<int> sourceToProxy; // per shared-model column: the first proxy column showing it or -1
    // The properties of the visible columns that the quick filter reads during one pass, each id looked up once.
    struct QuickColumn
    {
        int idNumber;
        bool old;
        bool systemName; // the same text for every alarm of a system
    };
    QVector<QuickColumn> quickColumns;
    // The quick filter's answer for the system name of the system last met in the pass.
    mutable int quickSystem = 0;
    mutable bool quickSystemKnown = false;
    mutable bool quickSystemMatches = false;
    QuickCellFilter quickFilter;
    SourceAndFilter structuredFilter;
    // The sort of the own row order over the shared model (-1 unsorted, -2 left for a moment to sort again).
    int ownSortColumn = -1;
    Qt::SortOrder ownSortOrder = Qt::AscendingOrder;
    bool singleRowPerPair = false;
    bool oldDataVisible = false;
    bool connectedToDps = false;
    bool quickColumnsValid = false;
};
