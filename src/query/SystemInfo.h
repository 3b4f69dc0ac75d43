#pragma once

#include "AlarmModelsExport.h"

#include <QString>

// One system of the distributed project as the system monitor records it: number, name, whether it is connected
// now and whether it is the own system. A plain value, copied freely; only the monitor makes filled ones.
class ALARMMODELS_EXPORT SystemInfo
{
public:
    SystemInfo() = default;

    uint getId() const { return m_id; }
    const QString& getName() const { return m_name; }
    bool isConnected() const { return m_connected; }
    bool isCurrent() const { return m_current; }

    // Id, name and connected flag; the current flag never changes after creation and is not compared.
    bool operator!=(const SystemInfo& other) const;
    bool operator==(const SystemInfo& other) const { return !(*this != other); }

private:
    friend class SysConnectMonitor;

    SystemInfo(uint id, const QString& name, bool connected);

    QString m_name;
    uint m_id = 0;
    bool m_connected = false;
    bool m_current = false;
};
