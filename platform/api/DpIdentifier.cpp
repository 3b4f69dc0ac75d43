/*
 * Compares identifiers field by field and turns them into text through the simulated project.
 * Equality and order use the same six fields, which keeps them consistent for sorted containers,
 * while isNull also looks at the type number.
 */
#include "DpIdentifier.h"

#include "SimRuntime.h"

#include <tuple>

DpIdentifier::DpIdentifier(SystemNumType system, DpIdType dp, DpElementId element, DpConfigNrType config,
    DpDetailNrType detail, DpAttributeNrType attr, DpTypeId dpType)
    : m_system(system)
    , m_dp(dp)
    , m_element(element)
    , m_config(config)
    , m_detail(detail)
    , m_attr(attr)
    , m_dpType(dpType)
{
}

bool DpIdentifier::isNull() const
{
    // An identifier with only the type number set equals a default one, yet is not null.
    return m_system == 0 && m_dp == 0 && m_element == 0 && m_config == 0 && m_detail == 0 && m_attr == 0
        && m_dpType == 0;
}

void DpIdentifier::invalidateAll()
{
    *this = DpIdentifier();
}

int DpIdentifier::convertToString(CharString& text) const
{
    SimRuntime& runtime = SimRuntime::instance();
    QString name;
    bool found = false;
    {
        // The UI thread is the only writer: it reads without the lock (and may do so while it holds it).
        QReadLocker lock(runtime.isUiThread() ? nullptr : &runtime.projectLock());
        found = runtime.project().elementText(*this, name);
    }
    // The refusal is asked only for a name that was found, and after the lock is released.
    if (!found || runtime.faults().takeRefusal(SimCall::ConvertToString, { name })) {
        text = CharString();
        return 0;
    }
    text = CharString(name.toLatin1());
    return 1;
}

bool operator==(const DpIdentifier& a, const DpIdentifier& b)
{
    return a.m_system == b.m_system && a.m_dp == b.m_dp && a.m_element == b.m_element && a.m_config == b.m_config
        && a.m_detail == b.m_detail && a.m_attr == b.m_attr;
}

bool operator<(const DpIdentifier& a, const DpIdentifier& b)
{
    // Compares from system down to attribute, so the elements of one data point sort next to each
    // other.
    return std::tie(a.m_system, a.m_dp, a.m_element, a.m_config, a.m_detail, a.m_attr)
        < std::tie(b.m_system, b.m_dp, b.m_element, b.m_config, b.m_detail, b.m_attr);
}
