#pragma once

#include "TimeRangePrivate.h"

// The previous month from its first day 00:00:00 to its last day 23:59:59. Internal; user-interface thread only.
class TimeRangePrivatePreviousMonth : public TimeRangePrivate
{
public:
    explicit TimeRangePrivatePreviousMonth(const MsgLoggingProducer* producer);

    TimeRangePrivate* clone() const override;
    QDateTime getStartTime(int count, int nowExtensionSec) const override;
    void setStartTime(const QDateTime& time) override;
    QDateTime getEndTime(int count, int nowExtensionSec) const override;
    void setEndTime(const QDateTime& time) override;
    QString getDescription(int count, int nowExtensionSec) const override;
    QString getValueLabel() const override;

private:
    TimeRangePrivatePreviousMonth(const TimeRangePrivatePreviousMonth& other) = default;
};
