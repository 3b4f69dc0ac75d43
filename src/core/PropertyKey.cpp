#include "PropertyKey.h"

PropertyKey::PropertyKey(const QString& id, Qt::ItemDataRole role, bool old)
    : m_old(old)
    , m_role(role)
    , m_id(id)
{
}

QString PropertyKey::toString() const
{
    // One arg() call: a plug-in's id may hold "%" followed by a digit.
    return QStringLiteral("%1 %2 %3")
        .arg(m_id, QString::number(static_cast<int>(m_role)), m_old ? QStringLiteral("1") : QStringLiteral("0"));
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
