#pragma once

#include "AlarmLookup.h"
#include "AlarmMap.h"
#include "AlarmModelsExport.h"
#include "AlarmProp.h"

#include <QAbstractTableModel>
#include <QSharedPointer>
#include <QVector>

// The shared table of all alarms that one source delivers: one column per property of its catalogue. Every alarm it
// holds knows it and reads its CAME/WENT partner through getAlarmByIdent.
//
// Threads: UI thread only. Not yet filled by a source: it holds the alarms and the column catalogue that it is given,
// and shows no rows.
class ALARMMODELS_EXPORT AlarmsModel : public QAbstractTableModel, public AlarmLookup
{
    Q_OBJECT

public:
    ~AlarmsModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The alarm held under that identity, shown or hidden; null when there is none.
    const QSharedPointer<AlarmInstance> getAlarmByIdent(const AlarmIdent& ident) const override;
    // The column catalogue: column c shows property c.
    const QVector<AlarmProp> getAlarmProperties() const override;

private:
    explicit AlarmsModel(QObject* parent = nullptr);

    QVector<AlarmProp> m_columns;
    AlarmMap m_alarms; // every alarm held, by identity
};
