#pragma once

#include "AlarmModelsExport.h"
#include "QueryValueFilterChain.h"
#include "ValarchCriteriaData.h"
#include "ValarchValueFilter.h"

#include <QStringList>

class FilterRuleSet;
class SourceAndFilter;

// Turns the rule sets of a filter into the criteria of one value-archive alert query. Every value filter of a rule
// set is offered to a fresh converter chain; an include set whose filters converted enters the criteria as one
// criterion, the AND of its converted filters. Exclude sets never enter: the alarm source filters them afterwards.
// The count and the two flags tell the query builder how much of the filter the criteria express.
//
// An include set of which nothing could be converted would select everything; since the include sets are OR-ed,
// the criteria of the other include sets are then dropped too, so that the query does not lose its alarms.
//
// Threads: made on the stack of one query preparation in the UI thread; nothing is locked. Borrows the
// configuration.
class ALARMMODELS_EXPORT ValarchCriteriaBuilder : public ValarchCriteriaData
{
public:
    ValarchCriteriaBuilder(const AlarmSourceConfiguration& sourceConfig, const QList<AlarmProp>& queryProperties);
    ~ValarchCriteriaBuilder() override;

    // Also marks the filter complete, not delayed, with no converted filter.
    void clearData() override;

    // Starts anew and adds every rule set of the filter; always true.
    bool buildFilterRules(const SourceAndFilter& filter, QStringList& warnings);
    // True when the rule set had a converted filter.
    bool addRuleSetToQuery(const FilterRuleSet& ruleSet, QStringList& warnings);

    int getConvertedFilterCount() const { return m_convertedFilterCount; }
    // The criteria express the whole filter.
    bool isFilterComplete() const { return m_filterComplete; }
    // Some filter needs the results filtered afterwards (also after late plug-in properties).
    bool isRequireDelayedPostFiltering() const { return m_requireDelayedPostFiltering; }

protected:
    // A fresh chain of converters working for this builder.
    virtual QueryValueFilterChain<ValarchValueFilter> getCriteriaChain() const;

private:
    int m_convertedFilterCount = 0;
    bool m_filterComplete = false;
    bool m_requireDelayedPostFiltering = false;
    bool m_includeSetLeftOut = false; // an include set entered nothing in the last buildFilterRules
};
