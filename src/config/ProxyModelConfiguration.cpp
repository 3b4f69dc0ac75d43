/*
 * Fills the settings of an alarm table from a JSON object: a nested alarm model configuration, a
 * column list and a header format. A method table in parse links each key to its reader, and the
 * outcome becomes the valid flag. Columns are tied to their alarm properties in
 * validateAfterParsing, not while they are read, since the look-up needs the nested configuration
 * filled. Reading columns adds to the list already held, so an object used again needs reset
 * before parse.
 */
#include "ProxyModelConfiguration.h"

#include "AlarmProp.h"

ProxyModelConfiguration::ProxyModelConfiguration(const MsgLoggingProducer* producer)
    : JsonParser(producer)
    , m_alarmModelConfiguration(producer)
{
}

ProxyModelConfiguration::ProxyModelConfiguration(const ProxyModelConfiguration& other) = default;
ProxyModelConfiguration& ProxyModelConfiguration::operator=(const ProxyModelConfiguration& other) = default;
ProxyModelConfiguration::~ProxyModelConfiguration() = default;

bool ProxyModelConfiguration::parse(const QStringList& path, const QJsonValue& value)
{
    static const ParseMethods<ProxyModelConfiguration> methods {
        { QStringLiteral("AlarmModelConfiguration"), &ProxyModelConfiguration::parseAlarmModelConfig },
        { QStringLiteral("columns"), &ProxyModelConfiguration::parseColumns },
        { QStringLiteral("oldColumnHeaderFormat"), &ProxyModelConfiguration::parseOldColumnHeaderFormat },
    };
    const bool ok = parseJsonObject(this, path, value, methods);
    setValid(ok);
    return ok;
}

void ProxyModelConfiguration::reset()
{
    // A refill must not keep the error state or the header format of the document read before.
    JsonParser::reset();
    m_alarmModelConfiguration.reset();
    // Drops only this object's references; column objects shared with copies live on.
    m_columns.clear();
    m_oldColumnHeaderFormat.clear();
}

bool ProxyModelConfiguration::isValid() const
{
    return JsonParser::isValid() && m_alarmModelConfiguration.isValid();
}

bool ProxyModelConfiguration::operator==(const ProxyModelConfiguration& other) const
{
    const bool valid = isValid();
    if (valid != other.isValid()) {
        return false;
    }
    if (!valid) {
        return true;
    }
    // The lists compare shared pointers: a copy is equal, but two objects that each parsed the
    // same JSON with one column are not.
    return m_columns == other.m_columns && m_alarmModelConfiguration == other.m_alarmModelConfiguration;
}

bool ProxyModelConfiguration::validateAfterParsing(const QStringList&)
{
    for (const QSharedPointer<AlarmsModelColumn>& column : qAsConst(m_columns)) {
        // The first unknown property ends the loop, with the columns before it already configured.
        const AlarmProp* const prop = m_alarmModelConfiguration.findAlarmProperty(column->getId());
        if (prop == nullptr) {
            return setValidationError(
                QStringLiteral("unknown alarm property '%2' for column '%3'").arg(column->getId(), column->getTitle()));
        }
        column->configure(prop);
    }
    return true;
}

bool ProxyModelConfiguration::parseAlarmModelConfig(const QStringList& path, const QJsonValue& value)
{
    if (!m_alarmModelConfiguration.parse(path, value)) {
        return propagateChildErrors(m_alarmModelConfiguration);
    }
    return true;
}

bool ProxyModelConfiguration::parseColumns(const QStringList& path, const QJsonValue& value)
{
    QJsonArray array;
    if (!jsonValueToArray(path, value, array)) {
        return false;
    }
    for (const QJsonValue& element : qAsConst(array)) {
        const QSharedPointer<AlarmsModelColumn> column(new AlarmsModelColumn(this, false));
        if (!column->parse(path, element)) {
            // Zero-based position of the failing element, provided the list was empty at the
            // start: after two good columns the message names 2.
            const QString index = QString::number(m_columns.size());
            // A validation failure is passed on as one, while other failures become an error that
            // also names the JSON path.
            if (column->isValidationFailed()) {
                return setValidationError(QStringLiteral("invalid column %1: %2").arg(index, column->getError()));
            }
            setError(QStringLiteral("error parsing column # %1 for %2: %3")
                         .arg(index, jsonHierarchyToString(path), column->getError()));
            return false;
        }
        m_columns.append(column);
    }
    return true;
}

bool ProxyModelConfiguration::parseOldColumnHeaderFormat(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_oldColumnHeaderFormat);
}
