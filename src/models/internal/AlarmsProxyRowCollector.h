#pragma once

#include "AlarmsProxyModel.h"

#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

class AlarmInstance;
class AlarmsModel;

// The walk over a view's rows, depth first, that collects whole rows for export and acknowledgement: each selected
// alarm's properties (those of the source mode, old ones only where the model uses them) with its path of rows.
// Ownership: borrows the proxy for the walk.
class AlarmsProxyRowCollector
{
public:
    using Params = AlarmsProxyModel::AlarmCollectingParams;

    explicit AlarmsProxyRowCollector(const AlarmsProxyModel& proxy);

    void collectRows(Params& params, const QModelIndex& parent, const QList<QVariant>& path);
    // Rows for acknowledgement: oldest first (invalid times before valid ones), then by index.
    static void sortOldestFirst(QList<QVariant>& rows);

private:
    using AlarmPtr = QSharedPointer<AlarmInstance>;

    void collectForAcknowledgement(Params& params, const AlarmPtr& alarm, const QList<QVariant>& path);
    void addAlarmData(
        Params& params, const AlarmPtr& alarm, const QList<QVariant>& path, bool thisToAck, bool noPartnerData);
    static QString indicesToString(const QList<QVariant>& path);

    const AlarmsProxyModel& m_proxy;
    const QSharedPointer<AlarmsModel> m_model;
};
