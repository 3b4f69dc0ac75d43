#pragma once

#include "AlarmSourceExtensionFactory.h"

#include <QObject>

// Root object of the BRISOL alarm-source plug-in: makes its property source and its two archive criteria
// converters. Stateless; owned by the plug-in loader. What the create operations return belongs to the caller.
// UI thread only.
class AlarmSourceExtensionFactoryBRISOL : public QObject, public AlarmSourceExtensionFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID AlarmSourceExtensionFactory_iid)
    Q_INTERFACES(AlarmSourceExtensionFactory)

public:
    AlarmExtendedPropertySource* createAlarmExtendedPropertySource(const MsgLoggingProducer* parent) override;
    OracleValueFilter* createOracleCriteriaBuilder(const OracleCriteriaData* data) override;
    ValarchValueFilter* createValarchCriteriaBuilder(const ValarchCriteriaData* data) override;
};
