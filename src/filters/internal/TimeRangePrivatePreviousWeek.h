/*
 * Overrides the queries of TimeRangePrivate for one whole calendar week; the setters are there
 * because the base interface has them.
 */
#pragma once

#include "TimeRangePrivate.h"

// The previous week from Monday 00:00:00 to Sunday 23:59:59. Internal; user-interface thread only.
class TimeRangePrivatePreviousWeek : public TimeRangePrivate
{
public:
    explicit TimeRangePrivatePreviousWeek(const MsgLoggingProducer* producer);

    TimeRangePrivate* clone() const override;
    QDateTime getStartTime(int count, int nowExtensionSec) const override;
    void setStartTime(const QDateTime& time) override;
    QDateTime getEndTime(int count, int nowExtensionSec) const override;
    void setEndTime(const QDateTime& time) override;
    QString getDescription(int count, int nowExtensionSec) const override;
    QString getValueLabel() const override;

private:
    // Private, so outside code cannot copy by value and slice a derived object; clone() is the
    // public way to copy.
    TimeRangePrivatePreviousWeek(const TimeRangePrivatePreviousWeek& other) = default;
};
