#pragma once

#include <QString>

// Ids of the properties the ZARN plug-in adds to alarms: keys of the alarms' property sets and of filters on them.
// Internal linkage: one copy in each source file that includes this header. Read-only; any thread.
namespace PropertyIdZARN {
static const QString Alias = QStringLiteral("alias");
static const QString DeviceDescription = QStringLiteral("deviceDescription");
static const QString OnlineValue = QStringLiteral("onlineValue");
static const QString CameTime = QStringLiteral("cameTime");
static const QString DeviceType = QStringLiteral("deviceType");
static const QString Scope = QStringLiteral("scope");
} // namespace PropertyIdZARN
