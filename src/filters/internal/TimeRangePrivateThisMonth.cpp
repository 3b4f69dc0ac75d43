/*
 * Computes a range from the first day of the current month, at midnight, to the current time plus
 * nowExtensionSec. Newly computed bounds pass through storeStart() and storeEnd(); a frozen range
 * answers from the cached ones instead.
 */
#include "TimeRangePrivateThisMonth.h"

TimeRangePrivateThisMonth::TimeRangePrivateThisMonth(const MsgLoggingProducer* producer)
    : TimeRangePrivate(producer)
{
}

TimeRangePrivate* TimeRangePrivateThisMonth::clone() const
{
    return new TimeRangePrivateThisMonth(*this);
}

QDateTime TimeRangePrivateThisMonth::getStartTime(int /*count*/, int /*nowExtensionSec*/) const
{
    if (isRangeFrozen())
        return cachedStart();
    const QDateTime now = currentTime();
    // On 17 March at 14:30 this gives 1 March, 00:00:00.
    return storeStart(atMidnight(toFirstOfMonth(now)));
}

void TimeRangePrivateThisMonth::setStartTime(const QDateTime& /*time*/) { }

QDateTime TimeRangePrivateThisMonth::getEndTime(int /*count*/, int nowExtensionSec) const
{
    if (isRangeFrozen())
        return cachedEnd();
    const QDateTime now = currentTime();
    return storeEnd(now.addSecs(nowExtensionSec));
}

void TimeRangePrivateThisMonth::setEndTime(const QDateTime& /*time*/) { }

QString TimeRangePrivateThisMonth::getDescription(int /*count*/, int /*nowExtensionSec*/) const
{
    // The date comes from cachedStart(); nothing is computed from currentTime() here.
    return QStringLiteral("This month, from %1").arg(cachedStart().toString(TimeRange::getDateFormat()));
}

QString TimeRangePrivateThisMonth::getValueLabel() const
{
    return QString();
}
