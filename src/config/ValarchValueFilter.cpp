#include "ValarchValueFilter.h"

#include "ValueFilter.h"

ValarchValueFilter::ValarchValueFilter(const ValarchCriteriaData* data)
    : ValarchCriteriaData(data)
{
}

ValarchValueFilter::ValarchValueFilter(const ValarchValueFilter& other) = default;
ValarchValueFilter& ValarchValueFilter::operator=(const ValarchValueFilter& other) = default;
ValarchValueFilter::~ValarchValueFilter() = default;

QueryCriteriaData::ConversionResult ValarchValueFilter::processValueFilter(
    const QueryValueFilterChain<ValarchValueFilter>& chain, const QSharedPointer<ValueFilter>& filter, bool include,
    QStringList& warnings)
{
    return chain.offer(*this, filter, include, warnings);
}

const QString ValarchValueFilter::addNewFilterField(const QString& propertyId)
{
    const QString known = ValarchCriteriaData::addNewFilterField(propertyId);
    if (!known.isEmpty() || m_chain == nullptr) {
        return known;
    }
    QString field;
    const QSharedPointer<ValarchValueFilter> creator = m_chain->findMemberBehind(this, [&](ValarchValueFilter& member) {
        field = member.addNewFilterField(propertyId);
        return !field.isEmpty();
    });
    if (!creator.isNull()) {
        borrowResultFrom(creator.data());
    }
    return field;
}

QueryCriteriaData::ConversionResult ValarchValueFilter::processValueFilter(
    const QSharedPointer<ValueFilter>&, bool, QStringList&)
{
    return NotHandled;
}
