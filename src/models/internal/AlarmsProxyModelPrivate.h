#pragma once

#include "AlarmsModelColumn.h"
#include "AlarmsProxyLeafRanks.h"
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
class AlarmsModel;
class AlarmsProxyModel;
class FilterStatistics;
class GroupingAlarmsProxyModel;

// The state of one AlarmsProxyModel, out of its installed header, the link to the shared model's signals, and the
// protected side of the proxy's bases that its row handlers and its jobs (AlarmsProxyColumns, AlarmsProxySortKeys,
// AlarmsProxyUserSettings, AlarmsProxyGroupingChain) use.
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

    AlarmsProxyModelPrivate(const AlarmsProxyModelPrivate&) = delete;
    AlarmsProxyModelPrivate& operator=(const AlarmsProxyModelPrivate&) = delete;

    // The private side of another proxy (the inner or outer one of a chain).
    static AlarmsProxyModelPrivate& of(AlarmsProxyModel& proxy);
    static const AlarmsProxyModelPrivate& of(const AlarmsProxyModel& proxy);

    // ---- the shared model ----
    // The shared model's signals the proxy follows: all of them when plain, those the inner proxy does not re-emit
    // when outer.
    void connectToModel();
    void disconnectModelSignals();
    void disconnectFromModel();
    // Counter, own row signals, registration, default columns and the shared model as source.
    void configureForFiltering();
    // The grouping model's repaints go to the proxy's debug slot.
    void followGroupingModel(GroupingAlarmsProxyModel* grouping);
    // To the shared model of another mode, carrying over the systems (or leaving data-point mode) and the colour
    // counter. Without a model for the mode the proxy stays where it is.
    void switchSourceMode(Constants::SourceMode mode);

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
    // Forgets the wishes and the connected systems.
    void clearSystems();

    // ---- texts for logs ----
    // A valid source index that found no row of the proxy; kind "GROUP" or "FILTER".
    void warnUnmappedSourceIndex(const QModelIndex& source, const char* kind) const;
    // The debug line of a dataChanged the proxy sees; what: "src", "group src" or "my".
    QString dataChangedText(const char* what, const QModelIndex& topLeft, const QModelIndex& bottomRight) const;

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
    quint64 sortRevision = 0; // steps on with every change of the keys: their list, columns or directions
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
    // The outer proxy of a grouping chain: the order of the leaves it sorts whole.
    AlarmsProxyLeafRanks leafRanks;
};
