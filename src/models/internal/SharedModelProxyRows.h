#pragma once

#include "AlarmsModelRowObserver.h"
#include "AlarmsProxyRowOrder.h"
#include "AlarmsProxyRows.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QSharedPointer>
#include <QStringList>
#include <QVector>

class AlarmInstance;
class AlarmsModel;
class AlarmsModelColumn;
class AlarmsProxyModelPrivate;

// A proxy's own row order over the shared alarm model (the base class's mapping stays unused): it follows the
// model's row signals and advance notices, takes a batch at once and keeps the proxy's persistent indexes in place.
// A row's system is found by its system number, so that filtering a row costs no name look-up, and the wishes are
// asked once per filter pass.
// Threads: UI thread only. Ownership: made and owned by the proxy's private side, registered with the model (as a
// row observer) while it lives.
class SharedModelProxyRows : public AlarmsProxyRows, private AlarmsProxyRowOrder::Host, private AlarmsModelRowObserver
{
public:
    SharedModelProxyRows(AlarmsProxyModelPrivate& proxy, AlarmsModel* model);
    ~SharedModelProxyRows() override;

    // Someone else wrote alarms' filter-match flags: no view may take them for its own decisions any more.
    static void flagsWrittenElsewhere();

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
    void detach() override;

private:
    // ---- AlarmsProxyRowOrder::Host ----
    int sourceRowCount() const override;
    void beginFilterPass() override;
    bool acceptsSourceRow(int sourceRow) override;
    bool acceptsSourceRowAgain(int sourceRow, bool shown) override;
    void endFilterPass() override;
    void readSortKeys(int sourceRow, QVariant* keys) override;
    void beginRemoveRows(int first, int last) override;
    void endRemoveRows() override;
    void beginInsertRows(int first, int last) override;
    void endInsertRows() override;
    void layoutAboutToBeChanged() override;
    void layoutChanged() override;
    void rowsRepainted(int first, int last) override;
    void logKeyComparison(int key, const QVariant& left, const QVariant& right) override;
    void logComparisonResult(int key, bool result) override;

    // ---- AlarmsModelRowObserver ----
    void rowsAboutToBeRemovedTogether(const QVector<int>& rows) override;
    void batchRepaintsBegin() override;

    bool accepts(int sourceRow, const QSharedPointer<AlarmInstance>& alarm);
    // The slot and the wish asked once; the rest of the pass reads them.
    bool systemWished(int sourceRow, const QSharedPointer<AlarmInstance>& alarm);
    bool systemWishedFirstTime(int sourceRow, const QSharedPointer<AlarmInstance>& alarm);
    // The sort keys of the proxy, read again.
    void takeSortKeys();
    void clear();
    void rebuild();

    AlarmsProxyModelPrivate& d;
    const QPointer<AlarmsModel> m_model; // not owned: the proxy shares it
    AlarmsProxyRowOrder m_rows;
    QVector<QSharedPointer<AlarmsModelColumn>> m_keyColumns; // the sort keys the cached values were read for
    QVector<int> m_keyNumbers; // their property numbers, -1 until an alarm has the property
    QVector<bool> m_keyIsTime; // the alarm time, compared by its wall-clock time
    QList<QMetaObject::Connection> m_connections;
    bool m_checkSystem = false; // for the pass under way
    // The alarms' filter-match flags: they hold this view's decisions, each row's flag its shown state, after a
    // pass over every row, until another writer (another view) writes one. A refilter then writes only the flags of
    // the rows that come or go; it writes all while a changed row may hold a new alarm not filtered yet (the model
    // is inside a batch, or its repaints wait for the batch end).
    const quint64 m_flagWriter;
    bool m_flagsInSync = false;
    bool m_keepFlags = false; // for the pass under way
    bool m_modelBatchOpen = false;
    int m_rowsDecided = 0; // in the pass under way
    // Persistent indexes of a layout change and their source rows.
    QModelIndexList m_persistent;
    QVector<int> m_persistentSource;
    // Systems by slot (the row order keeps each row's slot); their wishes are asked once per pass.
    QStringList m_systemNames;
    QHash<QString, int> m_systemSlotOf;
    QHash<qint64, int> m_slotOfSystemNumber; // only names the platform knew
    QVector<signed char> m_slotWish; // per system slot: 1 wished, 0 not, -1 not asked yet in this pass
};
