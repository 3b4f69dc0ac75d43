/*
 * Converts one user column between JSON and its members through a single table that pairs a reader
 * with a writer under each key, so both directions use the same key names. Visibility and width
 * are checked before they are stored, so a rejected value leaves the member as it was. The title
 * gets no check beyond its conversion to text.
 */
#include "AlarmViewColumn.h"

AlarmViewColumn::AlarmViewColumn(const MsgLoggingProducer* parent)
    : JsonWriterParser(parent)
{
}

AlarmViewColumn::AlarmViewColumn(
    const MsgLoggingProducer* parent, const QString& title, int width, Constants::ColumnVisibility visibility)
    : JsonWriterParser(parent)
    , m_title(title)
    , m_width(width)
    , m_visibility(visibility)
{
}

AlarmViewColumn::AlarmViewColumn(const AlarmViewColumn& other) = default;
AlarmViewColumn::AlarmViewColumn(AlarmViewColumn&& other) = default;
AlarmViewColumn& AlarmViewColumn::operator=(const AlarmViewColumn& other) = default;
AlarmViewColumn& AlarmViewColumn::operator=(AlarmViewColumn&& other) = default;
AlarmViewColumn::~AlarmViewColumn() = default;

const JsonWriterParser::MethodTable<AlarmViewColumn>& AlarmViewColumn::getAllJsonMethods()
{
    // Built on the first call and shared by all instances. The entries are member pointers, so
    // parse and toJson pass the object along with the table.
    static const MethodTable<AlarmViewColumn> methods {
        { QStringLiteral("columnTitle"), { &AlarmViewColumn::parseTitle, &AlarmViewColumn::writeTitle } },
        { QStringLiteral("visible"), { &AlarmViewColumn::parseVisibility, &AlarmViewColumn::writeVisibility } },
        { QStringLiteral("width"), { &AlarmViewColumn::parseWidth, &AlarmViewColumn::writeWidth } },
    };
    return methods;
}

void AlarmViewColumn::reset()
{
    JsonWriterParser::reset();
    m_title.clear();
    m_width = 0;
    // These values match the member initialisers in the class.
    m_visibility = Constants::VisibleAlways;
}

bool AlarmViewColumn::parse(const QStringList& path, const QJsonValue& value)
{
    return parseJsonObject(this, path, value, getAllJsonMethods());
}

QJsonValue AlarmViewColumn::toJson(const QStringList& path)
{
    return writeToJson(this, path, getAllJsonMethods());
}

bool AlarmViewColumn::parseTitle(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_title);
}

bool AlarmViewColumn::writeTitle(const QStringList&, const QString& key, QJsonObject& target)
{
    target.insert(key, m_title);
    return true;
}

bool AlarmViewColumn::parseVisibility(const QStringList& path, const QJsonValue& value)
{
    // The short form: true means VisibleAlways and false VisibleNever. Writing uses the rule's
    // name, so a value read as a boolean comes back as text.
    if (value.isBool()) {
        m_visibility = value.toBool() ? Constants::VisibleAlways : Constants::VisibleNever;
        return true;
    }
    QString name;
    if (!jsonValueToNative(path, value, name)) {
        return false;
    }
    const auto& names = Constants::getColumnVisibilityNameRules();
    const auto found = names.constFind(name);
    // An unknown name is an error rather than a fallback to some default rule.
    if (found == names.constEnd()) {
        setError(QStringLiteral("unexpected visibility value %1 for %2").arg(name, jsonHierarchyToString(path)));
        return false;
    }
    m_visibility = found.value();
    return true;
}

bool AlarmViewColumn::writeVisibility(const QStringList&, const QString& key, QJsonObject& target)
{
    target.insert(key, Constants::getColumnVisibilityName(m_visibility));
    return true;
}

bool AlarmViewColumn::parseWidth(const QStringList& path, const QJsonValue& value)
{
    // Read into a local first, so that a negative number never reaches m_width: -1 is refused,
    // while 0 and 120 are stored.
    int width = 0;
    if (!jsonValueToNative(path, value, width)) {
        return false;
    }
    if (width < 0) {
        setError(QStringLiteral("negative width for %1").arg(jsonHierarchyToString(path)));
        return false;
    }
    m_width = width;
    return true;
}

bool AlarmViewColumn::writeWidth(const QStringList&, const QString& key, QJsonObject& target)
{
    target.insert(key, m_width);
    return true;
}
