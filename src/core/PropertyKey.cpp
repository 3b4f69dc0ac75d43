/*
 * Builds keys from interned ids and orders them, leaving the numbering of ids and the ranking of
 * their texts to PropertyKeyTable.
 */
#include "PropertyKey.h"

#include "PropertyKeyTable.h"

// Making a key interns its id; to look up an id that may be unknown, use findIdNumber instead.
PropertyKey::PropertyKey(const QString& id, Qt::ItemDataRole role, bool old)
    : PropertyKey(PropertyKeyTable::intern(id), role, old)
{
}

const QString& PropertyKey::getPropertyId() const
{
    return PropertyKeyTable::text(getIdNumber());
}

QString PropertyKey::toString() const
{
    // One arg() call: a plug-in's id may hold "%" followed by a digit.
    return QStringLiteral("%1 %2 %3")
        .arg(getPropertyId(), QString::number(static_cast<int>(m_role)),
            isOld() ? QStringLiteral("1") : QStringLiteral("0"));
}

bool PropertyKey::operator<(const PropertyKey& other) const
{
    const int id = getIdNumber();
    const int otherId = other.getIdNumber();
    if (id != otherId) {
        return PropertyKeyTable::less(id, otherId);
    }
    if (m_role != other.m_role) {
        return m_role < other.m_role;
    }
    // The current value sorts just before the old one, and equal keys give false both ways, as a
    // sorted container requires.
    return !isOld() && other.isOld();
}

int PropertyKey::findIdNumber(const QString& id)
{
    return PropertyKeyTable::find(id);
}
