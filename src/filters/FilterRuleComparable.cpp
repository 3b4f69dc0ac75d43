/*
 * Converts a checked value to the limit's type and compares the two by the chosen method. match
 * passes a typed null pointer that is never read: it only selects the toComparable overload. The
 * converted value then goes to compareValues, where a QVariant takes the plain overload in
 * preference to the template. A further T needs its own toComparable and valueToString overloads
 * and an instantiation at the end.
 */
#include "FilterRuleComparable.h"

namespace {

QDateTime toComparable(const QVariant& value, const QDateTime*)
{
    // A value that cannot be converted gives an invalid QDateTime, which still takes part in the
    // comparison.
    return qvariant_cast<QDateTime>(value);
}

QVariant toComparable(const QVariant& value, const QVariant*)
{
    // A QVariant wrapped in another is unwrapped one level, so that the inner value is compared.
    if (value.userType() == qMetaTypeId<QVariant>()) {
        return value.value<QVariant>();
    }
    return value;
}

// An unconvertible value counts as 0.0: comparisons never refuse a value.
double toComparable(const QVariant& value, const double*)
{
    if (value.userType() == QMetaType::Double) {
        return value.toDouble();
    }
    bool ok = false;
    const double result = value.toDouble(&ok);
    // With the text 'abc' and a limit of 5, Less matches and Greater does not.
    return ok ? result : 0.0;
}

template <typename T> bool compareValues(const T& value, const T& limit, FilterRule::ComparisonMethod method)
{
    switch (method) {
    case FilterRule::Less:
        return value < limit;
    case FilterRule::Greater:
        // Written with the operands swapped, so that T needs only < and ==; a NaN on either side
        // matches none of the three methods.
        return limit < value;
    case FilterRule::Equal:
        return value == limit;
    }
    return false;
}

// QVariant's ordering operators are deprecated in Qt 5.15, but their converting comparison is what users expect of a
// single-value filter.
bool compareValues(const QVariant& value, const QVariant& limit, FilterRule::ComparisonMethod method)
{
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    switch (method) {
    case FilterRule::Less:
        return value < limit;
    case FilterRule::Greater:
        return value > limit;
    case FilterRule::Equal:
        return value == limit;
    }
    QT_WARNING_POP
    return false;
}

} // namespace

template <typename T>
FilterRuleComparable<T>::FilterRuleComparable(
    const MsgLoggingProducer* parent, const T& valueLimit, ComparisonMethod comparisonMethod)
    : FilterRule(parent)
    , m_valueLimit(valueLimit)
    , m_comparisonMethod(comparisonMethod)
{
}

template <typename T> QString FilterRuleComparable<T>::toString() const
{
    return QStringLiteral("FilterRuleComparable: comparisonMethod %1 valueLimit %2")
        .arg(QString::number(static_cast<int>(m_comparisonMethod)), valueToString(m_valueLimit));
}

template <typename T> bool FilterRuleComparable<T>::match(const QVariant& value) const
{
    return compareValues(toComparable(value, static_cast<const T*>(nullptr)), m_valueLimit, m_comparisonMethod);
}

template class FilterRuleComparable<QDateTime>;
template class FilterRuleComparable<QVariant>;
template class FilterRuleComparable<double>;
