/*
 * Builds the plug-in's objects around one map from data point type name to device type name. Every
 * create call passes through initAuxData() first, which does its work on the first call alone: it
 * resolves the definition type and its two elements, lists the data points of that type, reads
 * both elements of each in one request and turns the answers into map entries. The steps depend on
 * each other, and a failure in one ends the load with the map empty. The order in which the
 * addresses are listed is the order in which interpretTypeMapResult() takes the values apart.
 */
#include "AlarmSourceExtensionFactoryZARN.h"

#include "AlarmExtendedPropertySourceZARN.h"
#include "MsgLoggingProducer.h"
#include "OracleValueFilterZARN.h"
#include "SynchDpAccess.h"
#include "ValarchValueFilterZARN.h"

#include <DpIdentList.h>
#include <DpIdentification.h>
#include <Manager.h>
#include <Resources.h>

#include <cstdio>
#include <memory>

namespace {

// The version line the platform lists for each loaded library.
struct VersionLine
{
    // Runs while the library's static objects are initialised, so the line is registered without a
    // call from the factory. A text longer than the buffer would be cut off, not overflow it.
    VersionLine()
    {
        char line[256];
        std::snprintf(
            line, sizeof line, "%s %s platform %s linked at %s", "3.16 ", " ", "Linux", __DATE__ " " __TIME__);
        Resources::addVersionInfo(line);
    }
};
const VersionLine versionLine;

} // namespace

const char* const AlarmSourceExtensionFactoryZARN::DefinitionTypeName = "_ZrDeviceDefinition";

AlarmSourceExtensionFactoryZARN::AlarmSourceExtensionFactoryZARN() = default;
AlarmSourceExtensionFactoryZARN::~AlarmSourceExtensionFactoryZARN() = default;

AlarmExtendedPropertySource* AlarmSourceExtensionFactoryZARN::createAlarmExtendedPropertySource(
    const MsgLoggingProducer* parent)
{
    // The map has to be filled before the constructor runs, since the source works with the state
    // the map has at that moment.
    initAuxData(parent);
    return new AlarmExtendedPropertySourceZARN(parent, m_deviceTypes);
}

OracleValueFilter* AlarmSourceExtensionFactoryZARN::createOracleCriteriaBuilder(const OracleCriteriaData* data)
{
    // The converter refers to the map itself, so one made while the load is still waiting sees the
    // entries as soon as they are inserted.
    initAuxData(data);
    return new OracleValueFilterZARN(data, m_deviceTypes);
}

ValarchValueFilter* AlarmSourceExtensionFactoryZARN::createValarchCriteriaBuilder(const ValarchCriteriaData* data)
{
    initAuxData(data);
    return new ValarchValueFilterZARN(data, m_deviceTypes);
}

void AlarmSourceExtensionFactoryZARN::initAuxData(const MsgLoggingProducer* producer)
{
    if (m_loaded) {
        return;
    }
    // Set before the read: a failed load is not repeated, and a create call during the wait starts no second one.
    m_loaded = true;

    const QString typeName = QString::fromLatin1(DefinitionTypeName);
    DpTypeId type = 0;
    if (!Manager::getTypeId(DefinitionTypeName, type, Manager::dpIdentificationPtr()->getDefaultSystem())) {
        MSG_CRITICAL(producer) << "Convert DP type name " << typeName << " to DpTypeId failed";
        return;
    }
    if (!findDpeIds(producer, type)) {
        return;
    }
    DpIdentifier* rawIds = nullptr;
    long count = 0;
    const bool found = Manager::getIdSet("*", rawIds, count, type);
    // Takes over the array before the result is checked, so that each return below frees it; the
    // array form makes that delete[].
    const std::unique_ptr<DpIdentifier[]> definitions(rawIds);
    if (!found) {
        MSG_CRITICAL(producer) << "Get DP names of DP type " << typeName << " failed";
        return;
    }
    if (count <= 0 || !definitions) {
        MSG_WARNING(producer) << "No DPs of type " << typeName << " found for ZARN device type identification";
        return;
    }
    DpIdentList list;
    for (long i = 0; i < count; ++i) {
        // For each definition ".dpType" goes in first and ".type" second. Swapping the two calls
        // would exchange keys and values of the map without an error, because both are plain text.
        addDpeIdToList(producer, definitions[i], m_dpTypeElement, list);
        addDpeIdToList(producer, definitions[i], m_typeElement, list);
    }
    SynchDpAccess reader(producer);
    QVariant result;
    if (!reader.dpGet(list, result)) {
        // The reader has logged the refusal; the map stays empty.
        return;
    }
    // A result that is no list is taken as a failed read, and its text goes into the log as the
    // reason.
    if (!result.canConvert<QVariantList>()) {
        MSG_CRITICAL(producer) << "dpGet() failed for ZARN device type identification: " << result.toString();
        return;
    }
    interpretTypeMapResult(producer, definitions.get(), count, result.toList());
}

// Turns the two element names into the numbers that the addresses need and keeps them in the
// members. It must succeed before addDpeIdToList() is used, as both numbers start at 0.
bool AlarmSourceExtensionFactoryZARN::findDpeIds(const MsgLoggingProducer* producer, DpTypeId type)
{
    const DpIdentification* identification = Manager::dpIdentificationPtr();
    const SystemNumType system = identification->getDefaultSystem();
    const QString typeName = QString::fromLatin1(DefinitionTypeName);
    if (identification->getElementId(type, ".type", m_typeElement, system) != DpIdentOK) {
        MSG_CRITICAL(producer) << "Failed to get ID of DPE 'type' of DP type " << typeName;
        return false;
    }
    if (identification->getElementId(type, ".dpType", m_dpTypeElement, system) != DpIdentOK) {
        MSG_CRITICAL(producer) << "Failed to get ID of DPE 'dpType' of DP type " << typeName;
        return false;
    }
    return true;
}

// Addresses the current value of one element: system, data point and type come from the
// definition, while the element is replaced by the one asked for.
void AlarmSourceExtensionFactoryZARN::addDpeIdToList(
    const MsgLoggingProducer*, const DpIdentifier& definition, DpElementId element, DpIdentList& list)
{
    list.append(DpIdentifier(definition.getSystem(), definition.getDp(), element, DpIdentifier::ConfigOnline,
        definition.getDetail(), DpIdentifier::AttrValue, definition.getDpType()));
}

// Value pairs and definitions are matched by position alone. With three definitions there are six
// values, and definition 1 owns values 2 and 3.
void AlarmSourceExtensionFactoryZARN::interpretTypeMapResult(
    const MsgLoggingProducer* producer, const DpIdentifier* definitions, long count, const QVariantList& values)
{
    // With a value missing or extra, the pairs after it would be shifted and types would get
    // foreign device types, so nothing is taken over at all.
    if (values.size() != 2 * count) {
        MSG_CRITICAL(producer) << "INTERNAL: the result for " << count
                               << "DPs was expected for ZARN device type identification, " << values.size()
                               << " is real result size, while expected " << 2 * count;
        return;
    }
    for (long i = 0; i < count; ++i) {
        QString dpType = values.at(int(2 * i)).toString().trimmed();
        QString deviceType = values.at(int(2 * i + 1)).toString().trimmed();
        if (dpType.isEmpty() || deviceType.isEmpty()) {
            // A definition named "<type>Info" stands for that type.
            const QString name = getDpName(producer, definitions[i]);
            // Each empty half is filled on its own: a data point "PumpInfo" with an empty
            // ".dpType" and the ".type" "Motor" gives "Pump" -> "Motor", and with both empty
            // "Pump" -> "Pump". A name without "Info" is used whole.
            const int info = name.lastIndexOf(QLatin1String("Info"));
            const QString stem = info < 0 ? name : name.left(info);
            if (dpType.isEmpty()) {
                dpType = stem;
            }
            if (deviceType.isEmpty()) {
                deviceType = stem;
            }
        }
        // When two definitions name the same data point type, the later one replaces the earlier.
        m_deviceTypes.insert(dpType, deviceType);
    }
}

QString AlarmSourceExtensionFactoryZARN::getDpName(const MsgLoggingProducer*, const DpIdentifier& id)
{
    CharString text;
    // The identifier is rebuilt from the data point number with system 0, so element and attribute
    // parts of id stay out of the name.
    DpIdentifier(0, id.getDp()).convertToString(text);
    return text.toQString();
}
