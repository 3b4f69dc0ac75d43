/*
 * Translates filters on BRISOL properties into conditions of the alert query language. The methods
 * pass their work to the same CriteriaBRISOL template as the Oracle converter, so the rules are
 * shared and only the query text differs; that text comes from the FragmentsBRISOL specialization
 * here. No tables, columns or row parsers are added, as the conditions use fields that the query
 * language already has.
 */
#include "ValarchValueFilterBRISOL.h"

#include "CriteriaBRISOL.h"
#include "ParserMetaDataBRISOL.h"

namespace {

using ValarchCriteria = CriteriaBRISOL<ValarchValueFilterBRISOL>;

// Wildcard of the alert query language, the counterpart of "%" in the Oracle patterns.
const QString valarchWildcardAny = QStringLiteral("*");

} // namespace

// The fragments in the alert query language.
template <> struct FragmentsBRISOL<ValarchValueFilterBRISOL>
{
    static QString dpNameField(ValarchValueFilterBRISOL& self)
    {
        // The field is the query language's own; looking it up only has to succeed.
        return self.findFilterField(ValarchCriteriaData::_DP).isEmpty() ? QString() : ValarchCriteriaData::_DP;
    }

    static QStringList dpNameValues(
        const ValarchValueFilterBRISOL& self, const QString& propertyId, const QString& pattern)
    {
        return ParserMetaDataBRISOL::combineDpNameCriteriaValarch(&self, propertyId, pattern);
    }

    // Needs neither a lookup nor a join, unlike the Oracle counterpart, so the converter is not
    // used.
    static QString commentField(ValarchValueFilterBRISOL&) { return ValarchCriteriaData::_COMMENT; }

    // Domain "D1" gives "D1~*~*~*~*~*".
    static QString commentValue(const ValarchValueFilterBRISOL& self, const QString& propertyId, const QString& pattern)
    {
        return ParserMetaDataBRISOL::combineCommentCriteria(&self, propertyId, pattern, valarchWildcardAny);
    }

    static QString typeField(ValarchValueFilterBRISOL&) { return QStringLiteral("_DPT"); }

    // String literals take double quotes in this language, where the SQL version has single ones.
    static QString typesIn(const ValarchValueFilterBRISOL&, const QString& field)
    {
        return QStringLiteral("(%1 IN (\"OVD_AnalogAlarm\", \"OVD_DigitalAlarm\"))").arg(field);
    }

    // The two inequalities need AND: no type equals both names, so with OR the condition would
    // hold for every type. arg() fills both %1 with the field.
    static QString typesNotIn(const ValarchValueFilterBRISOL&, const QString& field)
    {
        return QStringLiteral("((%1 != \"OVD_AnalogAlarm\") AND (%1 != \"OVD_DigitalAlarm\"))").arg(field);
    }
};

// The FragmentsBRISOL specialization has to stay above the methods below, because C++ requires an
// explicit specialization to be declared before the first use that would instantiate the template.
ValarchValueFilterBRISOL::ValarchValueFilterBRISOL(const ValarchCriteriaData* data)
    : ValarchValueFilter(data)
{
}

QueryCriteriaData::ConversionResult ValarchValueFilterBRISOL::processValueFilter(
    const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings)
{
    return ValarchCriteria::process(*this, filter, include, warnings);
}

// Anything but a string pattern is reported as Skipped and adds no condition to the query.
QueryCriteriaData::ConversionResult ValarchValueFilterBRISOL::processValueFilterDpName(
    const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings)
{
    return ValarchCriteria::isPattern(filter) ? processValueFilterDpNameStringPattern(filter, include, warnings)
                                              : Skipped;
}

QueryCriteriaData::ConversionResult ValarchValueFilterBRISOL::processValueFilterDpeComment(
    const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings)
{
    return ValarchCriteria::isPattern(filter) ? processValueFilterDpeCommentStringPattern(filter, include, warnings)
                                              : Skipped;
}

QueryCriteriaData::ConversionResult ValarchValueFilterBRISOL::processValueFilterDpNameStringPattern(
    const QSharedPointer<ValueFilter>& filter, bool, QStringList& warnings)
{
    return ValarchCriteria::dpNamePattern(*this, filter, warnings);
}

// include is not passed on, so the condition built from the pattern cannot depend on it.
QueryCriteriaData::ConversionResult ValarchValueFilterBRISOL::processValueFilterDpeCommentStringPattern(
    const QSharedPointer<ValueFilter>& filter, bool, QStringList& warnings)
{
    return ValarchCriteria::commentPattern(*this, filter, warnings);
}

// Unlike the pattern methods, this one passes include on, which lets the template choose between
// typesIn() and typesNotIn().
QueryCriteriaData::ConversionResult ValarchValueFilterBRISOL::processValueFilterAlarmType(
    const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings)
{
    return ValarchCriteria::alarmType(*this, filter, include, warnings);
}

// Depends on include alone; the filter's content is not looked at.
QueryCriteriaData::ConversionResult ValarchValueFilterBRISOL::processValueFilterMaster(
    const QSharedPointer<ValueFilter>&, bool include, QStringList&)
{
    return ValarchCriteria::master(*this, include);
}
