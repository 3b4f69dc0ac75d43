/*
 * Turns property ids into alert query fields by trying sources in a fixed order. A look-up asks
 * this object, then climbs the parent chain, and a field is created when none answers. Fields
 * created for system name and data point element go into m_filterFields, where later look-ups,
 * including those of child criteria, find them.
 */
#include "ValarchCriteriaData.h"

#include "PropertyId.h"

const QString ValarchCriteriaData::_SYS = QStringLiteral("_SYS");
const QString ValarchCriteriaData::_DP = QStringLiteral("_DP");
const QString ValarchCriteriaData::_COMMENT = QStringLiteral("_COMMENT");
const QString ValarchCriteriaData::_ALIAS = QStringLiteral("_ALIAS");

ValarchCriteriaData::ValarchCriteriaData(
    const AlarmSourceConfiguration& sourceConfig, const QList<AlarmProp>& queryProperties)
    : QueryCriteriaData(sourceConfig)
    , m_queryProperties(queryProperties)
{
}

ValarchCriteriaData::ValarchCriteriaData(const ValarchCriteriaData* parent)
    : QueryCriteriaData(parent)
{
}

ValarchCriteriaData::ValarchCriteriaData(const ValarchCriteriaData& other) = default;
ValarchCriteriaData::ValarchCriteriaData(ValarchCriteriaData&& other) = default;
ValarchCriteriaData& ValarchCriteriaData::operator=(const ValarchCriteriaData& other) = default;
ValarchCriteriaData& ValarchCriteriaData::operator=(ValarchCriteriaData&& other) = default;
ValarchCriteriaData::~ValarchCriteriaData() = default;

void ValarchCriteriaData::borrowBasicData(const QueryCriteriaData*) { }

const QString ValarchCriteriaData::findFilterField(const QString& propertyId)
{
    // The lambda delays creation, so nothing is inserted into m_filterFields unless fieldOrNew
    // calls it.
    return fieldOrNew(propertyId, findExistingFilterField(propertyId), [&] { return addNewFilterField(propertyId); });
}

const QString ValarchCriteriaData::findExistingFilterField(const QString& propertyId) const
{
    const auto recorded = m_filterFields.constFind(propertyId);
    if (recorded != m_filterFields.constEnd()) {
        return recorded.value();
    }
    // The first match wins if an id occurs twice; attribute abc is returned as 'abc', quotes
    // included.
    for (const AlarmProp& property : m_queryProperties) {
        if (property.getPropertyId() == propertyId) {
            return QStringLiteral("'%1'").arg(property.getAttrName());
        }
    }
    // The parent must still be alive here. A null parent, or one of another type, ends the search
    // with an empty string.
    if (const auto* parent = dynamic_cast<const ValarchCriteriaData*>(m_parent)) {
        return parent->findExistingFilterField(propertyId);
    }
    return QString();
}

const QString ValarchCriteriaData::addNewFilterField(const QString& propertyId)
{
    if (propertyId == PropertyId::SystemName) {
        m_filterFields.insert(propertyId, _SYS);
        return _SYS;
    }
    if (propertyId == PropertyId::DpElement) {
        m_filterFields.insert(propertyId, _DP);
        return _DP;
    }
    // These ids already are field names, so they come back unchanged and unrecorded.
    if (propertyId == _SYS || propertyId == _DP || propertyId == _COMMENT || propertyId == _ALIAS) {
        return propertyId;
    }
    return QString();
}
