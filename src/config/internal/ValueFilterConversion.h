#pragma once

#include "CriteriaAccess.h"
#include "FilterRule.h"
#include "FilterRuleComparable.h"
#include "FilterRuleRange.h"
#include "MsgLoggingMessage.h"
#include "PropertyId.h"
#include "QueryCriteriaData.h"
#include "QueryValueFilterChain.h"
#include "ValueFilter.h"
#include "ValueFilterDate.h"
#include "ValueFilterFixedMulti.h"
#include "ValueFilterNumbers.h"
#include "ValueFilterSingleValue.h"
#include "ValueFilterStringPattern.h"

#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

// The conversion of value filters as both archive kinds do it, written once: the choice by filter kind, the field
// look-up, the walk over a filter's rules, patterns or members and what its outcome answers. T, the converter of one
// kind (OracleValueFilter or ValarchValueFilter), writes each piece of a condition in its own query language through
// CriterionDialect<T>, whose static functions take the converter first:
//   QString comparisonItem(field, method, limit, namePart, binds)   one comparison rule, empty for an unknown method
//   QString rangeItem(field, min, max, namePart, binds)             one range rule
//   ConversionResult valueItem(filter, field, value, item, binds)   a single value's condition
//   QString nothingPasses()                                         the condition no alarm satisfies
//   QVariant cameValue(), wentValue()                               the direction's values
// T's protected members are reached through CriteriaAccess<T>.
// Bind values a piece makes are kept apart until the whole filter converted: a bind parameter that the query text
// does not name makes the database refuse the statement.
//
// Threads: the thread that prepares the query, like the converters.
// How a query kind writes the pieces of a condition; specialised next to each converter.
template <class T> struct CriterionDialect;

template <class T> class ValueFilterConversion
{
public:
    using Result = QueryCriteriaData::ConversionResult;
    using Binds = QMap<QString, QVariant>;
    using Dialect = CriterionDialect<T>;
    using Access = CriteriaAccess<T>;
    // The clauses of one string pattern, appended to items, with their binds and warnings: Converted, else the answer
    // for the whole filter.
    using PatternItems
        = std::function<Result(const QString& pattern, QStringList& items, Binds& binds, QStringList& warnings)>;

    static bool isDone(Result result)
    {
        return result == QueryCriteriaData::Converted || result == QueryCriteriaData::ConvertedNeedsPostFiltering;
    }

    // By the filter's kind; a kind that T does not convert goes to the members behind it, else a warning.
    static Result byKind(T& self, const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings)
    {
        const QString type = filter->getJsonTypeName();
        if (const typename Access::Conversion convert = Access::ofKind(type)) {
            return (self.*convert)(filter, include, warnings);
        }
        if (const QueryValueFilterChain<T>* chain = Access::chainOf(self)) {
            const typename Access::Conversion convert = Access::anyKind();
            QSharedPointer<T> decidedBy;
            const Result result = chain->askMembersBehind(
                &self, [&](T& member) { return (member.*convert)(filter, include, warnings); }, decidedBy);
            if (isDone(result)) {
                Access::takeResultOf(self, decidedBy.data());
            }
            if (result != QueryCriteriaData::NotHandled) {
                return result;
            }
        }
        MSG_WARNING(&self) << "unexpected value filter type for query: " << type;
        return QueryCriteriaData::NotHandled;
    }

    // The first field that a member behind self creates; self takes over that member's result.
    static QString fieldOfMembersBehind(T& self, const QString& propertyId)
    {
        const QueryValueFilterChain<T>* chain = Access::chainOf(self);
        if (chain == nullptr) {
            return QString();
        }
        QString field;
        const QSharedPointer<T> creator = chain->findMemberBehind(&self, [&](T& member) {
            field = Access::newFieldOf(member, propertyId);
            return !field.isEmpty();
        });
        if (!creator.isNull()) {
            Access::takeResultOf(self, creator.data());
        }
        return field;
    }

    // The filter as Kind, null with a warning naming kindName when it is not one.
    template <class Kind>
    static QSharedPointer<Kind> cast(const T& self, const QSharedPointer<ValueFilter>& filter, const char* kindName)
    {
        QSharedPointer<Kind> kind = filter.template dynamicCast<Kind>();
        if (kind.isNull()) {
            MSG_WARNING(&self) << "Cast to " << kindName << " returned NULL for filter of type "
                               << filter->getJsonTypeName();
        }
        return kind;
    }

    // The include rules as alternatives; exclude rules are not expressed, so with them the condition selects more
    // than the filter passes.
    static Result numbers(T& self, const QSharedPointer<ValueFilter>& filter)
    {
        const auto numbers = cast<ValueFilterNumbers>(self, filter, "ValueFilterNumbers");
        if (numbers.isNull()) {
            return QueryCriteriaData::NotHandled;
        }
        const QString field = Access::fieldOf(self, numbers->getValueId());
        if (field.isEmpty()) {
            return QueryCriteriaData::NotHandled;
        }
        const QString namePart = filter->getJsonTypeName();
        QStringList items;
        Binds binds;
        for (const QSharedPointer<FilterRule>& rule : numbers->getIncludeRules()) {
            if (const auto* comparable = dynamic_cast<const FilterRuleComparable<double>*>(rule.data())) {
                const QString item = Dialect::comparisonItem(
                    self, field, comparable->getComparisonMethod(), comparable->getValueLimit(), namePart, binds);
                if (!item.isEmpty()) {
                    items.append(item);
                }
            } else if (const auto* range = dynamic_cast<const FilterRuleRange<double>*>(rule.data())) {
                items.append(Dialect::rangeItem(self, field, range->getMin(), range->getMax(), namePart, binds));
            } else {
                MSG_CRITICAL(&self) << "INTERNAL: the rule for filter " << filter->getJsonTypeName()
                                    << " is neither Comparable nor Range";
                return QueryCriteriaData::NotHandled;
            }
        }
        appendAlternatives(self, items, binds);
        return numbers->getExcludeRules().isEmpty() ? QueryCriteriaData::Converted
                                                    : QueryCriteriaData::ConvertedNeedsPostFiltering;
    }

    static Result singleValue(T& self, const QSharedPointer<ValueFilter>& filter, QStringList& warnings)
    {
        const auto single = cast<ValueFilterSingleValue>(self, filter, "ValueFilterSingleValue");
        if (single.isNull()) {
            return QueryCriteriaData::NotHandled;
        }
        const QString field = Access::fieldOf(self, single->getValueId());
        if (field.isEmpty()) {
            return QueryCriteriaData::NotHandled;
        }
        if (single->getValueId() == PropertyId::AckState) {
            return Access::ackStateOf(self, *single, field, warnings);
        }
        const QVariant value = Access::valueOf(self, *single);
        if (!value.isValid()) {
            return QueryCriteriaData::NotHandled;
        }
        QString item;
        Binds binds;
        const Result result = Dialect::valueItem(self, *single, field, value, item, binds);
        if (isDone(result)) {
            bind(self, binds);
            Access::includeCriteria(self).append(item);
        }
        return result;
    }

    static Result ackState(T& self, const ValueFilterSingleValue& filter, const QString& field)
    {
        const QVariant& value = filter.getFilterValue();
        if (value == QVariant(QStringLiteral("Yes"))) {
            Access::includeCriteria(self).append(QStringLiteral("(%1 != 0)").arg(field));
            return QueryCriteriaData::Converted;
        }
        if (value == QVariant(QStringLiteral("No"))) {
            Access::includeCriteria(self).append(QStringLiteral("(%1 = 0)").arg(field));
            return QueryCriteriaData::Converted;
        }
        MSG_CRITICAL(&self) << "unexpected single filter value for " << filter.getValueId() << ": " << value.toString();
        return QueryCriteriaData::NotHandled;
    }

    // The filter value; the direction's CAME and WENT in the query's own values, invalid (logged) for another.
    static QVariant singleValueOf(const T& self, const ValueFilterSingleValue& filter)
    {
        const QVariant& value = filter.getFilterValue();
        if (filter.getValueId() != PropertyId::Direction) {
            return value;
        }
        if (value == QVariant(QStringLiteral("CAME"))) {
            return Dialect::cameValue();
        }
        if (value == QVariant(QStringLiteral("WENT"))) {
            return Dialect::wentValue();
        }
        MSG_CRITICAL(&self) << "unexpected value for " << filter.getValueId() << ": " << value.toString();
        return QVariant();
    }

    // The fixed filters of the group as alternatives, each converted by a fresh chain of this kind.
    static Result fixedMulti(T& self, const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings,
        const std::function<QueryValueFilterChain<T>()>& makeChain)
    {
        const auto multi = cast<ValueFilterFixedMulti>(self, filter, "ValueFilterFixedMulti");
        if (multi.isNull()) {
            return QueryCriteriaData::NotHandled;
        }
        const QString field = Access::fieldOf(self, multi->getValueId());
        if (field.isEmpty()) {
            return QueryCriteriaData::NotHandled;
        }
        QStringList parts;
        const Binds before = Access::bindParams(self);
        const Result result = QueryValueFilterChain<T>::convertAlternatives(
            self, multi->getFilters(), include, warnings, makeChain, parts);
        if (result == QueryCriteriaData::NotHandled) {
            // The members converted before the one that failed leave no bind behind.
            Access::bindParams(self) = before;
            return QueryCriteriaData::NotHandled;
        }
        if (parts.isEmpty()) {
            // No include member: nothing passes.
            Access::includeCriteria(self).append(Dialect::nothingPasses());
        } else {
            appendAlternatives(self, parts, Binds());
        }
        return result;
    }

    // The clauses of every pattern of the filter, OR-ed into one condition. Anything but Converted adds nothing.
    static Result patterns(
        T& self, const QSharedPointer<ValueFilter>& filter, QStringList& warnings, const PatternItems& itemsOf)
    {
        const auto patternFilter = cast<ValueFilterStringPattern>(self, filter, "ValueFilterStringPattern");
        if (patternFilter.isNull()) {
            return QueryCriteriaData::NotHandled;
        }
        QStringList items;
        Binds binds;
        QStringList newWarnings;
        for (const QString& pattern : patternFilter->getStringPatterns()) {
            const Result result = itemsOf(pattern, items, binds, newWarnings);
            if (result != QueryCriteriaData::Converted) {
                return result;
            }
        }
        appendAlternatives(self, items, binds);
        for (const QString& warning : qAsConst(newWarnings)) {
            if (!warnings.contains(warning)) {
                warnings.append(warning);
            }
        }
        return QueryCriteriaData::Converted;
    }

    // "(a OR b ...)" appended to self's include criteria, when there is an item; the binds go to self.
    static void appendAlternatives(T& self, const QStringList& items, const Binds& binds)
    {
        bind(self, binds);
        if (!items.isEmpty()) {
            Access::includeCriteria(self).append(QStringLiteral("(%1)").arg(items.join(QStringLiteral(" OR "))));
        }
    }

private:
    static void bind(T& self, const Binds& binds)
    {
        Binds& params = Access::bindParams(self);
        for (auto value = binds.constBegin(); value != binds.constEnd(); ++value) {
            params.insert(value.key(), value.value());
        }
    }
};
