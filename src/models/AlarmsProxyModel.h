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
    const QuickCellFilter& getQuickFilter() const { return innermost()->m_quickFilter; }
    void setSingleRowPerPair(bool on);
    bool isSingleRowPerPair() const { return m_singleRowPerPair; }
    void setQueryFilterParams(const QString& key, const QStringList& values);
    void abortSourceQuery();

    // ---- systems and data points ----
    bool connectToSystem(const QString& system);
    void disconnectFromSystem(const QString& system);
    // False when the shared model refuses; then nothing changes.
    bool connectToDps(const QStringList& dpNames);
    bool disconnectFromDps();
    bool isConnectedToDps() const { return innermost()->m_connectedToDps; }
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
    const FilterStatistics* getInternalCounter() const { return innermost()->m_counter.data(); }
    Constants::SourceMode getSourceMode() const;
    Constants::SourceState getSourceState() const;
    QMap<QString, QVariant> getSourceStatistics() const;
    QSharedPointer<AlarmsModel> getAlarmsModel() const { return m_model; }
    bool isTreeModel() const { return !m_groupingModel.isNull(); }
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
    QMap<int, QSharedPointer<AlarmsModelColumn>> getColoredColumns() const { return innermost()->m_coloredColumns; }
    bool isColumnVisible(const AlarmsModelColumn& column) const;
    // False when unchanged.
    bool setOldDataVisibility(bool visible);
    bool isOldDataVisible() const { return m_oldDataVisible; }
    void modifyColumnVisibility(int column, bool visible);
    void modifyColumnWidth(int column, int width);
    // add: the column becomes one more key (or flips its key) instead of the only one.
    void modifySort(int column, bool add);
    void setSort(const QList<QSharedPointer<SortingColumn>>& sort);
    QList<QSharedPointer<SortingColumn>> getSort() const { return m_sort; }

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
    void sourceBatchCompleted();
    void sourceRowsChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void sourceRowsInserted(const QModelIndex& parent, int first, int last);
    void sourceRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last);
    void sourceRowsRemoved(const QModelIndex& parent, int first, int last);
    void sourceAboutToBeReset();
    void sourceReset();
    void sourceLayoutAboutToBeChanged();
    void sourceLayoutChanged();
    void testMyDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);

private:
    using AlarmPtr = QSharedPointer<AlarmInstance>;
    using ColumnPtr = QSharedPointer<AlarmsModelColumn>;

    // The shared model's signals this proxy follows: all of them when plain, those the inner proxy does not
    // re-emit when outer.
    void connectToModel();
    void disconnectModelSignals();
    void disconnectFromModel();
    // Counter, own row signals, registration, default columns and the shared model as source.
    void configureForFiltering();
    AlarmsProxyModel* innermost();
    const AlarmsProxyModel* innermost() const;
    // sourceRow: the row whose cached system to use, -1 for none.
    bool alarmPassesFilters(const AlarmPtr& alarm, int sourceRow = -1) const;
    // checkSystem: whether the system wishes apply (online, not connected to data points).
    bool alarmPassesFilters(const AlarmPtr& alarm, int sourceRow, bool checkSystem) const;
    bool quickFilterMatches(const AlarmPtr& alarm) const;
    void switchSourceMode(Constants::SourceMode mode);
    void setConnectedToDps(const QStringList& dpNames, bool on);
    bool validateColumnTitles(const UserSettings& settings, QString& error) const;
    bool validateUserSettings(const UserSettings& settings, QString& error) const;
    QString checkTitle(const QString& title) const;
    void applyUserSettingsWithoutGrouping(const UserSettings& settings);
    void applyUserSettingsWithGrouping(const UserSettings& settings);
    void buildGroupingChain(const UserSettings& settings);
    void dissolveGroupingChain();
    // The counters change hands with their mirrors and signals: the view's counter goes on counting in the proxy
    // that holds the view's systems.
    void exchangeCounters(AlarmsProxyModel* other);

    void buildIndexConversionRules(const UserSettings& settings);
    void buildModelColumns(const UserSettings& settings);
    void placeColumnsUpTo(QList<ColumnPtr>& pending, const QSharedPointer<AlarmViewColumn>& user,
        const QList<QSharedPointer<AlarmViewColumn>>& remaining);
    void addOldValueColumns();
    bool columnVisibilityDependsOnSourceMode() const;
    void rebuildColumnsFromCollectedSettings();
    void resort();
    // The base class's invalidate(), or the own full re-filter and re-sort inside one layout change.
    void relayout();
    int sortKeyPosition(const AlarmsModelColumn& column) const;
    QVariant getCellColorData(const QModelIndex& index, int role, const AlarmsModelColumn* colorSource) const;
    bool lessThanForSpecialSort(const QModelIndex& left, const QModelIndex& right) const;

    void collectRows(AlarmCollectingParams& params, const QModelIndex& parent, const QList<QVariant>& path) const;
    void collectForAcknowledgement(
        AlarmCollectingParams& params, const AlarmPtr& alarm, const QList<QVariant>& path) const;
    void addAlarmData(AlarmCollectingParams& params, const AlarmPtr& alarm, const QList<QVariant>& path, bool thisToAck,
        bool noPartnerData) const;
    static QString indicesToString(const QList<QVariant>& path);

    // ---- own row order over the shared model ----
    class BatchObserver;
    friend class BatchObserver;
    int sourceRowAt(int proxyRow) const;
    int proxyRowOf(int sourceRow) const;
    int flatRowCount() const;
    void applyPendingRemovals();
    void clearRowState();
    void resizeRowState(int sourceRows);
    bool acceptsSourceRow(int sourceRow);
    bool systemWished(int sourceRow, const AlarmPtr& alarm) const;
    void resetWishCache();
    void endFilterPass();
    void refreshKeySpec();
    void ensureKeys(int sourceRow);
    bool keysLess(int left, int right) const;
    bool rowBefore(int left, int right) const;
    void sortRows(QVector<int>& sourceRows) const;
    void rebuildOrder();
    void rebuildRowOfSource(int fromProxyRow);
    void shiftProxyRows(int fromProxyRow, int delta);
    void removeProxyRows(const QVector<int>& proxyRows);
    void insertSourceRows(QVector<int> sourceRows);
    void repositionSourceRows(QVector<int> sourceRows);
    void applyRowChanges(QVector<int> sourceRows);
    void beginLayoutChange(QModelIndexList& persistent, QVector<int>& persistentSource);
    void endLayoutChange(const QModelIndexList& persistent, const QVector<int>& persistentSource);
    void sortFlat(int column, Qt::SortOrder order);
    void rowsAboutToBeRemovedTogether(const QVector<int>& rows);
    void batchRepaintsBegin();

    QPointer<GroupingAlarmsProxyModel> m_groupingModel; // owned; null while grouping is off
    QPointer<AlarmsProxyModel> m_innerProxy; // owned by the grouping model; set in the outer proxy of a chain only
    QSharedPointer<AlarmsModel> m_model; // shared with the other consumers
    ProxyModelConfiguration m_config;
    QScopedPointer<FilterStatistics> m_counter; // owned; the proxy is its mirror
    QVector<ColumnPtr> m_columns; // display order
    QMap<int, ColumnPtr> m_coloredColumns; // proxy column to column, for columns with a colour source
    QList<QSharedPointer<SortingColumn>> m_sort; // priority order
    bool m_singleRowPerPair = false;
    bool m_oldDataVisible = false;
    bool m_connectedToDps = false;
    // Own row order, used while the source is the shared model (m_flat); source rows as the model numbers them,
    // except for the removals in m_pendingRemovals, which are applied in one pass before the next use.
    bool m_flat = false;
    std::unique_ptr<BatchObserver> m_observer; // owned; registered with the shared model while flat
    QVector<int> m_order; // proxy row -> source row
    // While a batch of ranges is announced: rows below m_splitRow come from *m_head, the others from
    // (*m_tail)[row + m_tailShift]; m_transitionRows rows in all. Null m_head: m_order alone.
    const QVector<int>* m_head = nullptr;
    const QVector<int>* m_tail = nullptr;
    int m_splitRow = 0;
    int m_tailShift = 0;
    int m_transitionRows = 0;
    // Per source row: the proxy row (-1 hidden), the system's slot in m_systemNames (-1
    // not looked up yet) and the cached sort values (m_keyCount each), kept until the model announces a change of
    // the row: a comparison then never reads or formats a property.
    QVector<int> m_rowOfSource;
    mutable QVector<int> m_systemSlot;
    QVector<char> m_keysValid;
    QVector<QVariant> m_keys;
    QVector<QPair<int, int>> m_pendingRemovals; // source ranges removed since the last pass, in announced order
    int m_keyCount = 0;
    QVector<ColumnPtr> m_keyColumns; // the sort keys' columns and directions the cached values were read for
    QVector<bool> m_keyAscending;
    bool m_logComparisons = false;
    // Systems by slot, so that filtering a row costs no name look-up; their wishes are asked once per pass.
    mutable QStringList m_systemNames;
    mutable QHash<QString, int> m_systemSlotOf;
    mutable QHash<qint64, int> m_slotOfSystemNumber; // only names the platform knew
    mutable QVector<signed char> m_slotWish; // per system slot: 1 wished, 0 not, -1 not asked yet in this pass
    // The visible columns the quick filter reads during one pass (not owned: m_columns holds them).
    QVector<const AlarmsModelColumn*> m_quickColumns;
    bool m_quickColumnsValid = false;
    bool m_repaintsDeferred = false;
    QVector<int> m_changedRows; // source rows repainted in the batch under way
    int m_flatSortColumn = -1;
    Qt::SortOrder m_flatSortOrder = Qt::AscendingOrder;
    QVector<int> m_proxyToSource; // per proxy column: the shared model's column or -1
    QVector<int> m_sourceToProxy; // per shared-model column: the first proxy column showing it or -1
    QuickCellFilter m_quickFilter;
    SourceAndFilter m_structuredFilter;
};
