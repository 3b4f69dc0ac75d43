/*
 * Evaluates a group of value filters that must all match an alarm, and reads, writes and compares
 * the group. parseFilters builds the filters through a factory that gets this set's wildcards and
 * case flag, so both must be right before parsing starts. alarmMatches fetches the property each
 * filter names, using a remembered number for the alarm's own properties, and lets the filter
 * judge it. The filters are held by shared pointer, so a change to one shows in every copy of the
 * set.
 */
#include "FilterRuleSet.h"

#include "AlarmInstance.h"
#include "ValueFilterFactory.h"

FilterRuleSet::FilterRuleSet(const WildcardConfig& wildcardConfig, bool include, bool matchCase)
    : JsonWriterParser(&wildcardConfig)
    , m_include(include)
    , m_matchCase(matchCase)
    , m_wildcardConfig(wildcardConfig)
{
}

FilterRuleSet::FilterRuleSet(const FilterRuleSet& other) = default;
FilterRuleSet& FilterRuleSet::operator=(const FilterRuleSet& other) = default;
FilterRuleSet::~FilterRuleSet() = default;

const QMap<QString, JsonWriterParser::Methods<FilterRuleSet>> FilterRuleSet::getAllJsonMethods()
{
    return {
        { QStringLiteral("filters"), { &FilterRuleSet::parseFilters, &FilterRuleSet::writeFilters } },
        { QStringLiteral("include"), { &FilterRuleSet::parseInclude, &FilterRuleSet::writeInclude } },
    };
}

bool FilterRuleSet::parse(const QStringList& path, const QJsonValue& value)
{
    return parseJsonObject(this, path, value, getAllJsonMethods());
}

QJsonValue FilterRuleSet::toJson(const QStringList& path)
{
    return writeToJson(this, path, getAllJsonMethods());
}

void FilterRuleSet::reset()
{
    const bool validationFailed = isValidationFailed();
    JsonWriterParser::reset();
    setValidationFailed(validationFailed);
    m_include = true;
    // m_numberedIds can keep its entries, because propertyNumber checks the stored id before it
    // uses a number.
    m_valueFilters.clear();
}

bool FilterRuleSet::parseFilters(const QStringList& path, const QJsonValue& value)
{
    QJsonArray array;
    if (!jsonValueToArray(path, value, array))
        return false;
    ValueFilterFactory factory(m_wildcardConfig, m_matchCase);
    for (const QJsonValue& element : qAsConst(array)) {
        // The factory returns null on failure and keeps the reason, which is why the same factory
        // object is asked for the error below.
        const QSharedPointer<ValueFilter> filter = factory.parseFilterElement(path, element);
        if (filter.isNull()) {
            // The number of filters already held serves as a position counted from zero: in a set
            // that started empty, a failure in the third element is reported as #2.
            const QString taken = QString::number(m_valueFilters.size());
            return wrapChildErrors(factory,
                QStringLiteral("error parsing filter #%1 at %2: %3")
                    .arg(taken, jsonHierarchyToString(path), factory.getError()),
                QStringLiteral("invalid filter # %1: %2").arg(taken, factory.getError()));
        }
        m_valueFilters.append(filter);
    }
    return true;
}

bool FilterRuleSet::writeFilters(const QStringList& path, const QString& key, QJsonObject& target)
{
    QJsonArray array;
    for (const QSharedPointer<ValueFilter>& filter : qAsConst(m_valueFilters)) {
        const QJsonValue element = filter->toJson(path);
        if (element.isNull()) {
            setError(
                QStringLiteral("error writing filter for %1: %2").arg(jsonHierarchyToString(path), filter->getError()));
            return false;
        }
        array.append(element);
    }
    // A filter that cannot be written returns before this, so target never gets a shortened list,
    // which would match more alarms than the set does.
    target.insert(key, array);
    return true;
}

bool FilterRuleSet::parseInclude(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_include);
}

bool FilterRuleSet::writeInclude(const QStringList& /*path*/, const QString& key, QJsonObject& target)
{
    target.insert(key, m_include);
    return true;
}

// Stops at the first filter that fails. For an archive alarm each filter is judged on its own, so
// one may pass on the current value and the next on the old one.
bool FilterRuleSet::alarmMatches(const QSharedPointer<AlarmInstance>& alarm) const
{
    for (int i = 0; i < m_valueFilters.size(); ++i) {
        const ValueFilter& filter = *m_valueFilters.at(i);
        const int source = filter.getSource();
        const QString valueId = filter.getValueId();
        // Only the alarm's own properties are read by number; values from another source are
        // looked up by id.
        const QVariant value = source == Constants::This
            ? alarm->getPropertyByNumber(propertyNumber(i, valueId), Qt::DisplayRole, false)
            : alarm->getProperty(source, valueId, Qt::DisplayRole, false);
        if (filter.isValueMatch(value))
            continue;
        // Suppose a filter wants 'high', the current metadata gives 'low' and the old metadata
        // 'high': an online alarm fails here, an archive alarm goes on and passes this filter.
        if (alarm->getSourceMode() == Constants::Online)
            return false;
        // Archive alarms also pass on the value of the metadata valid at alarm time. An invalid old value (none, or
        // equal to the current one) tells nothing, and would pass every exclude rule.
        const QVariant oldValue = alarm->getProperty(source, valueId, Qt::DisplayRole, true);
        if (!oldValue.isValid() || !filter.isValueMatch(oldValue))
            return false;
    }
    return true;
}

int FilterRuleSet::propertyNumber(int i, const QString& valueId) const
{
    // Grows to the full filter count at once, so i must be a valid index into m_valueFilters.
    if (i >= m_numberedIds.size())
        m_numberedIds.resize(m_valueFilters.size());
    NumberedId& known = m_numberedIds[i];
    // isSharedWith compares only the data pointers, so an id that still shares its text with the
    // stored one needs no text comparison. A negative number is never reused but asked for again
    // on the next call, since the property may have become known meanwhile. An id that differs,
    // for instance after a reset and new filters, replaces the entry.
    if (known.number < 0 || !(known.valueId.isSharedWith(valueId) || known.valueId == valueId)) {
        known.valueId = valueId;
        known.number = AlarmInstance::propertyNumber(valueId);
    }
    return known.number;
}

// The pointer must not be null, because matching, writing and toString dereference it. The filter
// keeps its own case setting until setMatchCase is called.
void FilterRuleSet::addValueFilter(const QSharedPointer<ValueFilter>& filter)
{
    m_valueFilters.append(filter);
}

void FilterRuleSet::setMatchCase(bool matchCase)
{
    // Kept for filters parsed later; the loop covers those already held.
    m_matchCase = matchCase;
    for (const QSharedPointer<ValueFilter>& filter : qAsConst(m_valueFilters))
        filter->setMatchCase(matchCase);
}

bool FilterRuleSet::operator==(const FilterRuleSet& other) const
{
    if (m_include != other.m_include)
        return false;
    if (m_valueFilters.isEmpty() && other.m_valueFilters.isEmpty())
        return true;
    // The second pass catches filters that only the other set has. If just one list is empty, the
    // pass that starts from it succeeds trivially and the other one fails.
    return secondFiltersAreCompatible(m_valueFilters, other.m_valueFilters)
        && secondFiltersAreCompatible(other.m_valueFilters, m_valueFilters);
}

bool FilterRuleSet::secondFiltersAreCompatible(
    const QList<QSharedPointer<ValueFilter>>& first, const QList<QSharedPointer<ValueFilter>>& second)
{
    for (int index = 0; index < first.size(); ++index) {
        const QSharedPointer<ValueFilter>& filter = first.at(index);
        if (filter.isNull())
            continue;
        // A copy or a document read back holds its filters in the same order: the same place first keeps that
        // comparison linear in the number of filters.
        if (index < second.size() && !second.at(index).isNull() && filter->isEqual(second.at(index).data()))
            continue;
        bool found = false;
        // The full search handles lists in a different order. A candidate may serve several
        // filters of first, so repeated filters do not make two sets unequal.
        for (const QSharedPointer<ValueFilter>& candidate : second) {
            if (!candidate.isNull() && filter->isEqual(candidate.data())) {
                found = true;
                break;
            }
        }
        if (!found)
            return false;
    }
    return true;
}

QString FilterRuleSet::toString() const
{
    QString text = QStringLiteral("===================== Rule set of type %1:\n")
                       .arg(m_include ? QStringLiteral("include") : QStringLiteral("exclude"));
    // The two-argument arg fills both markers in one pass, so a text such as %2 inside a value id
    // is not replaced.
    for (const QSharedPointer<ValueFilter>& filter : m_valueFilters)
        text += QStringLiteral("rule for '%1': %2").arg(filter->getValueId(), filter->toString());
    return text;
}
