#include "OracleValueFilterZARN.h"

#include "PropertyId.h"
#include "PropertyIdZARN.h"
#include "ValueFilterSingleValue.h"

OracleValueFilterZARN::OracleValueFilterZARN(const OracleCriteriaData* data, const QMap<QString, QString>& deviceTypes)
    : OracleValueFilter(data)
    , m_deviceTypes(deviceTypes)
{
}

OracleValueFilterZARN::~OracleValueFilterZARN() = default;

QueryCriteriaData::ConversionResult OracleValueFilterZARN::processValueFilter(
    const QSharedPointer<ValueFilter>& filter, bool, QStringList& warnings)
{
    const QString id = filter->getValueId();
    if (id == PropertyIdZARN::DeviceType) {
        return processValueFilterDeviceType(filter, warnings);
    }
    if (id == PropertyIdZARN::Scope) {
        return processValueFilterScope(filter, warnings);
    }
    if (id == PropertyIdZARN::Alias || id == PropertyIdZARN::DeviceDescription || id == PropertyIdZARN::OnlineValue
        || id == PropertyIdZARN::CameTime) {
        return Skipped;
    }
    return NotHandled;
}

QueryCriteriaData::ConversionResult OracleValueFilterZARN::processValueFilterDeviceType(
    const QSharedPointer<ValueFilter>& filter, QStringList&)
{
    QStringList dpTypes;
    for (auto entry = m_deviceTypes.constBegin(); entry != m_deviceTypes.constEnd(); ++entry) {
        if (!entry.value().isEmpty() && filter->isValueMatch(QVariant(entry.value()))) {
            dpTypes.append(entry.key());
        }
    }
    if (dpTypes.isEmpty()) {
        m_includeCriteria.append(QStringLiteral("(1 = 2)"));
        return Converted;
    }
    const QString field = findFilterField(QStringLiteral("dpTypeName"));
    if (field.isEmpty()) {
        return Skipped;
    }
    // The names are project data: bound, so that no quote in them changes the query.
    QStringList parameters;
    for (const QString& dpType : qAsConst(dpTypes)) {
        const QString parameter = newParameterName(QStringLiteral("deviceType"));
        m_bindParams.insert(parameter, dpType);
        parameters.append(parameter);
    }
    m_includeCriteria.append(QStringLiteral("(%1 IN (%2))").arg(field, parameters.join(QLatin1Char(','))));
    return Converted;
}

QueryCriteriaData::ConversionResult OracleValueFilterZARN::processValueFilterScope(
    const QSharedPointer<ValueFilter>& filter, QStringList& warnings)
{
    if (filter->getJsonTypeName() != ValueFilterSingleValue::jsonTypeName()) {
        return Skipped;
    }
    return processValueFilterScopeSingleValue(filter, warnings);
}

QueryCriteriaData::ConversionResult OracleValueFilterZARN::processValueFilterScopeSingleValue(
    const QSharedPointer<ValueFilter>& filter, QStringList&)
{
    const auto* single = dynamic_cast<const ValueFilterSingleValue*>(filter.data());
    if (!single) {
        MSG_WARNING(this) << "Cast to ValueFilterSingleValue returned NULL for filter of type "
                          << filter->getJsonTypeName();
        return Skipped;
    }
    const QString field = findFilterField(PropertyId::Priority);
    if (field.isEmpty()) {
        return Skipped;
    }
    const QString value = single->getFilterValue().toString();
    if (value == QLatin1String("Local")) {
        m_includeCriteria.append(
            QStringLiteral("((%1 BETWEEN 40 AND 49) OR (%1 BETWEEN 60 AND 69) OR (%1 BETWEEN 80 AND 89))").arg(field));
    } else if (value == QLatin1String("Global")) {
        m_includeCriteria.append(
            QStringLiteral("((%1 BETWEEN 50 AND 59) OR (%1 BETWEEN 70 AND 79) OR (%1 BETWEEN 90 AND 255))").arg(field));
    } else if (value == QLatin1String("Local-Global")) {
        m_includeCriteria.append(QStringLiteral("(%1 = 1)").arg(field));
    } else {
        MSG_WARNING(this) << "unexpected selection for scope: " << value;
        return Skipped;
    }
    return Converted;
}
