#pragma once

#include "OracleValueFilter.h"

template <class Converter> class CriteriaBRISOL;
template <class Converter> struct FragmentsBRISOL;

// Oracle-archive converter of the BRISOL plug-in. Adds the BRISOL columns to the query (a name column whose parser
// derives application and device type, the element alias and the element comment valid at alarm time, from two
// LEFT JOINed tables) and turns string patterns on BRISOL properties into LIKE conditions on the element name and
// the element comment, with every value bound as a parameter. Alarm type and master of the framework's alarm types
// come from the device configuration read later: for them the conditions select a superset, to be filtered again.
//
// Threads: the thread that prepares the query (the UI thread); the row parsers run where the rows are converted.
// Owned by the library's converter chain.
class OracleValueFilterBRISOL : public OracleValueFilter
{
public:
    explicit OracleValueFilterBRISOL(const OracleCriteriaData* data);

    bool buildQueryItems(QString& error) override;

protected:
    ConversionResult processValueFilter(
        const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings) override;

    ConversionResult processValueFilterMaster(
        const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings);
    ConversionResult processValueFilterDpName(
        const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings);
    ConversionResult processValueFilterDpNameStringPattern(
        const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings);
    ConversionResult processValueFilterDpeComment(
        const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings);
    ConversionResult processValueFilterDpeCommentStringPattern(
        const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings);
    ConversionResult processValueFilterAlarmType(
        const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings);

    // Joins the comment table and selects its column, unless the query has it already.
    void addCommentSource();

private:
    friend class CriteriaBRISOL<OracleValueFilterBRISOL>;
    friend struct FragmentsBRISOL<OracleValueFilterBRISOL>;
};
