#pragma once

#include "AlarmModelsExport.h"
#include "OracleCriteriaData.h"
#include "QueryValueFilterChain.h"

#include <QSharedPointer>
#include <QStringList>

class ValueFilter;

// Converter of value filters into criteria of the Oracle-archive SQL, and the base of the plug-ins' Oracle
// converters. A converter works for the criteria data it is made for (its parent, where field look-ups end),
// collects every condition in its own include criteria and every bind value in its own bind parameters; the chain's
// first member takes over the result of whichever member handled a filter.
//
// The built-in converter converts no filter kind yet: it answers NotHandled, and the alarm source filters the results
// afterwards.
//
// Threads: the thread that prepares the query (the UI thread); nothing is locked.
class ALARMMODELS_EXPORT OracleValueFilter : public OracleCriteriaData
{
public:
    explicit OracleValueFilter(const OracleCriteriaData* data);
    OracleValueFilter(const OracleValueFilter& other);
    OracleValueFilter& operator=(const OracleValueFilter& other);
    ~OracleValueFilter() override;

    // Offers the filter to this converter and then to the members behind it, until one answers other than
    // NotHandled. Empty and invalid filters and filters on another side of the alarm than its own are Skipped.
    ConversionResult processValueFilter(const QueryValueFilterChain<OracleValueFilter>& chain,
        const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings);

    // Lets a converter add its query items and joined tables before any filter is converted; false, with the error
    // text set, fails the query. Adds nothing here.
    virtual bool buildQueryItems(QString& error);

protected:
    // Converts one filter; plug-in converters override it.
    virtual ConversionResult processValueFilter(
        const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings);
    // An existing field, else a new one (recorded); empty, with a warning, when the property cannot be filtered.
    virtual const QString findFilterField(const QString& propertyId);
    // The system and element name fields, else the first field a member behind this converter creates.
    virtual const QString addNewFilterField(const QString& propertyId);
    virtual const QString addFilterFieldForSystemName(const QString& propertyId);
    virtual const QString addFilterFieldForDpElement(const QString& propertyId);

    // The chain of the conversion running now; valid only while a rule set is being converted.
    const QueryValueFilterChain<OracleValueFilter>* m_chain = nullptr; // not owned

private:
    friend class QueryValueFilterChain<OracleValueFilter>;
};
