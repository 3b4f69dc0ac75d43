/*
 * Declares a time value that stores seconds and milliseconds apart and joins them on demand. The
 * joined count drives both the truth test and the text form.
 */
#pragma once

#include "BC_CTime.h"
#include "OaStubExport.h"
#include "Variable.h"

// A point in time: whole seconds since the epoch and milliseconds.
class OASTUB_EXPORT TimeVar : public Variable
{
public:
    TimeVar(const BC_CTime& seconds = BC_CTime(), short milliseconds = 0);
    ~TimeVar() override;

    const BC_CTime& getValue() const { return m_seconds; }
    qint64 getSeconds() const { return m_seconds.getSeconds(); }
    short getMilli() const { return m_milliseconds; }
    // 5 s and 250 ms give 5250. The milliseconds are added as they are, even outside 0 to 999.
    qint64 getMSecsSinceEpoch() const { return m_seconds.getSeconds() * 1000 + m_milliseconds; }
    void setValue(const BC_CTime& seconds, short milliseconds);

    VariableType isA() const override { return TIME_VAR; }
    Variable* clone() const override;
    // The epoch itself counts as "no time".
    bool isTrue() const override { return getMSecsSinceEpoch() != 0; }
    // "yyyy.MM.dd HH:mm:ss.zzz", local time.
    CharString toText() const override;
    bool isEqual(const Variable& other) const override;

private:
    BC_CTime m_seconds;
    short m_milliseconds = 0;
};
