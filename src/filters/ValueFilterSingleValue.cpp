/*
 * Keeps one QVariant and, while that value is valid, one equality rule built from it. parse()
 * converts the JSON value and hands it to setFilterValue(), which clears the old state and builds
 * the rule; filterToJson() turns the stored value back into JSON. The value and its rule have to
 * change together, so both go through setFilterValue() and reset().
 */
#include "ValueFilterSingleValue.h"

#include "FilterRuleComparable.h"

ValueFilterSingleValue::ValueFilterSingleValue(
    const WildcardConfig& wildcardConfig, const QString& valueId, Constants::ValueSource source, bool matchCase)
    : ValueFilter(wildcardConfig, valueId, source, matchCase)
{
}

ValueFilterSingleValue::ValueFilterSingleValue(const ValueFilterSingleValue& other) = default;

ValueFilterSingleValue::ValueFilterSingleValue(ValueFilterSingleValue&& other)
    : ValueFilter(std::move(other))
    , m_filterValue(std::move(other.m_filterValue))
{
}

ValueFilterSingleValue::~ValueFilterSingleValue() = default;

QString ValueFilterSingleValue::jsonTypeName()
{
    return QStringLiteral("singleValue");
}

void ValueFilterSingleValue::reset()
{
    ValueFilter::reset();
    m_filterValue.clear();
}

QString ValueFilterSingleValue::getJsonTypeName() const
{
    return jsonTypeName();
}

bool ValueFilterSingleValue::isEqual(const ValueFilter* other) const
{
    if (!ValueFilter::isEqual(other)) {
        return false;
    }
    const ValueFilterSingleValue* otherSvFilter = dynamic_cast<const ValueFilterSingleValue*>(other);
    if (!otherSvFilter) {
        MSG_CRITICAL(this) << "ValueFilterSingleValue::isEqual(): otherSvFilter is null";
        return false;
    }
    return m_filterValue == otherSvFilter->m_filterValue;
}

bool ValueFilterSingleValue::parse(const QStringList& path, const QJsonValue& value)
{
    QVariant filterValue;
    // The conversion fills a local variable, so a value that fails to convert leaves the present
    // value and rule as they were.
    if (!jsonValueToNative(path, value, filterValue)) {
        return false;
    }
    return setFilterValue(filterValue);
}

void ValueFilterSingleValue::setMatchCase(bool matchCase)
{
    m_matchCase = matchCase;
}

QString ValueFilterSingleValue::toString() const
{
    return QStringLiteral("%1 for '%2' of source %3: value '%4'")
        .arg(getJsonTypeName(), m_valueId, Constants::getValueSourceName(m_source), m_filterValue.toString());
}

bool ValueFilterSingleValue::setFilterValue(const QVariant& value)
{
    // reset() has to come first: it also clears m_filterValue, so after the assignment it would
    // wipe the new value.
    reset();
    m_filterValue = value;
    // isValid() is false for a QVariant without a type: QVariant(5) gets an Equal rule, QVariant()
    // gets none.
    if (m_filterValue.isValid()) {
        m_includeRules.append(
            QSharedPointer<FilterRule>(new FilterRuleComparable<QVariant>(this, m_filterValue, FilterRule::Equal)));
    }
    return true;
}

QJsonValue ValueFilterSingleValue::filterToJson(const QStringList& path)
{
    // A filter without a value reports an error here instead of writing a null that looks like a
    // value.
    if (!m_filterValue.isValid()) {
        setError(QStringLiteral("ValueFilterSingleValue: attempt to write invalid "
                                "value to JSON for %1")
                     .arg(jsonHierarchyToString(path)));
        return QJsonValue();
    }
    return nativeToJson(path, m_filterValue);
}
