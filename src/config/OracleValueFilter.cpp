#include "OracleValueFilter.h"

#include "PropertyId.h"
#include "ValueFilter.h"

OracleValueFilter::OracleValueFilter(const OracleCriteriaData* data)
    : OracleCriteriaData(data)
{
}

OracleValueFilter::OracleValueFilter(const OracleValueFilter& other) = default;
OracleValueFilter& OracleValueFilter::operator=(const OracleValueFilter& other) = default;
OracleValueFilter::~OracleValueFilter() = default;

QueryCriteriaData::ConversionResult OracleValueFilter::processValueFilter(
    const QueryValueFilterChain<OracleValueFilter>& chain, const QSharedPointer<ValueFilter>& filter, bool include,
    QStringList& warnings)
{
    return chain.offer(*this, filter, include, warnings);
}

bool OracleValueFilter::buildQueryItems(QString&)
{
    return true;
}

QueryCriteriaData::ConversionResult OracleValueFilter::processValueFilter(
    const QSharedPointer<ValueFilter>&, bool, QStringList&)
{
    return NotHandled;
}

const QString OracleValueFilter::findFilterField(const QString& propertyId)
{
    QString field = findExistingFilterField(propertyId);
    if (field.isEmpty()) {
        field = addNewFilterField(propertyId);
        if (!field.isEmpty()) {
            m_filterFields.insert(propertyId, field);
        }
    }
    if (field.isEmpty()) {
        MSG_WARNING(this) << "Don't know how to filter alarm property " << propertyId << " in query";
    }
    return field;
}

const QString OracleValueFilter::addNewFilterField(const QString& propertyId)
{
    if (propertyId == PropertyId::SystemName) {
        return addFilterFieldForSystemName(propertyId);
    }
    if (propertyId == PropertyId::DpElement) {
        return addFilterFieldForDpElement(propertyId);
    }
    if (m_chain == nullptr) {
        return QString();
    }
    QString field;
    const QSharedPointer<OracleValueFilter> creator = m_chain->findMemberBehind(this, [&](OracleValueFilter& member) {
        field = member.addNewFilterField(propertyId);
        return !field.isEmpty();
    });
    if (!creator.isNull()) {
        borrowResultFrom(creator.data());
    }
    return field;
}

const QString OracleValueFilter::addFilterFieldForSystemName(const QString&)
{
    // The element part of the query does not select the system name yet, so the alarm source filters by it.
    return QString();
}

const QString OracleValueFilter::addFilterFieldForDpElement(const QString&)
{
    return QStringLiteral("el.element_name");
}
