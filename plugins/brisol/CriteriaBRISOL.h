#pragma once

#include "MsgLoggingMessage.h"
#include "PropertyIdBRISOL.h"
#include "QueryCriteriaData.h"
#include "ValueFilter.h"
#include "ValueFilterStringPattern.h"

#include <QSharedPointer>
#include <QString>
#include <QStringList>

// How the BRISOL converters turn a filter into criteria, the same for both archive kinds. Each converter
// (OracleValueFilterBRISOL or ValarchValueFilterBRISOL) writes the fragments in its query's language through
// FragmentsBRISOL<Converter>, whose static functions take the converter first:
//   QString dpNameField()                          the field of the full element name
//   QStringList dpNameValues(propertyId, pattern)  the element names a pattern on a name part stands for
//   QString commentField()                         the field of the element comment (joining what it needs)
//   QString commentValue(propertyId, pattern)      the comment a pattern on a comment field stands for
//   QString typeField()                            the field of the data point type
//   QString typesIn(field), typesNotIn(field)      the framework's alarm types, selected or left out
// The patterns come in the query's wildcard form (ValarchValueFilter / OracleValueFilter::appendPatternCondition).
//
// Threads: the thread that prepares the query.
// The fragments of one query kind; specialised next to each converter.
template <class Converter> struct FragmentsBRISOL;

template <class Converter> class CriteriaBRISOL
{
public:
    using Result = QueryCriteriaData::ConversionResult;
    using Fragments = FragmentsBRISOL<Converter>;

    static Result process(
        Converter& self, const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings)
    {
        using namespace PropertyIdBRISOL;
        const QString id = filter->getValueId();
        if (id == Application || id == DeviceType) {
            return self.processValueFilterDpName(filter, include, warnings);
        }
        if (id == Domain || id == Nature || id == Alias || id == Description || id == BrPanel) {
            return self.processValueFilterDpeComment(filter, include, warnings);
        }
        if (id == AlarmType) {
            return self.processValueFilterAlarmType(filter, include, warnings);
        }
        if (id == Master) {
            return self.processValueFilterMaster(filter, include, warnings);
        }
        if (id == TimeUTC || id == AlarmLevel || id == S) {
            return QueryCriteriaData::Skipped;
        }
        return QueryCriteriaData::NotHandled;
    }

    static bool isPattern(const QSharedPointer<ValueFilter>& filter)
    {
        return filter->getJsonTypeName() == ValueFilterStringPattern::jsonTypeName();
    }

    // Name parts: one LIKE clause per element name the pattern stands for. Whatever the query cannot express is
    // left to the filtering afterwards.
    static Result dpNamePattern(Converter& self, const QSharedPointer<ValueFilter>& filter, QStringList& warnings)
    {
        if (!isPatternFilter(self, filter)) {
            return QueryCriteriaData::Skipped;
        }
        const QString field = Fragments::dpNameField(self);
        if (field.isEmpty()) {
            return QueryCriteriaData::Skipped;
        }
        const QString id = filter->getValueId();
        return convertedOrSkipped(self.appendPatternCondition(field, filter, warnings,
            [&](const QString& pattern) { return Fragments::dpNameValues(self, id, pattern); }));
    }

    // Comment fields: one LIKE clause per pattern on the whole comment, the other fields left open.
    static Result commentPattern(Converter& self, const QSharedPointer<ValueFilter>& filter, QStringList& warnings)
    {
        if (!isPatternFilter(self, filter)) {
            return QueryCriteriaData::Skipped;
        }
        const QString field = Fragments::commentField(self);
        if (field.isEmpty()) {
            return QueryCriteriaData::Skipped;
        }
        const QString id = filter->getValueId();
        return convertedOrSkipped(self.appendPatternCondition(field, filter, warnings, [&](const QString& pattern) {
            const QString value = Fragments::commentValue(self, id, pattern);
            return value.isEmpty() ? QStringList() : QStringList { value };
        }));
    }

    // The alarm type of the framework's own alarm types comes from their device configuration, read only after the
    // query: those alarms are all selected (include) or kept (exclude), the others by their comment, and all are
    // filtered again once their late properties arrived. A comment condition that cannot be written leaves the
    // whole filter to that later filtering.
    static Result alarmType(
        Converter& self, const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings)
    {
        const Result result = self.processValueFilterDpeComment(filter, include, warnings);
        if (result == QueryCriteriaData::Skipped) {
            return QueryCriteriaData::NotConvertible;
        }
        if (result != QueryCriteriaData::Converted) {
            return result;
        }
        const QString field = Fragments::typeField(self);
        if (field.isEmpty()) {
            return QueryCriteriaData::Skipped;
        }
        self.m_includeCriteria << Fragments::typesNotIn(self, field);
        if (include) {
            const QString joined = self.m_includeCriteria.join(QStringLiteral(" AND "));
            self.m_includeCriteria
                = QStringList { QStringLiteral("(%1 OR (%2))").arg(Fragments::typesIn(self, field), joined) };
        }
        return QueryCriteriaData::ConvertedNeedsPostFiltering;
    }

    // The master comes only from the device configuration of the framework's alarm types.
    static Result master(Converter& self, bool include)
    {
        if (!include) {
            return QueryCriteriaData::NotConvertible;
        }
        const QString field = Fragments::typeField(self);
        if (field.isEmpty()) {
            return QueryCriteriaData::Skipped;
        }
        self.m_includeCriteria << Fragments::typesIn(self, field);
        return QueryCriteriaData::ConvertedNeedsPostFiltering;
    }

private:
    static bool isPatternFilter(const Converter& self, const QSharedPointer<ValueFilter>& filter)
    {
        if (filter.dynamicCast<ValueFilterStringPattern>().isNull()) {
            MSG_WARNING(&self) << "Cast to ValueFilterStringPattern returned NULL for filter of type "
                               << filter->getJsonTypeName();
            return false;
        }
        return true;
    }

    static Result convertedOrSkipped(Result result)
    {
        return result == QueryCriteriaData::Converted ? result : QueryCriteriaData::Skipped;
    }
};
