#pragma once

#include "AlarmIdent.h"
#include "AlarmMap.h"
#include "AlarmModelsExport.h"
#include "AlarmProp.h"
#include "AlarmsModelColumn.h"
#include "Constants.h"
#include "GroupingConfiguration.h"
#include "ProxyModelConfiguration.h"
#include "QuickCellFilter.h"
#include "SortingColumn.h"
#include "SourceAndFilter.h"
#include "SystemConnectionsControl.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QScopedPointer>
#include <QSharedPointer>
#include <QSortFilterProxyModel>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>

class AlarmInstance;
class AlarmsModel;
class AlarmsProxyModelPrivate;
struct AutoConnectionFilter;
class FilterStatistics;
class GroupingAlarmsProxyModel;
class ModelRowSelection;
class UserSettings;

// What one alarm view sees of the shared alarm model: the alarms of the systems (or data points) the view asked for,
// passing its structured filter and its quick filter over its visible columns, optionally one row per CAME/WENT pair;
// its own columns in the user's order with header sort marks; a multi-key sort with a stable tie-break by source row;
// and the collection of whole rows for export and acknowledgement. Its count-only FilterStatistics
// "internalCounter" counts the alarms of the view's systems regardless of the two filters (getTotalAlarmsCount),
// while getAlarmsCount counts the rows shown. The proxy's last filter decision for an alarm is written into the
// shared alarm's filter-match flag, which the live-value refresh reads.
//
// Rows: over the shared model the proxy keeps its own row order (the base class's mapping stays unused) and takes a
// batch at once: the removals the model is about to announce in one pass, the rows of one insertion merged in one
// pass, and the repaints of a batch re-filtered and re-placed together at the batch end. Its own signals are still
// one removal or insertion per contiguous range of its rows, a layout change for rows that moved, and dataChanged
// for the repainted rows. Each shown row's sort values are read once and cached until the model announces a change
// of the row, so that a comparison never builds a display text; a sort key read through the partner of an alarm
// therefore follows the partner only when the alarm's own row is announced.
//
// Columns: the base class sees the first columnCount() columns of the shared model (filterAcceptsColumn), so its
// own bookkeeping, dataChanged ranges included, stays inside the proxy's columns; mapToSource and mapFromSource then
// translate each proxy column to the shared model's column of its property, with the column's value source
// (this, partner, CAME or WENT side) as the source index's internal id.
//
// A source-mode change moves the proxy to the shared model of the other mode, carrying over its systems and the
// colour counter.
//
// Grouping: user settings with grouping rules turn the view's proxy into the outer proxy of a chain: outer proxy
// (sorts, serves the view) -> GroupingAlarmsProxyModel (the tree of group rows) -> inner proxy (a copy of this one:
// filters, counts, holds the systems and is the shared model's consumer) -> shared model. The outer proxy accepts every
// row, shows the group column as view column 0 in front of its own columns, takes column count, flags and cells from
// the tree, sorts group rows by their rule's direction (compareGroupRows) and alarm rows by its sort keys, passes
// filter, system and count operations on to the inner proxy and re-emits its signals. Settings without rules dissolve
// the chain: the proxy registers again, takes over the inner proxy's filters, wishes and systems, and shows the shared
// model itself. The outer proxy keeps the base class's row handling: the tree shows a replaced alarm object until its
// row is announced, and announces the changed rows of a leaf in one range, so each announcement is sorted against
// rows in order. Only a sort key read through the partner of an alarm repainted in another range of the same batch
// can leave a row out of place until its next change.
//
// Calls inherited from QSortFilterProxyModel reach no row over the shared model, where the proxy keeps its own row
// order (the outer proxy of a grouping chain keeps the base class's row handling):
// - setFilterFixedString, setFilterRegExp, setFilterRegularExpression, setFilterWildcard, setFilterKeyColumn,
//   setFilterRole, setFilterCaseSensitivity and setRecursiveFilteringEnabled hide no row: filter with applyFilters,
//   setQuickFilter, setSingleRowPerPair and the system and data-point calls.
// - invalidate() neither filters nor sorts again: the rows follow the shared model's announcements, and each filter
//   or sort operation above re-filters or re-sorts by itself.
// - setDynamicSortFilter(false) does not stop the rows from following the model.
// - setSortCaseSensitivity and setSortLocaleAware change no order: sort values compare as stored, texts exactly.
// - setSortRole sorts nothing again: the rows keep the values read in the previous role until the sort keys are
//   set again (setSort, modifySort, applyUserSettings), while rows that arrive or change meanwhile are placed by
//   their values in the new role. Call setSort(getSort()) right after it.
// - sort(column, order) only makes the rows sort again by the keys of setSort and modifySort, whatever the column;
//   descending order reverses the whole order, ties included, and column -1 leaves the shared model's order.
//
// Threads: UI thread only; nothing is locked. The filter decision writes the shared alarm's flag without a lock.
// Ownership: the shared model is shared with the other consumers (a plain proxy, or the inner proxy of a chain, is
// its registered consumer); the internal counter is owned; the grouping model is owned (deleted with the proxy or
// when grouping ends) and owns the inner proxy; both have the proxy's parent as QObject parent. Column definitions
// and sort keys are shared with the user settings they came from or were handed to.
class ALARMMODELS_EXPORT AlarmsProxyModel : public QSortFilterProxyModel, public SystemConnectionsControl
{
    Q_OBJECT

public:
    // Which alarms of the selected rows go to acknowledgement. SingleAlarms and AllAlarms (what the view selected
    // its rows for is its own business) take each alarm suitable for acknowledgement alone; WholePairs takes each
    // selected alarm with its partner, marks an alarm whose partner is gone, and leaves out a CAME alarm that has no
    // partner.
    enum SelectionForAck { SingleAlarms = 0, AllAlarms = 1, WholePairs = 2 };

    // What one collection of row data carries through the walk over the view.
    struct AlarmCollectingParams
    {
        const ModelRowSelection* selection;
        bool forAcknowledgement;
        SelectionForAck kind;
        int role; // 0 display or 2 edit
        QList<QVariant> rows; // each a QVariantMap
        QMap<AlarmIdent, bool> collected; // identities taken, for acknowledgement
    };

    AlarmsProxyModel(const ProxyModelConfiguration& config, QObject* parent);
    // The inner proxy of a grouping chain, made from the outer one: same shared model (registered as a further
    // consumer), configuration, wishes and connected systems, filters and data-point state.
    explicit AlarmsProxyModel(const AlarmsProxyModel& outer);
    ~AlarmsProxyModel() override;

    // ---- filtering ----
    QString validateArchiveQueryParms(const QDateTime& start, const QDateTime& end) const;
    SourceAndFilter getStructuredFilter() const;
    void setQuickFilter(const QuickCellFilter& filter);
    const QuickCellFilter& getQuickFilter() const;
    void setSingleRowPerPair(bool on);
    bool isSingleRowPerPair() const;
    void setQueryFilterParams(const QString& key, const QStringList& values);
    void abortSourceQuery();

    // ---- systems and data points ----
    bool connectToSystem(const QString& system);
    void disconnectFromSystem(const QString& system);
    // False when the shared model refuses; then nothing changes.
    bool connectToDps(const QStringList& dpNames);
    bool disconnectFromDps();
    bool isConnectedToDps() const;
    bool isSystemToBeAutoConnected(const QString& system) const;
    const AutoConnectionFilter& getAutoConnectFilter() const;
    QStringList getConnectedSystems() const override;
    bool isSystemConnected(const QString& system) const override;
    bool addConnectedSystem(const QString& system) override;
    bool removeConnectedSystem(const QString& system) override;

    // ---- user settings ----
    // False with the first problem in error when the settings do not fit; then nothing changes.
    bool applyUserSettings(const UserSettings& settings, QString& error);
    void collectUserSettings(UserSettings& settings) const;
    GroupingConfiguration getGroupingConfiguration() const;

    // ---- counts and state ----
    int getAlarmsCount() const;
    int getTotalAlarmsCount() const;
    const FilterStatistics* getInternalCounter() const;
    Constants::SourceMode getSourceMode() const;
    Constants::SourceState getSourceState() const;
    QMap<QString, QVariant> getSourceStatistics() const;
    QSharedPointer<AlarmsModel> getAlarmsModel() const;
    bool isTreeModel() const;
    AlarmMap getAlarmMap() const;
    QSharedPointer<AlarmInstance> getAlarmByIdent(const AlarmIdent& ident) const;
    QVector<AlarmProp> getAlarmProperties() const;
    void debugPrintCounts() const;

    // ---- columns, cells and sorting ----
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    void setSourceModel(QAbstractItemModel* source) override;
    // The sort the view asked for last (the base class's while it shows the grouping tree).
    int sortColumn() const;
    Qt::SortOrder sortOrder() const;
    // The cell of an alarm in a proxy column, without an index.
    virtual QVariant data(const QSharedPointer<AlarmInstance>& alarm, int column, int role) const;

    bool colorUsedByCell(const QModelIndex& index, const AlarmsModelColumn& column, const QString& colorName) const;
    QSharedPointer<AlarmInstance> getAlarmAtRow(const QModelIndex& index) const;
    QVector<QSharedPointer<AlarmsModelColumn>> getColumnsDefinition(bool withGroupColumn) const;
    QMap<int, QSharedPointer<AlarmsModelColumn>> getColoredColumns() const;
    bool isColumnVisible(const AlarmsModelColumn& column) const;
    // False when unchanged.
    bool setOldDataVisibility(bool visible);
    bool isOldDataVisible() const;
    void modifyColumnVisibility(int column, bool visible);
    void modifyColumnWidth(int column, int width);
    // add: the column becomes one more key (or flips its key) instead of the only one.
    void modifySort(int column, bool add);
    void setSort(const QList<QSharedPointer<SortingColumn>>& sort);
    QList<QSharedPointer<SortingColumn>> getSort() const;

    // ---- rows for export and acknowledgement ----
    // role 0 (display) or 2 (edit); rows in the view's depth-first order. selection must not be null.
    QList<QVariant> getAllRowsData(int role, const ModelRowSelection* selection) const;
    // Each alarm once, oldest first (invalid times before valid ones), then by index.
    QList<QVariant> getForAcknowledgement(SelectionForAck kind, const ModelRowSelection* selection) const;

signals:
    void statsChanged(const FilterStatistics* stats);
    void filteredRowCountChanged(int count);
    void connectedSystemsChanged();
    void sourceStateChanged(Constants::SourceState state);
    void sourceCountsChanged(uint nArrived, uint nProcessed);

public slots:
    QString validateFilter(SourceAndFilter filter);
    QStringList applyFilters(SourceAndFilter filters, bool force);
    void clearFilters();
    static QString modelIndexToString(QModelIndex index);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool filterAcceptsColumn(int sourceColumn, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
    QString instanceTypeName() const override { return QStringLiteral("AlarmsProxyModel"); }
    // Over the shared model the own re-filter (the base class's otherwise): rows that leave, then rows that come.
    void invalidateFilter();

private slots:
    void filterResetModel();
    void filterRrowsInserted(const QModelIndex& parent, int first, int last);
    void filterRrowsRemoved(const QModelIndex& parent, int first, int last);
    void oldColumnSetHasChanged();
    void testSourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void groupSourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void testMyDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);

private:
    using AlarmPtr = QSharedPointer<AlarmInstance>;
    using ColumnPtr = QSharedPointer<AlarmsModelColumn>;

    friend class AlarmsProxyModelPrivate; // its state and its jobs, out of this header

    AlarmsProxyModel* innermost();
    const AlarmsProxyModel* innermost() const;
    bool alarmPassesFilters(const AlarmPtr& alarm) const;
    void setConnectedToDps(const QStringList& dpNames, bool on);
    QVariant getCellColorData(const QModelIndex& index, int role, const AlarmsModelColumn* colorSource) const;

    std::unique_ptr<AlarmsProxyModelPrivate> d;
};
