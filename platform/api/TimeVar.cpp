/*
 * Implements a time value kept as two separate parts, seconds and milliseconds. Text output joins
 * them into one millisecond count, while comparison looks at the parts.
 */
#include "TimeVar.h"

#include <QDateTime>

TimeVar::TimeVar(const BC_CTime& seconds, short milliseconds)
    : m_seconds(seconds)
    , m_milliseconds(milliseconds)
{
}

TimeVar::~TimeVar() = default;

void TimeVar::setValue(const BC_CTime& seconds, short milliseconds)
{
    m_seconds = seconds;
    m_milliseconds = milliseconds;
}

Variable* TimeVar::clone() const
{
    return new TimeVar(m_seconds, m_milliseconds);
}

CharString TimeVar::toText() const
{
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(getMSecsSinceEpoch());
    return CharString(time.toString(QStringLiteral("yyyy.MM.dd HH:mm:ss.zzz")).toLatin1());
}

bool TimeVar::isEqual(const Variable& other) const
{
    if (other.isA() != TIME_VAR)
        return false;
    const TimeVar& time = static_cast<const TimeVar&>(other);
    // The parts are not normalised: 1 s with 1000 ms differs from 2 s with 0 ms.
    return time.m_seconds == m_seconds && time.m_milliseconds == m_milliseconds;
}
