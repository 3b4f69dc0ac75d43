/*
 * Fills a system record without touching the current flag and compares records, numbers before the
 * name.
 */
#include "SystemInfo.h"

SystemInfo::SystemInfo(uint id, const QString& name, bool connected)
    : m_name(name)
    , m_id(id)
    , m_connected(connected)
{
}

bool SystemInfo::operator!=(const SystemInfo& other) const
{
    return m_id != other.m_id || m_connected != other.m_connected || m_name != other.m_name;
}
