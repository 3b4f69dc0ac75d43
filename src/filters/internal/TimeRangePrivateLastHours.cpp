#include "TimeRangePrivateLastHours.h"

TimeRangePrivateLastHours::TimeRangePrivateLastHours(const MsgLoggingProducer* producer)
    : TimeRangePrivate(producer)
{
}

TimeRangePrivate* TimeRangePrivateLastHours::clone() const
{
    return new TimeRangePrivateLastHours(*this);
}

QDateTime TimeRangePrivateLastHours::getStartTime(int count, int /*nowExtensionSec*/) const
{
    if (isRangeFrozen())
        return cachedStart();
    const QDateTime now = currentTime();
    return storeStart(now.addSecs(-3600 * qint64(count)));
}

void TimeRangePrivateLastHours::setStartTime(const QDateTime& /*time*/) { }

QDateTime TimeRangePrivateLastHours::getEndTime(int /*count*/, int nowExtensionSec) const
{
    if (isRangeFrozen())
        return cachedEnd();
    const QDateTime now = currentTime();
    return storeEnd(now.addSecs(nowExtensionSec));
}

void TimeRangePrivateLastHours::setEndTime(const QDateTime& /*time*/) { }

QString TimeRangePrivateLastHours::getDescription(int count, int /*nowExtensionSec*/) const
{
    // Today's windows show the time only.
    const bool today = cachedStart().date() == currentTime().date();
    return describeCounted(
        "Last %1 hour%2%3", count, today ? TimeRange::getTimeFormat() : TimeRange::getDateTimeFormat());
}

QString TimeRangePrivateLastHours::getValueLabel() const
{
    return QStringLiteral(" hour(s)");
}
