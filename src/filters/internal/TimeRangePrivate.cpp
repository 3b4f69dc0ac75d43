#include "TimeRangePrivate.h"

#include "TimeRangePrivateArbitrary.h"
#include "TimeRangePrivateLastDays.h"
#include "TimeRangePrivateLastHours.h"
#include "TimeRangePrivateLastMonths.h"
#include "TimeRangePrivateLastWeeks.h"
#include "TimeRangePrivatePreviousDay.h"
#include "TimeRangePrivatePreviousMonth.h"
#include "TimeRangePrivatePreviousWeek.h"
#include "TimeRangePrivateThisDay.h"
#include "TimeRangePrivateThisMonth.h"
#include "TimeRangePrivateThisWeek.h"

#include <QTimeZone>

namespace {

// User-interface thread only, like the ranges that read it.
QDateTime& pinnedNow()
{
    static QDateTime now;
    return now;
}

} // namespace

TimeRangePrivate* TimeRangePrivate::create(const MsgLoggingProducer* producer, TimeRange::RangeType type)
{
    switch (type) {
    case TimeRange::LastHours:
        return new TimeRangePrivateLastHours(producer);
    case TimeRange::LastDays:
        return new TimeRangePrivateLastDays(producer);
    case TimeRange::LastWeeks:
        return new TimeRangePrivateLastWeeks(producer);
    case TimeRange::LastMonths:
        return new TimeRangePrivateLastMonths(producer);
    case TimeRange::ThisDay:
        return new TimeRangePrivateThisDay(producer);
    case TimeRange::ThisWeek:
        return new TimeRangePrivateThisWeek(producer);
    case TimeRange::ThisMonth:
        return new TimeRangePrivateThisMonth(producer);
    case TimeRange::PreviousDay:
        return new TimeRangePrivatePreviousDay(producer);
    case TimeRange::PreviousWeek:
        return new TimeRangePrivatePreviousWeek(producer);
    case TimeRange::PreviousMonth:
        return new TimeRangePrivatePreviousMonth(producer);
    case TimeRange::Arbitrary:
        return new TimeRangePrivateArbitrary(producer);
    }
    MSG_CRITICAL(producer) << "unsupported range type " << int(type) << " (" << QString::number(int(type)) << ")";
    return nullptr;
}

TimeRangePrivate::TimeRangePrivate(const MsgLoggingProducer* producer)
    : MsgLoggingProducer(producer)
{
}

// The clone logs into the buffer of the part it is cloned from.
TimeRangePrivate::TimeRangePrivate(const TimeRangePrivate& other)
    : MsgLoggingProducer(&other)
    , m_frozen(other.m_frozen)
    , m_start(other.m_start)
    , m_end(other.m_end)
{
}

TimeRangePrivate::~TimeRangePrivate() = default;

bool TimeRangePrivate::isRangeFrozen() const
{
    return m_frozen;
}

void TimeRangePrivate::setRangeFrozen(bool frozen) const
{
    m_frozen = frozen;
}

Qt::TimeSpec TimeRangePrivate::getTimeSpec() const
{
    return m_start.timeSpec();
}

void TimeRangePrivate::setTimeSpec(Qt::TimeSpec spec)
{
    if (m_start.timeSpec() == spec)
        return;
    m_start.setTimeSpec(spec);
    m_end.setTimeSpec(spec);
}

QDateTime TimeRangePrivate::currentTime() const
{
    const bool utc = m_start.timeSpec() == Qt::UTC;
    const QDateTime& pinned = pinnedNow();
    if (pinned.isValid())
        return utc ? pinned.toUTC() : pinned.toLocalTime();
    return utc ? QDateTime::currentDateTimeUtc() : QDateTime::currentDateTime();
}

void TimeRangePrivate::pinCurrentTime(const QDateTime& now)
{
    pinnedNow() = now;
}

QDateTime TimeRangePrivate::storeStart(const QDateTime& computed) const
{
    if (!m_frozen)
        m_start = computed;
    return m_start;
}

QDateTime TimeRangePrivate::storeEnd(const QDateTime& computed) const
{
    if (!m_frozen)
        m_end = computed;
    return m_end;
}

QDateTime TimeRangePrivate::atMidnight(const QDateTime& time)
{
    QDateTime result(time);
    result.setTime(QTime(0, 0));
    // Where the clocks skip midnight (a clock change at 00:00), the day begins at its first existing instant.
    if (!result.isValid() && time.isValid()) {
        result = time.timeSpec() == Qt::TimeZone ? time.date().startOfDay(time.timeZone())
                                                 : time.date().startOfDay(time.timeSpec(), time.offsetFromUtc());
    }
    return result;
}

QDateTime TimeRangePrivate::toMonday(const QDateTime& time)
{
    const int dayOfWeek = time.date().dayOfWeek();
    return dayOfWeek > 1 ? time.addDays(1 - dayOfWeek) : time;
}

QDateTime TimeRangePrivate::toSunday(const QDateTime& time)
{
    const int dayOfWeek = time.date().dayOfWeek();
    return dayOfWeek < 7 ? time.addDays(7 - dayOfWeek) : time;
}

QDateTime TimeRangePrivate::toFirstOfMonth(const QDateTime& time)
{
    const int day = time.date().day();
    return day > 1 ? time.addDays(1 - day) : time;
}

QString TimeRangePrivate::describeCounted(const char* text, int count, const QString& startFormat) const
{
    const QString suffix = m_frozen ? QStringLiteral(", from %1").arg(m_start.toString(startFormat)) : QString();
    return QString::fromLatin1(text).arg(QString::number(count), count > 1 ? QStringLiteral("s") : QString(), suffix);
}
