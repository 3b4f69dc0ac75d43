#pragma once

#include "BC_CTime.h"
#include "DpIdentifier.h"
#include "OaStubExport.h"
#include "Variable.h"

// The time of one alert: the alert's identifier (config 23, detail = alert range), seconds, nanoseconds and the
// alert count that orders alerts of the same time.
class OASTUB_EXPORT ExtTimeVar : public Variable
{
public:
    ExtTimeVar() = default;
    ExtTimeVar(const DpIdentifier& id, const BC_CTime& seconds, quint32 nanoseconds, quint16 count);
    ~ExtTimeVar() override;

    const DpIdentifier& getDpIdentifier() const { return m_id; }
    const BC_CTime& getValue() const { return m_seconds; }
    qint64 getSeconds() const { return m_seconds.getSeconds(); }
    quint32 getNanoSeconds() const { return m_nanoseconds; }
    quint16 getCount() const { return m_count; }

    void setDpIdentifier(const DpIdentifier& id) { m_id = id; }
    void setTime(const BC_CTime& seconds, quint32 nanoseconds);
    void setCount(quint16 count) { m_count = count; }

    VariableType isA() const override { return EXTTIME_VAR; }
    Variable* clone() const override;
    bool isTrue() const override { return m_seconds.getSeconds() != 0 || m_nanoseconds != 0; }
    // Local time "yyyy.MM.dd HH:mm:ss.zzz".
    CharString toText() const override;
    bool isEqual(const Variable& other) const override;

private:
    DpIdentifier m_id;
    BC_CTime m_seconds;
    quint32 m_nanoseconds = 0;
    quint16 m_count = 0;
};
