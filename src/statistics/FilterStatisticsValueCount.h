#pragma once

#include "FilterStatisticsValue.h"

// A count key ("%{total}", "%{came}", ...): the number of counted alarms of its type. UI thread only.
class ALARMMODELS_EXPORT FilterStatisticsValueCount : public FilterStatisticsValue
{
public:
    explicit FilterStatisticsValueCount(FilterStatistics::StatisticsType type);
    ~FilterStatisticsValueCount() override;

    QString getString(const FilterStatistics* stats) const override;
    QVariant getAsVariant(const FilterStatistics* stats) const override;
    bool isColor() const override;
    bool isChanged(const FilterStatistics* stats) override;
};
