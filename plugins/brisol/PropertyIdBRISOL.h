#pragma once

#include <QString>

// Ids of the properties that the BRISOL plug-in adds to alarms. Case-sensitive, distinct from the library's own
// PropertyId set. Each source file has its own copy (internal linkage), so no initialisation order matters.
namespace PropertyIdBRISOL {

static const QString TimeUTC = QStringLiteral("timeUtc");
static const QString Application = QStringLiteral("application");
static const QString DeviceType = QStringLiteral("deviceType");
static const QString Alias = QStringLiteral("alias");
static const QString Domain = QStringLiteral("domain");
static const QString Nature = QStringLiteral("nature");
static const QString Description = QStringLiteral("description");
static const QString AlarmType = QStringLiteral("alarmType");
static const QString Master = QStringLiteral("master");
static const QString AlarmLevel = QStringLiteral("alarmLevel");
static const QString BrPanel = QStringLiteral("brPanel");
static const QString S = QStringLiteral("s");

} // namespace PropertyIdBRISOL
