#include "AlarmsProxyModelPrivate.h"

#include "AlarmInstance.h"
#include "AlarmViewColumn.h"
#include "AlarmsModel.h"
#include "AlarmsProxyModel.h"
#include "FilterStatistics.h"
#include "GroupingAlarmsProxyModel.h"
#include "PropertyId.h"
#include "SortFilterProxyRows.h"
#include "UserSettings.h"

#include <algorithm>

AlarmsProxyModelPrivate::AlarmsProxyModelPrivate(AlarmsProxyModel* proxy, const ProxyModelConfiguration& configuration)
    : q(proxy)
    , config(configuration)
    , rows(new SortFilterProxyRows(*this))
    , quickFilter(proxy)
    , structuredFilter(proxy)
{
}

AlarmsProxyModelPrivate::~AlarmsProxyModelPrivate() = default;

bool AlarmsProxyModelPrivate::checksSystems() const
{
    return !connectedToDps && model && model->getSourceMode() == Constants::Online;
}

bool AlarmsProxyModelPrivate::quickFilterMatches(const AlarmPtr& alarm) const
{
    if (quickColumnsValid) {
        for (const QuickColumn& column : qAsConst(quickColumns)) {
            if (column.systemName && !alarm->getIdent().getDpIdentifier().isNull()) {
                const int system = alarm->getIdent().getDpIdentifier().getSystem();
                if (!quickSystemKnown || system != quickSystem) {
                    quickSystem = system;
                    quickSystemKnown = true;
                    quickSystemMatches = quickFilter.matches(
                        alarm->getPropertyTextByNumber(column.idNumber, Qt::DisplayRole, column.old));
                }
                if (quickSystemMatches) {
                    return true;
                }
            } else if (quickFilter.matches(
                           alarm->getPropertyTextByNumber(column.idNumber, Qt::DisplayRole, column.old))) {
                return true;
            }
        }
        return false;
    }
    for (const ColumnPtr& column : columns) {
        if (q->isColumnVisible(*column)
            && quickFilter.matches(alarm->getProperty(column->getId(), Qt::DisplayRole, column->isOld()).toString())) {
            return true;
        }
    }
    return false;
}

void AlarmsProxyModelPrivate::beginFilterPass()
{
    quickColumns.clear();
    quickSystemKnown = false;
    for (const ColumnPtr& column : qAsConst(columns)) {
        if (q->isColumnVisible(*column)) {
            quickColumns.append({ AlarmInstance::propertyNumber(column->getId()), column->isOld(),
                column->getId() == PropertyId::SystemName });
        }
    }
    quickColumnsValid = true;
}

QModelIndex AlarmsProxyModelPrivate::createIndex(int row, int column) const
{
    return q->createIndex(row, column);
}

void AlarmsProxyModelPrivate::beginResetModel()
{
    q->beginResetModel();
}

void AlarmsProxyModelPrivate::endResetModel()
{
    q->endResetModel();
}

void AlarmsProxyModelPrivate::beginRemoveRows(int first, int last)
{
    q->beginRemoveRows(QModelIndex(), first, last);
}

void AlarmsProxyModelPrivate::endRemoveRows()
{
    q->endRemoveRows();
}

void AlarmsProxyModelPrivate::beginInsertRows(int first, int last)
{
    q->beginInsertRows(QModelIndex(), first, last);
}

void AlarmsProxyModelPrivate::endInsertRows()
{
    q->endInsertRows();
}

QModelIndexList AlarmsProxyModelPrivate::persistentIndexList() const
{
    return q->persistentIndexList();
}

void AlarmsProxyModelPrivate::changePersistentIndexList(const QModelIndexList& from, const QModelIndexList& to)
{
    q->changePersistentIndexList(from, to);
}

void AlarmsProxyModelPrivate::baseInvalidateFilter()
{
    q->QSortFilterProxyModel::invalidateFilter();
}

bool AlarmsProxyModelPrivate::logsDebug() const
{
    return q->isLogged(MsgLoggerEnums::Debug);
}

// ---- columns ----

void AlarmsProxyModelPrivate::buildModelColumns(const UserSettings& settings)
{
    QList<ColumnPtr> pending;
    for (const ColumnPtr& column : config.getColumns()) {
        pending.append(ColumnPtr::create(*column));
    }
    QList<QSharedPointer<AlarmViewColumn>> users;
    for (const QSharedPointer<AlarmViewColumn>& column : settings.getColumns()) {
        users.append(QSharedPointer<AlarmViewColumn>::create(*column));
    }
    columns.clear();
    while (!users.isEmpty()) {
        const QSharedPointer<AlarmViewColumn> user = users.takeFirst();
        placeColumnsUpTo(pending, user, users);
    }
    placeColumnsUpTo(pending, QSharedPointer<AlarmViewColumn>::create(q), {});
    addOldValueColumns();
}

void AlarmsProxyModelPrivate::placeColumnsUpTo(QList<ColumnPtr>& pending, const QSharedPointer<AlarmViewColumn>& user,
    const QList<QSharedPointer<AlarmViewColumn>>& remaining)
{
    const QString userTitle = user->getTitle();
    auto namedLater = [&remaining](const QString& title) {
        return std::any_of(remaining.cbegin(), remaining.cend(),
            [&title](const QSharedPointer<AlarmViewColumn>& later) { return later->getTitle() == title; });
    };
    for (auto it = pending.begin(); it != pending.end();) {
        const ColumnPtr column = *it;
        const QString title = column->getTitle();
        if (title != userTitle && namedLater(title)) {
            ++it; // its user column comes later
            continue;
        }
        it = pending.erase(it);
        columns.append(column);
        if (!userTitle.isEmpty() && title == userTitle) {
            column->applyUserSettings(
                user, config.getAlarmModelConfiguration().getSourceConfiguration().getArchiveSource());
            break;
        }
    }
}

void AlarmsProxyModelPrivate::addOldValueColumns()
{
    if (!oldDataVisible || !model) {
        return;
    }
    const QMap<QString, bool> oldIds = model->getOldColumnPropertyIds();
    if (oldIds.isEmpty()) {
        return;
    }
    QString format = config.getOldColumnHeaderFormat();
    if (format.isEmpty()) {
        format = AlarmsProxyModel::tr("Old %1");
    }
    for (int i = columns.size() - 1; i >= 0; --i) {
        const ColumnPtr column = columns.at(i);
        if (!oldIds.value(column->getId(), false)) {
            continue;
        }
        const ColumnPtr old = ColumnPtr::create(*column, true);
        if (model->getColumnIndex(old) >= 0) {
            old->setTitle(format.arg(column->getTitle()));
            columns.insert(i, old);
        }
    }
}
