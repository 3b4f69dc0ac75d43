#include "FilterRuleRange.h"

namespace {

QDateTime fromVariant(const QVariant& value, const QDateTime*)
{
    return value.toDateTime();
}

// A convertible type with unconvertible content (the text 'abc') counts as 0.0.
double fromVariant(const QVariant& value, const double*)
{
    return value.toDouble();
}

} // namespace

template <typename T>
FilterRuleRange<T>::FilterRuleRange(const MsgLoggingProducer* parent, const T& min, const T& max)
    : FilterRule(parent)
    , m_min(min)
    , m_max(max)
{
}

template <typename T> QString FilterRuleRange<T>::toString() const
{
    return QStringLiteral("FilterRuleRange: min %1 max %2").arg(valueToString(m_min), valueToString(m_max));
}

template <typename T> bool FilterRuleRange<T>::match(const QVariant& value) const
{
    if (!value.isValid()) {
        return false;
    }
    if (!value.canConvert<T>()) {
        MSG_CRITICAL(this) << "Could not cast comparable type for FilterRuleRange";
        return false;
    }
    const T converted = fromVariant(value, static_cast<const T*>(nullptr));
    // Written as min <= value <= max so that NaN, which compares false with everything, lies in no range.
    return m_min <= converted && converted <= m_max;
}

template class FilterRuleRange<QDateTime>;
template class FilterRuleRange<double>;
