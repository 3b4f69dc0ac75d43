#include "ValarchCriteriaBuilder.h"

#include "AlarmSourceConfiguration.h"
#include "FilterRuleSet.h"
#include "SourceAndFilter.h"

ValarchCriteriaBuilder::ValarchCriteriaBuilder(
    const AlarmSourceConfiguration& sourceConfig, const QList<AlarmProp>& queryProperties)
    : ValarchCriteriaData(sourceConfig, queryProperties)
{
}

ValarchCriteriaBuilder::~ValarchCriteriaBuilder() = default;

void ValarchCriteriaBuilder::clearData()
{
    ValarchCriteriaData::clearData();
    m_filterComplete = true;
    m_requireDelayedPostFiltering = false;
    m_convertedFilterCount = 0;
    m_includeSetLeftOut = false;
}

QueryValueFilterChain<ValarchValueFilter> ValarchCriteriaBuilder::getCriteriaChain() const
{
    return getSourceConfig().getValarchCriteriaPlugins(this);
}

bool ValarchCriteriaBuilder::buildFilterRules(const SourceAndFilter& filter, QStringList& warnings)
{
    clearData();
    if (filter.isEmpty()) {
        return true;
    }
    for (const FilterRuleSet& ruleSet : filter->getRuleSets()) {
        addRuleSetToQuery(ruleSet, warnings);
    }
    if (m_includeSetLeftOut && !m_includeCriteria.isEmpty()) {
        MSG_DEBUG(this) << "an include rule set could not be converted, so the query is not restricted by the others";
        m_includeCriteria.clear();
        m_convertedFilterCount = 0;
    }
    return true;
}

bool ValarchCriteriaBuilder::addRuleSetToQuery(const FilterRuleSet& ruleSet, QStringList& warnings)
{
    const QueryValueFilterChain<ValarchValueFilter> chain = getCriteriaChain();
    if (chain.isEmpty()) {
        MSG_CRITICAL(this)
            << "INTERNAL: ValarchCriteriaBuilder::addRuleSetToQuery(): empty list of ValarchValueFilter(s)";
        m_filterComplete = false;
        m_includeSetLeftOut = m_includeSetLeftOut || ruleSet.isInclude();
        return false;
    }
    ValarchValueFilter& first = *chain.first();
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
    if (ruleSet.isInclude()) {
        borrowResultFrom(&first, true);
        m_convertedFilterCount += tally.converted;
        warnings.append(localWarnings);
    } else {
        m_filterComplete = false;
    }
    return true;
}
