#pragma once

#include "FilterRuleSet.h"
#include "MsgLoggingMessage.h"
#include "QueryCriteriaData.h"
#include "QueryValueFilterChain.h"
#include "ValueFilter.h"

#include <QStringList>

// The walk of the rule sets of a filter, the same for both criteria builders (OracleCriteriaBuilder and
// ValarchCriteriaBuilder, each a friend): every set's filters go through a fresh converter chain, the outcome is
// counted, and the set's criteria enter the builder's as one criterion. An include set always enters when it
// converted a filter; an exclude set only where the query kind can negate it (takesExactExcludeSets) and every one of
// its filters converted exactly. An empty chain (a configured plug-in without a factory) fails every set with
// emptyChainMessage.
//
// Threads: the thread that prepares the query.
template <class Builder> class RuleSetWalk
{
public:
    template <class Converter>
    static bool addRuleSet(Builder& builder, const QueryValueFilterChain<Converter>& chain,
        const FilterRuleSet& ruleSet, QStringList& warnings, bool takesExactExcludeSets, const char* emptyChainMessage)
    {
        if (chain.isEmpty()) {
            MSG_CRITICAL(&builder) << emptyChainMessage;
            builder.m_filterComplete = false;
            builder.m_includeSetLeftOut = builder.m_includeSetLeftOut || ruleSet.isInclude();
            return false;
        }
        Converter& first = *chain.first();
        QStringList localWarnings;
        QueryCriteriaData::RuleSetTally tally;
        for (const QSharedPointer<ValueFilter>& filter : ruleSet.getValueFilters()) {
            tally.add(first.processValueFilter(chain, filter, ruleSet.isInclude(), localWarnings));
        }
        builder.m_filterComplete = builder.m_filterComplete && tally.complete;
        builder.m_requireDelayedPostFiltering = builder.m_requireDelayedPostFiltering || tally.delayed;
        // An include set without a condition selects every alarm.
        if (ruleSet.isInclude() && (tally.converted == 0 || first.getQueryCriteria().isEmpty())) {
            builder.m_includeSetLeftOut = true;
        }
        if (tally.converted == 0) {
            return false;
        }
        if (ruleSet.isInclude() || (takesExactExcludeSets && tally.exact)) {
            builder.borrowResultFrom(&first, ruleSet.isInclude());
            builder.m_convertedFilterCount += tally.converted;
            warnings.append(localWarnings);
        } else {
            builder.m_filterComplete = false;
        }
        return true;
    }

    // An include set that entered nothing lets every alarm pass, so the other sets' include criteria (from the
    // index `from` on) restrict nothing either: they are dropped.
    static void dropIncludesWhenOneSetLeftOut(Builder& builder, int from)
    {
        if (builder.m_includeSetLeftOut && builder.m_includeCriteria.size() > from) {
            MSG_DEBUG(&builder)
                << "an include rule set could not be converted, so the query is not restricted by the others";
            builder.m_includeCriteria.erase(builder.m_includeCriteria.begin() + from, builder.m_includeCriteria.end());
            builder.m_convertedFilterCount = 0;
        }
    }
};
