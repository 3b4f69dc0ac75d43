/*
 * Connects a proxy to the reachable systems, once directly and then on each change of the
 * monitor's list.
 */
#include "ReachableSystems.h"

#include "AlarmsProxyModel.h"
#include "SysConnectMonitor.h"

void ReachableSystems::follow(AlarmsProxyModel* proxy, const MsgLoggingProducer* log)
{
    SysConnectMonitor* monitor = SysConnectMonitor::getInstance(log);
    auto connectReachable = [proxy, monitor] {
        for (const SystemInfo& system : monitor->getSystems()) {
            if (system.isConnected() && !proxy->isSystemConnected(system.getName()))
                proxy->connectToSystem(system.getName());
        }
    };
    // The proxy is the context object, so its deletion also ends this connection.
    QObject::connect(monitor, &SysConnectMonitor::systemListChanged, proxy, connectReachable);
    connectReachable();
}
