#pragma once

#include "AlarmModelsExport.h"

#include <QString>

// Key of one stored property value: property id, data role and whether it is the value taken from the metadata valid at
// alarm time ("old"). Ordered by id, then role, then old flag. A value type; any thread.
class ALARMMODELS_EXPORT PropertyKey
{
public:
    PropertyKey(const QString& id, Qt::ItemDataRole role, bool old);

    const QString& getPropertyId() const { return m_id; }
    Qt::ItemDataRole getRole() const { return m_role; }
    bool isOld() const { return m_old; }

    QString toString() const;

    bool operator<(const PropertyKey& other) const;
    bool operator==(const PropertyKey& other) const;

private:
    bool m_old;
    Qt::ItemDataRole m_role;
    QString m_id;
};
