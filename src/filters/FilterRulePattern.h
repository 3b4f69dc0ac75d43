#pragma once

#include "FilterRule.h"

#include <QRegExp>

// Matches when the value's whole text matches a compiled expression (wildcard or regular expression). UI thread only:
// QRegExp keeps match state, so a rule is never used from two threads.
class ALARMMODELS_EXPORT FilterRulePattern : public FilterRule
{
public:
    FilterRulePattern(const MsgLoggingProducer* parent, const QRegExp& pattern);
    FilterRulePattern(const FilterRulePattern& other) = default;
    FilterRulePattern(FilterRulePattern&& other) = default;
    FilterRulePattern& operator=(const FilterRulePattern& other) = default;
    FilterRulePattern& operator=(FilterRulePattern&& other) = default;

    const QRegExp& getPattern() const { return m_pattern; }

    QString toString() const override;

protected:
    bool match(const QVariant& value) const override;

private:
    QRegExp m_pattern;
};
