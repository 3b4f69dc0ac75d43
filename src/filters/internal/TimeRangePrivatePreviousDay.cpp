#include "TimeRangePrivatePreviousDay.h"

TimeRangePrivatePreviousDay::TimeRangePrivatePreviousDay(const MsgLoggingProducer* producer)
    : TimeRangePrivate(producer)
{
}

TimeRangePrivate* TimeRangePrivatePreviousDay::clone() const
{
    return new TimeRangePrivatePreviousDay(*this);
}

QDateTime TimeRangePrivatePreviousDay::getStartTime(int /*count*/, int /*nowExtensionSec*/) const
{
    if (isRangeFrozen())
        return cachedStart();
    const QDateTime now = currentTime();
    return storeStart(atMidnight(now.addDays(-1)));
}

void TimeRangePrivatePreviousDay::setStartTime(const QDateTime& /*time*/) { }

QDateTime TimeRangePrivatePreviousDay::getEndTime(int /*count*/, int /*nowExtensionSec*/) const
{
    if (isRangeFrozen())
        return cachedEnd();
    const QDateTime now = currentTime();
    return storeEnd(atMidnight(now).addSecs(-1));
}

void TimeRangePrivatePreviousDay::setEndTime(const QDateTime& /*time*/) { }

QString TimeRangePrivatePreviousDay::getDescription(int /*count*/, int /*nowExtensionSec*/) const
{
    return QStringLiteral("Yesterday %1").arg(cachedStart().toString(TimeRange::getDateFormat()));
}

QString TimeRangePrivatePreviousDay::getValueLabel() const
{
    return QString();
}
