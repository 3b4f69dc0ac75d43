#pragma once

#include "ValarchValueFilter.h"

#include <QMap>
#include <QString>

template <class Converter> class CriteriaZARN;
template <class Converter> struct FragmentsZARN;

// Value-archive converter of the ZARN plug-in: a filter on "deviceType" restricts "_DPT" to the data point types
// whose device type the filter accepts; a single-value filter on "scope" becomes ranges of the priority. Filters on
// the plug-in's other properties are left to the final filtering (Skipped), others go on (NotHandled).
// The alert query has no escape for a double quote: a matching data point type name holding one cannot be written,
// and the filter is then left to the final filtering (Skipped, with a warning) rather than narrowed wrongly.
//
// Made by the factory for one chain; reads the factory's device-type map by reference (the factory outlives it).
// Threads: the thread that prepares the query (the UI thread); nothing is locked.
class ValarchValueFilterZARN : public ValarchValueFilter
{
public:
    ValarchValueFilterZARN(const ValarchCriteriaData* data, const QMap<QString, QString>& deviceTypes);
    ~ValarchValueFilterZARN() override;

protected:
    ConversionResult processValueFilter(
        const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings) override;
    ConversionResult processValueFilterDeviceType(const QSharedPointer<ValueFilter>& filter, QStringList& warnings);
    ConversionResult processValueFilterScope(const QSharedPointer<ValueFilter>& filter, QStringList& warnings);
    ConversionResult processValueFilterScopeSingleValue(
        const QSharedPointer<ValueFilter>& filter, QStringList& warnings);

private:
    friend class CriteriaZARN<ValarchValueFilterZARN>;
    friend struct FragmentsZARN<ValarchValueFilterZARN>;

    const QMap<QString, QString>& m_deviceTypes; // not owned: the factory's map
};
