/*
 * Walks the proxy tree and the selection tree in step, turning selected leaf rows into property
 * maps appended to params.rows. Group rows only lead further down; a leaf goes straight to
 * addAlarmData or, for acknowledgement, first through the pairing rules, which may add the partner
 * too or nothing. The Params object is shared by the whole recursion: it carries the output, the
 * idents already taken and the selection level under way. Sorting is a separate step on finished
 * rows.
 */
#include "AlarmsProxyRowCollector.h"

#include "AlarmInstance.h"
#include "AlarmsModel.h"
#include "ModelRowSelection.h"
#include "PropertyId.h"
#include "VariantCompare.h"

#include <algorithm>

AlarmsProxyRowCollector::AlarmsProxyRowCollector(const AlarmsProxyModel& proxy)
    : m_proxy(proxy)
    , m_model(proxy.getAlarmsModel())
{
}

void AlarmsProxyRowCollector::collectRows(Params& params, const QModelIndex& parent, const QList<QVariant>& path)
{
    // Kept locally because the recursion points params.selection at the child level; the loop
    // still needs this one.
    const ModelRowSelection* levelSelection = params.selection;
    const int rows = m_proxy.rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const ModelRowSelection* below = levelSelection->getChildRowSelection(row);
        if (!below) {
            continue;
        }
        // A copy per row, so siblings don't see each other's numbers: child 0 of top row 2 gets
        // [2, 0] when the walk starts with an empty path.
        QList<QVariant> rowPath = path;
        rowPath.append(row);
        const QModelIndex index = m_proxy.index(row, 0, parent);
        if (m_proxy.hasChildren(index)) {
            params.selection = below;
            collectRows(params, index, rowPath);
            // Restored so that the caller finds params.selection as it passed it in.
            params.selection = levelSelection;
            continue;
        }
        const AlarmPtr alarm = m_proxy.getAlarmAtRow(index);
        if (!alarm) {
            MSG_CRITICAL(&m_proxy) << "INTERNAL: NULL alarm for " << indicesToString(rowPath);
            continue;
        }
        if (params.forAcknowledgement) {
            collectForAcknowledgement(params, alarm, rowPath);
        } else {
            // Both flags are ignored here: they are written only to acknowledgement rows.
            addAlarmData(params, alarm, rowPath, false, false);
        }
    }
}

void AlarmsProxyRowCollector::collectForAcknowledgement(
    Params& params, const AlarmPtr& alarm, const QList<QVariant>& path)
{
    const bool suitable = alarm->isSuitableForAcknowledgement();
    // Outside WholePairs each alarm stands alone, and unsuitable ones are left out.
    if (params.kind != AlarmsProxyModel::WholePairs) {
        if (suitable) {
            addAlarmData(params, alarm, path, true, false);
        }
        return;
    }
    const bool coming = alarm->getProperty(PropertyId::Direction, Qt::EditRole, false).toBool();
    if (coming && !alarm->getPartnerId().isValid()) {
        return;
    }
    const AlarmPtr partner = m_model->getAlarmByIdent(alarm->getPartnerId());
    if (partner) {
        // Each half is judged by itself, so a pair yields two, one or no rows, all under the
        // selected row's path.
        if (suitable) {
            addAlarmData(params, alarm, path, true, false);
        }
        if (partner->isSuitableForAcknowledgement()) {
            addAlarmData(params, partner, path, true, false);
        }
    } else {
        // With no partner in the model the alarm is added even if unsuitable; its flags tell the
        // two cases apart.
        addAlarmData(params, alarm, path, suitable, true);
    }
}

void AlarmsProxyRowCollector::addAlarmData(
    Params& params, const AlarmPtr& alarm, const QList<QVariant>& path, bool thisToAck, bool noPartnerData)
{
    if (params.forAcknowledgement) {
        // When both halves of a pair are selected, each brings in the other; the first one reached
        // wins and sets the path.
        if (params.collected.contains(alarm->getIdent())) {
            return;
        }
        params.collected.insert(alarm->getIdent(), true);
    }
    if (params.role < 0 || params.role > Qt::UserRole) {
        MSG_WARNING(&m_proxy) << "alarms have no data in role " << params.role;
        return;
    }
    const Qt::ItemDataRole role = static_cast<Qt::ItemDataRole>(params.role);
    const bool useOld = m_model->isUseOldMetaData();
    const Constants::SourceMode mode = m_model->getSourceMode();
    QVariantMap row;
    for (const AlarmProp& prop : m_model->getAlarmProperties()) {
        if ((prop.isOld() && !useOld) || !prop.isAvailableForMode(mode)) {
            continue;
        }
        QVariant value = alarm->getProperty(prop, role);
        // Only the edit role falls back to the display value; in other roles an invalid value is
        // stored as it is.
        if (role == Qt::EditRole && !value.isValid()) {
            value = alarm->getProperty(prop, Qt::DisplayRole);
        }
        // The suffix keeps an old property from overwriting the current one with the same id in
        // the map.
        const QString key = prop.isOld() ? QStringLiteral("%1_old").arg(prop.getPropertyId()) : prop.getPropertyId();
        row.insert(key, value);
    }
    if (params.forAcknowledgement) {
        row.insert(PropertyId::ThisToAck, thisToAck);
        row.insert(PropertyId::NoPartnerData, noPartnerData);
    }
    row.insert(QStringLiteral("row"), path);
    params.rows.append(row);
}

// Invalid times sort before every valid one: placing them by index alone, as when two times are equal, would not be
// a consistent order and std::sort may then misbehave.
void AlarmsProxyRowCollector::sortOldestFirst(QList<QVariant>& rows)
{
    auto earlier = [](const QVariant& left, const QVariant& right) {
        const QVariantMap leftRow = left.toMap();
        const QVariantMap rightRow = right.toMap();
        const int byTime = VariantCompare::compare(
            leftRow.value(PropertyId::AlarmTime).toDateTime(), rightRow.value(PropertyId::AlarmTime).toDateTime());
        if (byTime != 0) {
            return byTime < 0;
        }
        return leftRow.value(PropertyId::Index).toInt() < rightRow.value(PropertyId::Index).toInt();
    };
    // Stable, so rows equal in both time and index stay in the order they were collected.
    std::stable_sort(rows.begin(), rows.end(), earlier);
}

QString AlarmsProxyRowCollector::indicesToString(const QList<QVariant>& path)
{
    QString text;
    for (const QVariant& element : path) {
        text += element.toString() + QLatin1Char(' ');
    }
    return text;
}
