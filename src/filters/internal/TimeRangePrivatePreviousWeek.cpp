#include "TimeRangePrivatePreviousWeek.h"

TimeRangePrivatePreviousWeek::TimeRangePrivatePreviousWeek(const MsgLoggingProducer* producer)
    : TimeRangePrivate(producer)
{
}

TimeRangePrivate* TimeRangePrivatePreviousWeek::clone() const
{
    return new TimeRangePrivatePreviousWeek(*this);
}

QDateTime TimeRangePrivatePreviousWeek::getStartTime(int /*count*/, int /*nowExtensionSec*/) const
{
    if (isRangeFrozen())
        return cachedStart();
    const QDateTime now = currentTime();
    return storeStart(atMidnight(toMonday(now.addDays(-7))));
}

void TimeRangePrivatePreviousWeek::setStartTime(const QDateTime& /*time*/) { }

QDateTime TimeRangePrivatePreviousWeek::getEndTime(int /*count*/, int /*nowExtensionSec*/) const
{
    if (isRangeFrozen())
        return cachedEnd();
    const QDateTime now = currentTime();
    // The midnight after that Sunday, so that a day begun late by a clock change does not shift the end.
    return storeEnd(atMidnight(toSunday(now.addDays(-7)).addDays(1)).addSecs(-1));
}

void TimeRangePrivatePreviousWeek::setEndTime(const QDateTime& /*time*/) { }

QString TimeRangePrivatePreviousWeek::getDescription(int /*count*/, int /*nowExtensionSec*/) const
{
    return QStringLiteral("Previous week, from %1 to %2")
        .arg(cachedStart().toString(TimeRange::getDateFormat()), cachedEnd().toString(TimeRange::getDateFormat()));
}

QString TimeRangePrivatePreviousWeek::getValueLabel() const
{
    return QString();
}
