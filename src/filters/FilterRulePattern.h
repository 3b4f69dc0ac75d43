#pragma once

#include "FilterRule.h"

#include <QRegExp>
#include <QSharedPointer>

class WildcardMatcher;

// Matches when the value's whole text matches a compiled expression (wildcard or regular expression). A wildcard or
// fixed-string expression is matched by a matcher that costs time linear in the text, with QRegExp's results;
// QRegExp's own match backtracks over every "*". UI thread only: QRegExp keeps match state, so a rule with a regular
// expression is never used from two threads.
class ALARMMODELS_EXPORT FilterRulePattern : public FilterRule
{
public:
    FilterRulePattern(const MsgLoggingProducer* parent, const QRegExp& pattern);
    FilterRulePattern(const FilterRulePattern& other) = default;
    FilterRulePattern(FilterRulePattern&& other) = default;
    FilterRulePattern& operator=(const FilterRulePattern& other) = default;
    FilterRulePattern& operator=(FilterRulePattern&& other) = default;
    ~FilterRulePattern() override;

    const QRegExp& getPattern() const { return m_pattern; }

    QString toString() const override;

protected:
    bool match(const QVariant& value) const override;

private:
    QRegExp m_pattern;
    // Null for a regular expression; immutable, so copies share it.
    QSharedPointer<const WildcardMatcher> m_matcher;
};
