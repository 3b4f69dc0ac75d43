#pragma once

#include "FilterRule.h"

// Matches the value's text as a whole or as a part of it. UI thread only; nothing is locked.
class ALARMMODELS_EXPORT FilterRuleString : public FilterRule
{
public:
    FilterRuleString(const MsgLoggingProducer* parent, const QString& subString, bool isSubString, bool caseSensitive);
    FilterRuleString(const FilterRuleString& other) = default;
    FilterRuleString(FilterRuleString&& other) = default;
    FilterRuleString& operator=(const FilterRuleString& other) = default;
    FilterRuleString& operator=(FilterRuleString&& other) = default;

    QString toString() const override;

protected:
    bool match(const QVariant& value) const override;

private:
    QString m_subString;
    bool m_isSubString;
    Qt::CaseSensitivity m_caseSensitive;
};
