/*
 * Converts date-times and variants to the JSON forms that the readers of JsonParser take back, for
 * use by the write members of derived classes.
 */
#include "JsonWriterParser.h"

JsonWriterParser::JsonWriterParser(const MsgLoggingProducer* parent)
    : JsonParser(parent)
{
}

JsonWriterParser::JsonWriterParser(const JsonWriterParser& other) = default;
JsonWriterParser& JsonWriterParser::operator=(const JsonWriterParser& other) = default;
JsonWriterParser::~JsonWriterParser() = default;

QJsonValue JsonWriterParser::nativeToJson(const QStringList&, const QDateTime& value)
{
    // An invalid date-time becomes an empty string, since toString then returns one.
    return QJsonValue(value.toString(DateTimeFormat));
}

QJsonValue JsonWriterParser::nativeToJson(const QStringList& path, const QVariant& value)
{
    QJsonValue member;
    switch (value.type()) {
    case QVariant::Bool:
        member = QJsonValue(value.toBool());
        break;
    case QVariant::Int:
        member = QJsonValue(value.toInt());
        break;
    case QVariant::Double:
        member = QJsonValue(value.toDouble());
        break;
    case QVariant::String:
        member = QJsonValue(value.toString());
        break;
    default:
        setError(QStringLiteral("writing to json value of QVariant's type %1 is not supoported, error at %2")
                     .arg(QString::fromLatin1(value.typeName()), jsonHierarchyToString(path)));
        return QJsonValue(QJsonValue::Null);
    }
    // The type name is the key, so that a reader can tell an int from a double: QVariant(5) gives
    // {"int": 5}, QVariant(5.0) gives {"double": 5}.
    return QJsonObject { { QString::fromLatin1(value.typeName()), member } };
}
