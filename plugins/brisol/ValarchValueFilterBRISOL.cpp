#include "ValarchValueFilterBRISOL.h"

#include "CriteriaBRISOL.h"
#include "ParserMetaDataBRISOL.h"

namespace {

using ValarchCriteria = CriteriaBRISOL<ValarchValueFilterBRISOL>;

const QString valarchWildcardAny = QStringLiteral("*");

} // namespace

ValarchValueFilterBRISOL::ValarchValueFilterBRISOL(const ValarchCriteriaData* data)
    : ValarchValueFilter(data)
{
}

QueryCriteriaData::ConversionResult ValarchValueFilterBRISOL::processValueFilter(
    const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings)
{
    return ValarchCriteria::process(*this, filter, include, warnings);
}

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

QueryCriteriaData::ConversionResult ValarchValueFilterBRISOL::processValueFilterDpeCommentStringPattern(
    const QSharedPointer<ValueFilter>& filter, bool, QStringList& warnings)
{
    return ValarchCriteria::commentPattern(*this, filter, warnings);
}

QueryCriteriaData::ConversionResult ValarchValueFilterBRISOL::processValueFilterAlarmType(
    const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings)
{
    return ValarchCriteria::alarmType(*this, filter, include, warnings);
}

QueryCriteriaData::ConversionResult ValarchValueFilterBRISOL::processValueFilterMaster(
    const QSharedPointer<ValueFilter>&, bool include, QStringList&)
{
    return ValarchCriteria::master(*this, include);
}

QString ValarchValueFilterBRISOL::dpNameField()
{
    // The field is the query language's own; looking it up only has to succeed.
    return findFilterField(ValarchCriteriaData::_DP).isEmpty() ? QString() : ValarchCriteriaData::_DP;
}

QStringList ValarchValueFilterBRISOL::dpNameValues(const QString& propertyId, const QString& pattern) const
{
    return ParserMetaDataBRISOL::combineDpNameCriteriaValarch(this, propertyId, pattern);
}

QString ValarchValueFilterBRISOL::commentField()
{
    return ValarchCriteriaData::_COMMENT;
}

QString ValarchValueFilterBRISOL::commentValue(const QString& propertyId, const QString& pattern) const
{
    return ParserMetaDataBRISOL::combineCommentCriteria(this, propertyId, pattern, valarchWildcardAny);
}

QString ValarchValueFilterBRISOL::typeField()
{
    return QStringLiteral("_DPT");
}

QString ValarchValueFilterBRISOL::typesIn(const QString& field) const
{
    return QStringLiteral("(%1 IN (\"OVD_AnalogAlarm\", \"OVD_DigitalAlarm\"))").arg(field);
}

QString ValarchValueFilterBRISOL::typesNotIn(const QString& field) const
{
    return QStringLiteral("((%1 != \"OVD_AnalogAlarm\") AND (%1 != \"OVD_DigitalAlarm\"))").arg(field);
}
