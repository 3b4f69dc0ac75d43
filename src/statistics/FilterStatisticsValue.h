#pragma once

#include "AlarmModelsExport.h"
#include "FilterStatistics.h"
#include "FilterViewItemConfiguration.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

// The value of one template key of a statistics cell, read from the cell's FilterStatistics (which may be null:
// no filter yet). isChanged remembers the value last seen, so that a cell can tell whether a change concerns it and
// which colour name it shows. The base answers empty values; the kinds Name, Count, Color and Time fill them in.
//
// Threads: UI thread only. A value holds no pointer to the statistics it reads.
class ALARMMODELS_EXPORT FilterStatisticsValue
{
public:
    using StatsColorSource = FilterViewItemConfiguration::StatsColorSource;

    explicit FilterStatisticsValue(FilterStatistics::StatisticsType type);
    FilterStatisticsValue(const FilterStatisticsValue&) = delete;
    FilterStatisticsValue& operator=(const FilterStatisticsValue&) = delete;
    virtual ~FilterStatisticsValue();

    // The text that replaces the key.
    virtual QString getString(const FilterStatistics* stats) const;
    virtual QVariant getAsVariant(const FilterStatistics* stats) const;
    virtual bool isColor() const;
    // Compares the current value with the one remembered, remembers the current one, tells whether they differed.
    virtual bool isChanged(const FilterStatistics* stats);
    virtual StatsColorSource getColorSource() const;

    FilterStatistics::StatisticsType getType() const { return m_type; }
    // The colour (or name) remembered by the last isChanged.
    QString getColorName() const { return m_lastText; }

protected:
    virtual bool isCountChanged(const FilterStatistics* stats);
    virtual bool isColorChanged(const FilterStatistics* stats);
    virtual bool isLastTimeChanged(const FilterStatistics* stats);
    virtual QString getStatsColorName(const FilterStatistics* stats) const;

    FilterStatistics::StatisticsType m_type;
    int m_lastCount = 0;
    QString m_lastText;
    QDateTime m_lastTime;
};
