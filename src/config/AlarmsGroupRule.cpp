/*
 * Reads and writes one grouping level through a table of reader and writer pairs, one pair per
 * JSON key. The readers handle single values, while validateAfterParsing checks the one thing they
 * cannot notice, a property id that was never given. The other three values have defaults, so a
 * rule may consist of the id alone.
 */
#include "AlarmsGroupRule.h"

namespace {
// Shared by parseGroupingRole and writeGroupingRole, so that a written role can be read again.
const QString DisplayRoleName = QStringLiteral("display");
const QString EditRoleName = QStringLiteral("edit");
} // namespace

AlarmsGroupRule::AlarmsGroupRule(const MsgLoggingProducer* parent)
    : JsonWriterParser(parent)
{
}

AlarmsGroupRule::AlarmsGroupRule(const AlarmsGroupRule& other) = default;
AlarmsGroupRule::AlarmsGroupRule(AlarmsGroupRule&& other) = default;
AlarmsGroupRule& AlarmsGroupRule::operator=(const AlarmsGroupRule& other) = default;
AlarmsGroupRule& AlarmsGroupRule::operator=(AlarmsGroupRule&& other) = default;
AlarmsGroupRule::~AlarmsGroupRule() = default;

const JsonWriterParser::MethodTable<AlarmsGroupRule>& AlarmsGroupRule::getAllJsonMethods()
{
    // A new key needs its pair here, a default in reset and a term in operator==, or it is lost on
    // writing, survives a reset or goes unnoticed in comparisons.
    static const MethodTable<AlarmsGroupRule> methods {
        { QStringLiteral("alarmPropId"), { &AlarmsGroupRule::parseAlarmPropId, &AlarmsGroupRule::writeAlarmPropId } },
        { QStringLiteral("groupingRole"),
            { &AlarmsGroupRule::parseGroupingRole, &AlarmsGroupRule::writeGroupingRole } },
        { QStringLiteral("sortAscending"),
            { &AlarmsGroupRule::parseSortAscending, &AlarmsGroupRule::writeSortAscending } },
        { QStringLiteral("textFormat"), { &AlarmsGroupRule::parseTextFormat, &AlarmsGroupRule::writeTextFormat } },
    };
    return methods;
}

void AlarmsGroupRule::reset()
{
    JsonWriterParser::reset();
    m_alarmPropId.clear();
    // The defaults for keys left out of the JSON: group by display text, ascending, with no text
    // format.
    m_groupingRole = Qt::DisplayRole;
    m_textFormat.clear();
    m_sortAscending = true;
}

bool AlarmsGroupRule::parse(const QStringList& path, const QJsonValue& value)
{
    const bool ok = parseJsonObject(this, path, value, getAllJsonMethods());
    setValid(ok);
    return ok;
}

QJsonValue AlarmsGroupRule::toJson(const QStringList& path)
{
    return writeToJson(this, path, getAllJsonMethods());
}

bool AlarmsGroupRule::operator==(const AlarmsGroupRule& other) const
{
    // Default and explicit values compare alike: a rule that omits "groupingRole" equals one that
    // says "display", if the rest matches.
    return m_alarmPropId == other.m_alarmPropId && m_groupingRole == other.m_groupingRole
        && m_textFormat == other.m_textFormat && m_sortAscending == other.m_sortAscending;
}

bool AlarmsGroupRule::validateAfterParsing(const QStringList& path)
{
    // After a reset, a missing key and an empty text both leave the id empty, so this one test
    // covers both.
    if (m_alarmPropId.isEmpty()) {
        setValidationError(QStringLiteral("missing/empty alarmPropId for %1").arg(jsonHierarchyToString(path)));
    }
    // The result rests on the recorded error text and not just on the test above, so an error
    // noted earlier also makes it false.
    return getError().isEmpty();
}

bool AlarmsGroupRule::parseAlarmPropId(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_alarmPropId);
}

bool AlarmsGroupRule::writeAlarmPropId(const QStringList&, const QString& key, QJsonObject& target)
{
    target.insert(key, m_alarmPropId);
    return true;
}

bool AlarmsGroupRule::parseGroupingRole(const QStringList& path, const QJsonValue& value)
{
    QString name;
    if (!jsonValueToNative(path, value, name)) {
        return false;
    }
    // The match is exact and case-sensitive: "edit" selects Qt::EditRole, while "Edit" is an error
    // and leaves the role unchanged.
    if (name == DisplayRoleName) {
        m_groupingRole = Qt::DisplayRole;
    } else if (name == EditRoleName) {
        m_groupingRole = Qt::EditRole;
    } else {
        setError(QStringLiteral("unexpected value '%1' for %2").arg(name, jsonHierarchyToString(path)));
        return false;
    }
    return true;
}

bool AlarmsGroupRule::writeGroupingRole(const QStringList&, const QString& key, QJsonObject& target)
{
    // Two names are enough, because reset and parseGroupingRole store no role other than these
    // two.
    target.insert(key, m_groupingRole == Qt::EditRole ? EditRoleName : DisplayRoleName);
    return true;
}

bool AlarmsGroupRule::parseSortAscending(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_sortAscending);
}

bool AlarmsGroupRule::writeSortAscending(const QStringList&, const QString& key, QJsonObject& target)
{
    target.insert(key, m_sortAscending);
    return true;
}

bool AlarmsGroupRule::parseTextFormat(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_textFormat);
}

bool AlarmsGroupRule::writeTextFormat(const QStringList&, const QString& key, QJsonObject& target)
{
    // An empty format is written too, so the key is present in the output either way.
    target.insert(key, m_textFormat);
    return true;
}
