/*
 * Computes a range from Monday of the current week, at midnight, to the current time plus
 * nowExtensionSec. The start and the end are worked out independently, with a separate
 * currentTime() call in each getter, unless the range is frozen.
 */
#include "TimeRangePrivateThisWeek.h"

TimeRangePrivateThisWeek::TimeRangePrivateThisWeek(const MsgLoggingProducer* producer)
    : TimeRangePrivate(producer)
{
}

TimeRangePrivate* TimeRangePrivateThisWeek::clone() const
{
    return new TimeRangePrivateThisWeek(*this);
}

QDateTime TimeRangePrivateThisWeek::getStartTime(int /*count*/, int /*nowExtensionSec*/) const
{
    if (isRangeFrozen())
        return cachedStart();
    const QDateTime now = currentTime();
    // On a Wednesday at 14:30 this goes back two days, to Monday 00:00:00.
    return storeStart(atMidnight(toMonday(now)));
}

void TimeRangePrivateThisWeek::setStartTime(const QDateTime& /*time*/) { }

QDateTime TimeRangePrivateThisWeek::getEndTime(int /*count*/, int nowExtensionSec) const
{
    if (isRangeFrozen())
        return cachedEnd();
    const QDateTime now = currentTime();
    return storeEnd(now.addSecs(nowExtensionSec));
}

void TimeRangePrivateThisWeek::setEndTime(const QDateTime& /*time*/) { }

QString TimeRangePrivateThisWeek::getDescription(int /*count*/, int /*nowExtensionSec*/) const
{
    // Uses the cached start, so this call does not itself recompute the week.
    return QStringLiteral("This week, from %1").arg(cachedStart().toString(TimeRange::getDateFormat()));
}

QString TimeRangePrivateThisWeek::getValueLabel() const
{
    return QString();
}
