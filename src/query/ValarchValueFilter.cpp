/*
 * Converts one value filter into archive query criteria by passing it along a chain of converters.
 * The member asked first tries its own conversion, then asks the members behind it and takes over
 * the result of the one that decided. Requests for new filter fields take the same route, through
 * the chain remembered from the latest processValueFilter call.
 */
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
    // The null test must stay first, as the other conditions dereference the filter.
    if (filter.isNull() || filter->isEmpty() || !filter->isValid() || filter->getSource() != Constants::This) {
        return Skipped;
    }
    // Set before the own conversion, which may already call addNewFilterField. The pointer is
    // borrowed, so the chain must outlive such calls.
    m_chain = &chain;
    const ConversionResult own = processValueFilter(filter, include, warnings);
    if (own != NotHandled) {
        return own;
    }
    QSharedPointer<ValarchValueFilter> decidedBy;
    const ConversionResult result = chain.askMembersBehind(
        this, [&](ValarchValueFilter& member) { return member.processValueFilter(chain, filter, include, warnings); },
        decidedBy);
    // Only a conversion produces criteria to take over; after any other outcome nothing is
    // borrowed.
    if (result == Converted || result == ConvertedNeedsPostFiltering) {
        borrowResultFrom(decidedBy.data());
    }
    return result;
}

const QString ValarchValueFilter::addNewFilterField(const QString& propertyId)
{
    // The qualified call asks the criteria data itself; an unqualified one would recurse into this
    // method.
    const QString known = ValarchCriteriaData::addNewFilterField(propertyId);
    if (!known.isEmpty() || m_chain == nullptr) {
        return known;
    }
    QString field;
    // The lambda keeps the member's answer in field, and a non-empty name ends the search.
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
    // This class converts nothing itself; NotHandled makes the overload with the chain ask the
    // members behind.
    return NotHandled;
}
