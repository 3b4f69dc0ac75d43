/*
 * Gathers SQL conditions in an include and an exclude list, with the filter fields and bind
 * parameters kept beside them, and renders both lists as one expression. Results built in other
 * objects are merged in through borrowResultFrom, list by list or folded into a single condition.
 */
#include "QueryCriteriaData.h"

#include "AlarmSourceConfiguration.h"

// Flags move only one way here, so the order of results does not matter. Converted followed by
// ConvertedNeedsPostFiltering adds 2 to the count, sets delayed and clears exact, but leaves
// complete alone.
void QueryCriteriaData::RuleSetTally::add(ConversionResult result)
{
    switch (result) {
    case Converted:
        ++converted;
        return;
    case ConvertedNeedsPostFiltering:
        ++converted;
        delayed = true;
        exact = false;
        return;
    case NotConvertible:
        delayed = true;
        complete = false;
        exact = false;
        return;
    default:
        complete = false;
        exact = false;
        return;
    }
}

QueryCriteriaData::QueryCriteriaData(const AlarmSourceConfiguration& sourceConfig)
    : MsgLoggingProducer(&sourceConfig)
    , m_parent(nullptr)
    , m_sourceConfig(&sourceConfig)
{
}

// The parent is dereferenced here, so it must not be null.
QueryCriteriaData::QueryCriteriaData(const QueryCriteriaData* parent)
    : MsgLoggingProducer(parent)
    , m_parent(parent)
    , m_sourceConfig(parent->m_sourceConfig)
{
}

QueryCriteriaData::QueryCriteriaData(const QueryCriteriaData& other) = default;
QueryCriteriaData::QueryCriteriaData(QueryCriteriaData&& other) = default;
QueryCriteriaData& QueryCriteriaData::operator=(const QueryCriteriaData& other) = default;
QueryCriteriaData& QueryCriteriaData::operator=(QueryCriteriaData&& other) = default;
QueryCriteriaData::~QueryCriteriaData() = default;

QString QueryCriteriaData::getQueryCriteria() const
{
    const QString includes = m_includeCriteria.join(QStringLiteral(" AND "));
    const QString excludes = m_excludeCriteria.join(QStringLiteral(" AND "));
    if (m_includeCriteria.isEmpty() && m_excludeCriteria.isEmpty()) {
        return QString();
    }
    if (m_excludeCriteria.isEmpty()) {
        return QStringLiteral("(%1)").arg(includes);
    }
    if (m_includeCriteria.isEmpty()) {
        return QStringLiteral("NOT (%1)").arg(excludes);
    }
    // Includes A, B and excludes C, D give ((A AND B) AND (NOT (C AND D))): a row must meet both C
    // and D to be dropped.
    return QStringLiteral("((%1) AND (NOT (%2)))").arg(includes, excludes);
}

void QueryCriteriaData::clearData()
{
    m_filterFields.clear();
    m_includeCriteria.clear();
    m_excludeCriteria.clear();
    m_bindParams.clear();
}

void QueryCriteriaData::borrowResultFrom(const QueryCriteriaData* other)
{
    borrowBasicData(other);
    m_includeCriteria.append(other->m_includeCriteria);
    m_excludeCriteria.append(other->m_excludeCriteria);
}

void QueryCriteriaData::borrowResultFrom(const QueryCriteriaData* other, bool include)
{
    borrowBasicData(other);
    const QString criteria = other->getQueryCriteria();
    // An empty entry in a list would leave a dangling AND in the joined text.
    if (criteria.isEmpty()) {
        return;
    }
    if (include) {
        m_includeCriteria.append(criteria);
    } else {
        m_excludeCriteria.append(criteria);
    }
}

QString QueryCriteriaData::fieldOrNew(
    const QString& propertyId, const QString& existing, const std::function<QString()>& makeNew)
{
    // makeNew runs only without an existing field, and its result is recorded only when not empty.
    QString field = existing;
    if (field.isEmpty()) {
        field = makeNew();
        if (!field.isEmpty()) {
            m_filterFields.insert(propertyId, field);
        }
    }
    if (field.isEmpty()) {
        MSG_WARNING(this) << "Don't know how to filter alarm property " << propertyId << " in query";
    }
    return field;
}
