#include "TimeRangePrivateLastDays.h"

TimeRangePrivateLastDays::TimeRangePrivateLastDays(const MsgLoggingProducer* producer)
    : TimeRangePrivate(producer)
{
}

TimeRangePrivate* TimeRangePrivateLastDays::clone() const
{
    return new TimeRangePrivateLastDays(*this);
}

QDateTime TimeRangePrivateLastDays::getStartTime(int count, int /*nowExtensionSec*/) const
{
    if (isRangeFrozen())
        return cachedStart();
    const QDateTime now = currentTime();
    return storeStart(now.addDays(-count));
}

void TimeRangePrivateLastDays::setStartTime(const QDateTime& /*time*/) { }

QDateTime TimeRangePrivateLastDays::getEndTime(int /*count*/, int nowExtensionSec) const
{
    if (isRangeFrozen())
        return cachedEnd();
    const QDateTime now = currentTime();
    return storeEnd(now.addSecs(nowExtensionSec));
}

void TimeRangePrivateLastDays::setEndTime(const QDateTime& /*time*/) { }

QString TimeRangePrivateLastDays::getDescription(int count, int /*nowExtensionSec*/) const
{
    return describeCounted("Last %1 day%2%3", count, TimeRange::getDateTimeFormat());
}

QString TimeRangePrivateLastDays::getValueLabel() const
{
    return QStringLiteral(" day(s)");
}
