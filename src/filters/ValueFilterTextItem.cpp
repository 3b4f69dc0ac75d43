/*
 * Describes one text condition and turns it into a matching rule. buildRule() is the central step:
 * it makes a string rule for exact items and compiles a QRegExp for the others, and toJson() and
 * validateAfterParsing() call it just to learn whether the text is valid. Reading and writing JSON
 * share one table of member functions, so both directions use the same keys.
 */
#include "ValueFilterTextItem.h"

#include "FilterRulePattern.h"
#include "FilterRuleString.h"

#include <QRegExp>

namespace {

// Indexed by MatchMethods, so the order has to follow the enum and methodCount the number of
// names. These strings are stored in the JSON; changing one makes parseMethod() refuse documents
// written before.
const char* const textMethodNames[] = { "exact", "wildcard", "regex" };
constexpr int methodCount = 3;

} // namespace

ValueFilterTextItem::ValueFilterTextItem(
    const MsgLoggingProducer* parent, const QString& text, MatchMethods method, bool negate)
    : JsonWriterParser(parent)
    , m_text(text)
    , m_method(method)
    , m_negate(negate)
{
}

// Makes a blank item, exact and not negated, for ValueFilterText::parse() to fill from JSON.
ValueFilterTextItem::ValueFilterTextItem(const MsgLoggingProducer* parent)
    : JsonWriterParser(parent)
{
}

ValueFilterTextItem::ValueFilterTextItem(const ValueFilterTextItem& other) = default;
ValueFilterTextItem::ValueFilterTextItem(ValueFilterTextItem&& other) = default;
ValueFilterTextItem& ValueFilterTextItem::operator=(const ValueFilterTextItem& other) = default;
ValueFilterTextItem& ValueFilterTextItem::operator=(ValueFilterTextItem&& other) = default;
ValueFilterTextItem::~ValueFilterTextItem() = default;

QSharedPointer<FilterRule> ValueFilterTextItem::buildRule(bool matchCase)
{
    if (m_method == Exact) {
        // Exact items ignore letter case whatever the filter's flag says.
        return QSharedPointer<FilterRule>(new FilterRuleString(this, m_text, false, false));
    }
    // Wildcard treats a backslash as an ordinary character, unlike the WildcardUnix syntax of the
    // pattern filter. Exact items have returned above, so only Regex is left for the second
    // choice.
    const QRegExp pattern(m_text, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive,
        m_method == Wildcard ? QRegExp::Wildcard : QRegExp::RegExp);
    if (pattern.isValid()) {
        return QSharedPointer<FilterRule>(new FilterRulePattern(this, pattern));
    }
    setError(QStringLiteral("Regexp pattern invalid '%1'").arg(m_text));
    MSG_INFO(this) << getError();
    return QSharedPointer<FilterRule>();
}

bool ValueFilterTextItem::parse(const QStringList& path, const QJsonValue& value)
{
    return parseJsonObject(this, path, value, getAllJsonMethods());
}

QJsonValue ValueFilterTextItem::toJson(const QStringList& path)
{
    // The built rule is thrown away; only its validity matters. On failure the null value tells
    // ValueFilterText::filterToJson() to stop, and the error text set by buildRule() is there for
    // it to copy.
    if (buildRule(false).isNull()) {
        return QJsonValue();
    }
    return writeToJson(this, path, getAllJsonMethods());
}

QString ValueFilterTextItem::toString() const
{
    return QStringLiteral("text '%1' matchMethod %2 negate %3")
        .arg(m_text, QString::number(static_cast<int>(m_method)), QString::number(m_negate ? 1 : 0));
}

bool ValueFilterTextItem::operator==(const ValueFilterTextItem& other) const
{
    // The text is compared with its letter case even for exact items, whose rules ignore it:
    // "Pump" and "pump" are different items.
    return m_negate == other.m_negate && m_method == other.m_method && m_text == other.m_text;
}

bool ValueFilterTextItem::validateAfterParsing(const QStringList& path)
{
    // Letter case does not change whether an expression is valid.
    if (buildRule(false).isNull()) {
        // Adds the place in the document to the message from buildRule(), which knows only the
        // text, such as "(" given as a regex.
        setError(QStringLiteral("error %1 for %2").arg(getError(), jsonHierarchyToString(path)));
        setValidationFailed(true);
    }
    // Tests the error text rather than the rule, so an error set earlier also makes the item fail.
    return getError().isEmpty();
}

// Each entry pairs the reader and the writer of one key. A new field needs an entry here and a
// place in operator==, or it is lost on saving or ignored in comparisons.
const JsonWriterParser::MethodTable<ValueFilterTextItem> ValueFilterTextItem::getAllJsonMethods()
{
    using Entry = JsonWriterParser::Methods<ValueFilterTextItem>;
    JsonWriterParser::MethodTable<ValueFilterTextItem> methods;
    methods.insert(QStringLiteral("text"), Entry { &ValueFilterTextItem::parseText, &ValueFilterTextItem::writeText });
    methods.insert(
        QStringLiteral("method"), Entry { &ValueFilterTextItem::parseMethod, &ValueFilterTextItem::writeMethod });
    methods.insert(
        QStringLiteral("negate"), Entry { &ValueFilterTextItem::parseNegate, &ValueFilterTextItem::writeNegate });
    return methods;
}

bool ValueFilterTextItem::parseText(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_text);
}

bool ValueFilterTextItem::parseMethod(const QStringList& path, const QJsonValue& value)
{
    QString name;
    if (!jsonValueToNative(path, value, name)) {
        return false;
    }
    for (int method = 0; method < methodCount; ++method) {
        // Letter case is ignored on reading: "Regex" matches index 2 and becomes Regex, and
        // writeMethod() later writes it as "regex". An unknown name leaves m_method unchanged.
        if (name.compare(QLatin1String(textMethodNames[method]), Qt::CaseInsensitive) == 0) {
            m_method = static_cast<MatchMethods>(method);
            return getError().isEmpty();
        }
    }
    setError(QStringLiteral("unexpected string '%1' for %2").arg(name, jsonHierarchyToString(path)));
    return false;
}

bool ValueFilterTextItem::parseNegate(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_negate);
}

bool ValueFilterTextItem::writeText(const QStringList&, const QString& key, QJsonObject& target)
{
    target.insert(key, m_text);
    return true;
}

bool ValueFilterTextItem::writeMethod(const QStringList&, const QString& key, QJsonObject& target)
{
    const int method = static_cast<int>(m_method);
    // The range test keeps the index inside the name table, since an enum variable can hold a
    // number without a name.
    target.insert(key, method >= 0 && method < methodCount ? QString::fromLatin1(textMethodNames[method]) : QString());
    return true;
}

bool ValueFilterTextItem::writeNegate(const QStringList&, const QString& key, QJsonObject& target)
{
    target.insert(key, m_negate);
    return true;
}
