#pragma once

#include "FilterStatisticsValue.h"

// A time key ("%{totalTime}", ...): the newest time among the counted alarms of its type, written
// "yyyy.MM.dd HH:mm:ss". UI thread only.
class ALARMMODELS_EXPORT FilterStatisticsValueTime : public FilterStatisticsValue
{
public:
    explicit FilterStatisticsValueTime(FilterStatistics::StatisticsType type);
    ~FilterStatisticsValueTime() override;

    QString getString(const FilterStatistics* stats) const override;
    // With statistics the time itself, invalid or not; without, an invalid QVariant.
    QVariant getAsVariant(const FilterStatistics* stats) const override;
    bool isChanged(const FilterStatistics* stats) override;
};
