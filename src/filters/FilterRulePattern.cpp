/*
 * Matches a value's text against a whole expression by one of two routes fixed at construction: a
 * WildcardMatcher where it supports the pattern syntax, otherwise QRegExp. The QRegExp is kept in
 * both cases, since toString and getPattern read it.
 */
#include "FilterRulePattern.h"

#include "WildcardMatcher.h"

FilterRulePattern::FilterRulePattern(const MsgLoggingProducer* parent, const QRegExp& pattern)
    : FilterRule(parent)
    , m_pattern(pattern)
{
    if (WildcardMatcher::supports(pattern.patternSyntax())) {
        m_matcher.reset(new WildcardMatcher(pattern.pattern(), pattern.caseSensitivity(), pattern.patternSyntax()));
    }
}

FilterRulePattern::~FilterRulePattern() = default;

QString FilterRulePattern::toString() const
{
    return QStringLiteral("FilterRulePattern: pattern '%1' syntax %2 caseSensitivity %3")
        .arg(m_pattern.pattern(), QString::number(static_cast<int>(m_pattern.patternSyntax())),
            QString::number(static_cast<int>(m_pattern.caseSensitivity())));
}

bool FilterRulePattern::match(const QVariant& value) const
{
    // An invalid value is matched as empty text, which the wildcard * accepts.
    if (m_matcher) {
        return m_matcher->exactMatch(value.toString());
    }
    return m_pattern.exactMatch(value.toString());
}
