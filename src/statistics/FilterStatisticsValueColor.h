#pragma once

#include "FilterStatisticsValue.h"

// A colour key ("%{totalBg}", "%{totalFg}", ...): the colour name of the worst counted alarm of its type, the back
// colour for an odd source, the text colour for an even one. UI thread only.
class ALARMMODELS_EXPORT FilterStatisticsValueColor : public FilterStatisticsValue
{
public:
    FilterStatisticsValueColor(FilterStatistics::StatisticsType type, StatsColorSource colorSource);
    ~FilterStatisticsValueColor() override;

    QString getString(const FilterStatistics* stats) const override;
    QVariant getAsVariant(const FilterStatistics* stats) const override;
    bool isColor() const override;
    bool isChanged(const FilterStatistics* stats) override;
    StatsColorSource getColorSource() const override;

protected:
    QString getStatsColorName(const FilterStatistics* stats) const override;

private:
    StatsColorSource m_colorSource;
};
