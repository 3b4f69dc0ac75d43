#include "TimeRangePrivatePreviousMonth.h"

TimeRangePrivatePreviousMonth::TimeRangePrivatePreviousMonth(const MsgLoggingProducer* producer)
    : TimeRangePrivate(producer)
{
}

TimeRangePrivate* TimeRangePrivatePreviousMonth::clone() const
{
    return new TimeRangePrivatePreviousMonth(*this);
}

QDateTime TimeRangePrivatePreviousMonth::getStartTime(int /*count*/, int /*nowExtensionSec*/) const
{
    if (isRangeFrozen())
        return cachedStart();
    const QDateTime now = currentTime();
    return storeStart(atMidnight(toFirstOfMonth(now.addMonths(-1))));
}

void TimeRangePrivatePreviousMonth::setStartTime(const QDateTime& /*time*/) { }

QDateTime TimeRangePrivatePreviousMonth::getEndTime(int /*count*/, int /*nowExtensionSec*/) const
{
    if (isRangeFrozen())
        return cachedEnd();
    const QDateTime now = currentTime();
    return storeEnd(atMidnight(toFirstOfMonth(now)).addSecs(-1));
}

void TimeRangePrivatePreviousMonth::setEndTime(const QDateTime& /*time*/) { }

QString TimeRangePrivatePreviousMonth::getDescription(int /*count*/, int /*nowExtensionSec*/) const
{
    return QStringLiteral("Previous month, from %1 to %2")
        .arg(cachedStart().toString(TimeRange::getDateFormat()), cachedEnd().toString(TimeRange::getDateFormat()));
}

QString TimeRangePrivatePreviousMonth::getValueLabel() const
{
    return QString();
}
