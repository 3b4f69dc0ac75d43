#include "ValarchValueFilterBRISOL.h"

#include "MsgLoggingMessage.h"
#include "ParserMetaDataBRISOL.h"
#include "PropertyIdBRISOL.h"
#include "ValueFilterStringPattern.h"

namespace {

const QString pattern_DP = QStringLiteral("(%1 LIKE \"%2\")");
const QString pattern_COMMENT = QStringLiteral("(_COMMENT LIKE \"%1\")");
const QString valarchWildcardAny = QStringLiteral("*");

// The pattern filter when the query can express it: match case, no double quote or NUL in any pattern.
QSharedPointer<ValueFilterStringPattern> usablePattern(const MsgLoggingProducer* producer,
    const QSharedPointer<ValueFilter>& filter, QueryCriteriaData::ConversionResult& result)
{
    result = QueryCriteriaData::Skipped;
    const auto pattern = filter.dynamicCast<ValueFilterStringPattern>();
    if (pattern.isNull()) {
        MSG_WARNING(producer) << "Cast to ValueFilterStringPattern returned NULL for filter of type "
                              << filter->getJsonTypeName();
        return {};
    }
    if (!pattern->isMatchCase()) {
        return {};
    }
    // No escape for '"' in the alert query; a NUL would cut the zero-terminated query text.
    for (const QString& text : pattern->getStringPatterns()) {
        if (text.contains(QLatin1Char('"')) || text.contains(QChar(QChar::Null))) {
            return {};
        }
    }
    return pattern;
}

} // namespace

ValarchValueFilterBRISOL::ValarchValueFilterBRISOL(const ValarchCriteriaData* data)
    : ValarchValueFilter(data)
{
}

QueryCriteriaData::ConversionResult ValarchValueFilterBRISOL::processValueFilter(
    const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings)
{
    using namespace PropertyIdBRISOL;
    const QString id = filter->getValueId();
    if (id == Application || id == DeviceType) {
        return processValueFilterDpName(filter, include, warnings);
    }
    if (id == Domain || id == Nature || id == Alias || id == Description || id == BrPanel) {
        return processValueFilterDpeComment(filter, include, warnings);
    }
    if (id == AlarmType) {
        return processValueFilterAlarmType(filter, include, warnings);
    }
    if (id == Master) {
        return processValueFilterMaster(filter, include, warnings);
    }
    if (id == TimeUTC || id == AlarmLevel || id == S) {
        return Skipped;
    }
    return NotHandled;
}

QueryCriteriaData::ConversionResult ValarchValueFilterBRISOL::processValueFilterDpName(
    const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings)
{
    if (filter->getJsonTypeName() == ValueFilterStringPattern::jsonTypeName()) {
        return processValueFilterDpNameStringPattern(filter, include, warnings);
    }
    return Skipped;
}

QueryCriteriaData::ConversionResult ValarchValueFilterBRISOL::processValueFilterDpeComment(
    const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings)
{
    if (filter->getJsonTypeName() == ValueFilterStringPattern::jsonTypeName()) {
        return processValueFilterDpeCommentStringPattern(filter, include, warnings);
    }
    return Skipped;
}

QueryCriteriaData::ConversionResult ValarchValueFilterBRISOL::processValueFilterDpNameStringPattern(
    const QSharedPointer<ValueFilter>& filter, bool, QStringList&)
{
    ConversionResult result = Skipped;
    const auto pattern = usablePattern(this, filter, result);
    if (pattern.isNull()) {
        return result;
    }
    if (findFilterField(ValarchCriteriaData::_DP).isEmpty()) {
        return Skipped;
    }
    QStringList clauses;
    for (const QString& text : pattern->getStringPatterns()) {
        if (text.isEmpty()) {
            continue;
        }
        const QStringList values = ParserMetaDataBRISOL::combineDpNameCriteriaValarch(this, filter->getValueId(), text);
        for (const QString& value : values) {
            clauses << pattern_DP.arg(ValarchCriteriaData::_DP, value);
        }
    }
    if (!clauses.isEmpty()) {
        m_includeCriteria << QStringLiteral("(%1)").arg(clauses.join(QStringLiteral(" OR ")));
    }
    return Converted;
}

QueryCriteriaData::ConversionResult ValarchValueFilterBRISOL::processValueFilterDpeCommentStringPattern(
    const QSharedPointer<ValueFilter>& filter, bool, QStringList&)
{
    ConversionResult result = Skipped;
    const auto pattern = usablePattern(this, filter, result);
    if (pattern.isNull()) {
        return result;
    }
    QStringList clauses;
    for (const QString& text : pattern->getStringPatterns()) {
        if (text.isEmpty()) {
            continue;
        }
        const QString value
            = ParserMetaDataBRISOL::combineCommentCriteria(this, filter->getValueId(), text, valarchWildcardAny);
        if (!value.isEmpty()) {
            clauses << pattern_COMMENT.arg(value);
        }
    }
    if (!clauses.isEmpty()) {
        m_includeCriteria << QStringLiteral("(%1)").arg(clauses.join(QStringLiteral(" OR ")));
    }
    return Converted;
}

QueryCriteriaData::ConversionResult ValarchValueFilterBRISOL::processValueFilterAlarmType(
    const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings)
{
    const ConversionResult result = processValueFilterDpeComment(filter, include, warnings);
    if (result == Skipped) {
        return NotConvertible;
    }
    if (result != Converted) {
        return result;
    }
    m_includeCriteria << QStringLiteral("((_DPT != \"OVD_AnalogAlarm\") AND (_DPT != \"OVD_DigitalAlarm\"))");
    if (include) {
        const QString joined = m_includeCriteria.join(QStringLiteral(" AND "));
        m_includeCriteria = QStringList {
            QStringLiteral("((_DPT IN (\"OVD_AnalogAlarm\", \"OVD_DigitalAlarm\")) OR (%1))").arg(joined)
        };
    }
    return ConvertedNeedsPostFiltering;
}

QueryCriteriaData::ConversionResult ValarchValueFilterBRISOL::processValueFilterMaster(
    const QSharedPointer<ValueFilter>&, bool include, QStringList&)
{
    if (!include) {
        return NotConvertible;
    }
    m_includeCriteria << QStringLiteral("(_DPT IN (\"OVD_AnalogAlarm\", \"OVD_DigitalAlarm\"))");
    return ConvertedNeedsPostFiltering;
}
