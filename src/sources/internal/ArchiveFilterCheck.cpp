/*
 * Tests a filter in a fixed order and reports the first problem found as text for the caller to
 * show or log.
 */
#include "ArchiveFilterCheck.h"

#include "MsgLoggingMessage.h"
#include "SourceAndFilter.h"

QString ArchiveFilterCheck::problemOf(const SourceAndFilter& filter)
{
    if (filter.isNull()) {
        return QStringLiteral("INTERNAL: request to execute query without filter");
    }
    if (!filter.getTimeRange().isValid()) {
        return QStringLiteral("time range is not valid for query");
    }
    // One selection is enough: data points without systems pass, and so do systems without data
    // points.
    if (filter.getSystems().isEmpty() && filter.getDpNames().isEmpty()) {
        return QStringLiteral("neither system(s) nor DP(s) are selected");
    }
    return QString();
}

bool ArchiveFilterCheck::resetsData(
    const MsgLoggingProducer* source, const SourceAndFilter& filter, Constants::SourceMode mode, const char* sourceName)
{
    // A wrong mode is logged but does not alter the answer, which stays true.
    if (filter.getSourceMode() != mode) {
        MSG_CRITICAL(source) << "calling newFilterWillResetData of " << sourceName << " archive source with"
                             << " filter for source " << int(filter.getSourceMode());
    }
    return true;
}
