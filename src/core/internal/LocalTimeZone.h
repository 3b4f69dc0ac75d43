#pragma once

#include "AlarmModelsExport.h"

// The local time zone of the process as the C library sees it. Without TZ the C library checks the system's zone file
// (a stat of /etc/localtime) on every local-time conversion, and Qt converts through it for every QDateTime in local
// time: most of the time of parsing alert answers and archive rows went there. Naming that same file in TZ once, when
// the library is loaded, makes the C library read it once and keeps every result as it was.
//
// Left alone: a TZ that is already set (also an empty one), and a system without a zone file. A zone file replaced
// while the process runs is taken only after a restart.
//
// Threads: fix runs while the library is loaded, before any thread of the library exists.
class ALARMMODELS_INTERNAL_EXPORT LocalTimeZone
{
public:
    // True when TZ was set by this call.
    static bool fix();

    LocalTimeZone() = delete;
};
