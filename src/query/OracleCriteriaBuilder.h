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
// No caller input and no project name reaches the SQL text as code: a template parameter standing bare in the
// template is bound, one inside a quoted literal has its quotes doubled, and element names are bound as LIKE patterns
// that match only themselves.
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

    // The template with its placeholders filled in one pass (QueryTemplate): a placeholder standing bare becomes a new
    // bind parameter (named from namePart) that carries the value, one inside a '...' literal takes the value with
    // its single quotes doubled, one inside a "..." name the value as it is. False, with error set, for a value
    // holding the double quote of the name it stands in.
    static bool fillSqlTemplate(const QString& queryTemplate, const QStringList& values, const QString& namePart,
        QMap<QString, QVariant>& bindValues, QString& filled, QString& error);
    // " AND (<terms>)" restricting the element names to the systems (key) and their data points (value): one term
    // per system without data points (every element of it), else one per data point; each name is bound as a LIKE
    // pattern in which "%", "_" and "\" stand for themselves. Empty for no system.
    static QString buildElementNameCondition(
        const QMap<QString, QStringList>& systemDps, QMap<QString, QVariant>& bindValues);

    int getConvertedFilterCount() const { return m_convertedFilterCount; }
    // The criteria express the whole filter.
    bool isFilterComplete() const { return m_filterComplete; }
    // Some filter needs the results filtered afterwards (also after late plug-in properties).
    bool isRequireDelayedPostFiltering() const { return m_requireDelayedPostFiltering; }

protected:
    // The configured element and alarm condition templates, filled with their parameters. A refused parameter is
    // logged at Critical and its condition becomes "(1 = 0)": the query then shows nothing rather than alarms the
    // condition should have kept out. False in that case.
    bool addPermanentFilter(const QMap<QString, QStringList>& queryFilterParams);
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
