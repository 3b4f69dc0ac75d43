#include "AlarmsModel.h"

#include "AlarmInstance.h"

AlarmsModel::AlarmsModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

AlarmsModel::~AlarmsModel() = default;

int AlarmsModel::rowCount(const QModelIndex&) const
{
    return 0;
}

int AlarmsModel::columnCount(const QModelIndex&) const
{
    return m_columns.size();
}

QVariant AlarmsModel::data(const QModelIndex&, int) const
{
    return QVariant();
}

const QSharedPointer<AlarmInstance> AlarmsModel::getAlarmByIdent(const AlarmIdent& ident) const
{
    return m_alarms.value(ident);
}

const QVector<AlarmProp> AlarmsModel::getAlarmProperties() const
{
    return m_columns;
}
