#include "ValarchValueFilter.h"

#include "AlarmSourceConfiguration.h"
#include "FilterRuleComparable.h"
#include "FilterRuleRange.h"
#include "PropertyId.h"
#include "ValueFilter.h"
#include "ValueFilterDate.h"
#include "ValueFilterFixed.h"
#include "ValueFilterFixedMulti.h"
#include "ValueFilterNumbers.h"
#include "ValueFilterSingleValue.h"
#include "ValueFilterStringPattern.h"

#include <QLocale>

namespace {

// The shortest text that reads back as the same double: a rounded limit would compare with another number.
QString numberText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Text that the alert query cannot enclose in double quotes: the language has no escape for the quote, and the query
// travels zero-terminated, so a NUL would cut it.
bool cannotBeQuoted(const QString& text)
{
    return text.contains(QLatin1Char('"')) || text.contains(QChar(QChar::Null));
}

// Numbers and truth values stand bare, text between double quotes. False for a value that the alert query cannot
// enclose (see cannotBeQuoted), or a value without a text form.
bool literalOf(const QVariant& value, QString& literal)
{
    switch (static_cast<QMetaType::Type>(value.type())) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        literal = value.toString();
        return true;
    case QMetaType::Double:
    case QMetaType::Float:
        literal = numberText(value.toDouble());
        return true;
    default:
        break;
    }
    if (!value.canConvert<QString>()) {
        return false;
    }
    const QString text = value.toString();
    if (cannotBeQuoted(text)) {
        return false;
    }
    literal = QLatin1Char('"') + text + QLatin1Char('"');
    return true;
}

} // namespace

ValarchValueFilter::ValarchValueFilter(const ValarchCriteriaData* data)
    : ValarchCriteriaData(data)
{
}

ValarchValueFilter::ValarchValueFilter(const ValarchValueFilter& other) = default;
ValarchValueFilter& ValarchValueFilter::operator=(const ValarchValueFilter& other) = default;
ValarchValueFilter::~ValarchValueFilter() = default;

QueryCriteriaData::ConversionResult ValarchValueFilter::processValueFilter(
    const QueryValueFilterChain<ValarchValueFilter>& chain, const QSharedPointer<ValueFilter>& filter, bool include,
    QStringList& warnings)
{
    return chain.offer(*this, filter, include, warnings);
}

const QString ValarchValueFilter::addNewFilterField(const QString& propertyId)
{
    const QString known = ValarchCriteriaData::addNewFilterField(propertyId);
    if (!known.isEmpty() || m_chain == nullptr) {
        return known;
    }
    QString field;
    const QSharedPointer<ValarchValueFilter> creator = m_chain->findMemberBehind(this, [&](ValarchValueFilter& member) {
        field = member.addNewFilterField(propertyId);
        return !field.isEmpty();
    });
    if (!creator.isNull()) {
        borrowResultFrom(creator.data());
    }
    return field;
}

QueryCriteriaData::ConversionResult ValarchValueFilter::processValueFilter(
    const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings)
{
    const QString type = filter->getJsonTypeName();
    if (type == ValueFilterDate::jsonTypeName()) {
        return NotHandled;
    }
    if (type == ValueFilterStringPattern::jsonTypeName()) {
        return processValueFilterStringPattern(filter, include, warnings);
    }
    if (type == ValueFilterNumbers::jsonTypeName()) {
        return processValueFilterNumbers(filter, include, warnings);
    }
    if (type == ValueFilterFixedMulti::jsonTypeName()) {
        return processValueFilterFixedMulti(filter, include, warnings);
    }
    if (type == ValueFilterSingleValue::jsonTypeName()) {
        return processValueFilterSingleValue(filter, include, warnings);
    }
    if (m_chain != nullptr) {
        QSharedPointer<ValarchValueFilter> decidedBy;
        const ConversionResult result = m_chain->askMembersBehind(
            this, [&](ValarchValueFilter& member) { return member.processValueFilter(filter, include, warnings); },
            decidedBy);
        if (result == Converted || result == ConvertedNeedsPostFiltering) {
            borrowResultFrom(decidedBy.data());
        }
        if (result != NotHandled) {
            return result;
        }
    }
    MSG_WARNING(this) << "unexpected value filter type for query: " << type;
    return NotHandled;
}

QueryCriteriaData::ConversionResult ValarchValueFilter::processValueFilterDate(
    const QSharedPointer<ValueFilter>&, bool, QStringList&)
{
    return NotHandled;
}

QueryCriteriaData::ConversionResult ValarchValueFilter::processValueFilterStringPattern(
    const QSharedPointer<ValueFilter>& filter, bool, QStringList&)
{
    const auto* patternFilter = dynamic_cast<const ValueFilterStringPattern*>(filter.data());
    if (patternFilter == nullptr) {
        MSG_WARNING(this) << "Cast to ValueFilterStringPattern returned NULL for filter of type "
                          << filter->getJsonTypeName();
        return NotHandled;
    }
    // LIKE of the alert query compares case-sensitively.
    if (!patternFilter->isMatchCase()) {
        return Skipped;
    }
    const QString field = findFilterField(patternFilter->getValueId());
    if (field.isEmpty()) {
        return NotHandled;
    }
    QStringList items;
    for (const QString& pattern : patternFilter->getStringPatterns()) {
        if (cannotBeQuoted(pattern)) {
            return NotConvertible;
        }
        items.append(QStringLiteral("(%1 LIKE \"%2\")").arg(field, pattern));
    }
    if (!items.isEmpty()) {
        m_includeCriteria.append(QStringLiteral("(%1)").arg(items.join(QStringLiteral(" OR "))));
    }
    return Converted;
}

QueryCriteriaData::ConversionResult ValarchValueFilter::processValueFilterNumbers(
    const QSharedPointer<ValueFilter>& filter, bool, QStringList&)
{
    const auto* numbers = dynamic_cast<const ValueFilterNumbers*>(filter.data());
    if (numbers == nullptr) {
        MSG_WARNING(this) << "Cast to ValueFilterNumbers returned NULL for filter of type "
                          << filter->getJsonTypeName();
        return NotHandled;
    }
    const QString field = findFilterField(numbers->getValueId());
    if (field.isEmpty()) {
        return NotHandled;
    }
    QStringList items;
    for (const QSharedPointer<FilterRule>& rule : numbers->getIncludeRules()) {
        if (const auto* comparable = dynamic_cast<const FilterRuleComparable<double>*>(rule.data())) {
            const QString limit = numberText(comparable->getValueLimit());
            switch (comparable->getComparisonMethod()) {
            case FilterRule::Less:
                items.append(QStringLiteral("(%1 < %2)").arg(field, limit));
                break;
            case FilterRule::Greater:
                items.append(QStringLiteral("(%1 > %2)").arg(field, limit));
                break;
            case FilterRule::Equal:
                items.append(QStringLiteral("(%1 = %2)").arg(field, limit));
                break;
            }
        } else if (const auto* range = dynamic_cast<const FilterRuleRange<double>*>(rule.data())) {
            items.append(QStringLiteral("((%1 >= %2) AND (%1 <= %3))")
                             .arg(field, numberText(range->getMin()), numberText(range->getMax())));
        } else {
            MSG_CRITICAL(this) << "INTERNAL: the rule for filter " << numbers->getJsonTypeName()
                               << " is neither Comparable nor Range";
            return NotHandled;
        }
    }
    if (!items.isEmpty()) {
        m_includeCriteria.append(QStringLiteral("(%1)").arg(items.join(QStringLiteral(" OR "))));
    }
    // The excluded numbers are not in the condition, so it selects more than the filter passes.
    return numbers->getExcludeRules().isEmpty() ? Converted : ConvertedNeedsPostFiltering;
}

QueryCriteriaData::ConversionResult ValarchValueFilter::processValueFilterFixedMulti(
    const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings)
{
    const auto* multi = dynamic_cast<const ValueFilterFixedMulti*>(filter.data());
    if (multi == nullptr) {
        MSG_WARNING(this) << "Cast to ValueFilterFixedMulti returned NULL for filter of type "
                          << filter->getJsonTypeName();
        return NotHandled;
    }
    const QString field = findFilterField(multi->getValueId());
    if (field.isEmpty()) {
        return NotHandled;
    }
    QStringList parts;
    const ConversionResult result = QueryValueFilterChain<ValarchValueFilter>::convertAlternatives(
        *this, multi->getFilters(), include, warnings,
        [this] { return getSourceConfig().getValarchCriteriaPlugins(this); }, parts);
    if (result == NotHandled) {
        return NotHandled;
    }
    if (parts.isEmpty()) {
        // No include member: nothing passes.
        m_includeCriteria.append(QStringLiteral("(_SYS = \"\"\")"));
    } else {
        m_includeCriteria.append(QStringLiteral("(%1)").arg(parts.join(QStringLiteral(" OR "))));
    }
    return result;
}

QueryCriteriaData::ConversionResult ValarchValueFilter::processValueFilterSingleValue(
    const QSharedPointer<ValueFilter>& filter, bool, QStringList& warnings)
{
    const auto* single = dynamic_cast<const ValueFilterSingleValue*>(filter.data());
    if (single == nullptr) {
        MSG_WARNING(this) << "Cast to ValueFilterSingleValue returned NULL for filter of type "
                          << filter->getJsonTypeName();
        return NotHandled;
    }
    const QString field = findFilterField(single->getValueId());
    if (field.isEmpty()) {
        return NotHandled;
    }
    if (single->getValueId() == PropertyId::AckState) {
        return processValueFilterSingleValueAckState(*single, field, warnings);
    }
    const QVariant value = getSingleValue(*single);
    if (!value.isValid()) {
        return NotHandled;
    }
    QString literal;
    if (single->getValueId() == PropertyId::Direction) {
        literal = value.toString(); // already a quoted word
    } else if (!literalOf(value, literal)) {
        return NotConvertible;
    }
    m_includeCriteria.append(QStringLiteral("(%1 = %2)").arg(field, literal));
    return Converted;
}

QueryCriteriaData::ConversionResult ValarchValueFilter::processValueFilterSingleValueAckState(
    const ValueFilterSingleValue& filter, const QString& field, QStringList&)
{
    const QVariant& value = filter.getFilterValue();
    if (value == QVariant(QStringLiteral("Yes"))) {
        m_includeCriteria.append(QStringLiteral("(%1 != 0)").arg(field));
        return Converted;
    }
    if (value == QVariant(QStringLiteral("No"))) {
        m_includeCriteria.append(QStringLiteral("(%1 = 0)").arg(field));
        return Converted;
    }
    MSG_CRITICAL(this) << "unexpected single filter value for " << filter.getValueId() << ": " << value.toString();
    return NotHandled;
}

QVariant ValarchValueFilter::getSingleValue(const ValueFilterSingleValue& filter) const
{
    const QVariant& value = filter.getFilterValue();
    if (filter.getValueId() != PropertyId::Direction) {
        return value;
    }
    if (value == QVariant(QStringLiteral("CAME"))) {
        return QStringLiteral("\"TRUE\"");
    }
    if (value == QVariant(QStringLiteral("WENT"))) {
        return QStringLiteral("\"FALSE\"");
    }
    MSG_CRITICAL(this) << "unexpected value for " << filter.getValueId() << ": " << value.toString();
    return QVariant();
}
