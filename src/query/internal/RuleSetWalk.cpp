/*
 * Applies the outcome of a rule set walk directly to the builder, through references that must
 * stay valid as long as the walk object is used.
 */
#include "RuleSetWalk.h"

RuleSetWalk::RuleSetWalk(QueryCriteriaData& builder, int& convertedFilterCount, bool& filterComplete,
    bool& requireDelayedPostFiltering, bool& includeSetLeftOut)
    : m_builder(builder)
    , m_convertedFilterCount(convertedFilterCount)
    , m_filterComplete(filterComplete)
    , m_requireDelayedPostFiltering(requireDelayedPostFiltering)
    , m_includeSetLeftOut(includeSetLeftOut)
{
}

void RuleSetWalk::dropIncludesWhenOneSetLeftOut(int from)
{
    QStringList& includeCriteria = CriteriaAccess<QueryCriteriaData>::includeCriteria(m_builder);
    // A size equal to from means there is nothing to drop, and the count stands. With from 1 and
    // criteria A, B and C, only A stays.
    if (m_includeSetLeftOut && includeCriteria.size() > from) {
        MSG_DEBUG(&m_builder)
            << "an include rule set could not be converted, so the query is not restricted by the others";
        includeCriteria.erase(includeCriteria.begin() + from, includeCriteria.end());
        m_convertedFilterCount = 0;
    }
}
