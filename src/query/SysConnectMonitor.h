#pragma once

#include "AlarmModelsExport.h"
#include "MsgLoggingMultiProducer.h"
#include "SystemInfo.h"

#include <HotLinkWaitForAnswer.h>

#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

class DpHLGroup;
class DpMsgAnswer;
class Variable;

// The process-wide record of the systems of the distributed project: every system the platform's system table
// knows, the own system, and which of them are connected now. Filled once from the system table, then kept current
// by a data point connection to the own system's list of connected system numbers and by the connection
// notifications that a widget hands in. Emits systemListChanged() after an update that changed the record.
//
// A full list of connected systems replaces every connected flag (the own system stays connected); a notification
// changes only the system it names, and "allDisconnected" leaves only the own system connected. Entries are never
// removed.
//
// Threads: the UI thread only: getInstance (no lock), the manager's callbacks during its dispatch, the
// notifications. Nothing is locked. The monitor is made by the first getInstance and never deleted by the library;
// it logs into the buffers of every producer that asked for it (not owned; they must outlive it or leave through
// removeConsumer).
class ALARMMODELS_EXPORT SysConnectMonitor : public QObject, public HotLinkWaitForAnswer, public MsgLoggingMultiProducer
{
    Q_OBJECT

public:
    // The single monitor, made on the first call; adds the caller's producer to the monitor's log producers.
    static SysConnectMonitor* getInstance(const MsgLoggingProducer* producer);
    // Takes the caller's producer off the monitor's log producers; false without a monitor or for a producer never
    // added.
    static bool removeConsumer(const MsgLoggingProducer* producer);

    ~SysConnectMonitor() override;

    const QMap<uint, SystemInfo>& getSystems() const { return m_systems; }
    // False for an empty name.
    bool isSystemKnown(const QString& name) const;
    // The last error of setting up the connection; empty when none.
    QString getError() const { return m_error; }

    // One notification of the platform's system connection events: "reason" "connected" or "disconnected" with
    // "system" (number) and "systemName", or "allDisconnected".
    void processSysConnectDist(const QMap<QString, QVariant>& data);

    void hotLinkCallBack(DpMsgAnswer& answer) override;
    void hotLinkCallBack(DpHLGroup& group) override;

signals:
    void systemListChanged();
    void allDisconnected();

private:
    explicit SysConnectMonitor(const MsgLoggingProducer* producer);

    void readSystemTable();
    void addOwnSystem();
    void connectToSystemList();

    // Keeps the record as it is now, for endUpdate.
    void beginUpdate();
    // Emits systemListChanged() when the record differs from the one at beginUpdate.
    void endUpdate();
    void recordSystem(uint id, const QString& name, bool connected);
    // A value that is not a list of system numbers changes nothing.
    void processSystemList(const Variable* value);

    static SysConnectMonitor* s_instance; // owns itself; see the class comment

    QMap<uint, SystemInfo> m_systems;
    QMap<uint, SystemInfo> m_previousSystems;
    QString m_error;
};
