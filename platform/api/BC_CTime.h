/*
 * Wraps a signed 64-bit count of seconds, with conversions and comparisons that work on that
 * number alone. A default time is 0, the epoch itself.
 */
#pragma once

#include "OaStubExport.h"

#include <QtGlobal>
#include <ctime>

// Whole seconds since the epoch (UTC), the seconds part of the platform's time values.
class OASTUB_EXPORT BC_CTime
{
public:
    BC_CTime() = default;
    // Not explicit: a plain number converts, so a time can be compared with a qint64.
    BC_CTime(qint64 seconds)
        : m_seconds(seconds)
    {
    }

    qint64 getSeconds() const { return m_seconds; }
    time_t getTime() const { return static_cast<time_t>(m_seconds); }
    void setSeconds(qint64 seconds) { m_seconds = seconds; }
    static BC_CTime now();

    friend bool operator==(const BC_CTime& a, const BC_CTime& b) { return a.m_seconds == b.m_seconds; }
    friend bool operator!=(const BC_CTime& a, const BC_CTime& b) { return a.m_seconds != b.m_seconds; }
    friend bool operator<(const BC_CTime& a, const BC_CTime& b) { return a.m_seconds < b.m_seconds; }

private:
    qint64 m_seconds = 0;
};
