/*
 * Filters alert records against one query and puts the hits in order. The constructor prepares the
 * FROM pattern and walks the condition tree once to compile each LIKE pattern, keyed by its node.
 * For each record, select() calls matches(), which tests time, FROM and condition; the condition
 * test recurses through the tree down to its leaves. Leaves fetch the record's values with
 * fieldValues() and, except for LIKE, decide through compareValue(), so the comparison rules live
 * in one place.
 */
#include "AlertQueryEvaluator.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>

namespace {

const QString timeFormat = QStringLiteral("yyyy.MM.dd HH:mm:ss.zzz");

QRegExp wildcard(const QString& pattern)
{
    // Callers use exactMatch(), so a pattern has to cover the whole text: "a*" matches "ab" but
    // not "ba".
    return QRegExp(pattern, Qt::CaseSensitive, QRegExp::WildcardUnix);
}

QString valueText(const QVariant& value)
{
    // The cast is needed because QVariant::Type has no names for types such as Float or Short,
    // although type() returns their QMetaType numbers.
    switch (static_cast<QMetaType::Type>(value.type())) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QDateTime:
        return value.toDateTime().toString(timeFormat);
    case QMetaType::QStringList:
        return value.toStringList().join(QLatin1Char(','));
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits hide binary rounding: 0.1 becomes "0.1", where seventeen
        // would give "0.10000000000000001".
        return QString::number(value.toDouble(), 'g', 15);
    default:
        return value.toString();
    }
}

bool valueNumber(const QVariant& value, double& number)
{
    switch (static_cast<QMetaType::Type>(value.type())) {
    case QMetaType::Bool:
        number = value.toBool() ? 1.0 : 0.0;
        return true;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Long:
    case QMetaType::ULong:
        number = value.toDouble();
        return true;
    case QMetaType::QString:
        return AlertQueryLiteral::toNumber(value.toString(), number);
    case QMetaType::QStringList:
        // Uses the same joined text as valueText(), so a list holding just "5" is tried as "5",
        // and one with "5" and "6" as "5,6".
        return AlertQueryLiteral::toNumber(value.toStringList().join(QLatin1Char(',')), number);
    default:
        return false;
    }
}

// Gives -1, 0 or 1 and needs only operator< from the type.
template <typename T> int threeWay(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Here order is the sign of left against right as threeWay() returns it, so 5 compared with 7
// gives -1 and satisfies Less, LessEqual and NotEqual.
bool applyOperator(AlertCondition::Operator op, int order)
{
    switch (op) {
    case AlertCondition::Operator::Equal:
        return order == 0;
    case AlertCondition::Operator::NotEqual:
        return order != 0;
    case AlertCondition::Operator::Less:
        return order < 0;
    case AlertCondition::Operator::Greater:
        return order > 0;
    case AlertCondition::Operator::LessEqual:
        return order <= 0;
    case AlertCondition::Operator::GreaterEqual:
        return order >= 0;
    }
    return false;
}

// A time attribute compares with a time text, else with seconds, else as its text.
int compareValue(const QVariant& value, const AlertQueryLiteral& literal)
{
    if (value.type() == QVariant::DateTime) {
        const qint64 ms = value.toDateTime().toMSecsSinceEpoch();
        if (literal.isTime()) {
            return threeWay(ms, literal.timeMs());
        }
        if (literal.isNumeric()) {
            // The division is done in floating point to keep the milliseconds: 1500 ms equals the
            // literal 1.5.
            return threeWay(static_cast<double>(ms) / 1000.0, literal.number());
        }
        return threeWay(valueText(value), literal.text());
    }
    double number = 0.0;
    // Both sides must be numeric, otherwise the texts decide. This matters for order: the number
    // 10 is greater than 9, but the text "10" sorts before "9".
    if (literal.isNumeric() && valueNumber(value, number)) {
        return threeWay(number, literal.number());
    }
    return threeWay(valueText(value), literal.text());
}

// _DP answers to the data point name, the element name and the element name with system; every other field has
// one value.
QVector<QVariant> fieldValues(AlertCondition::Field field, AlertAttribute::Id attribute, const AlertRecordView& record)
{
    switch (field) {
    case AlertCondition::Field::Attribute:
        return { record.attributeValue(attribute) };
    case AlertCondition::Field::Dp: {
        const QString element = record.elementName();
        // The element name has to stay first, because evaluateCompare() uses the first value for
        // ordering operators.
        return { element, record.dpName(), record.systemName() + QLatin1Char(':') + element };
    }
    case AlertCondition::Field::Dpt:
        return { record.typeName() };
    case AlertCondition::Field::Sys:
        return { record.systemName() };
    case AlertCondition::Field::Comment:
        return { record.comment() };
    case AlertCondition::Field::Alias:
        return { record.alias() };
    }
    return {};
}

} // namespace

AlertQueryEvaluator::AlertQueryEvaluator(const AlertQuery& query)
    : m_query(query)
{
    m_fromMatchesAll = m_query.fromPattern() == QLatin1String("*");
    m_fromWithSystem = m_query.fromPattern().contains(QLatin1Char(':'));
    m_fromPattern = wildcard(m_query.fromPattern());
    // The patterns are compiled from the evaluator's own copy of the query, which keeps the tree,
    // and with it the node addresses used as keys, alive.
    if (m_query.condition()) {
        compilePatterns(*m_query.condition());
    }
}

bool AlertQueryEvaluator::matchesFrom(const AlertRecordView& record) const
{
    if (m_fromMatchesAll) {
        return true;
    }
    // A pattern such as "S1:a*" can only match a text that carries the system, so the name is
    // extended to the form "S1:a.b" first.
    const QString element
        = m_fromWithSystem ? record.systemName() + QLatin1Char(':') + record.elementName() : record.elementName();
    return m_fromPattern.exactMatch(element);
}

bool AlertQueryEvaluator::matchesCondition(const AlertRecordView& record) const
{
    return !m_query.condition() || evaluate(*m_query.condition(), record);
}

bool AlertQueryEvaluator::matchesTimeRange(const AlertRecordView& record) const
{
    if (!m_query.hasTimeRange()) {
        return true;
    }
    const AlertRecordView::OrderKey key = record.orderKey();
    // Nanoseconds are cut down to whole milliseconds: 5 s and 999999999 ns give 5999, so an alert
    // in the last millisecond of a range ending at 5999 still counts.
    const qint64 ms = key.seconds * 1000 + key.nanoseconds / 1000000;
    return ms >= m_query.rangeStartMs() && ms <= m_query.rangeEndMs();
}

bool AlertQueryEvaluator::matches(const AlertRecordView& record) const
{
    // The tree walk comes last and is skipped when the time range or FROM already rules the record
    // out.
    return matchesTimeRange(record) && matchesFrom(record) && matchesCondition(record);
}

QVector<const AlertRecordView*> AlertQueryEvaluator::select(const QVector<const AlertRecordView*>& records) const
{
    QVector<const AlertRecordView*> result;
    // Needed because matches() does not look at validity: a default-constructed query has the
    // pattern "*" and no condition, and would accept every record.
    if (!m_query.isValid()) {
        return result;
    }
    // The count is capped before the cast, since 3000000000 does not fit an int and could turn
    // into a negative limit. FIRST 0 gives an empty result.
    const int limit = m_query.hasFirst() ? static_cast<int>(qMin<quint32>(m_query.first(), INT_MAX)) : INT_MAX;
    if (!m_query.isOrdered()) {
        for (const AlertRecordView* record : records) {
            // Tested before matching, so the scan stops as soon as the result is full.
            if (result.size() >= limit) {
                break;
            }
            if (matches(*record)) {
                result.append(record);
            }
        }
        return result;
    }
    // Keys are taken once: sorting would otherwise ask every record for its key many times.
    QVector<QPair<AlertRecordView::OrderKey, const AlertRecordView*>> keyed;
    // No early stop is possible here: the record with the lowest key may come last, so all matches
    // are gathered and sorted before the cut.
    for (const AlertRecordView* record : records) {
        if (matches(*record)) {
            keyed.append(qMakePair(record->orderKey(), record));
        }
    }
    // Compares only the keys, never the pointers; records with equal keys keep their given order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const int count = qMin(limit, keyed.size());
    result.reserve(count);
    for (int i = 0; i < count; ++i) {
        result.append(keyed.at(i).second);
    }
    return result;
}

bool AlertQueryEvaluator::evaluate(const AlertCondition& node, const AlertRecordView& record) const
{
    switch (node.kind()) {
    case AlertCondition::Kind::Constant:
        return node.constantValue();
    case AlertCondition::Kind::And:
        // Stops at the first false child. Without children, And is true and Or is false.
        for (const AlertCondition::Ptr& child : node.children()) {
            if (!evaluate(*child, record)) {
                return false;
            }
        }
        return true;
    case AlertCondition::Kind::Or:
        for (const AlertCondition::Ptr& child : node.children()) {
            if (evaluate(*child, record)) {
                return true;
            }
        }
        return false;
    case AlertCondition::Kind::Not:
        // Relies on the one child that negation() stores; first() must not be called on an empty
        // list.
        return !evaluate(*node.children().first(), record);
    case AlertCondition::Kind::Compare:
        return evaluateCompare(node, record);
    case AlertCondition::Kind::Like:
        return evaluateLike(node, record);
    case AlertCondition::Kind::In:
        return evaluateIn(node, record);
    }
    return false;
}

bool AlertQueryEvaluator::evaluateCompare(const AlertCondition& node, const AlertRecordView& record) const
{
    const QVector<QVariant> values = fieldValues(node.field(), node.attribute(), record);
    // Only _DP yields several values. With element "a.b" of data point "a", _DP = "a" is true and
    // _DP != "a" is false; testing != on each name would wrongly succeed through "a.b".
    if (values.size() > 1) {
        // A field with several names equals a value when one of its names does; it orders by its first name.
        bool anyEqual = false;
        for (const QVariant& value : values) {
            anyEqual = anyEqual || compareValue(value, node.value()) == 0;
        }
        if (node.op() == AlertCondition::Operator::Equal) {
            return anyEqual;
        }
        if (node.op() == AlertCondition::Operator::NotEqual) {
            return !anyEqual;
        }
    }
    // Single-valued fields arrive here with every operator, _DP only with the ordering ones.
    return !values.isEmpty() && applyOperator(node.op(), compareValue(values.first(), node.value()));
}

bool AlertQueryEvaluator::evaluateLike(const AlertCondition& node, const AlertRecordView& record) const
{
    const auto found = m_likePatterns.constFind(&node);
    if (found == m_likePatterns.constEnd()) {
        return false;
    }
    const QRegExp& pattern = found.value();
    if (node.field() == AlertCondition::Field::Dp) {
        // For LIKE, _DP is tried without the system prefix, unlike in = and IN.
        return pattern.exactMatch(record.dpName()) || pattern.exactMatch(record.elementName());
    }
    const QVector<QVariant> values = fieldValues(node.field(), node.attribute(), record);
    // The pattern sees the text form of the value, so a true boolean is matched as "1".
    return !values.isEmpty() && pattern.exactMatch(valueText(values.first()));
}

bool AlertQueryEvaluator::evaluateIn(const AlertCondition& node, const AlertRecordView& record) const
{
    const QVector<QVariant> values = fieldValues(node.field(), node.attribute(), record);
    for (const AlertQueryLiteral& item : node.items()) {
        for (const QVariant& value : values) {
            // Equality is the same as for the = operator, so IN acts like a chain of = joined by
            // OR, and an empty list matches nothing.
            if (compareValue(value, item) == 0) {
                return true;
            }
        }
    }
    return false;
}

void AlertQueryEvaluator::compilePatterns(const AlertCondition& node)
{
    if (node.kind() == AlertCondition::Kind::Like) {
        // Compiling here spares evaluateLike() from building a QRegExp for every record.
        m_likePatterns.insert(&node, wildcard(node.value().text()));
    }
    // Leaves have no children, which ends the recursion.
    for (const AlertCondition::Ptr& child : node.children()) {
        compilePatterns(*child);
    }
}
