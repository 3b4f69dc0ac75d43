#pragma once

#include "FilterRule.h"

// Compares the value with a limit by one comparison method. Instantiated in the library for QDateTime, QVariant and
// double only. UI thread only; nothing is locked.
template <typename T> class ALARMMODELS_EXPORT FilterRuleComparable : public FilterRule
{
public:
    FilterRuleComparable(const MsgLoggingProducer* parent, const T& valueLimit, ComparisonMethod comparisonMethod);

    const T& getValueLimit() const { return m_valueLimit; }
    ComparisonMethod getComparisonMethod() const { return m_comparisonMethod; }

    QString toString() const override;

protected:
    bool match(const QVariant& value) const override;

private:
    T m_valueLimit;
    ComparisonMethod m_comparisonMethod;
};

extern template class FilterRuleComparable<QDateTime>;
extern template class FilterRuleComparable<QVariant>;
extern template class FilterRuleComparable<double>;
