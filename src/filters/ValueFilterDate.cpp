/*
 * Keeps two dates and a comparison method and derives from them at most one include rule. The
 * setters for these three and their JSON readers all end in buildRules, which works from the
 * current state, so the inputs may arrive in any order. Reading and writing share one table that
 * maps each JSON key to a pair of member functions. While no method is chosen there is no rule,
 * and the filter refuses to be written.
 */
#include "ValueFilterDate.h"

#include "FilterRuleComparable.h"
#include "FilterRuleRange.h"

namespace {

// Indexed by DateComparisonMethod; Undefined has no name.
const char* const dateMethodNames[] = { "", "before", "after", "between" };

} // namespace

ValueFilterDate::ValueFilterDate(
    const WildcardConfig& wildcardConfig, const QString& valueId, Constants::ValueSource source, bool matchCase)
    : ValueFilter(wildcardConfig, valueId, source, matchCase)
{
}

ValueFilterDate::ValueFilterDate(const ValueFilterDate& other) = default;

// Moving the base first leaves the dates of the source intact, because the base constructor takes
// only its own part of the object. The enum is merely copied, so the source keeps its method.
ValueFilterDate::ValueFilterDate(ValueFilterDate&& other)
    : ValueFilter(std::move(other))
    , m_firstDate(std::move(other.m_firstDate))
    , m_secondDate(std::move(other.m_secondDate))
    , m_comparisonMethod(other.m_comparisonMethod)
{
}

ValueFilterDate::~ValueFilterDate() = default;

QString ValueFilterDate::jsonTypeName()
{
    return QStringLiteral("date");
}

QString ValueFilterDate::getJsonTypeName() const
{
    return jsonTypeName();
}

bool ValueFilterDate::isEqual(const ValueFilter* other) const
{
    if (!ValueFilter::isEqual(other)) {
        return false;
    }
    const ValueFilterDate* otherDateFilter = dynamic_cast<const ValueFilterDate*>(other);
    if (!otherDateFilter) {
        MSG_CRITICAL(this) << "ValueFilterDate::isEqual(): otherDateFilter is null";
        return false;
    }
    if (m_comparisonMethod != otherDateFilter->m_comparisonMethod || m_firstDate != otherDateFilter->m_firstDate) {
        return false;
    }
    // The second date counts only for Between: two "before" filters with the same first date are
    // equal even if their unused second dates differ. Dates are compared as stored, so the same
    // pair given in reverse order is unequal.
    return m_comparisonMethod != Between || m_secondDate == otherDateFilter->m_secondDate;
}

bool ValueFilterDate::parse(const QStringList& path, const QJsonValue& value)
{
    return parseJsonObject(this, path, value, getAllJsonMethods());
}

void ValueFilterDate::setMatchCase(bool matchCase)
{
    // Dates have no letter case, so the flag is only stored and the rule need not be rebuilt.
    m_matchCase = matchCase;
}

QString ValueFilterDate::toString() const
{
    // All six texts go into one arg() call, which fills the places in a single pass. With chained
    // calls, a value id containing "%3" would itself be taken for a place to fill.
    return QStringLiteral("%1 for '%2' of source %3: method %4, firstDate %5, secondDate %6")
        .arg(getJsonTypeName(), m_valueId, Constants::getValueSourceName(m_source),
            QString::number(static_cast<int>(m_comparisonMethod)), m_firstDate.toString(JsonParser::DateTimeFormat),
            m_secondDate.toString(JsonParser::DateTimeFormat));
}

void ValueFilterDate::setComparisonMethod(int method)
{
    // The range is checked on the int, before the cast, so that the stored method can index
    // dateMethodNames. Undefined is accepted and leaves the filter without a rule.
    if (method < Undefined || method > Between) {
        MSG_CRITICAL(this) << "ValueFilterDate::setComparisonMethod(): unexpected method " << method;
        return;
    }
    m_comparisonMethod = static_cast<DateComparisonMethod>(method);
    buildRules();
}

void ValueFilterDate::setFirstDate(const QDateTime& date)
{
    m_firstDate = date;
    buildRules();
}

void ValueFilterDate::setSecondDate(const QDateTime& date)
{
    m_secondDate = date;
    buildRules();
}

QJsonValue ValueFilterDate::filterToJson(const QStringList& path)
{
    if (m_comparisonMethod == Undefined) {
        setError(
            QStringLiteral("ValueFilterDate: attempt to write empty filter for %1").arg(jsonHierarchyToString(path)));
        return QJsonValue();
    }
    return writeToJson(this, path, getAllJsonMethods());
}

void ValueFilterDate::buildRules()
{
    // The inherited reset() does not know the dates or the method, so they survive it and the rule
    // can be derived from them again.
    reset();
    switch (m_comparisonMethod) {
    case Undefined:
        break;
    case Between: {
        // Only the rule is ordered; the stored dates keep the order in which they were given.
        QDateTime min = m_firstDate;
        QDateTime max = m_secondDate;
        // Given 9 May as first and 3 May as second date, the range runs from 3 May to 9 May.
        if (max < min) {
            std::swap(min, max);
        }
        m_includeRules.append(QSharedPointer<FilterRule>(new FilterRuleRange<QDateTime>(this, min, max)));
        break;
    }
    case Before:
    case After:
        m_includeRules.append(QSharedPointer<FilterRule>(new FilterRuleComparable<QDateTime>(
            this, m_firstDate, m_comparisonMethod == Before ? FilterRule::Less : FilterRule::Greater)));
        break;
    }
}

const JsonWriterParser::MethodTable<ValueFilterDate> ValueFilterDate::getAllJsonMethods()
{
    using Entry = JsonWriterParser::Methods<ValueFilterDate>;
    JsonWriterParser::MethodTable<ValueFilterDate> methods;
    methods.insert(
        QStringLiteral("date1"), Entry { &ValueFilterDate::parseFirstDate, &ValueFilterDate::writeFirstDate });
    methods.insert(
        QStringLiteral("date2"), Entry { &ValueFilterDate::parseSecondDate, &ValueFilterDate::writeSecondDate });
    methods.insert(QStringLiteral("method"), Entry { &ValueFilterDate::parseMethod, &ValueFilterDate::writeMethod });
    return methods;
}

bool ValueFilterDate::parseDate(const QStringList& path, const QJsonValue& value, QDateTime& target)
{
    // A date never set is written as an empty text; reading it back gives the unset date again.
    if (value.isString() && value.toString().isEmpty()) {
        target = QDateTime();
        return true;
    }
    return jsonValueToNative(path, value, target);
}

bool ValueFilterDate::parseFirstDate(const QStringList& path, const QJsonValue& value)
{
    if (!parseDate(path, value, m_firstDate)) {
        return false;
    }
    // Needed after each key: if "date1" is read while the method is still Undefined, no rule
    // results yet, and the later "method" key builds it from the date already stored.
    buildRules();
    return true;
}

bool ValueFilterDate::parseSecondDate(const QStringList& path, const QJsonValue& value)
{
    if (!parseDate(path, value, m_secondDate)) {
        return false;
    }
    buildRules();
    return true;
}

bool ValueFilterDate::parseMethod(const QStringList& path, const QJsonValue& value)
{
    QString name;
    if (!jsonValueToNative(path, value, name)) {
        return false;
    }
    // The search starts at Before to pass over the empty name at index 0, so an empty text is
    // reported as an error instead of selecting Undefined. Letter case is ignored: "Between" gives
    // 3.
    for (int method = Before; method <= Between; ++method) {
        if (name.compare(QLatin1String(dateMethodNames[method]), Qt::CaseInsensitive) == 0) {
            setComparisonMethod(method);
            return true;
        }
    }
    setError(QStringLiteral("unexpected comparison method '%1' for %2").arg(name, jsonHierarchyToString(path)));
    return false;
}

bool ValueFilterDate::writeFirstDate(const QStringList& path, const QString& key, QJsonObject& target)
{
    target.insert(key, nativeToJson(path, m_firstDate));
    return true;
}

bool ValueFilterDate::writeSecondDate(const QStringList& path, const QString& key, QJsonObject& target)
{
    // Written without regard to the method, so a second date that "before" or "after" does not use
    // is not lost on saving.
    target.insert(key, nativeToJson(path, m_secondDate));
    return true;
}

bool ValueFilterDate::writeMethod(const QStringList&, const QString& key, QJsonObject& target)
{
    const int method = static_cast<int>(m_comparisonMethod);
    target.insert(
        key, method > Undefined && method <= Between ? QString::fromLatin1(dateMethodNames[method]) : QString());
    return true;
}
