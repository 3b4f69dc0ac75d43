/*
 * Fills the configuration of one alarm screen from JSON text and spreads its top-level keys over
 * the part objects. fillFromDp() resets everything, reads the data point element and hands its
 * text to parseConfigText(), whose table pairs each key with a parse method. That method lets the
 * matching part read the value and, when the part fails, takes its error over into this object, so
 * getError() tells here what went wrong further down. After the keys, validateAfterParsing() goes
 * by the state of the proxy model part.
 */
#include "AlarmScreenConfiguration.h"

#include "SynchDpAccess.h"

AlarmScreenConfiguration::AlarmScreenConfiguration(const MsgLoggingProducer* producer)
    : JsonParser(producer)
    , m_proxyModelConfig(producer)
    , m_filterWidgetConfig(producer)
    , m_mouseProcessorConfig(producer)
    , m_userSettings(producer)
    , m_wildcardConfig(producer)
    , m_specificOptions(producer)
{
    // In plain key order this key would come last, because a lower-case w sorts after the
    // upper-case first letters of the others. The text must stay the same as the key in the table
    // of parseConfigText().
    m_orderedJsonKeys = QStringList { QStringLiteral("wildcards") };
}

AlarmScreenConfiguration::AlarmScreenConfiguration(const AlarmScreenConfiguration& other) = default;
AlarmScreenConfiguration& AlarmScreenConfiguration::operator=(const AlarmScreenConfiguration& other) = default;
AlarmScreenConfiguration::~AlarmScreenConfiguration() = default;

bool AlarmScreenConfiguration::fillFromDp(const QString& dpName)
{
    reset();
    if (dpName.isEmpty()) {
        return true;
    }
    SynchDpAccess access(this);
    QVariant result;
    if (!access.dpGet(dpName + QStringLiteral(".ConfigJSON"), result)) {
        // After a failed read the variant carries the error text instead of the configuration.
        setError(result.toString());
        MSG_CRITICAL(this) << "Reading DPE value for AlarmScreenConfiguration failed: " << getError();
        return false;
    }
    if (!parseConfigText(result.toString())) {
        // The parser's error is read before setError() replaces it. One arg() call fills both
        // placeholders, so a percent sign inside the name or the error is not taken for a
        // placeholder.
        setError(QStringLiteral("Parsing basic config from DP %1 failed: %2").arg(dpName, getError()));
        return false;
    }
    return true;
}

void AlarmScreenConfiguration::reset()
{
    JsonParser::reset();
    m_proxyModelConfig.reset();
    m_filterWidgetConfig.reset();
    m_mouseProcessorConfig.reset();
    // parseEwoEventsProcessing() only inserts, so without this an event missing from the new text
    // would keep the function of the previous fill.
    m_ewoEventProcessors.clear();
    m_userSettings.reset();
    m_wildcardConfig.reset();
    m_specificOptions.reset();
}

QSharedPointer<CtrlFunctionSpec> AlarmScreenConfiguration::getEwoEventProcessor(const QString& name) const
{
    return m_ewoEventProcessors.value(name);
}

bool AlarmScreenConfiguration::orderedJsonKeysReady(const QStringList&)
{
    return true;
}

bool AlarmScreenConfiguration::validateAfterParsing(const QStringList&)
{
    return minimumConfigAvailable();
}

bool AlarmScreenConfiguration::minimumConfigAvailable() const
{
    return m_proxyModelConfig.isValid();
}

bool AlarmScreenConfiguration::parseConfigText(const QString& text)
{
    static const ParseMethods<AlarmScreenConfiguration> methods {
        { QStringLiteral("wildcards"), &AlarmScreenConfiguration::parseWildcards },
        { QStringLiteral("EwoEventsProcessing"), &AlarmScreenConfiguration::parseEwoEventsProcessing },
        { QStringLiteral("FilterWidget"), &AlarmScreenConfiguration::parseFilterWidgetConfig },
        { QStringLiteral("MouseProcessor"), &AlarmScreenConfiguration::parseMouseProcessongConfig },
        { QStringLiteral("ProxyModelConfiguration"), &AlarmScreenConfiguration::parseProxyModelConfig },
        { QStringLiteral("SpecificOptions"), &AlarmScreenConfiguration::parseSpecificOptions },
        { QStringLiteral("UserSettings"), &AlarmScreenConfiguration::parseUserSettings },
    };
    MSG_DEBUG(this) << "config text: " << text;
    QJsonDocument document;
    if (!jsonTextToDocument(text, document)) {
        return false;
    }
    // A JSON document may also have an array as its root: [1, 2] is well-formed but has no keys to
    // look up.
    if (!document.isObject()) {
        setError(QStringLiteral("the root of alarm screen JSON configuration is not object"));
        return false;
    }
    return parseJsonObject(this, QStringList(QStringLiteral("<root>")), document.object(), methods);
}

// The result comes from this object's own error text, not from the part's answer, so an error that
// was already set before this key also gives false.
bool AlarmScreenConfiguration::parseWildcards(const QStringList& path, const QJsonValue& value)
{
    if (!m_wildcardConfig.parse(path, value)) {
        propagateChildErrors(m_wildcardConfig);
    }
    return getError().isEmpty();
}

bool AlarmScreenConfiguration::parseEwoEventsProcessing(const QStringList& path, const QJsonValue& value)
{
    QJsonObject json;
    if (!jsonValueToObject(path, value, json)) {
        return false;
    }
    // Entries are stored one by one after each successful parse: if the second of three events
    // fails, the first stays in the map and the third is not read.
    for (auto member = json.constBegin(); member != json.constEnd(); ++member) {
        const QSharedPointer<CtrlFunctionSpec> spec(new CtrlFunctionSpec(this));
        if (!spec->parse(path + QStringList(member.key()), member.value())) {
            return propagateChildErrors(*spec);
        }
        m_ewoEventProcessors.insert(member.key(), spec);
    }
    return true;
}

bool AlarmScreenConfiguration::parseFilterWidgetConfig(const QStringList& path, const QJsonValue& value)
{
    if (!m_filterWidgetConfig.parse(path, value)) {
        return propagateChildErrors(m_filterWidgetConfig);
    }
    return true;
}

bool AlarmScreenConfiguration::parseMouseProcessongConfig(const QStringList& path, const QJsonValue& value)
{
    if (!m_mouseProcessorConfig.parse(path, value)) {
        return propagateChildErrors(m_mouseProcessorConfig);
    }
    return true;
}

bool AlarmScreenConfiguration::parseProxyModelConfig(const QStringList& path, const QJsonValue& value)
{
    if (!m_proxyModelConfig.parse(path, value)) {
        return propagateChildErrors(m_proxyModelConfig);
    }
    return true;
}

bool AlarmScreenConfiguration::parseSpecificOptions(const QStringList& path, const QJsonValue& value)
{
    if (!m_specificOptions.parse(path, value)) {
        propagateChildErrors(m_specificOptions);
    }
    return getError().isEmpty();
}

bool AlarmScreenConfiguration::parseUserSettings(const QStringList& path, const QJsonValue& value)
{
    if (!m_userSettings.parse(path, value)) {
        return propagateChildErrors(m_userSettings);
    }
    return true;
}
