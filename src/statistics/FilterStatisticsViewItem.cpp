/*
 * An item without content: data answers an invalid QVariant for every role, and clone makes a
 * fresh item, copying nothing over.
 */
#include "FilterStatisticsViewItem.h"

FilterStatisticsViewItem::FilterStatisticsViewItem() = default;

FilterStatisticsViewItem::~FilterStatisticsViewItem() = default;

int FilterStatisticsViewItem::type() const
{
    return QStandardItem::UserType + 1;
}

QVariant FilterStatisticsViewItem::data(int) const
{
    return QVariant();
}

QStandardItem* FilterStatisticsViewItem::clone() const
{
    return new FilterStatisticsViewItem;
}
