#pragma once

class AlarmsProxyModel;
class MsgLoggingProducer;

// Connects a page's alarm table to every system the system monitor reports as reachable: those reachable now and
// each one that becomes so while the proxy lives. UI thread.
class ReachableSystems
{
public:
    // `log` gives the monitor its log, should this be the first use.
    static void follow(AlarmsProxyModel* proxy, const MsgLoggingProducer* log);

    ReachableSystems() = delete;
};
