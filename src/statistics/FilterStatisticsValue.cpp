/*
 * Gives neutral answers for the virtual readers and three compare-and-remember helpers on which a
 * derived isChanged can build. Each helper overwrites its own remembered value on every call, so a
 * change is reported once and a second call without a new change returns false.
 */
#include "FilterStatisticsValue.h"

FilterStatisticsValue::FilterStatisticsValue(FilterStatistics::StatisticsType type)
    : m_type(type)
{
}

FilterStatisticsValue::~FilterStatisticsValue() = default;

QString FilterStatisticsValue::getString(const FilterStatistics*) const
{
    return QString();
}

QVariant FilterStatisticsValue::getAsVariant(const FilterStatistics*) const
{
    return QVariant();
}

bool FilterStatisticsValue::isColor() const
{
    return false;
}

bool FilterStatisticsValue::isChanged(const FilterStatistics*)
{
    return false;
}

FilterStatisticsValue::StatsColorSource FilterStatisticsValue::getColorSource() const
{
    return FilterViewItemConfiguration::None;
}

bool FilterStatisticsValue::isCountChanged(const FilterStatistics* stats)
{
    // Null statistics count as 0, which equals the initial memory. Counts of 0, 3, 3 give false,
    // true, false.
    const int count = stats ? stats->getAlarmCount(m_type) : 0;
    const bool changed = count != m_lastCount;
    m_lastCount = count;
    return changed;
}

bool FilterStatisticsValue::isColorChanged(const FilterStatistics* stats)
{
    // The virtual call lets a derived class choose the colour.
    const QString name = getStatsColorName(stats);
    const bool changed = name != m_lastText;
    m_lastText = name;
    return changed;
}

bool FilterStatisticsValue::isLastTimeChanged(const FilterStatistics* stats)
{
    const QDateTime time = stats ? stats->getLastTime(m_type) : QDateTime();
    const bool changed = time != m_lastTime;
    m_lastTime = time;
    return changed;
}

QString FilterStatisticsValue::getStatsColorName(const FilterStatistics*) const
{
    return QString();
}
