/*
 * Builds a proxy's column list and translates between its positions and the shared model's. A
 * rebuild places the configuration's columns in user order, adds the old-value columns, maps the
 * result and then has the rows laid out again. The state lives in the private side behind d, so an
 * object of this class can be a temporary made for a single call. In a grouping chain, changes to
 * old-data columns and to visibility are applied to the inner proxy as well, since it has a column
 * list of its own.
 */
#include "AlarmsProxyColumns.h"

#include "AlarmViewColumn.h"
#include "AlarmsModel.h"
#include "AlarmsProxyModel.h"
#include "AlarmsProxyModelPrivate.h"
#include "GroupingAlarmsProxyModel.h"
#include "UserSettings.h"

#include <algorithm>

void AlarmsProxyColumns::rebuild(const UserSettings& settings)
{
    // Cleared here because buildColumnMaps() does not run in each case: without a model, or in an
    // outer proxy, old entries would otherwise go on naming columns that are gone.
    d.proxyToSource.clear();
    d.sourceToProxy.clear();
    d.coloredColumns.clear();
    buildModelColumns(settings);
    if (d.model && !d.innerProxy && !d.columns.isEmpty()) {
        buildColumnMaps();
    }
    // The mapping is rebuilt (the column count may have changed) inside one layout change.
    d.rows->relayout();
}

// Backwards, so that a shared-model column shown in several proxy columns maps back to the first of them.
void AlarmsProxyColumns::buildColumnMaps()
{
    // -1 marks a column without a counterpart. If proxy columns 0, 1 and 2 show model columns 4, 2
    // and 4, proxyToSource becomes 4, 2, 4, while sourceToProxy[4] is first 2 and ends as 0.
    d.sourceToProxy.fill(-1, d.model->columnCount());
    d.proxyToSource.fill(-1, d.columns.size());
    for (int i = d.columns.size() - 1; i >= 0; --i) {
        const ColumnPtr& column = d.columns.at(i);
        MSG_DEBUG(d.q) << "building rules: column " << i << ", visible " << (isVisible(*column) ? 1 : 0) << ", width "
                       << column->getWidth() << ", title " << column->getTitle();
        const int sourceColumn = d.model->getColumnIndex(column);
        if (sourceColumn < 0) {
            MSG_CRITICAL(d.q) << "column definition not found in alarms model: " << column->toString();
            // The column stays in the list with -1 in proxyToSource, so positions after it do not
            // shift.
            continue;
        }
        d.sourceToProxy[sourceColumn] = i;
        d.proxyToSource[i] = sourceColumn;
        if (column->getBackColorSourcePtr() || column->getForeColorSourcePtr()) {
            d.coloredColumns.insert(i, column);
        }
    }
}

void AlarmsProxyColumns::rebuildFromCollectedSettings()
{
    // Collected before rebuild(), which discards the present columns and with them the widths and
    // visibility they hold.
    UserSettings settings(d.q);
    d.q->collectUserSettings(settings);
    rebuild(settings);
}

bool AlarmsProxyColumns::isVisible(const AlarmsModelColumn& column) const
{
    const Constants::SourceMode mode = d.q->getSourceMode();
    // Availability comes first: even a VisibleAlways column is hidden in a mode it is not
    // available for.
    if (!column.isAvailableForMode(mode)) {
        return false;
    }
    switch (column.getVisibility()) {
    case Constants::VisibleAlways:
        return true;
    case Constants::VisibleOnline:
        return mode == Constants::Online;
    case Constants::VisibleHistory:
        return mode == Constants::ArchiveOracle || mode == Constants::ArchiveValarch;
    case Constants::VisibleOldMeta:
        return d.oldDataVisible && mode == Constants::ArchiveOracle;
    default:
        return false;
    }
}

bool AlarmsProxyColumns::visibilityDependsOnSourceMode() const
{
    return std::any_of(d.columns.cbegin(), d.columns.cend(), [](const ColumnPtr& column) {
        return column->getVisibility() == Constants::VisibleOnline
            || column->getVisibility() == Constants::VisibleHistory;
    });
}

bool AlarmsProxyColumns::setOldDataVisible(bool visible)
{
    if (visible == d.oldDataVisible) {
        return false;
    }
    // One snapshot, taken before either column list changes, serves both rebuilds. The flag has to
    // be set before them, because addOldValueColumns() reads it.
    UserSettings settings(d.q);
    d.q->collectUserSettings(settings);
    d.oldDataVisible = visible;
    if (d.innerProxy) {
        AlarmsProxyModelPrivate& inner = AlarmsProxyModelPrivate::of(*d.innerProxy);
        inner.oldDataVisible = visible;
        AlarmsProxyColumns(inner).rebuild(settings);
    }
    rebuild(settings);
    return true;
}

void AlarmsProxyColumns::oldColumnSetChanged()
{
    // While old data is hidden the list holds no old-value columns, so a change to their set needs
    // no rebuild.
    if (d.oldDataVisible) {
        if (d.innerProxy) {
            AlarmsProxyColumns(AlarmsProxyModelPrivate::of(*d.innerProxy)).rebuildFromCollectedSettings();
        }
        rebuildFromCollectedSettings();
    }
}

int AlarmsProxyColumns::proxyColumn(int viewColumn) const
{
    // With a group column and five proxy columns, view column 3 gives 2, while 0 gives -1 and 6
    // gives 5, both out of range.
    const int column = d.groupingModel ? viewColumn - 1 : viewColumn;
    return column >= 0 && column < d.columns.size() ? column : -1;
}

void AlarmsProxyColumns::setVisibility(int viewColumn, bool visible)
{
    const int column = proxyColumn(viewColumn); // the group column is always shown
    if (column < 0) {
        return;
    }
    // This replaces a visibility that followed the source mode: a VisibleOnline column shown here
    // becomes VisibleAlways and no longer counts in visibilityDependsOnSourceMode().
    d.columns[column]->setVisibility(visible ? Constants::VisibleAlways : Constants::VisibleNever);
    if (d.innerProxy) {
        // Its columns are built from the same settings: the quick filter there looks at what the view shows.
        d.innerProxy->modifyColumnVisibility(column, visible);
    }
}

void AlarmsProxyColumns::setWidth(int viewColumn, int width)
{
    // A hidden header section reports width 0; ignoring it keeps the last real width.
    if (width <= 0) {
        return;
    }
    if (d.groupingModel && viewColumn == 0) {
        d.groupingModel->setGroupColumnWidth(width);
        return;
    }
    const int column = proxyColumn(viewColumn);
    if (column >= 0) {
        d.columns[column]->setWidth(width);
    }
}

QVector<AlarmsProxyColumns::ColumnPtr> AlarmsProxyColumns::definitions(bool withGroupColumn) const
{
    if (!withGroupColumn || !d.groupingModel) {
        return d.columns;
    }
    QVector<ColumnPtr> columns;
    columns.reserve(d.columns.size() + 1);
    columns.append(d.groupingModel->getGroupColumnDefinition());
    columns += d.columns;
    return columns;
}

void AlarmsProxyColumns::buildModelColumns(const UserSettings& settings)
{
    QList<ColumnPtr> pending;
    for (const ColumnPtr& column : d.config.getColumns()) {
        // Copies, because user settings, widths and visibility are written into the columns later
        // and belong to this proxy alone.
        pending.append(ColumnPtr::create(*column));
    }
    QList<QSharedPointer<AlarmViewColumn>> users;
    for (const QSharedPointer<AlarmViewColumn>& column : settings.getColumns()) {
        users.append(QSharedPointer<AlarmViewColumn>::create(*column));
    }
    d.columns.clear();
    while (!users.isEmpty()) {
        const QSharedPointer<AlarmViewColumn> user = users.takeFirst();
        placeColumnsUpTo(pending, user, users);
    }
    // With no user columns remaining nothing is held back, so the configuration columns still
    // pending follow in their own order.
    placeColumnsUpTo(pending, QSharedPointer<AlarmViewColumn>::create(d.q), {});
    addOldValueColumns();
}

// Appends pending columns up to and including the one titled like the user column, leaving those
// that a later user column names. With A, B, C, D configured and C, A in the settings, the first
// call skips A and places B and C, the second places A, and the final one places D.
void AlarmsProxyColumns::placeColumnsUpTo(QList<ColumnPtr>& pending, const QSharedPointer<AlarmViewColumn>& user,
    const QList<QSharedPointer<AlarmViewColumn>>& remaining)
{
    const QString userTitle = user->getTitle();
    auto namedLater = [&remaining](const QString& title) {
        return std::any_of(remaining.cbegin(), remaining.cend(),
            [&title](const QSharedPointer<AlarmViewColumn>& later) { return later->getTitle() == title; });
    };
    for (auto it = pending.begin(); it != pending.end();) {
        // Held by value: erase() destroys the list's own pointer, and a reference to it would
        // dangle.
        const ColumnPtr column = *it;
        const QString title = column->getTitle();
        // The first test lets a title that the settings name twice take its first place. A user
        // title matching nothing does not stop the loop, so each column not named later is placed
        // then.
        if (title != userTitle && namedLater(title)) {
            ++it; // its user column comes later
            continue;
        }
        it = pending.erase(it);
        d.columns.append(column);
        if (!userTitle.isEmpty() && title == userTitle) {
            column->applyUserSettings(
                user, d.config.getAlarmModelConfiguration().getSourceConfiguration().getArchiveSource());
            break;
        }
    }
}

void AlarmsProxyColumns::addOldValueColumns()
{
    if (!d.oldDataVisible || !d.model) {
        return;
    }
    const QMap<QString, bool> oldIds = d.model->getOldColumnPropertyIds();
    if (oldIds.isEmpty()) {
        return;
    }
    QString format = d.config.getOldColumnHeaderFormat();
    if (format.isEmpty()) {
        format = AlarmsProxyModel::tr("Old %1");
    }
    // Backwards, so that an insertion shifts only columns already visited. Each old-value column
    // lands directly before its current one: X, Y becomes X, old Y, Y.
    for (int i = d.columns.size() - 1; i >= 0; --i) {
        const ColumnPtr column = d.columns.at(i);
        if (!oldIds.value(column->getId(), false)) {
            continue;
        }
        const ColumnPtr old = ColumnPtr::create(*column, true);
        // Only old columns the shared model knows are added; another would have no source column
        // to map to.
        if (d.model->getColumnIndex(old) >= 0) {
            old->setTitle(format.arg(column->getTitle()));
            d.columns.insert(i, old);
        }
    }
}
