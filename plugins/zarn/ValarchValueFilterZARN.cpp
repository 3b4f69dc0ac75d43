/*
 * Translates device type and scope filters into conditions of the alert query language. The route
 * is a round trip between this class and CriteriaZARN: the filter's id selects a member here, the
 * member passes the map or itself back, and the fragments below write the text. Type names are
 * written into the query as quoted strings, so a name that cannot be quoted decides whether the
 * device type filter is converted at all.
 */
#include "ValarchValueFilterZARN.h"

#include "AlertQueryText.h"
#include "CriteriaZARN.h"

namespace {

using ValarchCriteria = CriteriaZARN<ValarchValueFilterZARN>;

} // namespace

// The fragments in the alert query language.
template <> struct FragmentsZARN<ValarchValueFilterZARN>
{
    static QueryCriteriaData::ConversionResult appendTypeCondition(
        ValarchValueFilterZARN& self, const QStringList& dpTypes)
    {
        // The names are gathered here first and m_includeCriteria is touched only after the loop,
        // so a Skipped result leaves no partial condition behind.
        QStringList items;
        for (const QString& dpType : dpTypes) {
            // A name that cannot be quoted (a '"' or a NUL) cannot be left out either: that would drop (include) or
            // keep (exclude) its type's alarms against the filter, so the whole filter is left to the final filtering.
            QString item;
            if (!AlertQueryText::quotedString(dpType, item)) {
                MSG_WARNING(&self) << "data point type name " << dpType << " of device type "
                                   << self.m_deviceTypes.value(dpType)
                                   << " cannot be written into the query; device type filter left to filtering";
                return QueryCriteriaData::Skipped;
            }
            items.append(item);
        }
        // Reached with an empty list only when no type was accepted, since a name that fails to be
        // quoted has already returned. The constant 0 is false for every alarm.
        if (items.isEmpty()) {
            self.m_includeCriteria.append(QStringLiteral("(0)"));
            return QueryCriteriaData::Converted;
        }
        // Types Pump and Valve give (_DPT IN ("Pump","Valve")). The keyword is fixed, so no field
        // lookup is needed here.
        self.m_includeCriteria.append(QStringLiteral("(_DPT IN (%1))").arg(items.join(QLatin1Char(','))));
        return QueryCriteriaData::Converted;
    }

    // Each range is spelled as two comparisons with both ends included: 89 is still local, 90 is
    // already global, and 256 is in neither. The default branch serves LocalGlobal, which is
    // priority 1 alone.
    static QString scopeCondition(const QString& field, int scope)
    {
        switch (scope) {
        case ValarchCriteria::Local:
            return QStringLiteral(
                "(((%1 >= 40) AND (%1 <= 49)) OR ((%1 >= 60) AND (%1 <= 69)) OR ((%1 >= 80) AND (%1 <= 89)))")
                .arg(field);
        case ValarchCriteria::Global:
            return QStringLiteral(
                "(((%1 >= 50) AND (%1 <= 59)) OR ((%1 >= 70) AND (%1 <= 79)) OR ((%1 >= 90) AND (%1 <= 255)))")
                .arg(field);
        default:
            return QStringLiteral("(%1 = 1)").arg(field);
        }
    }
};

ValarchValueFilterZARN::ValarchValueFilterZARN(
    const ValarchCriteriaData* data, const QMap<QString, QString>& deviceTypes)
    : ValarchValueFilter(data)
    , m_deviceTypes(deviceTypes)
{
}

ValarchValueFilterZARN::~ValarchValueFilterZARN() = default;

// The include flag plays no part in the wording of the condition; warnings is handed on to the
// member chosen by the filter's id.
QueryCriteriaData::ConversionResult ValarchValueFilterZARN::processValueFilter(
    const QSharedPointer<ValueFilter>& filter, bool, QStringList& warnings)
{
    return ValarchCriteria::process(*this, filter, warnings);
}

// Adds the one thing CriteriaZARN lacks, the device-type map, whose keys become the names in the
// condition.
QueryCriteriaData::ConversionResult ValarchValueFilterZARN::processValueFilterDeviceType(
    const QSharedPointer<ValueFilter>& filter, QStringList&)
{
    return ValarchCriteria::deviceType(*this, filter, m_deviceTypes);
}

QueryCriteriaData::ConversionResult ValarchValueFilterZARN::processValueFilterScope(
    const QSharedPointer<ValueFilter>& filter, QStringList& warnings)
{
    return ValarchCriteria::scope(*this, filter, warnings);
}

// Last stop for a scope filter: the selected text is mapped to a scope, and an unexpected text or
// a missing priority field yields Skipped.
QueryCriteriaData::ConversionResult ValarchValueFilterZARN::processValueFilterScopeSingleValue(
    const QSharedPointer<ValueFilter>& filter, QStringList&)
{
    return ValarchCriteria::scopeValue(*this, filter);
}
