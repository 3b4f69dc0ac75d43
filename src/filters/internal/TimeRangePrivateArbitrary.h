#pragma once

#include "TimeRangePrivate.h"

// Two instants set by the user; never computed. Internal; user-interface thread only.
class TimeRangePrivateArbitrary : public TimeRangePrivate
{
public:
    explicit TimeRangePrivateArbitrary(const MsgLoggingProducer* producer);

    TimeRangePrivate* clone() const override;
    QDateTime getStartTime(int count, int nowExtensionSec) const override;
    void setStartTime(const QDateTime& time) override;
    QDateTime getEndTime(int count, int nowExtensionSec) const override;
    void setEndTime(const QDateTime& time) override;
    QString getDescription(int count, int nowExtensionSec) const override;
    QString getValueLabel() const override;

private:
    TimeRangePrivateArbitrary(const TimeRangePrivateArbitrary& other) = default;
};
