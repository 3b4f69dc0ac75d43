/*
 * Yields the filter name held by the statistics and detects a new one by comparing it with the
 * text remembered from the check before.
 */
#include "FilterStatisticsValueName.h"

FilterStatisticsValueName::FilterStatisticsValueName()
    : FilterStatisticsValue(FilterStatistics::Total)
{
}

FilterStatisticsValueName::~FilterStatisticsValueName() = default;

QString FilterStatisticsValueName::getString(const FilterStatistics* stats) const
{
    return stats ? stats->getName() : QString();
}

QVariant FilterStatisticsValueName::getAsVariant(const FilterStatistics* stats) const
{
    return QVariant(getString(stats));
}

bool FilterStatisticsValueName::isColor() const
{
    return false;
}

bool FilterStatisticsValueName::isChanged(const FilterStatistics* stats)
{
    const QString name = getString(stats);
    const bool changed = name != m_lastText;
    // Stored at each check, so asking again with the same name reports no change.
    m_lastText = name;
    return changed;
}
