#pragma once

#include "AlarmModelsExport.h"

#include <QtPlugin>

class AlarmExtendedPropertySource;
class MsgLoggingProducer;
class OracleCriteriaData;
class OracleValueFilter;
class ValarchCriteriaData;
class ValarchValueFilter;

// The interface identifier under which an alarm-source plug-in declares its root object.
#define AlarmSourceExtensionFactory_iid "Tavik.Qrt.Mvk.Morlen.AlarmScreen.AlarmSourceExtensionFactory"

// Interface of the root object of an alarm-source plug-in. The plug-in's root class derives from QObject and from
// this class, and declares:
//     Q_OBJECT
//     Q_PLUGIN_METADATA(IID AlarmSourceExtensionFactory_iid)
//     Q_INTERFACES(AlarmSourceExtensionFactory)
// The root object belongs to the plug-in loader; what the create operations return belongs to the caller, which
// holds it in a shared pointer.
//
// Threads: every call comes from the UI thread.
class ALARMMODELS_EXPORT AlarmSourceExtensionFactory
{
public:
    AlarmSourceExtensionFactory();
    AlarmSourceExtensionFactory(const AlarmSourceExtensionFactory& other);
    AlarmSourceExtensionFactory& operator=(const AlarmSourceExtensionFactory& other);
    virtual ~AlarmSourceExtensionFactory();

    // A new property source that logs through parent; null when the plug-in adds no properties.
    virtual AlarmExtendedPropertySource* createAlarmExtendedPropertySource(const MsgLoggingProducer* parent) = 0;
    // New converters working on the criteria data of one query; null when the plug-in converts nothing of that kind.
    virtual OracleValueFilter* createOracleCriteriaBuilder(const OracleCriteriaData* data) = 0;
    virtual ValarchValueFilter* createValarchCriteriaBuilder(const ValarchCriteriaData* data) = 0;
};

Q_DECLARE_INTERFACE(AlarmSourceExtensionFactory, AlarmSourceExtensionFactory_iid)
