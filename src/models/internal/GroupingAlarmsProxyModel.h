#pragma once

#include "AlarmModelsExport.h"
#include "AlarmsModelColumn.h"
#include "GroupModelUpdateBatch.h"
#include "GroupingConfiguration.h"
#include "GrowAheadArray.h"
#include "MsgLoggingProducer.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QMultiMap>
#include <QPointer>
#include <QScopedPointer>
#include <QSharedPointer>
#include <QVector>

class AlarmInstance;
class AlarmsProxyModel;
class AlarmsProxyModelGroup;

// The rows of one per-view proxy (the inner proxy of a grouping chain) as a tree: one level of group rows per
// grouping rule, the alarms as the rows of the deepest groups. Column 0 is the group column ("value: count" on group
// rows, empty on alarm rows); column c shows the inner proxy's column c - 1 of the alarm. Groups appear in the order
// their first alarm arrives and never move; the outer proxy sorts them, asking compareGroupRows. Internal to the
// library; exported only for the tests and benchmarks.
//
// The tree follows its source row by row: inserted rows become alarm rows or new groups, removed rows take every
// group they empty with them, a changed row moves to its new group or is repainted; the changed rows of one leaf are
// repainted in one range, so that a sorting view places them against each other. Changes are collected per group
// (GroupModelUpdateBatch), so each group gets one insertion or removal per contiguous range. The model keeps its own
// list of the source's alarms by row, with the leaf of each, so that a removal needs nothing of rows the source is
// about to drop and finds its leaves without a look-up; the rows a batch removes are taken out of that list in one
// pass. A reset or a layout change of the source (the inner proxy
// re-filters inside one when its columns change) rebuilds the tree in one reset; so does a removal that arrives with
// another range than was announced.
//
// Threads: UI thread only: driven by the source's signals and by the view; nothing is locked. Ownership: owns the
// source proxy (deleted first by the destructor) and the tree; alarms are shared.
class ALARMMODELS_INTERNAL_EXPORT GroupingAlarmsProxyModel : public QAbstractItemModel, public MsgLoggingProducer
{
    Q_OBJECT

public:
    // Does not fill the tree: the creator calls rebuildGroups once the model is in place.
    GroupingAlarmsProxyModel(const GroupingConfiguration& config, AlarmsProxyModel* source, QObject* parent);
    ~GroupingAlarmsProxyModel() override;

    // Replaces the configuration and rebuilds the tree.
    void setGroupingConfiguration(const GroupingConfiguration& config);
    GroupingConfiguration getGroupingConfiguration() const { return m_config; }
    void setGroupColumnWidth(int width);
    // Title the group header, always visible, the configured width.
    QSharedPointer<AlarmsModelColumn> getGroupColumnDefinition() const;
    AlarmsProxyModel* getSourceProxy() const { return m_source; }

    // Steps on with every change of the tree and every signal it gives (before any receiver sees the signal): what
    // was worked out from the rows holds while it stays the same.
    quint64 getRevision() const { return m_revision; }
    // The leaf holding an alarm row; null for other indexes.
    const AlarmsProxyModelGroup* leafOf(const QModelIndex& index) const;
    // The alarm of an alarm row; null for an invalid index, a group row or a row out of range.
    QSharedPointer<AlarmInstance> getAlarmAtIndex(const QModelIndex& index) const;
    // The same without a reference of its own, for comparisons: valid until the tree next changes.
    const AlarmInstance* borrowAlarmAtIndex(const QModelIndex& index) const;
    // The AlarmTimeTextOrder key of an alarm row's own time, kept with the row; false for other indexes.
    bool getTimeKeyAtIndex(const QModelIndex& index, qint64& key) const;
    // The order of two group rows of one group: the rule's own direction whatever the view's (descending: whether
    // the outer proxy sorts descending). 0 for alarm rows, rows of different groups and invalid indexes.
    int compareGroupRows(const QModelIndex& left, const QModelIndex& right, bool descending) const;
    // The whole tree afresh from the source, in one reset.
    void rebuildGroups();

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits = 1,
        Qt::MatchFlags flags = Qt::MatchFlags(Qt::MatchStartsWith | Qt::MatchWrap)) const override;
    bool submit() override;
    void revert() override;

private slots:
    void srcDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles = {});
    void srcModelAboutToBeReset();
    void srcModelReset();
    void srcRowsInserted(const QModelIndex& parent, int first, int last);
    void srcRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last);
    void srcRowsRemoved(const QModelIndex& parent, int first, int last);

private:
    using AlarmPtr = QSharedPointer<AlarmInstance>;
    using Batches = QMultiMap<AlarmsProxyModelGroup*, GroupModelUpdateBatch>;

    // The tree and the source rows afresh, without signals.
    void fillTree();
    AlarmPtr sourceAlarmAt(int row) const;
    bool prepareInsertRows(int first, int last);
    // False when a batch could not be applied; the rest stays unapplied.
    bool applyInsertRows();
    bool addToExistingBatches(const AlarmPtr& alarm, AlarmsProxyModelGroup* group, int row);
    bool joinGroupBatches();
    bool liftFullBatches();
    AlarmsProxyModelGroup* addAlarmToTree(const AlarmPtr& alarm);
    void notifyGroupChanged(AlarmsProxyModelGroup* group);
    QModelIndex indexOfGroup(AlarmsProxyModelGroup* group) const;
    // The group whose list holds the index's row (the root for top-level rows).
    AlarmsProxyModelGroup* groupOf(const QModelIndex& index) const;
    void clearPreparedRemoval();
    // The slot in the row lists of a source row: its row plus the slots of the holes before it.
    int slotOfRow(int row) const;
    // The source's row count as the tree last saw it.
    int recordedRowCount() const { return m_sourceRows.size() - m_holeSlots; }
    // The removed source rows become holes in the row lists (their alarms let go).
    void punchHoles(int first, int last);
    void addHole(int start, int end);
    // The row lists without holes again, in one pass.
    void compactRows();

    // Slots [start, end) of the row lists whose source rows are gone.
    struct Hole
    {
        int start;
        int end;
    };

    QPointer<AlarmsProxyModel> m_source; // owned
    GroupingConfiguration m_config;
    QScopedPointer<AlarmsProxyModelGroup> m_root;
    // A flood grows both lists by a batch at a time: they grow ahead, so that no batch moves them whole.
    GrowAheadArray<AlarmPtr> m_sourceRows; // the source's alarm of every source row, as the tree last saw them
    GrowAheadArray<AlarmsProxyModelGroup*> m_sourceLeaves; // the leaf holding each of them; null for none
    // A batch removes its rows in many ranges, each of which would move the rest of both lists: removed rows leave
    // holes, and the lists are compacted once, before anything but a removal reads them. In descending slot order,
    // the order in which the source removes (from its highest rows down), so that a hole is mostly added at the end
    // and a row below every hole is found at once.
    QVector<Hole> m_holes;
    int m_holeSlots = 0; // the slots of every hole
    Batches m_pendingBatches; // empty between updates, except for an announced removal
    // The source's column count as of the last reset: its columns change only inside a layout change, which the
    // tree follows with a reset.
    int m_sourceColumns = 0;
    int m_preparedFirst = -1;
    int m_preparedLast = -1;
    quint64 m_revision = 0;
    bool m_sourceResetting = false; // between the source's announcement of a reset or layout change and its end
};
