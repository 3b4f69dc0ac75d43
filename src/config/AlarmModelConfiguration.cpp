/*
 * Reads one alarm model's settings from a JSON object and answers questions about them. parse()
 * sends each known key to its own handler; numbers pass through shared readers that check type and
 * range before a field is set. The source configuration and the embedded filters are parsers of
 * their own, whose errors are passed up to this object. Property and plug-in calls are handed
 * straight to the source configuration. Comparisons tell callers whether two configurations are
 * equal, where they first differ and whether they can share a source.
 */
#include "AlarmModelConfiguration.h"

#include "AlarmInstance.h"
#include "FilterRuleContainer.h"
#include "WildcardConfig.h"

#include <limits>

namespace {
// Values that do not fit 16 bits are held at the largest one rather than wrapped round to a small one.
unsigned short toShort(int value)
{
    // 70000 becomes 65535, while 5000 stays as it is. The value must not be negative, as the cast
    // would turn -1 into 65535; the callers refuse negative numbers beforehand.
    return static_cast<unsigned short>(qMin(value, int(std::numeric_limits<unsigned short>::max())));
}
} // namespace

AlarmModelConfiguration::AlarmModelConfiguration(const MsgLoggingProducer* parent)
    : JsonParser(parent)
    , m_sourceConfig(parent)
    , m_embeddedFilters(parent)
{
}

AlarmModelConfiguration::AlarmModelConfiguration(const AlarmModelConfiguration& other) = default;
AlarmModelConfiguration& AlarmModelConfiguration::operator=(const AlarmModelConfiguration& other) = default;
AlarmModelConfiguration::~AlarmModelConfiguration() = default;

bool AlarmModelConfiguration::parse(const QStringList& path, const QJsonValue& value)
{
    using Self = AlarmModelConfiguration;
    // Maps each key to its handler. The table is built once and shared by all instances, which
    // works because it holds member pointers and no object state. A new setting needs an entry
    // here and a default in reset().
    static const ParseMethods<Self> methods {
        { QStringLiteral("AlarmSourceConfiguration"), &Self::parseSourceConfiguration },
        { QStringLiteral("embeddedFilters"), &Self::parseEmbeddedFilters },
        { QStringLiteral("keepUnmatched"), &Self::parseKeepUnmatched },
        { QStringLiteral("notifyPartner"), &Self::parseNotifyPartner },
        { QStringLiteral("blockingTime"), &Self::parseBlockingTime },
        { QStringLiteral("liveValuesTriggerType"), &Self::parseLiveValuesTriggerType },
        { QStringLiteral("liveDpeRefreshPeriod"), &Self::parseLiveDpeRefreshPeriod },
        { QStringLiteral("maxDpesInDpGetRequest"), &Self::parseMaxDpesInDpGetRequest },
        { QStringLiteral("maxDpGetRequests"), &Self::parseMaxDpGetRequests },
    };
    const bool ok = parseJsonObject<Self>(this, path, value, methods);
    setValid(ok);
    return ok;
}

// Puts the base state, both nested parsers and every plain setting back to their defaults. The
// refresh period of 5000 is also the smallest one that parseLiveDpeRefreshPeriod() accepts.
void AlarmModelConfiguration::reset()
{
    JsonParser::reset();
    m_sourceConfig.reset();
    m_embeddedFilters.reset();
    m_liveValuesTriggerType = LiveValuesNone;
    m_liveDpeRefreshPeriod = 5000;
    m_maxDpesInDpGetRequest = 128;
    m_maxDpGetRequests = 16;
    m_blockingTime = 0;
    m_keepUnmatched = false;
    m_notifyPartner = false;
}

// Both this object's own flag and the source configuration have to be valid, so a configuration
// whose source part was reset or failed does not count as valid.
bool AlarmModelConfiguration::isValid() const
{
    return JsonParser::isValid() && m_sourceConfig.isValid();
}

// Validity only has to agree, so two invalid configurations can be equal. A field added to this
// comparison also needs a branch in differenceToString(), which would otherwise report "no
// difference" for unequal objects.
bool AlarmModelConfiguration::operator==(const AlarmModelConfiguration& other) const
{
    return isValid() == other.isValid() && m_sourceConfig == other.m_sourceConfig
        && m_blockingTime == other.m_blockingTime && m_embeddedFilters.isFilterEqual(other.m_embeddedFilters)
        && m_keepUnmatched == other.m_keepUnmatched && m_notifyPartner == other.m_notifyPartner;
}

// Unlike in operator==, two invalid configurations do not pass here. Blocking time and partner
// notification may differ.
bool AlarmModelConfiguration::canShareSourceWith(const AlarmModelConfiguration& other) const
{
    return isValid() && other.isValid() && m_keepUnmatched == other.m_keepUnmatched
        && m_embeddedFilters.isFilterEqual(other.m_embeddedFilters);
}

// Names the first difference only, checking validity before the settings: if blocking time and
// keepUnmatched both differ, just the blocking time is reported.
QString AlarmModelConfiguration::differenceToString(const AlarmModelConfiguration& other) const
{
    // Takes the flags as int too, so a differing validity reads "valid: this 1 other 0".
    const auto pair = [](const char* what, int mine, int theirs) {
        return QStringLiteral("%1: this %2 other %3").arg(QLatin1String(what)).arg(mine).arg(theirs);
    };
    if (isValid() != other.isValid()) {
        return pair("valid", isValid(), other.isValid());
    }
    if (!(m_sourceConfig == other.m_sourceConfig)) {
        return QStringLiteral("source configs");
    }
    if (m_blockingTime != other.m_blockingTime) {
        return pair("blockngTime", m_blockingTime, other.m_blockingTime);
    }
    if (!m_embeddedFilters.isFilterEqual(other.m_embeddedFilters)) {
        // Both texts are inserted in one arg() call, so that a "%2" inside the first filter text
        // is not mistaken for the second placeholder.
        return QStringLiteral("embeddedFilters: this %1 other %2")
            .arg(m_embeddedFilters.toString(), other.m_embeddedFilters.toString());
    }
    if (m_keepUnmatched != other.m_keepUnmatched) {
        return pair("keepUnmatched", m_keepUnmatched, other.m_keepUnmatched);
    }
    if (m_notifyPartner != other.m_notifyPartner) {
        return pair("notifyPartner", m_notifyPartner, other.m_notifyPartner);
    }
    return QStringLiteral("no difference");
}

bool AlarmModelConfiguration::embeddedFiltersMatch(const QSharedPointer<AlarmInstance>& alarm) const
{
    // Without embedded filters every alarm matches. The null test must stay first, as it also
    // guards the call behind it.
    return m_embeddedFilters.isNull() || m_embeddedFilters->alarmMatches(alarm);
}

void AlarmModelConfiguration::connectPluginSignals(const QObject* receiver, const char* slot)
{
    m_sourceConfig.connectPluginSignals(receiver, slot);
}

bool AlarmModelConfiguration::queryExtendedProperties(
    Constants::SourceMode mode, const AlarmMap& alarms, AlarmMap& ready) const
{
    return m_sourceConfig.queryExtendedProperties(mode, alarms, ready);
}

const QVector<AlarmProp> AlarmModelConfiguration::getAllAlarmProps()
{
    return m_sourceConfig.getAllAlarmProps();
}

const QVector<AlarmProp> AlarmModelConfiguration::getAllAlarmAttributes()
{
    return m_sourceConfig.getAllAlarmAttributes();
}

const AlarmProp* AlarmModelConfiguration::findAlarmProperty(const QString& id)
{
    return m_sourceConfig.findAlarmProperty(id);
}

bool AlarmModelConfiguration::parseSourceConfiguration(const QStringList& path, const QJsonValue& value)
{
    const bool ok = m_sourceConfig.parse(path, value);
    setValid(ok);
    return ok || propagateChildErrors(m_sourceConfig);
}

// Starts with a fresh container, so rules from an earlier parse do not mix with the new ones.
bool AlarmModelConfiguration::parseEmbeddedFilters(const QStringList& path, const QJsonValue& value)
{
    // Filters embedded here use the default wildcard characters, whatever the alarm screen configures.
    m_embeddedFilters.reset(new FilterRuleContainer(WildcardConfig(this), QList<FilterRuleSet>(), false));
    if (!m_embeddedFilters->parse(path, value)) {
        // The errors are taken over before the reset, which gives up the container holding them.
        // Afterwards the pointer is null, and embeddedFiltersMatch() does not work with half-read
        // rules.
        propagateChildErrors(*m_embeddedFilters);
        m_embeddedFilters.reset();
        return false;
    }
    return true;
}

bool AlarmModelConfiguration::parseKeepUnmatched(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_keepUnmatched);
}

bool AlarmModelConfiguration::parseNotifyPartner(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_notifyPartner);
}

// Accepts JSON numbers only: the text "100" is refused, and out then keeps its value.
bool AlarmModelConfiguration::readNumber(const QStringList& path, const QJsonValue& value, int& out)
{
    if (!value.isDouble()) {
        setError(QStringLiteral("The value of %1 is not number").arg(jsonHierarchyToString(path)));
        return false;
    }
    out = value.toInt();
    return true;
}

// A negative number has already been written to out when it is refused, so callers pass a local
// variable and set their field after success.
bool AlarmModelConfiguration::readMilliseconds(const QStringList& path, const QJsonValue& value, int& out)
{
    if (!readNumber(path, value, out)) {
        return false;
    }
    if (out < 0) {
        setError(QStringLiteral("The value of %1 is negative").arg(jsonHierarchyToString(path)));
        return false;
    }
    return true;
}

// Writes out only when all checks have passed, so the callers can hand in their fields directly
// and a refused value leaves the old setting in force. 0 is refused, as is a fraction such as 2.5,
// which toInt() turns into 0; 70000 is held at 65535.
bool AlarmModelConfiguration::readPositiveShort(const QStringList& path, const QJsonValue& value, unsigned short& out)
{
    int number = 0;
    if (!readNumber(path, value, number)) {
        return false;
    }
    if (number <= 0) {
        setError(QStringLiteral("The value of %1 must be positive").arg(jsonHierarchyToString(path)));
        return false;
    }
    out = toShort(number);
    return true;
}

bool AlarmModelConfiguration::parseBlockingTime(const QStringList& path, const QJsonValue& value)
{
    int milliseconds = 0;
    if (!readMilliseconds(path, value, milliseconds)) {
        return false;
    }
    // Zero is allowed here, unlike for the request limits, and equals the default. Anything above
    // 65535 ms is held there.
    m_blockingTime = toShort(milliseconds);
    return true;
}

bool AlarmModelConfiguration::parseLiveValuesTriggerType(const QStringList& path, const QJsonValue& value)
{
    static const QMap<QString, int> triggers {
        { QStringLiteral("none"), LiveValuesNone },
        { QStringLiteral("filtered"), LiveValuesFiltered },
        { QStringLiteral("all"), LiveValuesAll },
    };
    QString text;
    if (!jsonValueToNative(path, value, text)) {
        return false;
    }
    // The keys are in lower case and the text is lowered before the lookup, so "All" and "ALL"
    // both select LiveValuesAll. An unknown word is an error and leaves the current trigger
    // unchanged.
    const auto trigger = triggers.constFind(text.toLower());
    if (trigger == triggers.constEnd()) {
        setError(QStringLiteral("unexpedted value '%1' for %2").arg(text, jsonHierarchyToString(path)));
        return false;
    }
    m_liveValuesTriggerType = trigger.value();
    return true;
}

bool AlarmModelConfiguration::parseLiveDpeRefreshPeriod(const QStringList& path, const QJsonValue& value)
{
    int milliseconds = 0;
    if (!readMilliseconds(path, value, milliseconds)) {
        return false;
    }
    // The limit itself is accepted: 5000 passes and 4999 is refused, not raised to the limit. The
    // field is set after this check, so a refused period leaves the previous one in place.
    if (milliseconds < 5000) {
        setError(QStringLiteral("The value of %1 shall not be below 5000, but it is %2")
                     .arg(jsonHierarchyToString(path))
                     .arg(milliseconds));
        return false;
    }
    m_liveDpeRefreshPeriod = milliseconds;
    return true;
}

bool AlarmModelConfiguration::parseMaxDpesInDpGetRequest(const QStringList& path, const QJsonValue& value)
{
    // The range check and the cap at 65535 both happen in readPositiveShort(), so the field is at
    // least 1 after a successful parse.
    return readPositiveShort(path, value, m_maxDpesInDpGetRequest);
}

bool AlarmModelConfiguration::parseMaxDpGetRequests(const QStringList& path, const QJsonValue& value)
{
    // The same rules apply as for the number of elements in one request: zero and negative numbers
    // are errors, and large ones are capped.
    return readPositiveShort(path, value, m_maxDpGetRequests);
}
