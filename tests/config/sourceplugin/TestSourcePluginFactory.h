#pragma once

#include "AlarmSourceExtensionFactory.h"

#include <QObject>

// Root object of the alarm-source plug-ins built for the tests. One source file gives several plug-ins, told apart
// by TEST_PLUGIN_TAG: "alpha" and "beta" make a property source and both converters, "bare" makes nothing.
// UI thread only.
class TestSourcePluginFactory : public QObject, public AlarmSourceExtensionFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID AlarmSourceExtensionFactory_iid)
    Q_INTERFACES(AlarmSourceExtensionFactory)

public:
    AlarmExtendedPropertySource* createAlarmExtendedPropertySource(const MsgLoggingProducer* parent) override;
    OracleValueFilter* createOracleCriteriaBuilder(const OracleCriteriaData* data) override;
    ValarchValueFilter* createValarchCriteriaBuilder(const ValarchCriteriaData* data) override;

private:
    static bool isBare();
};
