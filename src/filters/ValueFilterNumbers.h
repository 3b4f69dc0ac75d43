#pragma once

#include "ValueFilter.h"

#include <QRegularExpression>

// Number filter ("numbers"): a comma-separated list of rules such as '5', '<10', '!3' or '1-5'. Rules written with "!"
// are exclude rules. Rules that parse stay in force even when others fail; the editor shows both lists. UI thread only;
// nothing is locked.
class ALARMMODELS_EXPORT ValueFilterNumbers : public ValueFilter
{
public:
    ValueFilterNumbers(
        const WildcardConfig& wildcardConfig, const QString& valueId, Constants::ValueSource source, bool matchCase);
    ValueFilterNumbers(const ValueFilterNumbers& other);
    ValueFilterNumbers(ValueFilterNumbers&& other);
    ~ValueFilterNumbers() override;

    static QString jsonTypeName();

    QString getJsonTypeName() const override;
    bool isEqual(const ValueFilter* other) const override;
    bool parse(const QStringList& path, const QJsonValue& value) override;
    void setMatchCase(bool matchCase) override;
    QString toString() const override;

    // True when every rule of the text parsed.
    bool setFilterText(const QString& text);
    QString getFilterText() const { return m_filterText; }

private:
    QJsonValue filterToJson(const QStringList& path) override;
    const QRegularExpression& getRuleRegExp() const;
    QSharedPointer<FilterRule> parseRuleText(const QString& ruleText, bool& negate);
    QString invalidRulesText(const QStringList& path) const;

    QString m_filterText;

protected:
    // One readable line per rule that parsed, and one message per rule that did not, both in text order.
    QStringList m_ruleDescriptions;
    QStringList m_ruleErrors;
};
