#include "TimeRangePrivateLastWeeks.h"

TimeRangePrivateLastWeeks::TimeRangePrivateLastWeeks(const MsgLoggingProducer* producer)
    : TimeRangePrivate(producer)
{
}

TimeRangePrivate* TimeRangePrivateLastWeeks::clone() const
{
    return new TimeRangePrivateLastWeeks(*this);
}

QDateTime TimeRangePrivateLastWeeks::getStartTime(int count, int /*nowExtensionSec*/) const
{
    if (isRangeFrozen())
        return cachedStart();
    const QDateTime now = currentTime();
    return storeStart(atMidnight(now.addDays(-7 * count)));
}

void TimeRangePrivateLastWeeks::setStartTime(const QDateTime& /*time*/) { }

QDateTime TimeRangePrivateLastWeeks::getEndTime(int /*count*/, int nowExtensionSec) const
{
    if (isRangeFrozen())
        return cachedEnd();
    const QDateTime now = currentTime();
    return storeEnd(now.addSecs(nowExtensionSec));
}

void TimeRangePrivateLastWeeks::setEndTime(const QDateTime& /*time*/) { }

QString TimeRangePrivateLastWeeks::getDescription(int count, int /*nowExtensionSec*/) const
{
    return describeCounted("Last %1 week%2%3", count, TimeRange::getDateFormat());
}

QString TimeRangePrivateLastWeeks::getValueLabel() const
{
    return QStringLiteral(" week(s)");
}
