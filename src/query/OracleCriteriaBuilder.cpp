#include "OracleCriteriaBuilder.h"

#include "AlarmSourceConfiguration.h"
#include "FilterRuleSet.h"
#include "QueryTemplate.h"
#include "SourceAndFilter.h"

OracleCriteriaBuilder::OracleCriteriaBuilder(
    const AlarmSourceConfiguration& sourceConfig, const QVector<converterOracle::QueryItem>& baseQueryItems)
    : OracleCriteriaData(sourceConfig, baseQueryItems)
{
}

OracleCriteriaBuilder::~OracleCriteriaBuilder() = default;

QueryValueFilterChain<OracleValueFilter> OracleCriteriaBuilder::getCriteriaChain() const
{
    return getSourceConfig().getOracleCriteriaPlugins(this);
}

bool OracleCriteriaBuilder::buildFilterRules(
    const SourceAndFilter& filter, const QMap<QString, QStringList>& queryFilterParams, QStringList& warnings)
{
    m_filterComplete = true;
    m_requireDelayedPostFiltering = false;
    m_convertedFilterCount = 0;
    m_includeSetLeftOut = false;
    addPermanentFilter(queryFilterParams);
    QString error;
    if (!buildQueryItems(error)) {
        MSG_CRITICAL(this) << error;
        return false;
    }
    if (filter.isEmpty()) {
        return true;
    }
    const int permanentIncludes = m_includeCriteria.size();
    for (const FilterRuleSet& ruleSet : filter->getRuleSets()) {
        addRuleSetToQuery(ruleSet, warnings);
    }
    if (m_includeSetLeftOut && m_includeCriteria.size() > permanentIncludes) {
        MSG_DEBUG(this) << "an include rule set could not be converted, so the query is not restricted by the others";
        m_includeCriteria.erase(m_includeCriteria.begin() + permanentIncludes, m_includeCriteria.end());
        m_convertedFilterCount = 0;
    }
    return true;
}

void OracleCriteriaBuilder::addPermanentFilter(const QMap<QString, QStringList>& queryFilterParams)
{
    const QString elements = getSourceConfig().getQueryFilter(AlarmSourceConfiguration::oracleWhereElements());
    if (!elements.isEmpty()) {
        m_elementConditions.append(
            QueryTemplate::fill(elements, queryFilterParams.value(AlarmSourceConfiguration::oracleWhereElements())));
    }
    const QString alerts = getSourceConfig().getQueryFilter(AlarmSourceConfiguration::oracleWhereAlerts());
    if (!alerts.isEmpty()) {
        m_includeCriteria.append(
            QueryTemplate::fill(alerts, queryFilterParams.value(AlarmSourceConfiguration::oracleWhereAlerts())));
    }
}

bool OracleCriteriaBuilder::buildQueryItems(QString& error)
{
    const QueryValueFilterChain<OracleValueFilter> chain = getCriteriaChain();
    for (const QSharedPointer<OracleValueFilter>& converter : chain) {
        if (!converter->buildQueryItems(error)) {
            return false;
        }
        borrowResultFrom(converter.data());
    }
    return true;
}

bool OracleCriteriaBuilder::addRuleSetToQuery(const FilterRuleSet& ruleSet, QStringList& warnings)
{
    const QueryValueFilterChain<OracleValueFilter> chain = getCriteriaChain();
    if (chain.isEmpty()) {
        MSG_CRITICAL(this)
            << "INTERNAL: OracleCriteriaBuilder::addRuleSetToQuery(): empty list of OracleValueFilter(s)";
        m_filterComplete = false;
        m_includeSetLeftOut = m_includeSetLeftOut || ruleSet.isInclude();
        return false;
    }
    OracleValueFilter& first = *chain.first();
    QStringList localWarnings;
    RuleSetTally tally;
    for (const QSharedPointer<ValueFilter>& filter : ruleSet.getValueFilters()) {
        tally.add(first.processValueFilter(chain, filter, ruleSet.isInclude(), localWarnings));
    }
    m_filterComplete = m_filterComplete && tally.complete;
    m_requireDelayedPostFiltering = m_requireDelayedPostFiltering || tally.delayed;
    // An include set without a condition selects every alarm.
    if (ruleSet.isInclude() && (tally.converted == 0 || first.getQueryCriteria().isEmpty())) {
        m_includeSetLeftOut = true;
    }
    if (tally.converted == 0) {
        return false;
    }
    if (ruleSet.isInclude() || tally.exact) {
        borrowResultFrom(&first, ruleSet.isInclude());
        m_convertedFilterCount += tally.converted;
        warnings.append(localWarnings);
    } else {
        m_filterComplete = false;
    }
    return true;
}
