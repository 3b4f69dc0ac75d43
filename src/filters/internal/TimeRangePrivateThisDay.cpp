/*
 * Computes a range that starts at midnight of the current day and ends at the current time plus
 * nowExtensionSec. While isRangeFrozen() holds, both getters return the cached bounds and do not
 * consult currentTime().
 */
#include "TimeRangePrivateThisDay.h"

TimeRangePrivateThisDay::TimeRangePrivateThisDay(const MsgLoggingProducer* producer)
    : TimeRangePrivate(producer)
{
}

TimeRangePrivate* TimeRangePrivateThisDay::clone() const
{
    return new TimeRangePrivateThisDay(*this);
}

QDateTime TimeRangePrivateThisDay::getStartTime(int /*count*/, int /*nowExtensionSec*/) const
{
    if (isRangeFrozen())
        return cachedStart();
    const QDateTime now = currentTime();
    return storeStart(atMidnight(now));
}

// Ignored, as the start follows from currentTime().
void TimeRangePrivateThisDay::setStartTime(const QDateTime& /*time*/) { }

QDateTime TimeRangePrivateThisDay::getEndTime(int /*count*/, int nowExtensionSec) const
{
    if (isRangeFrozen())
        return cachedEnd();
    const QDateTime now = currentTime();
    // At 14:30:00 an extension of 60 gives an end of 14:31:00.
    return storeEnd(now.addSecs(nowExtensionSec));
}

void TimeRangePrivateThisDay::setEndTime(const QDateTime& /*time*/) { }

QString TimeRangePrivateThisDay::getDescription(int /*count*/, int /*nowExtensionSec*/) const
{
    return QStringLiteral("Today, from 00:00:00");
}

QString TimeRangePrivateThisDay::getValueLabel() const
{
    return QString();
}
