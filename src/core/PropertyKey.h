#pragma once

#include "AlarmModelsExport.h"

#include <QString>

// Key of one stored property value: property id, data role and whether it is the value taken from the metadata valid at
// alarm time ("old"). Ordered by id (QString ordering), then role, then old flag. A value type; any thread.
//
// The id is interned: a key holds the id's process-wide number, so keys compare as integers and the id's text order
// comes from a rank computed once per id.
class ALARMMODELS_EXPORT PropertyKey
{
public:
    PropertyKey(const QString& id, Qt::ItemDataRole role, bool old);
    // A key of an id already interned under number (see findIdNumber).
    PropertyKey(int idNumber, Qt::ItemDataRole role, bool old)
        : m_idAndOld((quint32(idNumber) << 1) | (old ? 1u : 0u))
        , m_role(role)
    {
    }

    const QString& getPropertyId() const;
    Qt::ItemDataRole getRole() const { return m_role; }
    bool isOld() const { return m_idAndOld & 1u; }
    int getIdNumber() const { return int(m_idAndOld >> 1); }

    QString toString() const;

    bool operator<(const PropertyKey& other) const;
    bool operator==(const PropertyKey& other) const { return m_idAndOld == other.m_idAndOld && m_role == other.m_role; }
    bool operator!=(const PropertyKey& other) const { return !(*this == other); }

    // The number of an id that some key was made with, or -1: then no set holds a value under it.
    static int findIdNumber(const QString& id);

private:
    quint32 m_idAndOld; // id number << 1 | old
    Qt::ItemDataRole m_role;
};
Q_DECLARE_TYPEINFO(PropertyKey, Q_PRIMITIVE_TYPE);
