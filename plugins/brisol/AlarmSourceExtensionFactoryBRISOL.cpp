/*
 * Creates the plug-in's property source and its Oracle and Valarch filter converters, a new object
 * on each call, and puts together the version line with platform name and build time.
 */
#include "AlarmSourceExtensionFactoryBRISOL.h"

#include "AlarmExtendedPropertySourceBRISOL.h"
#include "OracleValueFilterBRISOL.h"
#include "Resources.h"
#include "ValarchValueFilterBRISOL.h"

#include <QByteArray>
#include <QString>

namespace {

// The plug-in's version line, registered with the platform when the library is loaded.
const bool versionRegistered = [] {
#if defined(Q_OS_WIN)
    const char* const platform = "Windows";
#else
    const char* const platform = "Linux";
#endif
    // __DATE__ and __TIME__ are fixed when this file is compiled, so the time shown changes only
    // when it is compiled again.
    const QByteArray line
        = QString::asprintf("%s %s platform %s linked at %s", "3.16 ", " ", platform, __DATE__ " " __TIME__).toLatin1();
    // constData() points into `line`, which therefore has to stay alive during the call.
    Resources::addVersionInfo(line.constData());
    return true;
}();

} // namespace

AlarmExtendedPropertySource* AlarmSourceExtensionFactoryBRISOL::createAlarmExtendedPropertySource(
    const MsgLoggingProducer* parent)
{
    return new AlarmExtendedPropertySourceBRISOL(parent);
}

OracleValueFilter* AlarmSourceExtensionFactoryBRISOL::createOracleCriteriaBuilder(const OracleCriteriaData* data)
{
    return new OracleValueFilterBRISOL(data);
}

ValarchValueFilter* AlarmSourceExtensionFactoryBRISOL::createValarchCriteriaBuilder(const ValarchCriteriaData* data)
{
    return new ValarchValueFilterBRISOL(data);
}
