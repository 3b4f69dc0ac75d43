/*
 * Translates device type and scope filters into SQL conditions for the Oracle archive. The base
 * class hands a filter to processValueFilter(), CriteriaZARN picks the matching member of this
 * class by the filter's id, and that member goes back to CriteriaZARN for the shared logic, which
 * finally asks the fragments below for the SQL text. Conditions collect in m_includeCriteria and
 * their values in m_bindParams.
 */
#include "OracleValueFilterZARN.h"

#include "CriteriaZARN.h"

namespace {

using OracleCriteria = CriteriaZARN<OracleValueFilterZARN>;

} // namespace

// The fragments in the SQL.
template <> struct FragmentsZARN<OracleValueFilterZARN>
{
    static QueryCriteriaData::ConversionResult appendTypeCondition(
        OracleValueFilterZARN& self, const QStringList& dpTypes)
    {
        // An empty IN list is no valid SQL, so a condition that is never true stands for "no type
        // accepted". It needs no column and therefore comes before the field lookup.
        if (dpTypes.isEmpty()) {
            self.m_includeCriteria.append(QStringLiteral("(1 = 2)"));
            return QueryCriteriaData::Converted;
        }
        const QString field = self.findFilterField(QStringLiteral("dpTypeName"));
        if (field.isEmpty()) {
            return QueryCriteriaData::Skipped;
        }
        // The names are project data: bound, so that no quote in them changes the query.
        QStringList parameters;
        for (const QString& dpType : dpTypes) {
            // Each type needs a parameter name of its own, or a later value would replace an
            // earlier one in m_bindParams. Two accepted types give an IN list of two parameters.
            const QString parameter = OracleValueFilterZARN::newParameterName(QStringLiteral("deviceType"));
            self.m_bindParams.insert(parameter, dpType);
            parameters.append(parameter);
        }
        self.m_includeCriteria.append(QStringLiteral("(%1 IN (%2))").arg(field, parameters.join(QLatin1Char(','))));
        return QueryCriteriaData::Converted;
    }

    // Bounds are inclusive: priority 65 falls into 60 to 69 and is local, 75 is global, and 20
    // belongs to no scope. The value archive's fragments use the same bounds, so both have to
    // change together.
    static QString scopeCondition(const QString& field, int scope)
    {
        switch (scope) {
        case OracleCriteria::Local:
            return QStringLiteral("((%1 BETWEEN 40 AND 49) OR (%1 BETWEEN 60 AND 69) OR (%1 BETWEEN 80 AND 89))")
                .arg(field);
        case OracleCriteria::Global:
            return QStringLiteral("((%1 BETWEEN 50 AND 59) OR (%1 BETWEEN 70 AND 79) OR (%1 BETWEEN 90 AND 255))")
                .arg(field);
        default:
            return QStringLiteral("(%1 = 1)").arg(field);
        }
    }
};

OracleValueFilterZARN::OracleValueFilterZARN(const OracleCriteriaData* data, const QMap<QString, QString>& deviceTypes)
    : OracleValueFilter(data)
    , m_deviceTypes(deviceTypes)
{
}

OracleValueFilterZARN::~OracleValueFilterZARN() = default;

// The include flag is not used: the condition is added in its positive form either way.
QueryCriteriaData::ConversionResult OracleValueFilterZARN::processValueFilter(
    const QSharedPointer<ValueFilter>& filter, bool, QStringList& warnings)
{
    return OracleCriteria::process(*this, filter, warnings);
}

QueryCriteriaData::ConversionResult OracleValueFilterZARN::processValueFilterDeviceType(
    const QSharedPointer<ValueFilter>& filter, QStringList&)
{
    return OracleCriteria::deviceType(*this, filter, m_deviceTypes);
}

// Filters that are not single-value are turned away in scope(); the others come back through
// processValueFilterScopeSingleValue().
QueryCriteriaData::ConversionResult OracleValueFilterZARN::processValueFilterScope(
    const QSharedPointer<ValueFilter>& filter, QStringList& warnings)
{
    return OracleCriteria::scope(*this, filter, warnings);
}

QueryCriteriaData::ConversionResult OracleValueFilterZARN::processValueFilterScopeSingleValue(
    const QSharedPointer<ValueFilter>& filter, QStringList&)
{
    return OracleCriteria::scopeValue(*this, filter);
}
