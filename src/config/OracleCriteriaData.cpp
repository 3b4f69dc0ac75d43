/*
 * Collects the pieces of an Oracle query that filters contribute: select items, extra sources,
 * conditions, filter fields and bound parameters, separately for the element part and the alarm
 * part. An object can have a parent, and a search for a filter field climbs from the object to its
 * parents. borrowBasicData() goes the other way and merges the pieces of another object into this
 * one.
 */
#include "OracleCriteriaData.h"

#include <algorithm>

OracleCriteriaData::ExtraSource::ExtraSource(
    const QString& table, const QString& alias, const QString& joinCondition, const QString& comment)
    : m_table(table)
    , m_alias(alias)
    , m_joinCondition(joinCondition)
    , m_comment(comment)
{
}

bool OracleCriteriaData::ExtraSource::operator==(const ExtraSource& other) const
{
    // The comment takes part too, so two sources that differ only in it are not equal.
    return m_table == other.m_table && m_alias == other.m_alias && m_joinCondition == other.m_joinCondition
        && m_comment == other.m_comment;
}

OracleCriteriaData::OracleCriteriaData(
    const AlarmSourceConfiguration& sourceConfig, const QVector<converterOracle::QueryItem>& baseQueryItems)
    : QueryCriteriaData(sourceConfig)
    , m_baseQueryItems(baseQueryItems)
{
}

OracleCriteriaData::OracleCriteriaData(const OracleCriteriaData* parent)
    : QueryCriteriaData(parent)
{
}

OracleCriteriaData::OracleCriteriaData(const OracleCriteriaData& other) = default;
OracleCriteriaData::OracleCriteriaData(OracleCriteriaData&& other) = default;
OracleCriteriaData& OracleCriteriaData::operator=(const OracleCriteriaData& other) = default;
OracleCriteriaData& OracleCriteriaData::operator=(OracleCriteriaData&& other) = default;
OracleCriteriaData::~OracleCriteriaData() = default;

void OracleCriteriaData::clearData()
{
    // The base query items are not emptied here: they are given at construction and do not come
    // from converted filters.
    QueryCriteriaData::clearData();
    m_elementQueryItems.clear();
    m_alarmQueryItems.clear();
    m_elementExtraSources.clear();
    m_alarmExtraSources.clear();
    m_elementConditions.clear();
}

const QString OracleCriteriaData::findExistingFilterField(const QString& propertyId) const
{
    // Recorded fields win over the alarm items, those over the base items, and the parent is asked
    // last. The first match ends the search, even if its expression is empty; an empty result
    // otherwise means that the property is unknown.
    const auto recorded = m_filterFields.constFind(propertyId);
    if (recorded != m_filterFields.constEnd()) {
        return recorded.value();
    }
    for (const QVector<converterOracle::QueryItem>* items : { &m_alarmQueryItems, &m_baseQueryItems }) {
        for (const converterOracle::QueryItem& item : *items) {
            if (item.propertyId == propertyId) {
                return item.filterExpression;
            }
        }
    }
    if (const auto* parent = dynamic_cast<const OracleCriteriaData*>(m_parent)) {
        return parent->findExistingFilterField(propertyId);
    }
    return QString();
}

QString OracleCriteriaData::getElementsWhere() const
{
    if (m_elementConditions.isEmpty()) {
        return QString();
    }
    // Starts with AND because it is appended to a WHERE clause that already has a condition. "a =
    // 1" and "b = 2" give "AND (a = 1 AND b = 2)" on a new line.
    return QStringLiteral("\n    AND (%1)").arg(m_elementConditions.join(QStringLiteral(" AND ")));
}

void OracleCriteriaData::borrowBasicData(const QueryCriteriaData* other)
{
    // Null and objects of another kind both give a null cast, and nothing is borrowed.
    const auto* oracle = dynamic_cast<const OracleCriteriaData*>(other);
    if (oracle == nullptr) {
        return;
    }
    // Two members of a chain may each have added the same element column; a select list names a column once.
    for (const converterOracle::QueryItem& item : oracle->m_elementQueryItems) {
        const bool selected = std::any_of(m_elementQueryItems.cbegin(), m_elementQueryItems.cend(),
            [&](const converterOracle::QueryItem& own) { return own.alias == item.alias; });
        if (!selected) {
            m_elementQueryItems.append(item);
        }
    }
    // Unlike the element columns above, these lists are joined without looking for duplicates.
    m_alarmQueryItems += oracle->m_alarmQueryItems;
    m_elementExtraSources += oracle->m_elementExtraSources;
    m_alarmExtraSources += oracle->m_alarmExtraSources;
    m_elementConditions += oracle->m_elementConditions;
    for (auto field = oracle->m_filterFields.constBegin(); field != oracle->m_filterFields.constEnd(); ++field) {
        const auto existing = m_filterFields.constFind(field.key());
        if (existing != m_filterFields.constEnd()) {
            MSG_WARNING(this) << "duplicating filter field definition " << field.key() << ": this " << existing.value()
                              << ", borrowing " << field.value();
        }
        // On a clash the borrowed value replaces the own one. The warning comes first because it
        // reads the old value through the iterator.
        m_filterFields.insert(field.key(), field.value());
    }
    for (auto param = oracle->m_bindParams.constBegin(); param != oracle->m_bindParams.constEnd(); ++param) {
        const auto existing = m_bindParams.constFind(param.key());
        if (existing != m_bindParams.constEnd()) {
            MSG_WARNING(this) << "duplicating query parameter definition " << param.key() << ": this "
                              << existing.value().toString() << ", borrowing " << param.value().toString();
        }
        m_bindParams.insert(param.key(), param.value());
    }
}
