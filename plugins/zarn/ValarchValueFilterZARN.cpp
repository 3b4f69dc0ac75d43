#include "ValarchValueFilterZARN.h"

#include "PropertyId.h"
#include "PropertyIdZARN.h"
#include "ValueFilterSingleValue.h"

ValarchValueFilterZARN::ValarchValueFilterZARN(
    const ValarchCriteriaData* data, const QMap<QString, QString>& deviceTypes)
    : ValarchValueFilter(data)
    , m_deviceTypes(deviceTypes)
{
}

ValarchValueFilterZARN::~ValarchValueFilterZARN() = default;

QueryCriteriaData::ConversionResult ValarchValueFilterZARN::processValueFilter(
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

QueryCriteriaData::ConversionResult ValarchValueFilterZARN::processValueFilterDeviceType(
    const QSharedPointer<ValueFilter>& filter, QStringList&)
{
    QStringList items;
    for (auto entry = m_deviceTypes.constBegin(); entry != m_deviceTypes.constEnd(); ++entry) {
        if (entry.value().isEmpty() || !filter->isValueMatch(QVariant(entry.value()))) {
            continue;
        }
        // The query language has no escape for '"'. Leaving the name out would drop (include) or keep (exclude)
        // that type's alarms against the filter, so the whole filter is left to the final filtering.
        if (entry.key().contains(QLatin1Char('"'))) {
            MSG_WARNING(this) << "data point type name " << entry.key() << " of device type " << entry.value()
                              << " cannot be written into the query; device type filter left to filtering";
            return Skipped;
        }
        items.append(QLatin1Char('"') + entry.key() + QLatin1Char('"'));
    }
    if (items.isEmpty()) {
        m_includeCriteria.append(QStringLiteral("(0)"));
        return Converted;
    }
    m_includeCriteria.append(QStringLiteral("(_DPT IN (%1))").arg(items.join(QLatin1Char(','))));
    return Converted;
}

QueryCriteriaData::ConversionResult ValarchValueFilterZARN::processValueFilterScope(
    const QSharedPointer<ValueFilter>& filter, QStringList& warnings)
{
    if (filter->getJsonTypeName() != ValueFilterSingleValue::jsonTypeName()) {
        return Skipped;
    }
    return processValueFilterScopeSingleValue(filter, warnings);
}

QueryCriteriaData::ConversionResult ValarchValueFilterZARN::processValueFilterScopeSingleValue(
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
        m_includeCriteria.append(QStringLiteral(
            "(((%1 >= 40) AND (%1 <= 49)) OR ((%1 >= 60) AND (%1 <= 69)) OR ((%1 >= 80) AND (%1 <= 89)))")
                                     .arg(field));
    } else if (value == QLatin1String("Global")) {
        m_includeCriteria.append(QStringLiteral(
            "(((%1 >= 50) AND (%1 <= 59)) OR ((%1 >= 70) AND (%1 <= 79)) OR ((%1 >= 90) AND (%1 <= 255)))")
                                     .arg(field));
    } else if (value == QLatin1String("Local-Global")) {
        m_includeCriteria.append(QStringLiteral("(%1 = 1)").arg(field));
    } else {
        MSG_WARNING(this) << "unexpected selection for scope: " << value;
        return Skipped;
    }
    return Converted;
}
