/*
 * Turns a comma-separated text such as "5, >10, !20-30" into numeric filter rules. setFilterText
 * splits the text, parseRuleText turns each part into a rule or an error text, and a leading "!"
 * decides whether the rule excludes or includes. The text itself is the stored form: it is what
 * gets compared and written to JSON, while rules, descriptions and errors are rebuilt from it. A
 * text with errors can be set, but not written.
 */
#include "ValueFilterNumbers.h"

#include "FilterRuleComparable.h"
#include "FilterRuleRange.h"

ValueFilterNumbers::ValueFilterNumbers(
    const WildcardConfig& wildcardConfig, const QString& valueId, Constants::ValueSource source, bool matchCase)
    : ValueFilter(wildcardConfig, valueId, source, matchCase)
{
}

ValueFilterNumbers::ValueFilterNumbers(const ValueFilterNumbers& other) = default;

ValueFilterNumbers::ValueFilterNumbers(ValueFilterNumbers&& other)
    : ValueFilter(std::move(other))
    , m_filterText(std::move(other.m_filterText))
    , m_ruleDescriptions(std::move(other.m_ruleDescriptions))
    , m_ruleErrors(std::move(other.m_ruleErrors))
{
}

ValueFilterNumbers::~ValueFilterNumbers() = default;

QString ValueFilterNumbers::jsonTypeName()
{
    return QStringLiteral("numbers");
}

QString ValueFilterNumbers::getJsonTypeName() const
{
    return jsonTypeName();
}

bool ValueFilterNumbers::isEqual(const ValueFilter* other) const
{
    if (!ValueFilter::isEqual(other)) {
        return false;
    }
    const ValueFilterNumbers* otherNumFilter = dynamic_cast<const ValueFilterNumbers*>(other);
    if (!otherNumFilter) {
        MSG_CRITICAL(this) << "ValueFilterNumbers::isEqual(): otherNumFilter is null";
        return false;
    }
    // The comparison is literal: "1,2" and "1, 2" give the same rules but are unequal.
    return m_filterText == otherNumFilter->m_filterText;
}

bool ValueFilterNumbers::parse(const QStringList& path, const QJsonValue& value)
{
    QString text;
    if (!jsonValueToNative(path, value, text)) {
        return false;
    }
    if (!setFilterText(text)) {
        setError(invalidRulesText(path));
        return false;
    }
    return true;
}

void ValueFilterNumbers::setMatchCase(bool matchCase)
{
    // Numbers have no letter case, so the rules stay as they are.
    m_matchCase = matchCase;
}

QString ValueFilterNumbers::toString() const
{
    return QStringLiteral("%1 for '%2' of source %3: filter text '%4'")
        .arg(getJsonTypeName(), m_valueId, Constants::getValueSourceName(m_source), m_filterText);
}

bool ValueFilterNumbers::setFilterText(const QString& text)
{
    reset();
    m_ruleDescriptions.clear();
    m_ruleErrors.clear();
    m_filterText = text;
    // A comma always separates rules, so "1,5" means 1 and 5; decimals need a point.
    for (const QString& part : text.split(QLatin1Char(','))) {
        // Tolerates doubled or trailing commas, as in "1,,2". A part of blanks only is not empty
        // here and ends up as an error.
        if (part.isEmpty()) {
            continue;
        }
        bool negate = false;
        const QSharedPointer<FilterRule> rule = parseRuleText(part, negate);
        if (rule.isNull()) {
            // A bad part does not stop the others: "5, abc, !7" includes 5, excludes 7, records
            // one error and makes the method return false.
            continue;
        }
        if (negate) {
            m_excludeRules.append(rule);
        } else {
            m_includeRules.append(rule);
        }
    }
    return m_ruleErrors.isEmpty();
}

QJsonValue ValueFilterNumbers::filterToJson(const QStringList& path)
{
    if (m_filterText.isEmpty()) {
        setError(QStringLiteral("internal: attempt to write empty ValueFilterNumbers for %1")
                     .arg(jsonHierarchyToString(path)));
        return QJsonValue();
    }
    if (!m_ruleErrors.isEmpty()) {
        setError(invalidRulesText(path));
        return QJsonValue();
    }
    return m_filterText;
}

const QRegularExpression& ValueFilterNumbers::getRuleRegExp() const
{
    // The groups are negation, operator, first and second number. "-5--3" splits into "-5" and
    // "-3", because each number may carry its own minus. The digit class also admits "1.2.3",
    // which the number conversion rejects later.
    static const QRegularExpression ruleRegExp(QStringLiteral("^(!)?([><])?(-?[\\d\\.]+)(?:-(-?[\\d\\.]+))?$"));
    return ruleRegExp;
}

QSharedPointer<FilterRule> ValueFilterNumbers::parseRuleText(const QString& ruleText, bool& negate)
{
    // Every blank is removed, also inside numbers: "> 1 000" becomes ">1000".
    const QString cleaned = ruleText.simplified().remove(QLatin1Char(' '));
    const QRegularExpressionMatch match = getRuleRegExp().match(cleaned);
    if (!match.hasMatch()) {
        m_ruleErrors.append(QStringLiteral("Expression does not match pattern '[!] [<|>] <number>' or "
                                           "'[!] <number> - <number>'. [%1]")
                                .arg(cleaned));
        return QSharedPointer<FilterRule>();
    }
    // Only reported to the caller, which picks the rule list; the rule itself is built the same
    // way with or without negation.
    negate = match.captured(1) == QLatin1String("!");
    const QString negation = negate ? QStringLiteral("not ") : QString();
    const QString sign = match.captured(2);
    const QString firstText = match.captured(3);
    const QString secondText = match.captured(4);
    // The pattern lets ">1-3" through, so the combination has to be refused here.
    if (!sign.isEmpty() && !secondText.isEmpty()) {
        m_ruleErrors.append(QStringLiteral("Cannot apply operator to range. [%1]").arg(cleaned));
        return QSharedPointer<FilterRule>();
    }
    bool ok = false;
    const double first = firstText.toDouble(&ok);
    if (!ok) {
        m_ruleErrors.append(QStringLiteral("Could not parse '%1' as number. [%2]").arg(firstText, cleaned));
        return QSharedPointer<FilterRule>();
    }
    if (!secondText.isEmpty()) {
        const double second = secondText.toDouble(&ok);
        if (!ok) {
            m_ruleErrors.append(QStringLiteral("Could not parse '%1' as number. [%2]").arg(secondText, cleaned));
            return QSharedPointer<FilterRule>();
        }
        // Added only once both numbers are valid, so each description belongs to a rule that is
        // returned.
        m_ruleDescriptions.append(QStringLiteral("Values %1in range %2 to %3").arg(negation, firstText, secondText));
        // "9-3" gives the range 3 to 9, while the description above keeps the typed order.
        return QSharedPointer<FilterRule>(new FilterRuleRange<double>(this, qMin(first, second), qMax(first, second)));
    }
    // Equality is the default when no operator was given, so "5" matches as equal to 5.
    QString word = QStringLiteral("equal to");
    FilterRule::ComparisonMethod method = FilterRule::Equal;
    if (sign == QLatin1String(">")) {
        word = QStringLiteral("more than");
        method = FilterRule::Greater;
    } else if (sign == QLatin1String("<")) {
        word = QStringLiteral("less than");
        method = FilterRule::Less;
    }
    m_ruleDescriptions.append(QStringLiteral("Values %1%2 %3").arg(negation, word, firstText));
    return QSharedPointer<FilterRule>(new FilterRuleComparable<double>(this, first, method));
}

QString ValueFilterNumbers::invalidRulesText(const QStringList& path) const
{
    return QStringLiteral("invalid rules for %1 [%2]: %3")
        .arg(jsonHierarchyToString(path), m_filterText, m_ruleErrors.join(QStringLiteral("\n ")));
}
