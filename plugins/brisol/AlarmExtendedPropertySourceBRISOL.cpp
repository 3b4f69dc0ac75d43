/*
 * Supplies BRISOL alarm properties in two stages. What the alarm identity already holds is worked
 * out at once in getExtendedProperties; alarm type, masters and level need an asynchronous read.
 * queryExtendedProperties sorts alarms into ready, cached and still to be read, callDpGet sends
 * one read per system name, and DpGetResponse hands the answer back to parseCallbackData or
 * processCallbackError. All of them meet in m_deviceConfigs, where an entry goes from Pending to
 * Received or Failed and meanwhile collects the alarms waiting for it.
 */
#include "AlarmExtendedPropertySourceBRISOL.h"

#include "AlarmInstance.h"
#include "AnswerGroup.h"
#include "AnswerItem.h"
#include "CharString.h"
#include "DpIdentList.h"
#include "DpMsgAnswer.h"
#include "ErrHdl.h"
#include "Manager.h"
#include "MsgLoggingMessage.h"
#include "ParserMetaDataBRISOL.h"
#include "PropertyId.h"
#include "PropertyIdBRISOL.h"
#include "TextVar.h"
#include "converter.h"

#include <QDateTime>

namespace {

// %1 takes the name dpeIdToName gives for a cache key. The element must hold a dyn_string, whose
// lines parseCallbackData reads.
const QString deviceConfigElement = QStringLiteral("%1.statusInformation.configuration.deviceConfiguration");

// The comparison is case-sensitive: "br-x" matches, "BR-x" does not.
bool hasBrisolPrefix(const QString& dpName)
{
    return dpName.startsWith(QLatin1String("br-")) || dpName.startsWith(QLatin1String("vy-"));
}

// The same alarm may be queried again while its read is still pending; the check keeps it from
// being reported twice in one signal.
void addOnce(QList<AlarmIdent>& list, const AlarmIdent& ident)
{
    if (!list.contains(ident)) {
        list.append(ident);
    }
}

quintptr addressOf(const void* object)
{
    return reinterpret_cast<quintptr>(object);
}

} // namespace

// The set is built for Online whatever mode the query has, since one cached entry serves the
// queries of all modes.
AlarmExtendedPropertySourceBRISOL::BrisolDeviceConfig::BrisolDeviceConfig(const MsgLoggingProducer* producer)
    : properties(producer, Constants::Online)
{
}

// The keys must be in the owner's cache by the time an answer arrives: parseCallbackData and
// processCallbackError only warn about a key they do not find.
AlarmExtendedPropertySourceBRISOL::DpGetResponse::DpGetResponse(
    AlarmExtendedPropertySourceBRISOL* owner, const QList<DpIdentifier>& keys)
    : MsgLoggingProducer(owner)
    , m_owner(owner)
    , m_keys(keys)
{
}

AlarmExtendedPropertySourceBRISOL::DpGetResponse::~DpGetResponse()
{
    MSG_DEBUG(this) << "destroying DpGetResponse " << addressOf(this) << " for owner " << addressOf(m_owner.data());
    // The platform is done with the read: what got no usable value fails.
    failRemaining();
}

void AlarmExtendedPropertySourceBRISOL::DpGetResponse::failRemaining()
{
    // The QPointer turns null by itself when the source is destroyed. The cast back from QObject
    // holds because the constructor accepts nothing but a source of this type.
    auto* const owner = static_cast<AlarmExtendedPropertySourceBRISOL*>(m_owner.data());
    if (owner != nullptr) {
        for (const DpIdentifier& key : qAsConst(m_keys)) {
            owner->processCallbackError(key);
        }
    }
    // Emptied so that the destructor, which calls this again after a group error, finds nothing
    // left to fail.
    m_keys.clear();
}

// May run several times for one read; m_keys carries what is still open from one message to the
// next.
void AlarmExtendedPropertySourceBRISOL::DpGetResponse::callBack(DpMsgAnswer& answer)
{
    MSG_DEBUG(this) << "callBack() of DpGetResponse " << addressOf(this) << " for owner " << addressOf(m_owner.data());
    auto* const owner = static_cast<AlarmExtendedPropertySourceBRISOL*>(m_owner.data());
    if (owner == nullptr) {
        return;
    }
    for (AnswerGroup* group = answer.getFirstGroup(); group != nullptr; group = answer.getNextGroup()) {
        if (const ErrClass* error = group->getErrorPtr()) {
            // The rest of the answer is not read; what has no value yet fails, so that its alarms do not wait
            // for ever.
            ErrHdl::error(*error);
            // Values taken earlier stay. With three data points in a group each and an error in
            // the second group, the first remains Received and the other two become Failed.
            failRemaining();
            return;
        }
        for (AnswerItem* item = group->getFirstItem(); item != nullptr; item = group->getNextItem()) {
            // A skipped item keeps its key in m_keys, so its data point fails at the end unless a
            // later item brings a value.
            if (item->getFlags() != 0) {
                continue;
            }
            // The answer names the configuration element, while the cache knows only system and
            // data point.
            const DpIdentifier key = deviceKey(item->getDpIdentifier());
            const Variable* const value = item->getValuePtr();
            if (value == nullptr) {
                MSG_WARNING(this) << "NULL value pointer in callback data for " << owner->dpeIdToName(key);
                continue;
            }
            const QVariant lines = converter::dynVariableToVariant<TextVar, QStringList, QString>(this, value);
            // Only the type is tested, not the length: an empty list that arrives as QStringList
            // counts as a value.
            if (lines.userType() == QMetaType::QStringList) {
                // Must come off the list once the value is there, or a later group error or the
                // destructor would turn the Received entry into Failed.
                m_keys.removeAll(key);
                owner->parseCallbackData(key, lines.toStringList());
                // A receiver of the properties may have dropped the property source.
                if (m_owner.isNull()) {
                    m_keys.clear();
                    return;
                }
            } else {
                MSG_WARNING(this) << "the result is not dyn_string for " << owner->dpeIdToName(key);
            }
        }
    }
    // An answer may come in several messages: the rest fails only when the platform releases the response.
}

AlarmExtendedPropertySourceBRISOL::AlarmExtendedPropertySourceBRISOL(const MsgLoggingProducer* parent)
    : AlarmExtendedPropertySource(parent)
{
}

AlarmExtendedPropertySourceBRISOL::~AlarmExtendedPropertySourceBRISOL() = default;

QVector<AlarmProp> AlarmExtendedPropertySourceBRISOL::getAllAlarmProperties()
{
    // Built on the first call and then shared. Each id in the two loops adds two neighbouring
    // entries, true before false, which makes 1 + 14 + 2 + 4 = 21.
    static const QVector<AlarmProp> properties = [] {
        using namespace PropertyIdBRISOL;
        QVector<AlarmProp> all { AlarmProp(TimeUTC, false) };
        for (const QString& id : { Application, DeviceType, Alias, Domain, Nature, Description, AlarmType }) {
            all << AlarmProp(id, true) << AlarmProp(id, false);
        }
        all << AlarmProp(Master, false) << AlarmProp(AlarmLevel, false);
        for (const QString& id : { BrPanel, S }) {
            all << AlarmProp(id, true) << AlarmProp(id, false);
        }
        return all;
    }();
    return properties;
}

PropertiesSet AlarmExtendedPropertySourceBRISOL::getExtendedProperties(
    const SpecificOptions&, const AlarmInstance& alarm)
{
    PropertiesSet result(this, alarm.getSourceMode());
    const AlarmIdent& ident = alarm.getIdent();
    const QDateTime utc = ident.getTime(Qt::EditRole).toDateTime().toUTC();
    result.setProperty(PropertyIdBRISOL::TimeUTC, utc, Qt::EditRole, false);
    result.setProperty(PropertyIdBRISOL::TimeUTC, utc.toString(AlarmProp::getDateTimeFormat()), Qt::DisplayRole, false);

    const QString dpName = ident.getDataPointName(Qt::DisplayRole).toString();
    const QString fullName = ident.getFullName(Qt::DisplayRole).toString();
    if (hasBrisolPrefix(dpName)) {
        ParserMetaDataBRISOL::parseDpName(this, fullName, result, false);
        // A deleted alarm keeps only the time and what its name yields; alias and comment are not
        // asked for.
        if (ident.isDeleted(Qt::EditRole).toBool()) {
            return result;
        }
        const QString alias = ident.getAlias();
        if (!alias.isEmpty()) {
            result.setProperty(PropertyIdBRISOL::Alias, alias, Qt::DisplayRole, false);
        }
        ParserMetaDataBRISOL::parseDpeComment(
            this, ident.getComment(), ParserMetaDataBRISOL::isOvdAlarm(alarm), result, false);
    } else {
        MSG_DEBUG(this) << "Skipping BRISOL processing for DP '" << dpName
                        << "'. Name is not prefixed 'br-' or 'vy-'. Full name is " << fullName;
        // Without the prefix the comment is not split into fields: the whole text becomes the
        // description, and an empty one leaves the property unset.
        const QString comment = ident.getComment();
        if (!comment.isEmpty()) {
            result.setProperty(PropertyIdBRISOL::Description, comment, Qt::DisplayRole, false);
        }
    }
    return result;
}

// An alarm missing from `ready` on return is either reported through extendedPropertiesReady or,
// if its data point failed, not at all. Three alarms on two uncached data points lead to two
// entries in `toRead`, one of them with two waiting alarms.
bool AlarmExtendedPropertySourceBRISOL::queryExtendedProperties(
    Constants::SourceMode mode, const AlarmMap& in, AlarmMap& ready)
{
    DeviceConfigMap found;
    QMap<QString, DeviceConfigMap> toRead;
    for (auto it = in.constBegin(); it != in.constEnd(); ++it) {
        const AlarmInstance& alarm = *it.value();
        const AlarmIdent& ident = alarm.getIdent();
        // Obsolete counts only in Online mode; in other modes such an alarm goes on to the
        // configuration lookup.
        const bool obsolete
            = mode == Constants::Online && alarm.getProperty(PropertyId::Obsolete, Qt::DisplayRole, false).toBool();
        if (ident.isDeleted(Qt::EditRole).toBool() || !ParserMetaDataBRISOL::isOvdAlarm(alarm) || obsolete) {
            ready.insert(it.key(), it.value());
            continue;
        }
        const DpIdentifier key = deviceKey(ident.getDpIdentifier());
        if (!isExistingDpForDeviceConfig(key, ident, found)) {
            addDpToQueryDeviceInfo(key, ident, toRead);
        }
    }
    // Reads go out before the signals below, so a receiver that queries again finds the new
    // entries in the cache and starts no second read.
    if (!toRead.isEmpty()) {
        callDpGet(toRead);
    }
    // `found` holds copies, so a receiver that changes the cache does not disturb this loop.
    for (auto it = found.constBegin(); it != found.constEnd(); ++it) {
        emit extendedPropertiesReady(it.value().waitingAlarms, it.value().properties);
    }
    return true;
}

// The pointer leads into the cache itself: later status changes show through it, and it must not
// be kept beyond the life of the source.
const AlarmExtendedPropertySourceBRISOL::BrisolDeviceConfig* AlarmExtendedPropertySourceBRISOL::cachedDeviceConfig(
    const DpIdentifier& key) const
{
    const auto it = m_deviceConfigs.constFind(key);
    return it != m_deviceConfigs.constEnd() ? &it.value() : nullptr;
}

// Dropping the element lets alarms on different elements of one data point share one cache entry
// and one read.
DpIdentifier AlarmExtendedPropertySourceBRISOL::deviceKey(const DpIdentifier& id)
{
    return DpIdentifier(id.getSystem(), id.getDp());
}

// Returns false only when the key has no entry yet. A Failed entry also gives true, so a failed
// data point is not read again.
bool AlarmExtendedPropertySourceBRISOL::isExistingDpForDeviceConfig(
    const DpIdentifier& key, const AlarmIdent& ident, DeviceConfigMap& found)
{
    const auto cached = m_deviceConfigs.find(key);
    if (cached == m_deviceConfigs.end()) {
        return false;
    }
    switch (cached.value().status) {
    case BrisolDeviceConfig::Pending:
        addOnce(cached.value().waitingAlarms, ident);
        break;
    case BrisolDeviceConfig::Received: {
        auto entry = found.find(key);
        if (entry == found.end()) {
            // The cached waiting list was emptied when the value arrived, so the copy collects
            // only the alarms of the current query.
            entry = found.insert(key, cached.value());
        }
        addOnce(entry.value().waitingAlarms, ident);
        break;
    }
    default:
        // Failed: the alarm is left to the caller's wait limit.
        break;
    }
    return true;
}

void AlarmExtendedPropertySourceBRISOL::addDpToQueryDeviceInfo(
    const DpIdentifier& key, const AlarmIdent& ident, QMap<QString, DeviceConfigMap>& toRead)
{
    // operator[] creates the system's map even if the element then fails to resolve and nothing is
    // added; callDpGet skips such empty maps.
    addDpToQueryDeviceInfo(key, ident, toRead[ident.getSystemName(Qt::DisplayRole).toString()]);
}

void AlarmExtendedPropertySourceBRISOL::addDpToQueryDeviceInfo(
    const DpIdentifier& key, const AlarmIdent& ident, DeviceConfigMap& toRead)
{
    const auto entry = toRead.find(key);
    if (entry != toRead.end()) {
        addOnce(entry.value().waitingAlarms, ident);
        return;
    }
    DpIdentList ids;
    QString error;
    BrisolDeviceConfig config(this);
    if (!converter::getDpIds(this, { deviceConfigElement.arg(dpeIdToName(key)) }, ids, error)
        || ids.getNumberOfItems() == 0) {
        MSG_WARNING(this) << error;
        config.status = BrisolDeviceConfig::Failed;
        // Goes straight into the cache, not into `toRead`, so the next alarm of this data point
        // finds it and does not resolve the name again.
        m_deviceConfigs.insert(key, config);
        return;
    }
    config.configElement = ids.getFirstItem()->getDpIdentifier();
    config.waitingAlarms << ident;
    toRead.insert(key, config);
}

void AlarmExtendedPropertySourceBRISOL::callDpGet(const QMap<QString, DeviceConfigMap>& toRead)
{
    for (auto system = toRead.constBegin(); system != toRead.constEnd(); ++system) {
        const DeviceConfigMap& entries = system.value();
        if (entries.isEmpty()) {
            continue;
        }
        DpIdentList ids;
        QList<DpIdentifier> keys;
        for (auto entry = entries.constBegin(); entry != entries.constEnd(); ++entry) {
            ids.append(entry.value().configElement);
            keys << entry.key();
            // In the cache before the read is sent: an answer may come back at once and must find its entry.
            m_deviceConfigs.insert(entry.key(), entry.value());
        }
        // Not deleted here, not even when the read is refused, because it belongs to the platform.
        auto* const response = new DpGetResponse(this, keys);
        if (Manager::dpGet(ids, Manager::eventId, response, true) != 1) {
            MSG_CRITICAL(this) << "dpGet() failed for " << keys.size() << " DPE(s)";
            for (const DpIdentifier& key : qAsConst(keys)) {
                // The lookup cannot miss: the key was inserted above and entries are not removed
                // from the cache. Marking it Failed twice, should the response have done so
                // already, changes nothing.
                BrisolDeviceConfig& cached = m_deviceConfigs.find(key).value();
                cached.status = BrisolDeviceConfig::Failed;
                cached.waitingAlarms.clear();
            }
        }
    }
}

void AlarmExtendedPropertySourceBRISOL::parseCallbackData(const DpIdentifier& key, const QStringList& lines)
{
    const auto entry = m_deviceConfigs.find(key);
    if (entry == m_deviceConfigs.end()) {
        MSG_WARNING(this) << "dpGet() reported value for unknown DP " << dpeIdToName(key);
        return;
    }
    BrisolDeviceConfig& config = entry.value();
    // Set before the signal, so a receiver that queries this data point again is served from the
    // cache instead of joining a waiting list nobody will report.
    config.status = BrisolDeviceConfig::Received;
    parseCallbackData(config, lines);
    // Taken out and cleared before the signal, so that each waiting alarm is reported once for
    // this read.
    const QList<AlarmIdent> waiting = config.waitingAlarms;
    config.waitingAlarms.clear();
    if (!config.properties.isEmpty()) {
        // A copy: a receiver may query again and change the cache.
        const PropertiesSet properties = config.properties;
        emit extendedPropertiesReady(waiting, properties);
    }
}

// For example, "TYPE:Fire:M1", "TYPE:Gas:M2" and "ALARM_LEVEL:2" give alarm type "Fire,Gas",
// master "M1,M2" and a level with edit value 2 and display text "Alarm". Lines of another shape
// are ignored.
void AlarmExtendedPropertySourceBRISOL::parseCallbackData(BrisolDeviceConfig& entry, const QStringList& lines)
{
    static const QStringList levelNames { QStringLiteral("Info"), QStringLiteral("Warning"), QStringLiteral("Alarm"),
        QStringLiteral("Safety Alarm") };
    QStringList alarmTypes;
    QStringList masters;
    for (const QString& line : lines) {
        // Empty parts vanish before the count is checked: "TYPE::M1" has two parts left and is
        // ignored.
        const QStringList parts = line.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        if (parts.size() == 3 && parts.at(0) == QLatin1String("TYPE")) {
            alarmTypes << parts.at(1);
            masters << parts.at(2);
        } else if (parts.size() == 2 && parts.at(0) == QLatin1String("ALARM_LEVEL")) {
            bool isNumber = false;
            const int level = parts.at(1).toInt(&isNumber, 10);
            // Only a level from 0 to 3 sets an edit value. Without the removal, "ALARM_LEVEL:2"
            // followed by "ALARM_LEVEL:7" would show 7 but keep 2 for editing.
            entry.properties.remove(PropertyKey(PropertyIdBRISOL::AlarmLevel, Qt::EditRole, false));
            if (!isNumber) {
                entry.properties.setProperty(PropertyIdBRISOL::AlarmLevel, parts.at(1), Qt::DisplayRole, false);
            } else if (level >= 0 && level < levelNames.size()) {
                entry.properties.setProperty(PropertyIdBRISOL::AlarmLevel, level, Qt::EditRole, false);
                entry.properties.setProperty(
                    PropertyIdBRISOL::AlarmLevel, levelNames.at(level), Qt::DisplayRole, false);
            } else {
                // A number outside the names, such as 7 or -1, is shown as it is.
                entry.properties.setProperty(PropertyIdBRISOL::AlarmLevel, level, Qt::DisplayRole, false);
            }
        }
    }
    // Types and masters are collected in pairs and joined in line order, so the nth type belongs
    // to the nth master.
    if (!alarmTypes.isEmpty()) {
        entry.properties.setProperty(
            PropertyIdBRISOL::AlarmType, alarmTypes.join(QLatin1Char(',')), Qt::DisplayRole, false);
    }
    if (!masters.isEmpty()) {
        entry.properties.setProperty(PropertyIdBRISOL::Master, masters.join(QLatin1Char(',')), Qt::DisplayRole, false);
    }
}

// Emits nothing; the waiting alarms are just let go, and the Failed status keeps later queries
// from reading again.
void AlarmExtendedPropertySourceBRISOL::processCallbackError(const DpIdentifier& key)
{
    const auto entry = m_deviceConfigs.find(key);
    if (entry == m_deviceConfigs.end()) {
        MSG_WARNING(this) << "error reported to unknown DP " << dpeIdToName(key);
        return;
    }
    entry.value().status = BrisolDeviceConfig::Failed;
    entry.value().waitingAlarms.clear();
}

QString AlarmExtendedPropertySourceBRISOL::dpeIdToName(const DpIdentifier& id) const
{
    CharString text;
    id.convertToString(text);
    // fromUtf8 copies the characters, so the result outlives the local CharString.
    return QString::fromUtf8(text.c_str());
}
