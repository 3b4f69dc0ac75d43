#pragma once

#include "AlarmSourceTarget.h"

// Base of the fake models that archive sources feed in tests and benchmarks: an archive source never shares a
// connection between its targets, so the operations of the online source answer "nothing connected, no wish".
class ArchiveTargetBase : public AlarmSourceTarget
{
public:
    void copyAlarmsOfSystemFromOther(const AlarmSourceTarget&, const QString&) override { }
    bool isSystemConnected(const QString&) const override { return false; }
    SystemConnectionsControl::AutoConnection getAutoConnection(const QString&) const override
    {
        return SystemConnectionsControl::NoWish;
    }
};
