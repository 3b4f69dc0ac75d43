/*
 * Reads the newest alarm time of one statistics type and gives it as formatted text or as a date
 * value.
 */
#include "FilterStatisticsValueTime.h"

FilterStatisticsValueTime::FilterStatisticsValueTime(FilterStatistics::StatisticsType type)
    : FilterStatisticsValue(type)
{
}

FilterStatisticsValueTime::~FilterStatisticsValueTime() = default;

QString FilterStatisticsValueTime::getString(const FilterStatistics* stats) const
{
    // Missing statistics and an invalid last time both end as an invalid QDateTime, so either
    // gives empty text.
    const QDateTime time = stats ? stats->getLastTime(m_type) : QDateTime();
    return time.isValid() ? time.toString(QStringLiteral("yyyy.MM.dd HH:mm:ss")) : QString();
}

QVariant FilterStatisticsValueTime::getAsVariant(const FilterStatistics* stats) const
{
    return stats ? QVariant(stats->getLastTime(m_type)) : QVariant();
}

bool FilterStatisticsValueTime::isChanged(const FilterStatistics* stats)
{
    return isLastTimeChanged(stats);
}
