/*
 * Looks the path list up in the current project on each call, mapping level 1 to list index 0.
 */
#include "ResourcePathTable.h"

#include "SimRuntime.h"

int ResourcePathTable::getNumberOfItems() const
{
    return SimRuntime::instance().project().projectPaths.size();
}

CharString ResourcePathTable::getItem(int level) const
{
    const QStringList& paths = SimRuntime::instance().project().projectPaths;
    if (level < 1 || level > paths.size())
        return CharString();
    return CharString(paths.at(level - 1).toLocal8Bit());
}
