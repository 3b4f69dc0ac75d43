/*
 * Holds the include and exclude rules for one property of an alarm and decides whether a value
 * passes them. The rules are filed by the derived kinds; this base matches against them, clears
 * them and wraps the payload from filterToJson() into the common JSON element. Value id, source
 * and kind name identify the filter, both in the JSON and in isEqual().
 */
#include "ValueFilter.h"

#include <QJsonObject>

ValueFilter::ValueFilter(
    const WildcardConfig& wildcardConfig, const QString& valueId, Constants::ValueSource source, bool matchCase)
    : JsonWriterParser(&wildcardConfig)
    , m_wildcardConfig(wildcardConfig)
    , m_valueId(valueId)
    , m_source(source)
    , m_matchCase(matchCase)
{
}

ValueFilter::ValueFilter(const ValueFilter& other) = default;

// Only the rule lists are moved; the base and the other members are copied. The source keeps its
// value id, source and configuration and is left as an empty filter.
ValueFilter::ValueFilter(ValueFilter&& other)
    : JsonWriterParser(other)
    , m_includeRules(std::move(other.m_includeRules))
    , m_excludeRules(std::move(other.m_excludeRules))
    , m_wildcardConfig(other.m_wildcardConfig)
    , m_valueId(other.m_valueId)
    , m_source(other.m_source)
    , m_matchCase(other.m_matchCase)
{
    // A moved-from QList is not guaranteed to be empty.
    other.m_includeRules.clear();
    other.m_excludeRules.clear();
}

ValueFilter::~ValueFilter() = default;

void ValueFilter::reset()
{
    JsonWriterParser::reset();
    // Drops only this filter's references, so copies keep their rules. Value id, source, case flag
    // and wildcard configuration stay, ready for new rules.
    m_includeRules.clear();
    m_excludeRules.clear();
}

QJsonValue ValueFilter::toJson(const QStringList& path)
{
    const QJsonValue payload = filterToJson(path);
    // The null is returned without a wrapper, so the caller can recognise the failure.
    if (payload.isNull()) {
        return payload;
    }
    QJsonObject definition;
    definition.insert(getValueIdKey(), m_valueId);
    definition.insert(getSourceKey(), Constants::getValueSourceName(m_source));
    // The kind's name serves as the key, so a reader can tell from it which kind the payload
    // belongs to.
    definition.insert(getJsonTypeName(), payload);
    QJsonObject element;
    element.insert(getFilterKey(), definition);
    return element;
}

bool ValueFilter::isEmpty() const
{
    return m_includeRules.isEmpty() && m_excludeRules.isEmpty();
}

bool ValueFilter::isEqual(const ValueFilter* other) const
{
    if (!other) {
        return false;
    }
    // The rules are not compared: two filters of one kind on the same property and source are
    // equal even if they look for different texts.
    return other->getSource() == getSource() && other->getValueId() == getValueId()
        && other->getJsonTypeName() == getJsonTypeName();
}

bool ValueFilter::isValueMatch(const QVariant& value) const
{
    // Without include rules each value counts as included, so a filter with exclude rules alone
    // lets through whatever they do not match.
    if (!m_includeRules.isEmpty()) {
        bool included = false;
        for (const QSharedPointer<FilterRule>& rule : m_includeRules) {
            if (rule->isMatch(value)) {
                included = true;
                break;
            }
        }
        if (!included) {
            return false;
        }
    }
    // Exclusion wins: with include rules A and B and exclude rule C, a value matching both A and C
    // is rejected. With no rules at all every value passes.
    for (const QSharedPointer<FilterRule>& rule : m_excludeRules) {
        if (rule->isMatch(value)) {
            return false;
        }
    }
    return true;
}

const QString ValueFilter::getValueId() const
{
    return m_valueId;
}

Constants::ValueSource ValueFilter::getSource() const
{
    return m_source;
}

QString ValueFilter::getFilterKey()
{
    // toJson() writes this key, so changing the text would make new output differ from JSON that
    // is already stored.
    return QStringLiteral("filter");
}

QString ValueFilter::getFixedFilterKey()
{
    return QStringLiteral("fixedFilter");
}

QString ValueFilter::getFixedMultiFilterKey()
{
    return QStringLiteral("fixedMultiFilter");
}

QString ValueFilter::getFixedFilterKindKey()
{
    return QStringLiteral("kind");
}

QString ValueFilter::getFixedFilterIncludeKey()
{
    return QStringLiteral("include");
}

QString ValueFilter::getSourceKey()
{
    return QStringLiteral("source");
}

QString ValueFilter::getValueIdKey()
{
    return QStringLiteral("valueId");
}
