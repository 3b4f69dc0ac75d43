#include "TimeRangePrivateLastMonths.h"

TimeRangePrivateLastMonths::TimeRangePrivateLastMonths(const MsgLoggingProducer* producer)
    : TimeRangePrivate(producer)
{
}

TimeRangePrivate* TimeRangePrivateLastMonths::clone() const
{
    return new TimeRangePrivateLastMonths(*this);
}

QDateTime TimeRangePrivateLastMonths::getStartTime(int count, int /*nowExtensionSec*/) const
{
    if (isRangeFrozen())
        return cachedStart();
    const QDateTime now = currentTime();
    return storeStart(atMidnight(now.addMonths(-count)));
}

void TimeRangePrivateLastMonths::setStartTime(const QDateTime& /*time*/) { }

QDateTime TimeRangePrivateLastMonths::getEndTime(int /*count*/, int nowExtensionSec) const
{
    if (isRangeFrozen())
        return cachedEnd();
    const QDateTime now = currentTime();
    return storeEnd(now.addSecs(nowExtensionSec));
}

void TimeRangePrivateLastMonths::setEndTime(const QDateTime& /*time*/) { }

QString TimeRangePrivateLastMonths::getDescription(int count, int /*nowExtensionSec*/) const
{
    return describeCounted("Last %1 month%2%3", count, TimeRange::getDateFormat());
}

QString TimeRangePrivateLastMonths::getValueLabel() const
{
    return QStringLiteral(" month(s)");
}
