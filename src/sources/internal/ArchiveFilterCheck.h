#pragma once

#include "Constants.h"

#include <QString>

class MsgLoggingProducer;
class SourceAndFilter;

// What both archive sources ask of a filter before they query the archive.
//
// Threads: any; no state.
class ArchiveFilterCheck
{
public:
    // Empty when the filter can be queried, else the reason: no filter, an invalid time range, nothing selected.
    static QString problemOf(const SourceAndFilter& filter);
    // A new filter always replaces an archive source's data; a filter of another source mode than the source's own
    // (sourceName, as in the log) is logged at Critical.
    static bool resetsData(const MsgLoggingProducer* source, const SourceAndFilter& filter, Constants::SourceMode mode,
        const char* sourceName);
};
