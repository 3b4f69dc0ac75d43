#pragma once

#include "AlarmModelsExport.h"
#include "OracleCriteriaData.h"
#include "OracleValueFilter.h"
#include "QueryValueFilterChain.h"

#include <QMap>
#include <QStringList>

class FilterRuleSet;
class SourceAndFilter;

// Turns the configured permanent conditions and the rule sets of a filter into the criteria of one Oracle-archive
// query. The converters first add their columns and joined tables (buildQueryItems); then every value filter of a
// rule set is offered to a fresh converter chain, and a rule set whose filters converted enters the criteria as one
// include or exclude criterion, the AND of its converted filters. The count and the two flags tell the query
// builder how much of the filter the criteria express.
//
// An exclude set enters only when every filter of it converted exactly: the negation of a widened or partial
// criterion would remove alarms that pass the filter. An include set of which nothing could be converted would
// select everything; since the include sets are OR-ed, the criteria of the other include sets are then dropped too.
//
// Threads: made on the stack of one query preparation in the UI thread; nothing is locked. Borrows the
// configuration.
class ALARMMODELS_EXPORT OracleCriteriaBuilder : public OracleCriteriaData
{
public:
    OracleCriteriaBuilder(
        const AlarmSourceConfiguration& sourceConfig, const QVector<converterOracle::QueryItem>& baseQueryItems);
    ~OracleCriteriaBuilder() override;

    // queryFilterParams: the parameters of the configured templates, by template key. False, with the converter's
    // error logged, when a converter cannot add its columns.
    bool buildFilterRules(
        const SourceAndFilter& filter, const QMap<QString, QStringList>& queryFilterParams, QStringList& warnings);
    // Takes over the columns, tables, fields, parameters and criteria of every converter; false, with error set, at
    // the first converter that fails.
    bool buildQueryItems(QString& error);

    int getConvertedFilterCount() const { return m_convertedFilterCount; }
    // The criteria express the whole filter.
    bool isFilterComplete() const { return m_filterComplete; }
    // Some filter needs the results filtered afterwards (also after late plug-in properties).
    bool isRequireDelayedPostFiltering() const { return m_requireDelayedPostFiltering; }

protected:
    // The configured element and alarm condition templates, filled with their parameters.
    void addPermanentFilter(const QMap<QString, QStringList>& queryFilterParams);
    // True when the rule set had a converted filter.
    bool addRuleSetToQuery(const FilterRuleSet& ruleSet, QStringList& warnings);
    // A fresh chain of converters working for this builder.
    virtual QueryValueFilterChain<OracleValueFilter> getCriteriaChain() const;

private:
    int m_convertedFilterCount = 0;
    bool m_filterComplete = false;
    bool m_requireDelayedPostFiltering = false;
    bool m_includeSetLeftOut = false; // an include set entered nothing in the last buildFilterRules
};
