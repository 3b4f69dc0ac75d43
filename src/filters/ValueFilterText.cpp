/*
 * Holds a list of text items and the include and exclude rules built from them. Items come from a
 * JSON array through parse() or singly through addItem(); both use addRuleForItem(), which asks
 * the item for its rule and files it by the negate flag. The list serves comparison, display and
 * writing back to JSON, so an item and its rule have to be added together.
 */
#include "ValueFilterText.h"

#include <QJsonArray>

ValueFilterText::ValueFilterText(
    const WildcardConfig& wildcardConfig, const QString& valueId, Constants::ValueSource source, bool matchCase)
    : ValueFilter(wildcardConfig, valueId, source, matchCase)
{
}

ValueFilterText::ValueFilterText(const ValueFilterText& other) = default;

// The base constructor takes only the base part of other, so m_items is still there to be moved
// afterwards.
ValueFilterText::ValueFilterText(ValueFilterText&& other)
    : ValueFilter(std::move(other))
    , m_items(std::move(other.m_items))
{
}

ValueFilterText::~ValueFilterText() = default;

QString ValueFilterText::jsonTypeName()
{
    return QStringLiteral("textRules");
}

void ValueFilterText::reset()
{
    ValueFilter::reset();
    m_items.clear();
}

QString ValueFilterText::getJsonTypeName() const
{
    return jsonTypeName();
}

bool ValueFilterText::isEqual(const ValueFilter* other) const
{
    if (!ValueFilter::isEqual(other)) {
        return false;
    }
    const ValueFilterText* otherTextFilter = dynamic_cast<const ValueFilterText*>(other);
    if (!otherTextFilter) {
        MSG_CRITICAL(this) << "ValueFilterText::isEqual(): otherTextFilter is null";
        return false;
    }
    // The flag counts because it decides how wildcard and regex rules are compiled. Equal sizes
    // also keep others.at(index) in range below.
    if (m_matchCase != otherTextFilter->m_matchCase || m_items.size() != otherTextFilter->m_items.size()) {
        return false;
    }
    const QList<ValueFilterTextItem>& others = otherTextFilter->m_items;
    for (int index = 0; index < m_items.size(); ++index) {
        // A copy or a document read back holds its items in the same order: the same place first keeps that
        // comparison linear in the number of items.
        if (others.at(index) == m_items.at(index)) {
            continue;
        }
        // An item found at another place counts as well: [a, b] equals [b, a].
        if (!others.contains(m_items.at(index))) {
            return false;
        }
    }
    return true;
}

bool ValueFilterText::parse(const QStringList& path, const QJsonValue& value)
{
    QJsonArray array;
    if (!jsonValueToArray(path, value, array)) {
        return false;
    }
    for (int index = 0; index < array.size(); ++index) {
        ValueFilterTextItem item(this);
        // The index joins the path, so an error in the third item is reported under "2". The first
        // bad item ends the reading.
        if (!item.parse(QStringList(path) << QString::number(index), array.at(index))) {
            return propagateChildErrors(item);
        }
        m_items.append(item);
        addRuleForItem(m_items.last());
    }
    return true;
}

void ValueFilterText::setMatchCase(bool matchCase)
{
    m_matchCase = matchCase;
}

QString ValueFilterText::toString() const
{
    QString result = QStringLiteral("%1 for '%2' of source %3: %4 filter items:")
                         .arg(getJsonTypeName(), m_valueId, Constants::getValueSourceName(m_source),
                             QString::number(m_items.size()));
    for (int index = 0; index < m_items.size(); ++index) {
        result += QStringLiteral("\n  %1: %2").arg(QString::number(index), m_items.at(index).toString());
    }
    return result;
}

bool ValueFilterText::addItem(const QString& text, int matchMethod, bool negate)
{
    // The number is checked before the cast: 0 to 2 are methods, while -1 or 3 is logged and
    // refused.
    if (matchMethod < ValueFilterTextItem::Exact || matchMethod > ValueFilterTextItem::Regex) {
        MSG_WARNING(this) << "unexpected value for matchMethod " << matchMethod << "for ValueFilterText::addItem()";
        return false;
    }
    ValueFilterTextItem item(this, text, static_cast<ValueFilterTextItem::MatchMethods>(matchMethod), negate);
    // The rule is built before the item is stored, so a text that does not compile leaves no item
    // without a rule.
    const bool added = addRuleForItem(item);
    if (added) {
        m_items.append(item);
    }
    return added;
}

QJsonValue ValueFilterText::filterToJson(const QStringList& path)
{
    QJsonArray array;
    for (int index = 0; index < m_items.size(); ++index) {
        ValueFilterTextItem& item = m_items[index];
        const QJsonValue itemJson = item.toJson(QStringList(path) << QString::number(index));
        // One item that cannot be written refuses the whole array, so a filter is not saved with
        // some of its conditions missing. An empty list is no error and gives an empty array.
        if (itemJson.isNull()) {
            setError(item.getError());
            return QJsonValue();
        }
        array.append(itemJson);
    }
    return array;
}

bool ValueFilterText::addRuleForItem(ValueFilterTextItem& item)
{
    // The filter's flag is read at this moment and fixed in the rule. The item list is left to the
    // callers.
    const QSharedPointer<FilterRule> rule = item.buildRule(m_matchCase);
    if (rule.isNull()) {
        setError(item.getError());
        return false;
    }
    if (item.isNegate()) {
        m_excludeRules.append(rule);
    } else {
        m_includeRules.append(rule);
    }
    return true;
}
