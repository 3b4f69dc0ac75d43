#pragma once

#include "CriteriaAccess.h"
#include "FilterRuleSet.h"
#include "MsgLoggingMessage.h"
#include "QueryCriteriaData.h"
#include "QueryValueFilterChain.h"
#include "ValueFilter.h"

#include <QStringList>

// The walk of the rule sets of a filter, the same for both criteria builders (OracleCriteriaBuilder and
// ValarchCriteriaBuilder): every set's filters go through a fresh converter chain, the outcome is counted, and the
// set's criteria enter the builder's as one criterion. An include set always enters when it converted a filter; an
// exclude set only where the query kind can negate it (takesExactExcludeSets) and every one of its filters converted
// exactly. An empty chain (a configured plug-in without a factory) fails every set with emptyChainMessage.
//
// Made by an operation of the builder for the builder and its own counts and flags, which it borrows.
//
// Threads: the thread that prepares the query.
class RuleSetWalk
{
public:
    RuleSetWalk(QueryCriteriaData& builder, int& convertedFilterCount, bool& filterComplete,
        bool& requireDelayedPostFiltering, bool& includeSetLeftOut);

    template <class Converter>
    bool addRuleSet(const QueryValueFilterChain<Converter>& chain, const FilterRuleSet& ruleSet, QStringList& warnings,
        bool takesExactExcludeSets, const char* emptyChainMessage)
    {
        if (chain.isEmpty()) {
            MSG_CRITICAL(&m_builder) << emptyChainMessage;
            m_filterComplete = false;
            m_includeSetLeftOut = m_includeSetLeftOut || ruleSet.isInclude();
            return false;
        }
        Converter& first = *chain.first();
        QStringList localWarnings;
        QueryCriteriaData::RuleSetTally tally;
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
        if (ruleSet.isInclude() || (takesExactExcludeSets && tally.exact)) {
            CriteriaAccess<QueryCriteriaData>::takeResultOf(m_builder, &first, ruleSet.isInclude());
            m_convertedFilterCount += tally.converted;
            warnings.append(localWarnings);
        } else {
            m_filterComplete = false;
        }
        return true;
    }

    // An include set that entered nothing lets every alarm pass, so the other sets' include criteria (from the
    // index `from` on) restrict nothing either: they are dropped.
    void dropIncludesWhenOneSetLeftOut(int from);

private:
    QueryCriteriaData& m_builder;
    int& m_convertedFilterCount;
    bool& m_filterComplete;
    bool& m_requireDelayedPostFiltering;
    bool& m_includeSetLeftOut;
};
