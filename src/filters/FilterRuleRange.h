#pragma once

#include "FilterRule.h"

// Matches values between two inclusive bounds; the caller passes them in order. Instantiated in the library for
// QDateTime and double only. UI thread only; nothing is locked.
template <typename T> class ALARMMODELS_EXPORT FilterRuleRange : public FilterRule
{
public:
    FilterRuleRange(const MsgLoggingProducer* parent, const T& min, const T& max);

    const T& getMin() const { return m_min; }
    const T& getMax() const { return m_max; }

    QString toString() const override;

protected:
    bool match(const QVariant& value) const override;

private:
    T m_min;
    T m_max;
};

extern template class FilterRuleRange<QDateTime>;
extern template class FilterRuleRange<double>;
