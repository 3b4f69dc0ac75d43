#pragma once

#include "AlarmModelsExport.h"
#include "QueryValueFilterChain.h"
#include "ValarchCriteriaData.h"

#include <QSharedPointer>
#include <QStringList>

class ValueFilter;

// Converter of value filters into criteria of the value-archive alert query, and the base of the plug-ins'
// value-archive converters. A converter works for the criteria data it is made for (its parent, where field
// look-ups end) and collects every condition it makes in its own include criteria; the chain's first member takes
// over the result of whichever member handled a filter.
//
// The built-in converter converts no filter kind yet: it answers NotHandled, and the alarm source filters the results
// afterwards.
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

    // Converts one filter; plug-in converters override it.
    virtual ConversionResult processValueFilter(
        const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings);

    // The chain of the conversion running now; valid only while a rule set is being converted.
    const QueryValueFilterChain<ValarchValueFilter>* m_chain = nullptr; // not owned

private:
    friend class QueryValueFilterChain<ValarchValueFilter>;
};
