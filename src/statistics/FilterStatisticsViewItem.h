#pragma once

#include "AlarmModelsExport.h"

#include <QObject>
#include <QStandardItem>

// The item type reserved for a tree layout of the statistics view, which the view does not build yet: it answers
// no data. UI thread only.
class ALARMMODELS_EXPORT FilterStatisticsViewItem : public QObject, public QStandardItem
{
    Q_OBJECT

public:
    FilterStatisticsViewItem();
    ~FilterStatisticsViewItem() override;

    int type() const override;
    QVariant data(int role = Qt::UserRole + 1) const override;
    QStandardItem* clone() const override;
};
