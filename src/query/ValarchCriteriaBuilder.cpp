/*
 * Converts a filter's rule sets into archive query criteria that collect in the builder itself.
 * buildFilterRules resets everything, adds the sets one by one and settles the include criteria at
 * the end; addRuleSetToQuery on its own does neither the reset nor that last step. The RuleSetWalk
 * objects are temporaries that write through references into the count and flags here.
 */
#include "ValarchCriteriaBuilder.h"

#include "AlarmSourceConfiguration.h"
#include "FilterRuleSet.h"
#include "RuleSetWalk.h"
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
    // Starts as true because the walk can only turn it to false; an empty filter therefore counts
    // as fully expressed.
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
    // Has to wait for the end of the loop, since the last set may be the one left out. If two
    // include sets converted and a third did not, both criteria go and the count returns to 0.
    RuleSetWalk(*this, m_convertedFilterCount, m_filterComplete, m_requireDelayedPostFiltering, m_includeSetLeftOut)
        .dropIncludesWhenOneSetLeftOut(0);
    return true;
}

bool ValarchCriteriaBuilder::addRuleSetToQuery(const FilterRuleSet& ruleSet, QStringList& warnings)
{
    // The alert query takes no exclude set: such a set is left to the filtering afterwards.
    return RuleSetWalk(
        *this, m_convertedFilterCount, m_filterComplete, m_requireDelayedPostFiltering, m_includeSetLeftOut)
        .addRuleSet(getCriteriaChain(), ruleSet, warnings, false,
            "INTERNAL: ValarchCriteriaBuilder::addRuleSetToQuery(): empty list of ValarchValueFilter(s)");
}
