/*
 * Reads, writes and checks the grouping levels of the alarm table. One table pairs a parse and a
 * write method for each JSON key, and parse() and toJson() both run through it, so what is written
 * can be found again under the same key. Parsing builds one rule object for each array element;
 * validate() is a separate step that compares the rules with the alarm properties, which the JSON
 * alone cannot tell. A caller therefore needs both results before it can rely on the rules.
 */
#include "GroupingConfiguration.h"

#include "AlarmLookup.h"

GroupingConfiguration::GroupingConfiguration(const MsgLoggingProducer* parent, const QString& groupHeader)
    : JsonWriterParser(parent)
    , m_groupHeader(groupHeader)
{
}

GroupingConfiguration::GroupingConfiguration(const GroupingConfiguration& other) = default;
GroupingConfiguration::GroupingConfiguration(GroupingConfiguration&& other) = default;
GroupingConfiguration& GroupingConfiguration::operator=(const GroupingConfiguration& other) = default;
GroupingConfiguration& GroupingConfiguration::operator=(GroupingConfiguration&& other) = default;
GroupingConfiguration::~GroupingConfiguration() = default;

// A new setting needs one entry here with both its methods. The table is built at the first call
// and then shared by all objects, which works because it holds member function pointers and no
// object.
const JsonWriterParser::MethodTable<GroupingConfiguration>& GroupingConfiguration::getAllJsonMethods()
{
    static const MethodTable<GroupingConfiguration> methods {
        { QStringLiteral("columnWidth"),
            { &GroupingConfiguration::parseColumnWidth, &GroupingConfiguration::writeColumnWidth } },
        { QStringLiteral("groupHeader"),
            { &GroupingConfiguration::parseGroupHeader, &GroupingConfiguration::writeGroupHeader } },
        { QStringLiteral("groupingRules"),
            { &GroupingConfiguration::parseGroupingRules, &GroupingConfiguration::writeGroupingRules } },
    };
    return methods;
}

void GroupingConfiguration::reset()
{
    JsonWriterParser::reset();
    m_groupHeader.clear();
    // A width read before must not outlive the document it came from.
    m_columnWidth = DefaultColumnWidth;
    m_rules.clear();
}

bool GroupingConfiguration::parse(const QStringList& path, const QJsonValue& value)
{
    const bool ok = parseJsonObject(this, path, value, getAllJsonMethods());
    setValid(ok);
    return ok;
}

QJsonValue GroupingConfiguration::toJson(const QStringList& path)
{
    return writeToJson(this, path, getAllJsonMethods());
}

bool GroupingConfiguration::validate(const AlarmLookup* model, QString& error) const
{
    // The model is needed only for its list of properties; the overload that takes the list does
    // the checking.
    if (model == nullptr) {
        error = QStringLiteral("internal: null alarms model passed to GroupingConfiguration::validate()");
        return false;
    }
    return validate(model->getAlarmProperties(), error);
}

bool GroupingConfiguration::validate(const QVector<AlarmProp>& properties, QString& error) const
{
    // Stops at the first rule that fails, so error names one rule at most. Without any rules the
    // result is true and error is left untouched.
    for (const QSharedPointer<AlarmsGroupRule>& rule : m_rules) {
        const QString id = rule->getAlarmPropId();
        if (id.isEmpty()) {
            error = QStringLiteral("empty alarm property ID in grouping rules");
            return false;
        }
        if (!isKnownAlarmPropId(id, properties)) {
            error = QStringLiteral("unknown alarm property ID '%1' in grouping rules").arg(id);
            return false;
        }
    }
    return true;
}

bool GroupingConfiguration::operator==(const GroupingConfiguration& other) const
{
    return m_groupHeader == other.m_groupHeader && m_rules == other.m_rules;
}

bool GroupingConfiguration::isKnownAlarmPropId(const QString& id, const QVector<AlarmProp>& properties)
{
    for (const AlarmProp& property : properties) {
        // The comparison is exact, including upper and lower case.
        if (property.getPropertyId() == id) {
            return true;
        }
    }
    return false;
}

bool GroupingConfiguration::parseColumnWidth(const QStringList& path, const QJsonValue& value)
{
    int width = 0;
    if (!jsonValueToNative(path, value, width)) {
        return false;
    }
    if (width <= 0) {
        setError(QStringLiteral("width of grouping column %1 mist be positive for %2")
                     .arg(QString::number(width), jsonHierarchyToString(path)));
        return false;
    }
    // Stored only after the check, so a width of 0 or less leaves the previous width in place.
    m_columnWidth = width;
    return true;
}

bool GroupingConfiguration::writeColumnWidth(const QStringList&, const QString& key, QJsonObject& target)
{
    target.insert(key, m_columnWidth);
    return true;
}

bool GroupingConfiguration::parseGroupHeader(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_groupHeader);
}

bool GroupingConfiguration::writeGroupHeader(const QStringList&, const QString& key, QJsonObject& target)
{
    target.insert(key, m_groupHeader);
    return true;
}

bool GroupingConfiguration::parseGroupingRules(const QStringList& path, const QJsonValue& value)
{
    QJsonArray array;
    if (!jsonValueToArray(path, value, array)) {
        return false;
    }
    for (const QJsonValue& element : qAsConst(array)) {
        const QSharedPointer<AlarmsGroupRule> rule(new AlarmsGroupRule(this));
        if (!rule->parse(path, element)) {
            // Each element read so far has added one rule, so the size is the zero-based position
            // of the failing element, provided the list was empty at the start: after two good
            // rules the third is reported as 2.
            const QString index = QString::number(m_rules.size());
            // A rule that could be read but has unacceptable content is passed on as a validation
            // error, so that the caller can still tell it from JSON that could not be read.
            if (rule->isValidationFailed()) {
                return setValidationError(QStringLiteral("invalid grouping item %1: %2").arg(index, rule->getError()));
            }
            setError(QStringLiteral("error parsing grouping item %1 of %2: %3")
                         .arg(index, jsonHierarchyToString(path), rule->getError()));
            return false;
        }
        m_rules.append(rule);
    }
    return true;
}

bool GroupingConfiguration::writeGroupingRules(const QStringList& path, const QString& key, QJsonObject& target)
{
    QJsonArray array;
    // The array keeps the order of the list, because the position of a rule is its grouping level.
    // With no rules an empty array is written. qAsConst keeps the loop from detaching the shared
    // list.
    for (const QSharedPointer<AlarmsGroupRule>& rule : qAsConst(m_rules)) {
        array.append(rule->toJson(path));
    }
    target.insert(key, array);
    return true;
}
