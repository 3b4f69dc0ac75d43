#include "PropertyKey.h"

PropertyKey::PropertyKey(const QString& id, Qt::ItemDataRole role, bool old)
    : m_old(old)
    , m_role(role)
    , m_id(id)
{
}

QString PropertyKey::toString() const
{
    return QStringLiteral("%1 %2 %3").arg(m_id).arg(static_cast<int>(m_role)).arg(m_old ? 1 : 0);
}

bool PropertyKey::operator<(const PropertyKey& other) const
{
    const int byId = QString::compare(m_id, other.m_id);
    if (byId != 0) {
        return byId < 0;
    }
    if (m_role != other.m_role) {
        return m_role < other.m_role;
    }
    return !m_old && other.m_old;
}

bool PropertyKey::operator==(const PropertyKey& other) const
{
    return m_old == other.m_old && m_role == other.m_role && m_id == other.m_id;
}
