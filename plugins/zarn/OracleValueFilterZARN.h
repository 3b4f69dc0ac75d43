#pragma once

#include "OracleValueFilter.h"

#include <QMap>
#include <QString>

template <class Converter> class CriteriaZARN;
template <class Converter> struct FragmentsZARN;

// Oracle-archive converter of the ZARN plug-in: a filter on "deviceType" restricts the data point type column to
// the types whose device type the filter accepts; a single-value filter on "scope" becomes ranges of the priority.
// Filters on the plug-in's other properties are left to the final filtering (Skipped), others go on (NotHandled).
// The device type's data point type names come from the project, so they are bound, never written into the SQL.
//
// Made by the factory for one chain; reads the factory's device-type map by reference (the factory outlives it).
// Threads: the thread that prepares the query (the UI thread); nothing is locked.
class OracleValueFilterZARN : public OracleValueFilter
{
public:
    OracleValueFilterZARN(const OracleCriteriaData* data, const QMap<QString, QString>& deviceTypes);
    ~OracleValueFilterZARN() override;

protected:
    ConversionResult processValueFilter(
        const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings) override;
    ConversionResult processValueFilterDeviceType(const QSharedPointer<ValueFilter>& filter, QStringList& warnings);
    ConversionResult processValueFilterScope(const QSharedPointer<ValueFilter>& filter, QStringList& warnings);
    ConversionResult processValueFilterScopeSingleValue(
        const QSharedPointer<ValueFilter>& filter, QStringList& warnings);

private:
    friend class CriteriaZARN<OracleValueFilterZARN>;
    friend struct FragmentsZARN<OracleValueFilterZARN>;

    const QMap<QString, QString>& m_deviceTypes; // not owned: the factory's map
};
