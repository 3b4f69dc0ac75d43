#include "LocalTimeZone.h"

#include <QByteArray>
#include <QtGlobal>

#include <dirent.h>
#include <time.h>
#include <unistd.h>

namespace {

// The file the C library reads when TZ is not set.
const char systemZoneFile[] = "/etc/localtime";

void fixLocalTimeZoneOnLoad()
{
    LocalTimeZone::fixWhileOnlyThread();
}
Q_CONSTRUCTOR_FUNCTION(fixLocalTimeZoneOnLoad)

} // namespace

bool LocalTimeZone::fix()
{
    if (qEnvironmentVariableIsSet("TZ") || access(systemZoneFile, R_OK) != 0) {
        return false;
    }
    // A leading ":" names a zone file rather than a POSIX rule.
    qputenv("TZ", QByteArray(":") + systemZoneFile);
    tzset();
    return true;
}

bool LocalTimeZone::fixWhileOnlyThread()
{
    return threadCount() == 1 && fix();
}

int LocalTimeZone::threadCount()
{
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) {
        return 0;
    }
    int count = 0;
    while (const dirent* task = readdir(tasks)) {
        if (task->d_name[0] != '.') {
            ++count;
        }
    }
    closedir(tasks);
    return count;
}
