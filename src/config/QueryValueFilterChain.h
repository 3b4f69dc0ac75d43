#pragma once

#include "QueryCriteriaData.h"
#include "ValueFilter.h"
#include "ValueFilterFixed.h"

#include <QList>
#include <QSharedPointer>
#include <QStringList>

// The converters of one query kind in the order in which a value filter is offered to them: those of the
// configured plug-ins, from the last configured to the first, then the built-in converter. Owns the converters.
// T is OracleValueFilter or ValarchValueFilter.
//
// Threads: made, walked and dropped inside the preparation of one query; never shared between threads.
template <class T> class QueryValueFilterChain : public QList<QSharedPointer<T>>
{
public:
    // The member behind the first member that is current; null when current is the last member or not in the chain.
    const QSharedPointer<T> getNext(const QSharedPointer<T>& current) const { return getNext(current.data()); }

    const QSharedPointer<T> getNext(const T* current) const
    {
        for (int i = 0; i < this->size(); ++i) {
            if (this->at(i).data() == current) {
                return i + 1 < this->size() ? this->at(i + 1) : QSharedPointer<T>();
            }
        }
        return QSharedPointer<T>();
    }

    // Clears each member behind current in turn and asks it (ask(member) answers whether it decided); the first
    // member that decided, or null when none did.
    template <class Ask> QSharedPointer<T> findMemberBehind(const T* current, Ask ask) const
    {
        for (QSharedPointer<T> member = getNext(current); !member.isNull(); member = getNext(member)) {
            member->clearData();
            if (ask(*member)) {
                return member;
            }
        }
        return QSharedPointer<T>();
    }

    // findMemberBehind for a conversion: convert(member) answers a ConversionResult, and Skipped, Converted,
    // NotConvertible and ConvertedNeedsPostFiltering decide. The deciding answer, else NotHandled.
    template <class Convert>
    QueryCriteriaData::ConversionResult askMembersBehind(
        const T* current, Convert convert, QSharedPointer<T>& decidedBy) const
    {
        QueryCriteriaData::ConversionResult result = QueryCriteriaData::NotHandled;
        decidedBy = findMemberBehind(current, [&](T& member) {
            result = convert(member);
            switch (result) {
            case QueryCriteriaData::Skipped:
            case QueryCriteriaData::Converted:
            case QueryCriteriaData::NotConvertible:
            case QueryCriteriaData::ConvertedNeedsPostFiltering:
                return true;
            default:
                return false;
            }
        });
        return decidedBy.isNull() ? QueryCriteriaData::NotHandled : result;
    }

    // The include members of a fixed-multi filter converted by self, a converter of this kind, as alternatives: each
    // member's inner filter is offered to every converter of a fresh chain from makeChain(), and what they express
    // becomes the member's parts, appended to parts (self takes over their fields, items and binds). The members are
    // OR-ed, so a member that nothing expresses, or that restricts nothing, would lose its alarms or pass every
    // alarm: then NotHandled, and the whole filter is left to the alarm source. ConvertedNeedsPostFiltering when a
    // member's condition selects more than it passes, else Converted (also with no include member).
    template <class MakeChain>
    static QueryCriteriaData::ConversionResult convertAlternatives(T& self,
        const QList<QSharedPointer<ValueFilterFixed>>& members, bool include, QStringList& warnings,
        MakeChain makeChain, QStringList& parts)
    {
        bool widened = false;
        for (const QSharedPointer<ValueFilterFixed>& member : members) {
            if (!member->isInclude()) {
                continue;
            }
            const QSharedPointer<ValueFilter>& inner = member->getFilter();
            if (inner.isNull() || inner->isEmpty()) {
                return QueryCriteriaData::NotHandled;
            }
            const QueryValueFilterChain<T> chain = makeChain();
            bool expressed = false;
            for (const QSharedPointer<T>& converter : chain) {
                converter->clearData();
                const QueryCriteriaData::ConversionResult result
                    = converter->processValueFilter(inner, include, warnings);
                if (result == QueryCriteriaData::Converted
                    || result == QueryCriteriaData::ConvertedNeedsPostFiltering) {
                    self.borrowBasicData(converter.data());
                    const QString part = converter->getQueryCriteria();
                    if (part.isEmpty()) {
                        return QueryCriteriaData::NotHandled;
                    }
                    parts.append(part);
                    widened = widened || result == QueryCriteriaData::ConvertedNeedsPostFiltering;
                    expressed = true;
                } else if (result == QueryCriteriaData::Skipped || result == QueryCriteriaData::NotConvertible) {
                    break;
                }
            }
            if (!expressed) {
                return QueryCriteriaData::NotHandled;
            }
        }
        return widened ? QueryCriteriaData::ConvertedNeedsPostFiltering : QueryCriteriaData::Converted;
    }

    // Offers a value filter to first (a member of this chain) and, while the answer is NotHandled, to the members
    // behind it; first takes over the criteria of the member that converted it. Empty and invalid filters and
    // filters on another side of the alarm than its own are Skipped.
    QueryCriteriaData::ConversionResult offer(
        T& first, const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings) const
    {
        if (filter.isNull() || filter->isEmpty() || !filter->isValid() || filter->getSource() != Constants::This) {
            return QueryCriteriaData::Skipped;
        }
        first.m_chain = this;
        const QueryCriteriaData::ConversionResult own = first.processValueFilter(filter, include, warnings);
        if (own != QueryCriteriaData::NotHandled) {
            return own;
        }
        QSharedPointer<T> decidedBy;
        const QueryCriteriaData::ConversionResult result = askMembersBehind(
            &first, [&](T& member) { return member.processValueFilter(*this, filter, include, warnings); }, decidedBy);
        if (result == QueryCriteriaData::Converted || result == QueryCriteriaData::ConvertedNeedsPostFiltering) {
            first.borrowResultFrom(decidedBy.data());
        }
        return result;
    }
};
