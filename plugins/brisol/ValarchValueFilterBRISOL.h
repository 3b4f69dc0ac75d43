#pragma once

#include "ValarchValueFilter.h"

template <class Converter> class CriteriaBRISOL;
template <class Converter> struct FragmentsBRISOL;

// Value-archive converter of the BRISOL plug-in: turns match-case string patterns on BRISOL properties into
// conditions of the alert query on the element name (_DP) and the element comment (_COMMENT). Alarm type and master
// of the framework's alarm types come from the device configuration read later: for them the conditions select a
// superset (by _DPT), to be filtered again. The query language has no escape for a double quote: a pattern holding
// one is left to the filtering afterwards.
//
// Threads: the thread that prepares the query (the UI thread). Owned by the library's converter chain.
class ValarchValueFilterBRISOL : public ValarchValueFilter
{
public:
    explicit ValarchValueFilterBRISOL(const ValarchCriteriaData* data);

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

private:
    friend class CriteriaBRISOL<ValarchValueFilterBRISOL>;
    friend struct FragmentsBRISOL<ValarchValueFilterBRISOL>;
};
