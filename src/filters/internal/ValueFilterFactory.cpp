/*
 * Builds value filters from JSON in two levels. An element is an object with one key, which either
 * leads to a filter definition or selects one of two fixed filters; a definition names a value,
 * optionally its source, and a filter type. The chosen filter object then parses its own part of
 * the JSON, and its errors are copied into the factory. Callers must judge success by the returned
 * pointer: a successful read does not clear an error left by an earlier one.
 */
#include "ValueFilterFactory.h"

#include "ValueFilterDate.h"
#include "ValueFilterFixed.h"
#include "ValueFilterFixedMulti.h"
#include "ValueFilterNumbers.h"
#include "ValueFilterSingleValue.h"
#include "ValueFilterStringPattern.h"
#include "ValueFilterText.h"

#include <QJsonObject>

// The base gets the caller's object because m_wildcardConfig is not constructed yet at that point.
// Filters are later built from the member copy.
ValueFilterFactory::ValueFilterFactory(const WildcardConfig& wildcardConfig, bool matchCase)
    : JsonParser(&wildcardConfig)
    , m_wildcardConfig(wildcardConfig)
    , m_matchCase(matchCase)
{
}

QSharedPointer<ValueFilter> ValueFilterFactory::parseFilterElement(const QStringList& path, const QJsonValue& element)
{
    QJsonObject object;
    if (!jsonValueToObject(path, element, object)) {
        return QSharedPointer<ValueFilter>();
    }
    // Besides refusing ambiguous elements, this guarantees that begin() below points at a real
    // member.
    if (object.size() != 1) {
        setError(QStringLiteral("JSON object with filter element must contain 1 value, "
                                "but it contain %1 for %2")
                     .arg(QString::number(object.size()), jsonHierarchyToString(path)));
        return QSharedPointer<ValueFilter>();
    }
    const QString key = object.begin().key();
    const QJsonValue value = object.begin().value();
    const QStringList childPath = QStringList(path) << key;
    // Returned directly, without propagateChildErrors(), because the definition is read by this
    // same object and its error is already in place.
    if (key == ValueFilter::getFilterKey()) {
        return parseFilterDefinition(childPath, value);
    }
    QSharedPointer<ValueFilter> filter;
    if (key == ValueFilter::getFixedFilterKey()) {
        filter.reset(new ValueFilterFixed(m_wildcardConfig, m_matchCase));
    } else if (key == ValueFilter::getFixedMultiFilterKey()) {
        filter.reset(new ValueFilterFixedMulti(m_wildcardConfig, m_matchCase));
    } else {
        setError(QStringLiteral("unexpected key '%1' for filter element for %2").arg(key, jsonHierarchyToString(path)));
        return QSharedPointer<ValueFilter>();
    }
    // The error state must be copied before returning, since the filter that holds it is destroyed
    // with the local pointer.
    if (!filter->parse(childPath, value)) {
        propagateChildErrors(*filter);
        return QSharedPointer<ValueFilter>();
    }
    return filter;
}

// Checks run in a fixed order: value id, source, member count, type name, then the filter's own
// content. The first failure decides the error text.
QSharedPointer<ValueFilter> ValueFilterFactory::parseFilterDefinition(
    const QStringList& path, const QJsonValue& definition)
{
    QJsonObject object;
    if (!jsonValueToObject(path, definition, object)) {
        return QSharedPointer<ValueFilter>();
    }
    const QString valueIdKey = ValueFilter::getValueIdKey();
    const QString sourceKey = ValueFilter::getSourceKey();
    QString valueId;
    bool present = false;
    if (!readTextMember(path, object, valueIdKey, valueId, present)) {
        return QSharedPointer<ValueFilter>();
    }
    if (!present) {
        setError(QStringLiteral("key '%1' is missing for %2").arg(valueIdKey, jsonHierarchyToString(path)));
        return QSharedPointer<ValueFilter>();
    }
    QString sourceName;
    // From here on, present tells about the source, no longer about the value id.
    if (!readTextMember(path, object, sourceKey, sourceName, present)) {
        return QSharedPointer<ValueFilter>();
    }
    // A definition without a source key gets Constants::This; a source that is given but unknown
    // is an error, not a fallback.
    Constants::ValueSource source = Constants::This;
    if (present) {
        const QMap<QString, Constants::ValueSource>& sources = Constants::getValueSourceNameRules();
        const auto found = sources.constFind(sourceName);
        if (found == sources.constEnd()) {
            setError(QStringLiteral("unexpected source name '%1' for %2").arg(sourceName, jsonHierarchyToString(path)));
            return QSharedPointer<ValueFilter>();
        }
        source = found.value();
    }
    // The value id is known to be present, so 2 members leave room for a type, and 3 for a source
    // and a type.
    if (object.size() < 2 || object.size() > 3) {
        setError(QStringLiteral("JSON object with filter definition must contain 2 or 3 "
                                "values, but it contain %1 for %2")
                     .arg(QString::number(object.size()), jsonHierarchyToString(path)));
        return QSharedPointer<ValueFilter>();
    }
    QString typeName;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (it.key() != valueIdKey && it.key() != sourceKey) {
            typeName = it.key();
            break;
        }
    }
    // A definition with just a value id and a source has 2 members and passes the count check; it
    // is stopped here.
    if (typeName.isNull()) {
        setError(QStringLiteral("filter type name is not found in %1").arg(jsonHierarchyToString(path)));
        return QSharedPointer<ValueFilter>();
    }
    QSharedPointer<ValueFilter> filter(createFilter(typeName, valueId, source));
    if (filter.isNull()) {
        setError(QStringLiteral("unexpected key '%1' while expecting filter type name for %2")
                     .arg(typeName, jsonHierarchyToString(path)));
        return filter;
    }
    // The type name is added to the path so that errors inside the filter point below the
    // definition.
    if (!filter->parse(QStringList(path) << typeName, object.value(typeName))) {
        propagateChildErrors(*filter);
        return QSharedPointer<ValueFilter>();
    }
    // Parsing can succeed and still leave a filter without content; that counts as a failed
    // definition.
    if (filter->isEmpty()) {
        setError(QStringLiteral("parsed filter '%1' is empty for %2").arg(typeName, jsonHierarchyToString(path)));
        return QSharedPointer<ValueFilter>();
    }
    return filter;
}

// Has three outcomes: absent gives true with present false and target untouched; a non-empty
// string gives true with target set; any other value gives false with the error set. Check the
// result before present, which is also true for a bad value.
bool ValueFilterFactory::readTextMember(
    const QStringList& path, const QJsonObject& object, const QString& key, QString& target, bool& present)
{
    const auto found = object.constFind(key);
    present = found != object.constEnd();
    if (!present) {
        return true;
    }
    const QString place = jsonHierarchyToString(path);
    if (!found.value().isString()) {
        setError(QStringLiteral("the value of '%1' is not a string for %2").arg(key, place));
        return false;
    }
    target = found.value().toString();
    if (target.isEmpty()) {
        setError(QStringLiteral("empty value of '%1' for %2").arg(key, place));
        return false;
    }
    return true;
}

// Returns a new object that the caller owns, or null for an unknown type name. It sets no error
// itself; parseFilterDefinition() does that, as it knows the path. A new filter type must be added
// here to be readable.
ValueFilter* ValueFilterFactory::createFilter(
    const QString& typeName, const QString& valueId, Constants::ValueSource source) const
{
    if (typeName == ValueFilterDate::jsonTypeName()) {
        return new ValueFilterDate(m_wildcardConfig, valueId, source, m_matchCase);
    }
    if (typeName == ValueFilterNumbers::jsonTypeName()) {
        return new ValueFilterNumbers(m_wildcardConfig, valueId, source, m_matchCase);
    }
    if (typeName == ValueFilterSingleValue::jsonTypeName()) {
        return new ValueFilterSingleValue(m_wildcardConfig, valueId, source, m_matchCase);
    }
    if (typeName == ValueFilterStringPattern::jsonTypeName()) {
        return new ValueFilterStringPattern(m_wildcardConfig, valueId, source, m_matchCase);
    }
    if (typeName == ValueFilterText::jsonTypeName()) {
        return new ValueFilterText(m_wildcardConfig, valueId, source, m_matchCase);
    }
    return nullptr;
}
