#pragma once

#include "AlarmSourceExtensionFactory.h"

#include <DpIdentifier.h>

#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

class DpIdentList;
class MsgLoggingProducer;

// Root object of the ZARN plug-in. On the first create call it reads the device definitions of the project (data
// points of type "_ZrDeviceDefinition", elements ".dpType" and ".type") into a map from data point type name to
// device type name, once per factory whatever the outcome; every object it makes works with that map. Property
// sources get a copy; the criteria converters keep a reference, so the factory outlives them (it lives while the
// plug-in is loaded and belongs to the plug-in loader).
//
// Threads: UI thread only; nothing is locked. The first create call blocks for the synchronous read (at most 10 s,
// platform events dispatched meanwhile); a create call made during that wait finds the load started and gets the
// map still empty.
class AlarmSourceExtensionFactoryZARN : public QObject, public AlarmSourceExtensionFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID AlarmSourceExtensionFactory_iid)
    Q_INTERFACES(AlarmSourceExtensionFactory)

public:
    AlarmSourceExtensionFactoryZARN();
    ~AlarmSourceExtensionFactoryZARN() override;

    AlarmExtendedPropertySource* createAlarmExtendedPropertySource(const MsgLoggingProducer* parent) override;
    OracleValueFilter* createOracleCriteriaBuilder(const OracleCriteriaData* data) override;
    ValarchValueFilter* createValarchCriteriaBuilder(const ValarchCriteriaData* data) override;

    static const char* const DefinitionTypeName;

protected:
    // The one-time load of the device-type map.
    void initAuxData(const MsgLoggingProducer* producer);
    bool findDpeIds(const MsgLoggingProducer* producer, DpTypeId type);
    void addDpeIdToList(
        const MsgLoggingProducer* producer, const DpIdentifier& definition, DpElementId element, DpIdentList& list);
    // values holds ".dpType" and ".type" of each of the count definitions in turn.
    void interpretTypeMapResult(
        const MsgLoggingProducer* producer, const DpIdentifier* definitions, long count, const QVariantList& values);
    QString getDpName(const MsgLoggingProducer* producer, const DpIdentifier& id);

    QMap<QString, QString> m_deviceTypes; // data point type name -> device type name
    DpElementId m_typeElement = 0;
    DpElementId m_dpTypeElement = 0;
    bool m_loaded = false;
};
