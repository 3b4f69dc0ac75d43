#pragma once

#include "AlarmModelsExport.h"

// The local time zone of the process as the C library sees it. Without TZ the C library checks the system's zone file
// (a stat of /etc/localtime) on every local-time conversion, and Qt converts through it for every QDateTime in local
// time: most of the time of parsing alert answers and archive rows went there. Naming that same file in TZ once makes
// the C library read it once and keeps every result as it was.
//
// Writing the environment is safe only while no other thread reads it: getenv, and through it localtime and the
// like, take no lock against setenv. So as the library is loaded, TZ is set only when the loading thread is the only
// thread of the process, as in a program that links the library. A process that already runs threads when it loads
// the library (a panel runtime loading the EWO) keeps its environment, and its conversions keep checking the file;
// TZ=:/etc/localtime in the environment it is started with spares it that.
//
// Left alone: a TZ that is already set (also an empty one), and a system without a zone file. A zone file replaced
// while the process runs is taken only after a restart.
class ALARMMODELS_INTERNAL_EXPORT LocalTimeZone
{
public:
    // Names the system zone file in TZ; true when TZ was set by this call. Writes the environment: no other thread may
    // read or write it meanwhile.
    static bool fix();
    // fix when the calling thread is the only thread of the process (no other can then touch the environment, nor
    // start); false, and nothing changed, otherwise or when the threads cannot be counted.
    static bool fixWhileOnlyThread();
    // The threads of the process, 0 when they cannot be counted.
    static int threadCount();

    LocalTimeZone() = delete;
};
