#include "OracleValueFilterBRISOL.h"

#include "AlarmInstance.h"
#include "MsgLoggingMessage.h"
#include "ParserMetaDataBRISOL.h"
#include "PropertiesSet.h"
#include "PropertyIdBRISOL.h"
#include "ValueFilterStringPattern.h"

namespace {

const QString oracleWildcardAny = QStringLiteral("%");
const QString elementNameKey = QStringLiteral("elementName");
const QString dpTypeNameKey = QStringLiteral("dpTypeName");
const QString commentKey = QStringLiteral("dpeCommentForBrisol");
const QString aliasKey = QStringLiteral("dpeAliasForBrisol");

// The text valid at the alarm's time; an open validity interval counts until the far future.
QString validAtAlarmTime(const QString& alias)
{
    return QStringLiteral("ah.element_id = %1.element_id and ah.ts between %1.valid_since and NVL(%1.valid_till, "
                          "to_timestamp('3099.12.31 23:59:59.999', 'YYYY.MM.DD HH24:MI:SS.FF3'))")
        .arg(alias);
}

PropertiesSet parseAliasFromArchive(
    const converterOracle::QueryItem&, const QVariant& value, const AlarmInstance& alarm)
{
    PropertiesSet result(alarm);
    const QString alias = value.toString();
    if (!alias.isEmpty()) {
        result.setProperty(PropertyIdBRISOL::Alias, alias, Qt::DisplayRole, true);
    }
    return result;
}

PropertiesSet parseDpNameFromArchive(const converterOracle::QueryItem&, const QVariant&, const AlarmInstance& alarm)
{
    PropertiesSet result(alarm);
    ParserMetaDataBRISOL::parseDpName(&alarm, alarm.getIdent().getFullName(Qt::DisplayRole).toString(), result, true);
    return result;
}

PropertiesSet parseCommentFromArchive(
    const converterOracle::QueryItem&, const QVariant& value, const AlarmInstance& alarm)
{
    PropertiesSet result(alarm);
    ParserMetaDataBRISOL::parseDpeComment(
        &alarm, value.toString(), ParserMetaDataBRISOL::isOvdAlarm(alarm), result, true);
    return result;
}

} // namespace

OracleValueFilterBRISOL::OracleValueFilterBRISOL(const OracleCriteriaData* data)
    : OracleValueFilter(data)
{
}

bool OracleValueFilterBRISOL::buildQueryItems(QString&)
{
    static const QString empty;
    m_alarmQueryItems << converterOracle::QueryItem(QStringLiteral("0"), empty, QStringLiteral("brisolDummyForDpName"),
        PropertyIdBRISOL::Application, &parseDpNameFromArchive, true);
    m_alarmExtraSources << ExtraSource(QStringLiteral("aliases_all"), QStringLiteral("brisolDpeAlias"),
        validAtAlarmTime(QStringLiteral("brisolDpeAlias")));
    m_alarmQueryItems << converterOracle::QueryItem(
        QStringLiteral("brisolDpeAlias.alias"), empty, aliasKey, aliasKey, &parseAliasFromArchive, false);
    addCommentSource();
    return true;
}

void OracleValueFilterBRISOL::addCommentSource()
{
    if (!findExistingFilterField(commentKey).isEmpty()) {
        return;
    }
    static const QString empty;
    m_alarmExtraSources << ExtraSource(QStringLiteral("comments_all"), QStringLiteral("brisolDpeComment"),
        validAtAlarmTime(QStringLiteral("brisolDpeComment")));
    m_alarmQueryItems << converterOracle::QueryItem(
        QStringLiteral("brisolDpeComment.comment_"), empty, commentKey, commentKey, &parseCommentFromArchive, false);
}

QueryCriteriaData::ConversionResult OracleValueFilterBRISOL::processValueFilter(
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

QueryCriteriaData::ConversionResult OracleValueFilterBRISOL::processValueFilterDpName(
    const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings)
{
    if (filter->getJsonTypeName() == ValueFilterStringPattern::jsonTypeName()) {
        return processValueFilterDpNameStringPattern(filter, include, warnings);
    }
    return Skipped;
}

QueryCriteriaData::ConversionResult OracleValueFilterBRISOL::processValueFilterDpeComment(
    const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings)
{
    if (filter->getJsonTypeName() == ValueFilterStringPattern::jsonTypeName()) {
        return processValueFilterDpeCommentStringPattern(filter, include, warnings);
    }
    return Skipped;
}

QueryCriteriaData::ConversionResult OracleValueFilterBRISOL::processValueFilterDpNameStringPattern(
    const QSharedPointer<ValueFilter>& filter, bool, QStringList& warnings)
{
    const auto pattern = filter.dynamicCast<ValueFilterStringPattern>();
    if (pattern.isNull()) {
        MSG_WARNING(this) << "Cast to ValueFilterStringPattern returned NULL for filter of type "
                          << filter->getJsonTypeName();
        return Skipped;
    }
    const QString field = findFilterField(elementNameKey);
    if (field.isEmpty()) {
        return Skipped;
    }
    QStringList clauses;
    QStringList newWarnings;
    QMap<QString, QVariant> newBinds;
    for (const QString& text : pattern->getStringPatterns()) {
        WildcardConversionResult wc = unixWildCardToOracleLike(field, text);
        if (!wc.ok) {
            return Skipped;
        }
        if (wc.pattern.isEmpty()) {
            continue;
        }
        const QStringList values
            = ParserMetaDataBRISOL::combineDpNameCriteriaOracle(this, filter->getValueId(), wc.pattern);
        for (const QString& value : values) {
            wc.parameterName = newParameterName(filter->getJsonTypeName());
            newBinds.insert(wc.parameterName, QVariant(value));
            clauses << buildLikeClause(field, filter, wc);
        }
        if (!values.isEmpty()) {
            addQueryWarning(wc.warnings, newWarnings);
        }
    }
    // Nothing of a filter that is skipped half-way may stay behind.
    for (auto bind = newBinds.constBegin(); bind != newBinds.constEnd(); ++bind) {
        m_bindParams.insert(bind.key(), bind.value());
    }
    addQueryWarning(newWarnings, warnings);
    if (!clauses.isEmpty()) {
        m_includeCriteria << QStringLiteral("(%1)").arg(clauses.join(QStringLiteral(" OR ")));
    }
    return Converted;
}

QueryCriteriaData::ConversionResult OracleValueFilterBRISOL::processValueFilterDpeCommentStringPattern(
    const QSharedPointer<ValueFilter>& filter, bool, QStringList& warnings)
{
    const auto pattern = filter.dynamicCast<ValueFilterStringPattern>();
    if (pattern.isNull()) {
        MSG_WARNING(this) << "Cast to ValueFilterStringPattern returned NULL for filter of type "
                          << filter->getJsonTypeName();
        return Skipped;
    }
    addCommentSource();
    const QString field = findFilterField(commentKey);
    if (field.isEmpty()) {
        return Skipped;
    }
    QStringList clauses;
    QStringList newWarnings;
    QMap<QString, QVariant> newBinds;
    for (const QString& text : pattern->getStringPatterns()) {
        WildcardConversionResult wc = unixWildCardToOracleLike(field, text);
        if (!wc.ok) {
            return Skipped;
        }
        if (wc.pattern.isEmpty()) {
            continue;
        }
        const QString value
            = ParserMetaDataBRISOL::combineCommentCriteria(this, filter->getValueId(), wc.pattern, oracleWildcardAny);
        if (value.isEmpty()) {
            continue;
        }
        wc.parameterName = newParameterName(filter->getJsonTypeName());
        newBinds.insert(wc.parameterName, QVariant(value));
        clauses << buildLikeClause(field, filter, wc);
        addQueryWarning(wc.warnings, newWarnings);
    }
    for (auto bind = newBinds.constBegin(); bind != newBinds.constEnd(); ++bind) {
        m_bindParams.insert(bind.key(), bind.value());
    }
    addQueryWarning(newWarnings, warnings);
    if (!clauses.isEmpty()) {
        m_includeCriteria << QStringLiteral("(%1)").arg(clauses.join(QStringLiteral(" OR ")));
    }
    return Converted;
}

QueryCriteriaData::ConversionResult OracleValueFilterBRISOL::processValueFilterAlarmType(
    const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings)
{
    const ConversionResult result = processValueFilterDpeComment(filter, include, warnings);
    if (result != Converted) {
        return result;
    }
    const QString field = findFilterField(dpTypeNameKey);
    if (field.isEmpty()) {
        return Skipped;
    }
    m_includeCriteria << QStringLiteral("( NOT (%1 IN ('OVD_AnalogAlarm', 'OVD_DigitalAlarm')))").arg(field);
    if (include) {
        const QString joined = m_includeCriteria.join(QStringLiteral(" AND "));
        m_includeCriteria = QStringList {
            QStringLiteral("((%1 IN ('OVD_AnalogAlarm', 'OVD_DigitalAlarm')) OR (%2))").arg(field, joined)
        };
    }
    return ConvertedNeedsPostFiltering;
}

QueryCriteriaData::ConversionResult OracleValueFilterBRISOL::processValueFilterMaster(
    const QSharedPointer<ValueFilter>&, bool include, QStringList&)
{
    if (!include) {
        return NotConvertible;
    }
    const QString field = findFilterField(dpTypeNameKey);
    if (field.isEmpty()) {
        return Skipped;
    }
    m_includeCriteria << QStringLiteral("(%1 IN ('OVD_AnalogAlarm', 'OVD_DigitalAlarm'))").arg(field);
    return ConvertedNeedsPostFiltering;
}
