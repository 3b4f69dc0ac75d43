#pragma once

#include "FilterStatisticsValue.h"

// The "%{name}" key: the statistics' filter name. UI thread only.
class ALARMMODELS_EXPORT FilterStatisticsValueName : public FilterStatisticsValue
{
public:
    FilterStatisticsValueName();
    ~FilterStatisticsValueName() override;

    QString getString(const FilterStatistics* stats) const override;
    QVariant getAsVariant(const FilterStatistics* stats) const override;
    bool isColor() const override;
    bool isChanged(const FilterStatistics* stats) override;
};
