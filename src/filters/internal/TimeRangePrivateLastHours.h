#pragma once

#include "TimeRangePrivate.h"

// The last count hours up to the extension past now. Internal; user-interface thread only.
class TimeRangePrivateLastHours : public TimeRangePrivate
{
public:
    explicit TimeRangePrivateLastHours(const MsgLoggingProducer* producer);

    TimeRangePrivate* clone() const override;
    QDateTime getStartTime(int count, int nowExtensionSec) const override;
    void setStartTime(const QDateTime& time) override;
    QDateTime getEndTime(int count, int nowExtensionSec) const override;
    void setEndTime(const QDateTime& time) override;
    QString getDescription(int count, int nowExtensionSec) const override;
    QString getValueLabel() const override;

private:
    TimeRangePrivateLastHours(const TimeRangePrivateLastHours& other) = default;
};
