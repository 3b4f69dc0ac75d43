/*
 * Reads one colour name from the statistics and serves it as text, as variant and for change
 * detection. All three go through getStatsColorName, so they agree on the range check and on back
 * or text colour.
 */
#include "FilterStatisticsValueColor.h"

FilterStatisticsValueColor::FilterStatisticsValueColor(
    FilterStatistics::StatisticsType type, StatsColorSource colorSource)
    : FilterStatisticsValue(type)
    , m_colorSource(colorSource)
{
}

FilterStatisticsValueColor::~FilterStatisticsValueColor() = default;

QString FilterStatisticsValueColor::getString(const FilterStatistics* stats) const
{
    return getStatsColorName(stats);
}

QVariant FilterStatisticsValueColor::getAsVariant(const FilterStatistics* stats) const
{
    return QVariant(getStatsColorName(stats));
}

bool FilterStatisticsValueColor::isColor() const
{
    return true;
}

bool FilterStatisticsValueColor::isChanged(const FilterStatistics* stats)
{
    // Also stores the name that getColorName returns afterwards.
    return isColorChanged(stats);
}

FilterStatisticsValue::StatsColorSource FilterStatisticsValueColor::getColorSource() const
{
    return m_colorSource;
}

QString FilterStatisticsValueColor::getStatsColorName(const FilterStatistics* stats) const
{
    // A source outside the range above None up to NewFg gives an empty name, as null statistics
    // do.
    if (!stats || m_colorSource <= FilterViewItemConfiguration::None
        || m_colorSource > FilterViewItemConfiguration::NewFg)
        return QString();
    // Source 1 leaves remainder 1 and reads the back colour, source 2 leaves 0 and reads the text
    // colour.
    return (m_colorSource % 2) ? stats->getAlarmBackColor(m_type) : stats->getAlarmForeColor(m_type);
}
