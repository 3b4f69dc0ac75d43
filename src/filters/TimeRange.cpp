/*
 * Answers start, end and description of a time window by delegating to a private part that is
 * specific to the kind of window. This class holds the kind, the count and the extension and
 * passes the last two along with each call, while the private part holds the time spec, the frozen
 * flag and the cached window. Changing the kind replaces the private part and carries over what
 * still applies. The description shows the cached window, so changes of kind and spec end with
 * computeOnce().
 */
#include "TimeRange.h"

#include "TimeRangePrivate.h"

TimeRange::TimeRange(const MsgLoggingProducer* producer, Qt::TimeSpec spec)
    : MsgLoggingProducer(producer)
{
    // Has to run before setTimeSpec(), which uses m_d; until setType() has created the private
    // part, that pointer is null.
    setType(LastHours);
    setTimeSpec(spec);
}

TimeRange::TimeRange(const TimeRange& other)
    : MsgLoggingProducer(&other)
    , m_d(other.m_d->clone())
    , m_type(other.m_type)
    , m_nowExtensionSec(other.m_nowExtensionSec)
    , m_valueCount(other.m_valueCount)
{
    m_d->setTimeSpec(other.getTimeSpec());
}

TimeRange& TimeRange::operator=(const TimeRange& other)
{
    if (this == &other)
        return *this;
    // The clone is made before the old part is deleted, so this range keeps its old state if
    // cloning throws.
    TimeRangePrivate* copy = other.m_d->clone();
    copy->setTimeSpec(other.getTimeSpec());
    delete m_d;
    m_d = copy;
    m_type = other.m_type;
    m_nowExtensionSec = other.m_nowExtensionSec;
    m_valueCount = other.m_valueCount;
    return *this;
}

TimeRange::~TimeRange()
{
    delete m_d;
}

bool TimeRange::operator==(const TimeRange& other) const
{
    if (m_type != other.m_type)
        return false;
    // A non-empty label marks the counted kinds. Last 3 days and last 5 days differ, while two
    // ThisDay ranges are equal whatever their counts.
    if (!getValueLabel().isEmpty() && m_valueCount != other.m_valueCount)
        return false;
    // Only arbitrary instants are compared. The windows of the other kinds follow the clock, so
    // equal settings are enough.
    if (m_type == Arbitrary)
        return getStartTime() == other.getStartTime() && getEndTime() == other.getEndTime();
    return true;
}

QDateTime TimeRange::getStartTime() const
{
    return m_d->getStartTime(m_valueCount, m_nowExtensionSec);
}

QDateTime TimeRange::getEndTime() const
{
    return m_d->getEndTime(m_valueCount, m_nowExtensionSec);
}

QString TimeRange::getDescription() const
{
    return m_d->getDescription(m_valueCount, m_nowExtensionSec);
}

QString TimeRange::getValueLabel() const
{
    return m_d->getValueLabel();
}

Qt::TimeSpec TimeRange::getTimeSpec() const
{
    return m_d->getTimeSpec();
}

bool TimeRange::isRangeFrozen() const
{
    return m_d->isRangeFrozen();
}

void TimeRange::setRangeFrozen(bool frozen) const
{
    m_d->setRangeFrozen(frozen);
}

bool TimeRange::isValid() const
{
    // Windows of the other kinds are computed from the current time, so only instants set from
    // outside are checked.
    if (m_type != Arbitrary)
        return true;
    const QDateTime start = getStartTime();
    const QDateTime end = getEndTime();
    if (!start.isValid()) {
        MSG_INFO(this) << "invalid startTime";
        return false;
    }
    if (!end.isValid()) {
        MSG_INFO(this) << "invalid endTime";
        return false;
    }
    // Equal instants pass: a window may start and end at the same moment.
    if (end < start) {
        MSG_INFO(this) << "startTime " << start.toString(getDateTimeFormat()) << " is after endTime "
                       << end.toString(getDateTimeFormat());
        return false;
    }
    return true;
}

void TimeRange::setType(RangeType type)
{
    // The test of m_d lets the first call through even for Arbitrary, which is the initial value
    // of m_type.
    if (m_d && type == m_type)
        return;
    MSG_DEBUG(this) << "change range type from " << int(m_type) << " to " << int(type);
    TimeRangePrivate* created = TimeRangePrivate::create(this, type);
    // The factory has logged the refusal; the range keeps its usable part.
    if (!created)
        return;
    if (m_d) {
        // The spec is set before the instants are handed over. Nothing else is carried to the new
        // part; in particular, the frozen flag is not passed on.
        created->setTimeSpec(m_d->getTimeSpec());
        // A window switched to arbitrary keeps its last instants.
        if (type == Arbitrary) {
            created->setStartTime(m_d->getStartTime(m_valueCount, m_nowExtensionSec));
            created->setEndTime(m_d->getEndTime(m_valueCount, m_nowExtensionSec));
        }
        // Only now may the old part go, since its spec and instants were read just above.
        delete m_d;
    }
    m_d = created;
    m_type = type;
    computeOnce();
}

void TimeRange::setValueCount(int count)
{
    if (count == m_valueCount)
        return;
    // 1 and 20 are accepted, 0 and 21 refused; a refused count leaves the old count and the frozen
    // flag as they were.
    if (count < 1 || count > 20) {
        MSG_WARNING(this) << "attempt to set invalid value for time range " << count
                          << ", valid value must be in range 1...20";
        return;
    }
    m_valueCount = count;
    // A frozen window is not computed anew, so it would go on showing the span of the old count.
    setRangeFrozen(false);
}

void TimeRange::setNowExtensionSec(int seconds)
{
    if (seconds == m_nowExtensionSec)
        return;
    m_nowExtensionSec = seconds;
    setRangeFrozen(false);
}

void TimeRange::setTimeSpec(Qt::TimeSpec spec)
{
    m_d->setTimeSpec(spec);
    computeOnce();
}

void TimeRange::setStartTime(const QDateTime& time)
{
    if (!time.isValid()) {
        MSG_WARNING(this) << "set invalid start time for range, type is: " << int(m_type);
        return;
    }
    MSG_DEBUG(this) << "Set new start time for range: " << time.toString(getDateTimeFormat())
                    << ", type is: " << int(m_type);
    // The order of the two instants is not checked here, so start and end can be set one after the
    // other in either order; isValid() reports a start after the end.
    m_d->setStartTime(time);
}

void TimeRange::setEndTime(const QDateTime& time)
{
    if (!time.isValid()) {
        MSG_WARNING(this) << "set invalid end time for range, type is: " << int(m_type);
        return;
    }
    MSG_DEBUG(this) << "Set new end time for range: " << time.toString(getDateTimeFormat())
                    << ", type is: " << int(m_type);
    m_d->setEndTime(time);
}

const QString& TimeRange::getDateFormat()
{
    // Created on the first call and kept until the program ends, so the returned reference stays
    // usable.
    static const QString format = QStringLiteral("yyyy.MM.dd");
    return format;
}

const QString& TimeRange::getDateTimeFormat()
{
    static const QString format = QStringLiteral("yyyy.MM.dd HH:mm:ss");
    return format;
}

const QString& TimeRange::getTimeFormat()
{
    static const QString format = QStringLiteral("HH:mm:ss");
    return format;
}

void TimeRange::pinCurrentTime(const QDateTime& now)
{
    // Applies to every range in the process, so a test that pins a time must pass an invalid one
    // afterwards to release it.
    TimeRangePrivate::pinCurrentTime(now);
}

void TimeRange::computeOnce() const
{
    // The results are dropped on purpose: the calls are made for their side effect on the cached
    // window in the private part.
    getStartTime();
    getEndTime();
}
