#pragma once

#include "TimeRangePrivate.h"

// Yesterday from 00:00:00 to 23:59:59. Internal; user-interface thread only.
class TimeRangePrivatePreviousDay : public TimeRangePrivate
{
public:
    explicit TimeRangePrivatePreviousDay(const MsgLoggingProducer* producer);

    TimeRangePrivate* clone() const override;
    QDateTime getStartTime(int count, int nowExtensionSec) const override;
    void setStartTime(const QDateTime& time) override;
    QDateTime getEndTime(int count, int nowExtensionSec) const override;
    void setEndTime(const QDateTime& time) override;
    QString getDescription(int count, int nowExtensionSec) const override;
    QString getValueLabel() const override;

private:
    TimeRangePrivatePreviousDay(const TimeRangePrivatePreviousDay& other) = default;
};
