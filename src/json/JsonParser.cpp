/*
 * Gives JSON-reading classes their shared conversions and error state. Text becomes a document,
 * and values become objects, arrays or native types; a failed conversion returns false and puts a
 * text naming the JSON path in m_error. A separate flag, m_validationFailed, marks errors raised
 * through setValidationError(), so that a parent parser can tell them from parse errors when it
 * takes over a child's state. Conversions do not clear earlier errors, so reset() has to come
 * before a parser is reused.
 */
#include "JsonParser.h"

#include <QJsonParseError>

#include <cmath>
#include <limits>

const QString JsonParser::DateTimeFormat = QStringLiteral("yyyy.MM.dd HH:mm:ss.zzz");

JsonParser::JsonParser(const MsgLoggingProducer* parent)
    : MsgLoggingProducer(parent)
{
}

JsonParser::JsonParser(const JsonParser& other) = default;
JsonParser& JsonParser::operator=(const JsonParser& other) = default;
JsonParser::~JsonParser() = default;

void JsonParser::reset()
{
    m_valid = true;
    m_error.clear();
    m_validationFailed = false;
}

// Reports through the error argument and leaves m_error alone; jsonTextToDocument() is the variant
// that stores the error. On failure document keeps its former content.
bool JsonParser::jsonDocumentFromText(const QString& text, QJsonDocument& document, QString& error)
{
    // Tested first, so an overlong text is neither converted to UTF-8 nor parsed. The size counts
    // UTF-16 units: a character outside the basic plane counts as two.
    const QString lengthError = documentTextLengthError(text.size());
    if (!lengthError.isEmpty()) {
        error = lengthError;
        return false;
    }
    // The text was decoded from UTF-8 already; its Latin-1 form would lose or break every non-ASCII character.
    QJsonParseError parseError;
    const QJsonDocument parsed = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        error = parseError.errorString();
        return false;
    }
    document = parsed;
    return true;
}

QString JsonParser::documentTextLengthError(int length)
{
    // A text of exactly the limit is accepted; an empty result means no error.
    if (length <= MaxDocumentTextLength)
        return QString();
    return QStringLiteral("the JSON text has %1 characters, more than the limit of %2")
        .arg(length)
        .arg(MaxDocumentTextLength);
}

QString JsonParser::jsonHierarchyToString(const QStringList& path)
{
    return path.join(QLatin1Char('.'));
}

bool JsonParser::orderedJsonKeysReady(const QStringList&)
{
    return true;
}

bool JsonParser::validateAfterParsing(const QStringList&)
{
    return true;
}

// The result is false in every case, so that callers can report and leave in one return statement.
bool JsonParser::setValidationError(const QString& error)
{
    m_error = error;
    m_validationFailed = true;
    return false;
}

// Overwrites both error members, so a child with a plain parse error also clears a validation flag
// set here before.
bool JsonParser::propagateChildErrors(const JsonParser& child)
{
    m_error = child.m_error;
    m_validationFailed = child.m_validationFailed;
    return false;
}

// Replaces the child's text with the caller's wording but keeps the kind of failure. The child's
// own text is dropped in both branches.
bool JsonParser::wrapChildErrors(
    const JsonParser& child, const QString& parseErrorText, const QString& validationErrorText)
{
    if (child.m_validationFailed) {
        return setValidationError(validationErrorText);
    }
    m_error = parseErrorText;
    return false;
}

QString JsonParser::unexpectedKeyError(const QString& key, const QStringList& path)
{
    return QStringLiteral("Unexpected key %1 in %2, no parser for such value found")
        .arg(key, path.isEmpty() ? QStringLiteral("<root>") : jsonHierarchyToString(path));
}

bool JsonParser::setWrongVariantTypeError(const QStringList& path, const QString& typeName)
{
    m_error = QStringLiteral("value for %1 is not %2").arg(jsonHierarchyToString(path), typeName);
    return false;
}

bool JsonParser::jsonTextToDocument(const QString& text, QJsonDocument& document, const QString& errorPrefix)
{
    QString error;
    if (!jsonDocumentFromText(text, document, error)) {
        m_error = errorPrefix + error;
        return false;
    }
    return true;
}

bool JsonParser::jsonValueToObject(const QStringList& path, const QJsonValue& value, QJsonObject& out)
{
    // The type is tested first because toObject() on another type quietly gives an empty object.
    if (!value.isObject()) {
        m_error = QStringLiteral("the value of %1 is not object").arg(jsonHierarchyToString(path));
        return false;
    }
    out = value.toObject();
    return true;
}

bool JsonParser::jsonValueToArray(const QStringList& path, const QJsonValue& value, QJsonArray& out)
{
    if (!value.isArray()) {
        m_error = QStringLiteral("the value of %1 is not array").arg(jsonHierarchyToString(path));
        return false;
    }
    out = value.toArray();
    return true;
}

bool JsonParser::jsonValueToNative(const QStringList& path, const QJsonValue& value, QString& out)
{
    if (!value.isString()) {
        m_error = QStringLiteral("the value of %1 is not string").arg(jsonHierarchyToString(path));
        return false;
    }
    out = value.toString();
    return true;
}

bool JsonParser::jsonValueToNative(const QStringList& path, const QJsonValue& value, bool& out)
{
    if (!value.isBool()) {
        m_error = QStringLiteral("the value of %1 is not bool").arg(jsonHierarchyToString(path));
        return false;
    }
    out = value.toBool();
    return true;
}

// Fails for non-numbers, but a fraction or a number outside the int range gives 0 and still
// returns true: 3.0 gives 3, while 3.5 and 3000000000 give 0.
bool JsonParser::jsonValueToNative(const QStringList& path, const QJsonValue& value, int& out)
{
    if (!value.isDouble()) {
        m_error = QStringLiteral("the value of %1 is not number").arg(jsonHierarchyToString(path));
        return false;
    }
    const double number = value.toDouble();
    // The range must be tested before the cast, as casting a double that does not fit in an int is
    // undefined.
    const bool wholeInRange = number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max()
        && std::floor(number) == number;
    out = wholeInRange ? static_cast<int>(number) : 0;
    return true;
}

bool JsonParser::jsonValueToNative(const QStringList& path, const QJsonValue& value, QDateTime& out)
{
    QString text;
    if (!jsonValueToNative(path, value, text)) {
        return false;
    }
    // The text must follow the format in full, milliseconds included: "2024.03.05 07:08:09.010" is
    // read, "2024-03-05 07:08:09" is refused.
    const QDateTime time = QDateTime::fromString(text, DateTimeFormat);
    if (!time.isValid()) {
        m_error = QStringLiteral("failed to convert string '%1' to QDateTime for %2")
                      .arg(text, jsonHierarchyToString(path));
        return false;
    }
    out = time;
    return true;
}

// Appends to out, so pass an empty list: existing entries stay and shift the item numbers in
// errors. When an item fails, the patterns before it remain in out.
bool JsonParser::jsonValueToNative(const QStringList& path, const QJsonValue& value, QList<QRegExp>& out)
{
    QJsonArray array;
    if (!jsonValueToArray(path, value, array)) {
        return false;
    }
    for (const QJsonValue& item : qAsConst(array)) {
        // Counts from 0, as it is the number of patterns already added.
        const QString itemNumber = QString::number(out.size());
        if (!item.isString()) {
            m_error = QStringLiteral("The value of item # %1 in %2 is not string")
                          .arg(itemNumber, jsonHierarchyToString(path));
            return false;
        }
        const QString text = item.toString();
        // Needs its own test, since an empty pattern is a valid expression and would pass
        // isValid().
        if (text.isEmpty()) {
            m_error = QStringLiteral("The value of item # %1 in %2 is empty string")
                          .arg(itemNumber, jsonHierarchyToString(path));
            return false;
        }
        // Matching ignores case, and a backslash escapes wildcards. An unclosed set such as "[a"
        // is invalid and fails the whole list.
        const QRegExp pattern(text, Qt::CaseInsensitive, QRegExp::WildcardUnix);
        if (!pattern.isValid()) {
            m_error = QStringLiteral("Invalid wildcard expression '%1', item # %2 in %3")
                          .arg(text, itemNumber, jsonHierarchyToString(path));
            return false;
        }
        out.append(pattern);
    }
    return true;
}

// Expects an object whose single key is a Qt type name and whose value has the matching JSON type:
// {"int": 5} gives an int variant of 5, {"QString": "a"} a string one.
bool JsonParser::jsonValueToNative(const QStringList& path, const QJsonValue& value, QVariant& out)
{
    QJsonObject json;
    if (!jsonValueToObject(path, value, json)) {
        return false;
    }
    if (json.size() != 1) {
        m_error = QStringLiteral("expecting JSON object with 1 entry for %1, but found %2 entries")
                      .arg(jsonHierarchyToString(path))
                      .arg(json.size());
        return false;
    }
    const QString typeName = json.constBegin().key();
    const QJsonValue member = json.constBegin().value();
    // Names unknown to Qt come back as Invalid; names Qt knows but this switch does not handle,
    // such as "QDate", reach the default branch with a different error.
    switch (QVariant::nameToType(typeName.toLatin1().constData())) {
    case QVariant::Invalid:
        m_error = QStringLiteral("unknown data type %1 for %2").arg(typeName, jsonHierarchyToString(path));
        return false;
    case QVariant::Bool:
        if (!member.isBool()) {
            return setWrongVariantTypeError(path, typeName);
        }
        out = QVariant(member.toBool());
        return true;
    case QVariant::Int: {
        // Halves round upwards (2.5 gives 3, -2.5 gives -2).
        const double rounded = member.isDouble() ? std::floor(member.toDouble() + 0.5) : 0.0;
        // Unlike the plain int conversion, a number out of range is an error here. The test uses
        // the rounded value: 2147483647.4 is accepted, 2147483647.5 rounds to 2147483648 and is
        // refused.
        if (!member.isDouble() || !(rounded >= std::numeric_limits<int>::min())
            || !(rounded <= std::numeric_limits<int>::max())) {
            return setWrongVariantTypeError(path, typeName);
        }
        out = QVariant(static_cast<int>(rounded));
        return true;
    }
    case QVariant::Double:
        // Whole numbers pass too, because JSON has a single number type.
        if (!member.isDouble()) {
            return setWrongVariantTypeError(path, typeName);
        }
        out = QVariant(member.toDouble());
        return true;
    case QVariant::String:
        if (!member.isString()) {
            return setWrongVariantTypeError(path, typeName);
        }
        out = QVariant(member.toString());
        return true;
    default:
        m_error = QStringLiteral("%1: reading JSON to variant of type %2 is not supported")
                      .arg(jsonHierarchyToString(path), typeName);
        return false;
    }
}
