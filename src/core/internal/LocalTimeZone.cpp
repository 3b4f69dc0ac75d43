#include "LocalTimeZone.h"

#include <QByteArray>
#include <QtGlobal>

#include <time.h>
#include <unistd.h>

namespace {

// The file the C library reads when TZ is not set.
const char systemZoneFile[] = "/etc/localtime";

void fixLocalTimeZoneOnLoad()
{
    LocalTimeZone::fix();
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
