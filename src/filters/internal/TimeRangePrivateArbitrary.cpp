#include "TimeRangePrivateArbitrary.h"

TimeRangePrivateArbitrary::TimeRangePrivateArbitrary(const MsgLoggingProducer* producer)
    : TimeRangePrivate(producer)
{
}

TimeRangePrivate* TimeRangePrivateArbitrary::clone() const
{
    return new TimeRangePrivateArbitrary(*this);
}

QDateTime TimeRangePrivateArbitrary::getStartTime(int /*count*/, int /*nowExtensionSec*/) const
{
    return cachedStart();
}

void TimeRangePrivateArbitrary::setStartTime(const QDateTime& time)
{
    setCachedStart(time);
}

QDateTime TimeRangePrivateArbitrary::getEndTime(int /*count*/, int /*nowExtensionSec*/) const
{
    return cachedEnd();
}

void TimeRangePrivateArbitrary::setEndTime(const QDateTime& time)
{
    setCachedEnd(time);
}

QString TimeRangePrivateArbitrary::getDescription(int /*count*/, int /*nowExtensionSec*/) const
{
    return QStringLiteral("From %1 to %2")
        .arg(cachedStart().toString(TimeRange::getDateTimeFormat()),
            cachedEnd().toString(TimeRange::getDateTimeFormat()));
}

QString TimeRangePrivateArbitrary::getValueLabel() const
{
    return QString();
}
