/*
 * Turns value filters into condition text for the value-archive alert query. The public
 * processValueFilter lets the chain offer a filter to its members, and the protected one sends it
 * by kind to one of the handlers below. Most handlers leave the shared work to
 * ValueFilterConversion, which takes the query language's wording from the CriterionDialect
 * specialisation; that specialisation has to stay above the first method that uses the conversion.
 * The result code steers the chain: NotHandled lets the next member try, another answer ends the
 * search.
 */
#include "ValarchValueFilter.h"

#include "AlarmSourceConfiguration.h"
#include "FilterRuleComparable.h"
#include "FilterRuleRange.h"
#include "PropertyId.h"
#include "ValueFilter.h"
#include "ValueFilterConversion.h"
#include "ValueFilterDate.h"
#include "ValueFilterFixed.h"
#include "ValueFilterFixedMulti.h"
#include "ValueFilterNumbers.h"
#include "ValueFilterSingleValue.h"
#include "ValueFilterStringPattern.h"

#include <QLocale>

namespace {

using ValarchConversion = ValueFilterConversion<ValarchValueFilter>;

// The shortest text that reads back as the same double: a rounded limit would compare with another number.
QString numberText(double value)
{
    // With the default of six digits, 1234567.5 would be written as 1.23457e+06 and the condition
    // would compare with 1234570.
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
    // The stored type decides the form, not the look of the value: the number 42 is written as 42,
    // the text 42 as "42".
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

// The pieces of conditions in the alert query language: values are written, as the language has no binds.
template <> struct CriterionDialect<ValarchValueFilter>
{
    using Result = QueryCriteriaData::ConversionResult;
    using Binds = QMap<QString, QVariant>;

    // A method other than these three gives an empty text instead of a condition. The binds stay
    // unused because the limit goes into the text: Less with 5 gives (field < 5).
    static QString comparisonItem(
        ValarchValueFilter&, const QString& field, int method, double limit, const QString&, Binds&)
    {
        switch (method) {
        case FilterRule::Less:
            return QStringLiteral("(%1 < %2)").arg(field, numberText(limit));
        case FilterRule::Greater:
            return QStringLiteral("(%1 > %2)").arg(field, numberText(limit));
        case FilterRule::Equal:
            return QStringLiteral("(%1 = %2)").arg(field, numberText(limit));
        default:
            return QString();
        }
    }

    // Both limits belong to the range: 10 and 20 give ((field >= 10) AND (field <= 20)). With min
    // above max no value satisfies both halves.
    static QString rangeItem(ValarchValueFilter&, const QString& field, double min, double max, const QString&, Binds&)
    {
        return QStringLiteral("((%1 >= %2) AND (%1 <= %3))").arg(field, numberText(min), numberText(max));
    }

    static Result valueItem(ValarchValueFilter&, const ValueFilterSingleValue& filter, const QString& field,
        const QVariant& value, QString& item, Binds&)
    {
        QString literal;
        // The direction's value brings its own quotes, as in cameValue and wentValue; literalOf
        // would find them and refuse it.
        if (filter.getValueId() == PropertyId::Direction) {
            literal = value.toString(); // already a quoted word
        } else if (!literalOf(value, literal)) {
            return QueryCriteriaData::NotConvertible;
        }
        // One arg call fills both places, so a %1 or %2 inside the literal is kept and not taken
        // for a placeholder.
        item = QStringLiteral("(%1 = %2)").arg(field, literal);
        return QueryCriteriaData::Converted;
    }

    static QString nothingPasses() { return QStringLiteral("(_SYS = \"\"\")"); }
    static QVariant cameValue() { return QStringLiteral("\"TRUE\""); }
    static QVariant wentValue() { return QStringLiteral("\"FALSE\""); }
};

ValarchValueFilter::ValarchValueFilter(const ValarchCriteriaData* data)
    : ValarchCriteriaData(data)
{
}

// A copy points to the same chain as the original. The chain is not owned, so the defaulted
// destructor leaves it alone, and a copy must not use it once the conversion has ended.
ValarchValueFilter::ValarchValueFilter(const ValarchValueFilter& other) = default;
ValarchValueFilter& ValarchValueFilter::operator=(const ValarchValueFilter& other) = default;
ValarchValueFilter::~ValarchValueFilter() = default;

QueryCriteriaData::ConversionResult ValarchValueFilter::processValueFilter(
    const QueryValueFilterChain<ValarchValueFilter>& chain, const QSharedPointer<ValueFilter>& filter, bool include,
    QStringList& warnings)
{
    // The converter passes itself, so the offer starts with this member. QueryValueFilterChain is
    // a friend and can therefore call the protected overload.
    return chain.offer(*this, filter, include, warnings);
}

const QString ValarchValueFilter::addNewFilterField(const QString& propertyId)
{
    const QString known = ValarchCriteriaData::addNewFilterField(propertyId);
    if (!known.isEmpty()) {
        return known;
    }
    return ValarchConversion::fieldOfMembersBehind(*this, propertyId);
}

QueryCriteriaData::ConversionResult ValarchValueFilter::processValueFilter(
    const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings)
{
    return ValarchConversion::byKind(*this, filter, include, warnings);
}

QueryCriteriaData::ConversionResult ValarchValueFilter::processValueFilterDate(
    const QSharedPointer<ValueFilter>&, bool, QStringList&)
{
    // NotHandled and not Skipped, so that a member behind may still express the date.
    return NotHandled;
}

QueryCriteriaData::ConversionResult ValarchValueFilter::processValueFilterStringPattern(
    const QSharedPointer<ValueFilter>& filter, bool, QStringList& warnings)
{
    const auto patternFilter
        = ValarchConversion::cast<ValueFilterStringPattern>(*this, filter, "ValueFilterStringPattern");
    if (patternFilter.isNull()) {
        return NotHandled;
    }
    // LIKE of the alert query compares case-sensitively.
    if (!patternFilter->isMatchCase()) {
        // Answered before the field look-up, so such a filter is Skipped even when its field is
        // unknown, and the chain asks no further member.
        return Skipped;
    }
    const QString field = findFilterField(patternFilter->getValueId());
    if (field.isEmpty()) {
        return NotHandled;
    }
    return appendPatternCondition(
        field, filter, warnings, [](const QString& pattern) { return QStringList { pattern }; });
}

QueryCriteriaData::ConversionResult ValarchValueFilter::appendPatternCondition(const QString& field,
    const QSharedPointer<ValueFilter>& filter, QStringList& warnings,
    const std::function<QStringList(const QString&)>& valuesOf)
{
    // LIKE of the alert query compares case-sensitively.
    if (!filter->isMatchCase()) {
        // Derived converters can call this method directly, without the same check in
        // processValueFilterStringPattern.
        return Skipped;
    }
    return ValarchConversion::patterns(*this, filter, warnings,
        [&](const QString& pattern, QStringList& items, QMap<QString, QVariant>&, QStringList&) {
            if (cannotBeQuoted(pattern)) {
                return NotConvertible;
            }
            // Only the pattern has been checked for quotes and NULs. What valuesOf returns is
            // written as it is, so it must not bring in either.
            for (const QString& value : valuesOf(pattern)) {
                items.append(QStringLiteral("(%1 LIKE \"%2\")").arg(field, value));
            }
            return Converted;
        });
}

QueryCriteriaData::ConversionResult ValarchValueFilter::processValueFilterNumbers(
    const QSharedPointer<ValueFilter>& filter, bool, QStringList&)
{
    return ValarchConversion::numbers(*this, filter);
}

QueryCriteriaData::ConversionResult ValarchValueFilter::processValueFilterFixedMulti(
    const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings)
{
    // The plug-ins are requested through a callable, so getValarchCriteriaPlugins runs only when
    // fixedMulti asks for them.
    return ValarchConversion::fixedMulti(
        *this, filter, include, warnings, [this] { return getSourceConfig().getValarchCriteriaPlugins(this); });
}

QueryCriteriaData::ConversionResult ValarchValueFilter::processValueFilterSingleValue(
    const QSharedPointer<ValueFilter>& filter, bool, QStringList& warnings)
{
    return ValarchConversion::singleValue(*this, filter, warnings);
}

QueryCriteriaData::ConversionResult ValarchValueFilter::processValueFilterSingleValueAckState(
    const ValueFilterSingleValue& filter, const QString& field, QStringList&)
{
    return ValarchConversion::ackState(*this, filter, field);
}

QVariant ValarchValueFilter::getSingleValue(const ValueFilterSingleValue& filter) const
{
    // For the direction this gives the word with its quotes, the form that valueItem writes
    // unchanged.
    return ValarchConversion::singleValueOf(*this, filter);
}
