/*
 * Reads the alarm count of one statistics type from the FilterStatistics handed in, as text or as
 * a number; without statistics the text is empty and the variant invalid, which keeps "no
 * statistics" apart from a count of 0.
 */
#include "FilterStatisticsValueCount.h"

FilterStatisticsValueCount::FilterStatisticsValueCount(FilterStatistics::StatisticsType type)
    : FilterStatisticsValue(type)
{
}

FilterStatisticsValueCount::~FilterStatisticsValueCount() = default;

QString FilterStatisticsValueCount::getString(const FilterStatistics* stats) const
{
    return stats ? QString::number(stats->getAlarmCount(m_type)) : QString();
}

QVariant FilterStatisticsValueCount::getAsVariant(const FilterStatistics* stats) const
{
    return stats ? QVariant(stats->getAlarmCount(m_type)) : QVariant();
}

bool FilterStatisticsValueCount::isColor() const
{
    return false;
}

bool FilterStatisticsValueCount::isChanged(const FilterStatistics* stats)
{
    return isCountChanged(stats);
}
