/*
 * Converts a JSON object into a map of QVariant values by recursion: parse walks the top-level
 * members, and parseValue turns each into a scalar or descends through parseArray and parseObject.
 * A null is an error at the top level only; deeper down it becomes an invalid value.
 */
#include "SpecificOptions.h"

SpecificOptions::SpecificOptions(const MsgLoggingProducer* parent)
    : JsonParser(parent)
{
}

SpecificOptions::SpecificOptions(const SpecificOptions& other) = default;

SpecificOptions::SpecificOptions(SpecificOptions&& other)
    : JsonParser(other)
    , m_options(std::move(other.m_options))
{
    // A moved-from map is valid but its content is not specified; clearing leaves the source empty
    // for certain.
    other.m_options.clear();
}

SpecificOptions& SpecificOptions::operator=(const SpecificOptions& other) = default;

SpecificOptions& SpecificOptions::operator=(SpecificOptions&& other)
{
    // Without this test a self-assignment would end with the map cleared.
    if (this != &other) {
        JsonParser::operator=(other);
        m_options = std::move(other.m_options);
        other.m_options.clear();
    }
    return *this;
}

SpecificOptions::~SpecificOptions() = default;

void SpecificOptions::reset()
{
    JsonParser::reset();
    m_options.clear();
}

bool SpecificOptions::parse(const QStringList& path, const QJsonValue& value)
{
    QJsonObject json;
    if (!jsonValueToObject(path, value, json)) {
        return false;
    }
    for (auto member = json.constBegin(); member != json.constEnd(); ++member) {
        const QJsonValue memberValue = member.value();
        switch (memberValue.type()) {
        case QJsonValue::Bool:
        case QJsonValue::Double:
        case QJsonValue::String:
        case QJsonValue::Array:
        case QJsonValue::Object:
            // Replaces the value of a name that is already in the map.
            m_options.insert(member.key(), parseValue(path + QStringList(member.key()), memberValue));
            break;
        // A top-level null ends the read. With {"a":1,"b":null,"c":2} the map gains a, the message
        // names the path of the object and type 0, and c is not reached.
        default:
            setError(QStringLiteral("%1: unexpected value type %2")
                         .arg(jsonHierarchyToString(path))
                         .arg(static_cast<int>(memberValue.type())));
            break;
        }
        if (!getError().isEmpty()) {
            break;
        }
    }
    return getError().isEmpty();
}

QVariantList SpecificOptions::parseArray(const QStringList& path, const QJsonArray& array) const
{
    QVariantList list;
    list.reserve(array.size());
    for (int i = 0; i < array.size(); ++i) {
        // Nulls keep their place, so indexes match the JSON: [1,null,"x"] gives 1.0, an invalid
        // value and "x".
        list.append(parseValue(path + QStringList(QString::number(i)), array.at(i)));
    }
    return list;
}

QVariantMap SpecificOptions::parseObject(const QStringList& path, const QJsonObject& object) const
{
    QVariantMap map;
    for (auto member = object.constBegin(); member != object.constEnd(); ++member) {
        map.insert(member.key(), parseValue(path + QStringList(member.key()), member.value()));
    }
    return map;
}

QVariant SpecificOptions::parseValue(const QStringList& path, const QJsonValue& value) const
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return QVariant(value.toBool());
    case QJsonValue::Double:
        return QVariant(value.toDouble());
    case QJsonValue::String:
        return QVariant(value.toString());
    case QJsonValue::Array:
        return QVariant(parseArray(path, value.toArray()));
    case QJsonValue::Object:
        return QVariant(parseObject(path, value.toObject()));
    default:
        // A nested null is kept as an invalid value, no error.
        return QVariant();
    }
}
