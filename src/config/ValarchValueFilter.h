#pragma once

#include "AlarmModelsExport.h"
#include "QueryValueFilterChain.h"
#include "ValarchCriteriaData.h"

#include <QMap>
#include <QSharedPointer>
#include <QStringList>

#include <functional>

class ValueFilter;
class ValueFilterSingleValue;

// Converter of value filters into criteria of the value-archive alert query, and the base of the plug-ins'
// value-archive converters. A converter works for the criteria data it is made for (its parent, where field
// look-ups end) and collects every condition it makes in its own include criteria; the chain's first member takes
// over the result of whichever member handled a filter.
//
// The built-in converter writes string patterns (match-case only), number rules, single values and groups of fixed
// filters as conditions of the alert query language; it has no date condition. Text values are written between
// double quotes; the language has no escape for a double quote, so a value holding one is left to filtering
// afterwards (NotConvertible). A group of fixed filters enters only when every include member converted; otherwise
// the whole group is left to the alarm source (NotHandled), as in the Oracle converter.
//
// Threads: the thread that prepares the query (the UI thread); nothing is locked.
class ALARMMODELS_EXPORT ValarchValueFilter : public ValarchCriteriaData
{
public:
    explicit ValarchValueFilter(const ValarchCriteriaData* data);
    ValarchValueFilter(const ValarchValueFilter& other);
    ValarchValueFilter& operator=(const ValarchValueFilter& other);
    ~ValarchValueFilter() override;

    // Offers the filter to this converter and then to the members behind it, until one answers other than
    // NotHandled. Empty and invalid filters and filters on another side of the alarm than its own are Skipped.
    virtual ConversionResult processValueFilter(const QueryValueFilterChain<ValarchValueFilter>& chain,
        const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings);

protected:
    // A field the query language knows directly, else the first one a member behind this converter creates.
    const QString addNewFilterField(const QString& propertyId) override;

    // Converts one filter by its kind; a kind this converter does not know goes to the members behind it. Plug-in
    // converters override it.
    virtual ConversionResult processValueFilter(
        const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings);

    // The value a single-value condition compares with: the filter value, "\"TRUE\"" or "\"FALSE\"" for the
    // direction; invalid when unusable.
    QVariant getSingleValue(const ValueFilterSingleValue& filter) const;

    ConversionResult processValueFilterStringPattern(
        const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings);
    ConversionResult processValueFilterNumbers(
        const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings);
    ConversionResult processValueFilterFixedMulti(
        const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings);
    ConversionResult processValueFilterSingleValue(
        const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings);
    // The alert query has no date condition: always NotHandled.
    ConversionResult processValueFilterDate(
        const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings);
    ConversionResult processValueFilterSingleValueAckState(
        const ValueFilterSingleValue& filter, const QString& field, QStringList& warnings);

    // One condition for a string-pattern filter: LIKE clauses on the field, OR-ed. valuesOf makes of each pattern,
    // as typed (the alert query's wildcards are the user's), the values to compare with (none: the pattern adds no
    // clause). A filter that is not match-case answers Skipped; a pattern holding a double quote or a NUL, which the
    // query cannot enclose, NotConvertible; both add nothing.
    ConversionResult appendPatternCondition(const QString& field, const QSharedPointer<ValueFilter>& filter,
        QStringList& warnings, const std::function<QStringList(const QString&)>& valuesOf);

    // The chain of the conversion running now; valid only while a rule set is being converted.
    const QueryValueFilterChain<ValarchValueFilter>* m_chain = nullptr; // not owned

private:
    friend class QueryValueFilterChain<ValarchValueFilter>;
};
