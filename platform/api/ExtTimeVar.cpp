/*
 * Builds, copies, prints and compares alert times. The text form drops what is finer than a
 * millisecond, while comparison uses the full nanoseconds and the count.
 */
#include "ExtTimeVar.h"

#include <QDateTime>

ExtTimeVar::ExtTimeVar(const DpIdentifier& id, const BC_CTime& seconds, quint32 nanoseconds, quint16 count)
    : m_id(id)
    , m_seconds(seconds)
    , m_nanoseconds(nanoseconds)
    , m_count(count)
{
}

ExtTimeVar::~ExtTimeVar() = default;

void ExtTimeVar::setTime(const BC_CTime& seconds, quint32 nanoseconds)
{
    m_seconds = seconds;
    m_nanoseconds = nanoseconds;
}

Variable* ExtTimeVar::clone() const
{
    return new ExtTimeVar(*this);
}

CharString ExtTimeVar::toText() const
{
    // Nanoseconds are cut, not rounded, to milliseconds: 5 s and 1999999 ns give 5001 ms.
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(m_seconds.getSeconds() * 1000 + m_nanoseconds / 1000000);
    return CharString(time.toString(QStringLiteral("yyyy.MM.dd HH:mm:ss.zzz")).toLatin1());
}

bool ExtTimeVar::isEqual(const Variable& other) const
{
    if (other.isA() != EXTTIME_VAR)
        return false;
    const ExtTimeVar& time = static_cast<const ExtTimeVar&>(other);
    // The data point type is compared on its own, so identifiers that compare equal but differ in
    // type still make the times unequal.
    return time.m_id == m_id && time.m_id.getDpType() == m_id.getDpType() && time.m_seconds == m_seconds
        && time.m_nanoseconds == m_nanoseconds && time.m_count == m_count;
}
