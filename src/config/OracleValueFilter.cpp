/*
 * Converts alarm value filters into Oracle SQL conditions, with the compared values bound as
 * parameters. processValueFilter() hands a filter to the shared conversion templates, while dates
 * and text patterns are converted here. Each conversion first finds the SQL field for the filter's
 * property, then binds its values under fresh names and adds a condition; without a field the date
 * and pattern filters are NotHandled. Unix wildcards are rewritten as LIKE patterns or as regular
 * expressions, and warnings about costly patterns are collected along the way.
 */
#include "OracleValueFilter.h"

#include "AlarmSourceConfiguration.h"
#include "FilterRuleComparable.h"
#include "FilterRuleRange.h"
#include "PropertyId.h"
#include "ValueFilter.h"
#include "ValueFilterConversion.h"
#include "ValueFilterDate.h"
#include "ValueFilterFixedMulti.h"
#include "ValueFilterNumbers.h"
#include "ValueFilterSingleValue.h"
#include "ValueFilterStringPattern.h"

#include <QDateTime>
#include <QVector>

namespace {

// The time texts of the archive: Qt writes what Oracle's TO_TIMESTAMP reads.
const char* const QtTimeFormat = "yyyy.MM.dd HH:mm:ss.zzz";
// Has to match the Qt format piece by piece, or TO_TIMESTAMP fails or misreads the text. Minutes
// are "mm" in Qt but "MI" in Oracle, and "zzz" and "FF3" both stand for three digits of
// milliseconds, as in 14:07:09.250.
const char* const OracleTimeFormat = "YYYY.MM.DD HH24:MI:SS.FF3";
using OracleConversion = ValueFilterConversion<OracleValueFilter>;

// A field expression that contains this text, in upper or lower case, is compared with patterns
// that have single quotes around them.
const char* const VarcharFieldMark = "ls.setAsVarchar2";

bool isLikeWildcardOrEscape(QChar character)
{
    // The backslash belongs here as well, since it is the escape character of the LIKE clauses: a
    // literal one has to be doubled.
    return character == QLatin1Char('%') || character == QLatin1Char('_') || character == QLatin1Char('\\');
}

QString sqlStringLiteral(QString text)
{
    // A quote inside the text is doubled, so that it does not end the literal: it's becomes
    // 'it''s'.
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

} // namespace

// The pieces of conditions in the SQL: every value is bound.
template <> struct CriterionDialect<OracleValueFilter>
{
    using Result = QueryCriteriaData::ConversionResult;
    using Binds = QMap<QString, QVariant>;

    static QString comparisonItem(
        OracleValueFilter&, const QString& field, int method, double limit, const QString& namePart, Binds& binds)
    {
        static const char* const operators[] = { "<", ">", "=" };
        // method is the index into operators: 0 is less, 1 is greater, 2 is equal. Any other
        // number gives an empty text and binds nothing. With field f, method 1 and limit 5 the
        // result is like "(f > :Par_x_7)", where 7 is the running number and 5 is bound to that
        // name.
        if (method < 0 || method > 2) {
            return QString();
        }
        const QString name = OracleValueFilter::newParameterName(namePart);
        binds.insert(name, limit);
        return QStringLiteral("(%1 %2 %3)").arg(field, QLatin1String(operators[method]), name);
    }

    static QString rangeItem(
        OracleValueFilter&, const QString& field, double min, double max, const QString& namePart, Binds& binds)
    {
        // Each bound needs its own parameter name. BETWEEN includes both limits, and with min
        // above max it matches no row.
        const QString lower = OracleValueFilter::newParameterName(namePart);
        binds.insert(lower, min);
        const QString upper = OracleValueFilter::newParameterName(namePart);
        binds.insert(upper, max);
        return QStringLiteral("(%1 BETWEEN %2 and %3)").arg(field, lower, upper);
    }

    static Result valueItem(OracleValueFilter&, const ValueFilterSingleValue& filter, const QString& field,
        const QVariant& value, QString& item, Binds& binds)
    {
        const QString name = OracleValueFilter::newParameterName(filter.getJsonTypeName());
        binds.insert(name, value);
        item = QStringLiteral("(%1 = %2)").arg(field, name);
        return QueryCriteriaData::Converted;
    }

    // A condition that is false for every row.
    static QString nothingPasses() { return QStringLiteral("(1 = 2)"); }
    static QVariant cameValue() { return 1; }
    static QVariant wentValue() { return 0; }
};

const QChar OracleValueFilter::m_wildcardAny = QLatin1Char('*');
const QChar OracleValueFilter::m_wildcardOne = QLatin1Char('?');
const QChar OracleValueFilter::m_openBracket = QLatin1Char('[');
const QChar OracleValueFilter::m_closeBracket = QLatin1Char(']');
// Escape character both in the filter's wildcard patterns and in the SQL made from them, so a
// backslash that is read and one that is written have different jobs in the conversions below.
const QChar OracleValueFilter::m_escape = QLatin1Char('\\');
int OracleValueFilter::s_parameterCounter = 0;

OracleValueFilter::OracleValueFilter(const OracleCriteriaData* data)
    : OracleCriteriaData(data)
{
}

OracleValueFilter::OracleValueFilter(const OracleValueFilter& other) = default;
OracleValueFilter& OracleValueFilter::operator=(const OracleValueFilter& other) = default;
OracleValueFilter::~OracleValueFilter() = default;

QueryCriteriaData::ConversionResult OracleValueFilter::processValueFilter(
    const QueryValueFilterChain<OracleValueFilter>& chain, const QSharedPointer<ValueFilter>& filter, bool include,
    QStringList& warnings)
{
    return chain.offer(*this, filter, include, warnings);
}

bool OracleValueFilter::buildQueryItems(QString&)
{
    // Nothing is left to build: the conversions add their query items while they look up fields.
    return true;
}

QueryCriteriaData::ConversionResult OracleValueFilter::processValueFilter(
    const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings)
{
    return OracleConversion::byKind(*this, filter, include, warnings);
}

const QString OracleValueFilter::findFilterField(const QString& propertyId)
{
    // The search for a known field runs first; creating one is handed over as a function because
    // it can have side effects, such as a further column in the element part.
    return fieldOrNew(propertyId, findExistingFilterField(propertyId), [&] { return addNewFilterField(propertyId); });
}

const QString OracleValueFilter::addNewFilterField(const QString& propertyId)
{
    // These two properties belong to the element and not to the alarm, so their fields are fixed
    // columns of "el". All other properties go to the shared lookup.
    if (propertyId == PropertyId::SystemName) {
        return addFilterFieldForSystemName(propertyId);
    }
    if (propertyId == PropertyId::DpElement) {
        return addFilterFieldForDpElement(propertyId);
    }
    return OracleConversion::fieldOfMembersBehind(*this, propertyId);
}

const QString OracleValueFilter::addFilterFieldForSystemName(const QString&)
{
    // The element part of the query selects the system's name beside each element; the alarm part compares with it.
    m_elementQueryItems.append(converterOracle::QueryItem(QStringLiteral("syst.sys_name"),
        QStringLiteral("syst.sys_name"), QStringLiteral("sys_name"), QString(), nullptr, true));
    return QStringLiteral("el.sys_name");
}

const QString OracleValueFilter::addFilterFieldForDpElement(const QString&)
{
    // Unlike the system name, this column needs no further select item.
    return QStringLiteral("el.element_name");
}

QVariant OracleValueFilter::getSingleValue(const ValueFilterSingleValue& filter) const
{
    return OracleConversion::singleValueOf(*this, filter);
}

QString OracleValueFilter::bindTimestamp(const QDateTime& date)
{
    const QString name = newParameterName(ValueFilterDate::jsonTypeName());
    // Inserts the parameter at once, so call it only when the returned expression is going to be
    // used. The date is turned into UTC first: 14:07:09.250 at two hours ahead of UTC is bound as
    // 12:07:09.250.
    m_bindParams.insert(name, date.toUTC().toString(QLatin1String(QtTimeFormat)));
    return QStringLiteral("TO_TIMESTAMP(%1, '%2')").arg(name, QLatin1String(OracleTimeFormat));
}

QueryCriteriaData::ConversionResult OracleValueFilter::processValueFilterDate(
    const QSharedPointer<ValueFilter>& filter, bool, QStringList&)
{
    const auto date = OracleConversion::cast<ValueFilterDate>(*this, filter, "ValueFilterDate");
    if (date.isNull()) {
        return NotHandled;
    }
    const QString field = findFilterField(date->getValueId());
    if (field.isEmpty()) {
        return NotHandled;
    }
    switch (date->getComparisonMethod()) {
    case ValueFilterDate::Undefined:
        MSG_WARNING(this) << "unexpected comparison method NotInUse for ValueFilterDate";
        return NotHandled;
    // Before and After exclude the given time itself, whereas Between includes both its ends.
    case ValueFilterDate::Before:
        m_includeCriteria.append(QStringLiteral("(%1 < %2)").arg(field, bindTimestamp(date->getFirstDate())));
        break;
    case ValueFilterDate::After:
        m_includeCriteria.append(QStringLiteral("(%1 > %2)").arg(field, bindTimestamp(date->getFirstDate())));
        break;
    case ValueFilterDate::Between: {
        // Bound in two statements, because C++ does not fix the order in which the arguments of
        // one call are evaluated; this way the first date gets the lower parameter number.
        const QString first = bindTimestamp(date->getFirstDate());
        const QString second = bindTimestamp(date->getsSecondDate());
        m_includeCriteria.append(QStringLiteral("(%1 BETWEEN %2 AND %3)").arg(field, first, second));
        break;
    }
    }
    return Converted;
}

QueryCriteriaData::ConversionResult OracleValueFilter::processValueFilterStringPattern(
    const QSharedPointer<ValueFilter>& filter, bool, QStringList& warnings)
{
    const auto patternFilter
        = OracleConversion::cast<ValueFilterStringPattern>(*this, filter, "ValueFilterStringPattern");
    if (patternFilter.isNull()) {
        return NotHandled;
    }
    const QString field = findFilterField(patternFilter->getValueId());
    if (field.isEmpty()) {
        return NotHandled;
    }
    // A plain text filter looks for the converted pattern itself, so the function returns it as
    // the only value.
    return appendPatternCondition(field, filter, warnings, [](const QString& like) { return QStringList { like }; });
}

QueryCriteriaData::ConversionResult OracleValueFilter::appendPatternCondition(const QString& field,
    const QSharedPointer<ValueFilter>& filter, QStringList& warnings,
    const std::function<QStringList(const QString&)>& valuesOf)
{
    // valuesOf turns one LIKE pattern into the texts to search for, and each text becomes a clause
    // of its own. The function below converts one pattern and writes only into the lists it is
    // given, not into the members of this object.
    return OracleConversion::patterns(*this, filter, warnings,
        [&](const QString& pattern, QStringList& items, QMap<QString, QVariant>& binds, QStringList& newWarnings) {
            WildcardConversionResult converted = unixWildCardToOracleLike(field, pattern);
            if (!converted.ok) {
                return NotHandled;
            }
            // An empty pattern adds no clause but still counts as converted.
            if (converted.pattern.isEmpty()) {
                return Converted;
            }
            const QStringList values = valuesOf(converted.pattern);
            for (const QString& value : values) {
                // A new name for each value, as several values under one name would overwrite each
                // other in binds. buildLikeClause() uses this name in place of the pattern text.
                converted.parameterName = newParameterName(filter->getJsonTypeName());
                binds.insert(converted.parameterName, value);
                items.append(buildLikeClause(field, filter, converted));
            }
            // Must follow the loop, because buildLikeClause() adds its own warning about ignored
            // case to converted. If there were no values, the pattern is not in the query and its
            // warnings are dropped.
            if (!values.isEmpty()) {
                addQueryWarning(converted.warnings, newWarnings);
            }
            return Converted;
        });
}

QueryCriteriaData::ConversionResult OracleValueFilter::processValueFilterNumbers(
    const QSharedPointer<ValueFilter>& filter, bool, QStringList&)
{
    return OracleConversion::numbers(*this, filter);
}

QueryCriteriaData::ConversionResult OracleValueFilter::processValueFilterFixedMulti(
    const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings)
{
    // The plug-ins are passed as a function, so they are fetched only if the conversion asks for
    // them.
    return OracleConversion::fixedMulti(
        *this, filter, include, warnings, [this] { return getSourceConfig().getOracleCriteriaPlugins(this); });
}

QueryCriteriaData::ConversionResult OracleValueFilter::processValueFilterSingleValue(
    const QSharedPointer<ValueFilter>& filter, bool, QStringList& warnings)
{
    return OracleConversion::singleValue(*this, filter, warnings);
}

QueryCriteriaData::ConversionResult OracleValueFilter::processValueFilterSingleValueAckState(
    const ValueFilterSingleValue& filter, const QString& field, QStringList&)
{
    return OracleConversion::ackState(*this, filter, field);
}

// Walks through the pattern once, turning "*" into "%" and "?" into "_" and escaping characters
// that only LIKE treats as special. "a*b_?" becomes "a%b\__" with needsEscape set: the first
// underscore is literal, the last one matches one character.
OracleValueFilter::WildcardConversionResult OracleValueFilter::unixWildCardToOracleLike(
    const QString& field, const QString& pattern) const
{
    WildcardConversionResult result;
    if (pattern.isEmpty()) {
        result.ok = true;
        return result;
    }
    const int open = pattern.indexOf(m_openBracket);
    const int close = open < 0 ? -1 : pattern.indexOf(m_closeBracket, open + 1);
    // True only if something stands between the brackets, since LIKE has no character classes.
    // "a[bc]" has open 1 and close 4 and is refused with ok still false; "a[]" has 1 and 2 and
    // goes on as literal text, as does a pattern without brackets, where both are -1.
    if (close > open + 1) {
        MSG_INFO(this) << "can't convert wildcard to ORACLE LIKE because of [...] in wildcard: " << pattern;
        return result;
    }
    result.ok = true;
    bool startsWithWildcard = false;
    QString like;
    const auto appendLiteral = [&](QChar character) {
        if (isLikeWildcardOrEscape(character)) {
            like.append(m_escape);
            // Oracle's LIKE has no escape character unless the clause names one, so
            // buildLikeClause() has to know that one was used.
            result.needsEscape = true;
        }
        like.append(character);
    };
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar character = pattern.at(i);
        if (character == m_escape && i + 1 < pattern.size()) {
            // As in the filter's own matching: "\" makes a wildcard or bracket literal and is itself literal before
            // anything else.
            const QChar next = pattern.at(i + 1);
            if (next == m_wildcardAny || next == m_wildcardOne || next == m_openBracket || next == m_closeBracket) {
                // Wildcards and brackets of the filter mean nothing to LIKE, so the character goes
                // in bare and both input characters are consumed. In "\%" the backslash is literal
                // instead: it is doubled here, and the next round escapes the "%".
                like.append(next);
                ++i;
                continue;
            }
            appendLiteral(character);
        } else if (character == m_wildcardAny || character == m_wildcardOne) {
            // Tested before the append: like is empty only at the first character of the pattern.
            startsWithWildcard = startsWithWildcard || like.isEmpty();
            like.append(character == m_wildcardAny ? QLatin1Char('%') : QLatin1Char('_'));
        } else {
            appendLiteral(character);
        }
    }
    if (field.contains(QLatin1String(VarcharFieldMark), Qt::CaseInsensitive)) {
        // The quotes become part of the compared text: "ab*" turns into 'ab%' including both
        // quotes. This is done after the loop, so they do not hide a leading wildcard.
        like = QStringLiteral("'%1'").arg(like);
    }
    result.pattern = like;
    if (startsWithWildcard) {
        result.warnings.append(QStringLiteral("string pattern starts with wildcard '%1'").arg(pattern));
    }
    return result;
}

// Gives the expression without anchors; the overload with a field adds them. "*" becomes ".*", "?"
// becomes "." and characters special to regular expressions get a backslash, so "a*b?.c" becomes
// "a.*b.\.c". Character classes, which LIKE cannot express, are kept.
OracleValueFilter::WildcardConversionResult OracleValueFilter::unixWildcardToOracleRegExp(const QString& pattern) const
{
    static const QString special = QStringLiteral("*+|^$.(){}");
    WildcardConversionResult result;
    result.ok = true;
    bool startsWithWildcard = false;
    bool inClass = false;
    QString expression;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar character = pattern.at(i);
        if (!inClass && character == m_escape && i + 1 < pattern.size()) {
            // "\" before a wildcard or bracket makes it literal, as in the filter's own matching.
            const QChar next = pattern.at(i + 1);
            if (next == m_wildcardAny || next == m_wildcardOne || next == m_openBracket || next == m_closeBracket) {
                expression.append(m_escape);
                expression.append(next);
                result.needsEscape = true;
                ++i;
                continue;
            }
        }
        // Inside a class "*" and "?" stand for themselves, so "[a*]" stays as it is.
        if (inClass && (character == m_wildcardAny || character == m_wildcardOne)) {
            expression.append(character);
        } else if (character == m_wildcardAny || character == m_wildcardOne) {
            startsWithWildcard = startsWithWildcard || expression.isEmpty();
            expression.append(character == m_wildcardAny ? QStringLiteral(".*") : QStringLiteral("."));
        } else if (character == m_openBracket) {
            expression.append(character);
            // A class begins only if a closing bracket follows; without one, later "*" and "?" are
            // still converted as wildcards.
            if (!inClass && pattern.indexOf(m_closeBracket, i + 1) > i) {
                inClass = true;
            }
        } else if (character == m_closeBracket) {
            expression.append(character);
            inClass = false;
        } else if (special.contains(character) || (!inClass && character == m_escape)) {
            expression.append(m_escape);
            expression.append(character);
            result.needsEscape = true;
        } else {
            expression.append(character);
        }
    }
    result.pattern = expression;
    if (startsWithWildcard) {
        result.warnings.append(QStringLiteral("string pattern starts with wildcard '%1'").arg(pattern));
    }
    return result;
}

OracleValueFilter::WildcardConversionResult OracleValueFilter::unixWildcardToOracleRegExp(
    const QString& field, const QString& pattern) const
{
    WildcardConversionResult result;
    result.ok = true;
    // An empty pattern stays empty and gets no anchors, since "^$" would demand an empty text.
    if (pattern.isEmpty()) {
        return result;
    }
    const WildcardConversionResult inner = unixWildcardToOracleRegExp(pattern);
    if (!inner.ok) {
        return inner;
    }
    const bool varchar = field.contains(QLatin1String(VarcharFieldMark), Qt::CaseInsensitive);
    // The anchors make the expression cover the whole text, as a wildcard does: "ab*" becomes
    // "^ab.*$". The quotes are doubled, which is how one quote is written inside a SQL literal.
    // All parts go into one arg() call, which does not search inserted text for place marks, so a
    // "%3" in the pattern survives.
    result.pattern = QStringLiteral("%1%2%3").arg(varchar ? QStringLiteral("^''") : QStringLiteral("^"), inner.pattern,
        varchar ? QStringLiteral("''$") : QStringLiteral("$"));
    result.warnings = inner.warnings;
    return result;
}

// Builds, for example, "(f COLLATE BINARY_CI LIKE :Par_x_3 ESCAPE '\')" for a filter that ignores
// case and a pattern with escapes. result is changed too: the warning about ignored case is added
// to it.
const QString OracleValueFilter::buildLikeClause(
    const QString& field, const QSharedPointer<ValueFilter>& filter, WildcardConversionResult& result) const
{
    const bool matchCase = filter->isMatchCase();
    if (!matchCase) {
        addQueryWarning(
            { QStringLiteral("case-insensitive string pattern for filter on %1").arg(filter->getValueId()) },
            result.warnings);
    }
    QString value = result.parameterName;
    // Without a parameter the text itself goes into the SQL as a quoted literal, with
    // result.literal taking precedence over the pattern.
    if (value.isEmpty()) {
        value = sqlStringLiteral(result.literal.isEmpty() ? result.pattern : result.literal);
    }
    QString clause = QStringLiteral("(") + field + QLatin1Char(' ');
    if (!matchCase) {
        clause += QStringLiteral("COLLATE BINARY_CI");
    }
    clause += QStringLiteral(" LIKE ") + value;
    if (result.needsEscape) {
        clause += QStringLiteral(" ESCAPE '") + m_escape + QLatin1Char('\'');
    }
    return clause + QLatin1Char(')');
}

QString OracleValueFilter::newParameterName(const QString& namePart)
{
    // The counter is shared by all filter objects, so names differ even between filters whose
    // parameters are later merged by borrowBasicData(), where an equal name would replace the
    // other's value. The colon is part of the name both in the SQL and as the key of the bound
    // value.
    ++s_parameterCounter;
    return QStringLiteral(":Par_%1_%2").arg(namePart, QString::number(s_parameterCounter));
}

QString OracleValueFilter::escapeLikeLiteral(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar character : text) {
        // "50%_a" becomes "50\%\_a" and then matches only itself, provided the LIKE clause names
        // the backslash as its escape character.
        if (isLikeWildcardOrEscape(character)) {
            escaped.append(m_escape);
        }
        escaped.append(character);
    }
    return escaped;
}

void OracleValueFilter::addQueryWarning(const QStringList& newWarnings, QStringList& warnings)
{
    for (const QString& warning : newWarnings) {
        // Each text is kept once, in the order of first appearance, so several clauses of one
        // filter do not repeat the same warning.
        if (!warnings.contains(warning)) {
            warnings.append(warning);
        }
    }
}
