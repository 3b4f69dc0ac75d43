/*
 * Splits BRISOL device names and element comments into properties and, in the other direction,
 * builds search patterns that fix one field and leave the rest open. Reading and building rely on
 * the same field positions, so a layout change has to be made in both. Input that does not fit is
 * logged and yields no result instead of a partial one. No call depends on an earlier one.
 */
#include "ParserMetaDataBRISOL.h"

#include "AlarmInstance.h"
#include "MsgLoggingMessage.h"
#include "PropertiesSet.h"
#include "PropertyIdBRISOL.h"

namespace {

// Index of the data point type name among the pending row values of an Oracle archive alarm.
constexpr int oracleRowDpTypeNameIndex = 3;

// The first is a minimum, the second an exact count: a name may have further parts after the
// fourth, while a comment with a seventh field is rejected.
constexpr int dpNameFieldCount = 4;
constexpr int commentFieldCount = 6;

// Both archive converters write the same two type names into their type conditions. A type added
// in only one place would make the query and the row parsing disagree.
const QStringList& ovdAlarmDpTypes()
{
    static const QStringList types { QStringLiteral("OVD_AnalogAlarm"), QStringLiteral("OVD_DigitalAlarm") };
    return types;
}

} // namespace

bool ParserMetaDataBRISOL::isOvdAlarm(const AlarmInstance& alarm)
{
    QString typeName;
    if (alarm.getIdent().isValid()) {
        typeName = alarm.getIdent().getDpTypeName();
    } else {
        const QMap<int, QVariant>* pending = alarm.getPendingValues();
        if (pending == nullptr) {
            MSG_CRITICAL(&alarm) << "finalizeAlarm(): alarm has no pending values!!!";
            // Without values the alarm counts as not being one of the framework's types, so a
            // caller passing this on to parseDpeComment() gets the alarm type from the comment.
            return false;
        }
        // Relies on the type name staying at this position among the row's values. A missing entry
        // gives an empty name, and the result is then false.
        typeName = pending->value(oracleRowDpTypeNameIndex).toString();
    }
    return ovdAlarmDpTypes().contains(typeName);
}

void ParserMetaDataBRISOL::parseDpName(
    const MsgLoggingProducer* producer, const QString& name, PropertiesSet& target, bool old)
{
    // A system prefix stays in the first part and shifts nothing: "sys:br-x-APP-DEV-1" gives
    // "sys:br", "x", "APP", "DEV", "1", so APP is field 2 and DEV is field 3.
    const QStringList fields = name.split(QLatin1Char('-'));
    if (fields.size() < dpNameFieldCount) {
        MSG_INFO(producer) << "Wrong parameter count in DpName '" << name << "'. Expected " << dpNameFieldCount
                           << ", got " << fields.size();
        return;
    }
    target.setProperty(PropertyIdBRISOL::Application, fields.at(2), Qt::DisplayRole, old);
    target.setProperty(PropertyIdBRISOL::DeviceType, fields.at(3), Qt::DisplayRole, old);
}

void ParserMetaDataBRISOL::parseDpeComment(
    const MsgLoggingProducer* producer, const QString& comment, bool isOvdAlarm, PropertiesSet& target, bool old)
{
    // Empty fields are kept, so "D~N~~Text~~" still counts as six, with fields 2, 4 and 5 empty.
    const QStringList fields = comment.split(QLatin1Char('~'));
    if (fields.size() != commentFieldCount) {
        MSG_INFO(producer) << "Wrong parameter count in dpComment field for DP (" << comment << "). Expected "
                           << commentFieldCount << ", got " << fields.size();
        return;
    }
    // Fields 0 to 3 are set even when empty, which gives the property an empty text; only the
    // panel field is tested for content.
    target.setProperty(PropertyIdBRISOL::Domain, fields.at(0), Qt::DisplayRole, old);
    target.setProperty(PropertyIdBRISOL::Nature, fields.at(1), Qt::DisplayRole, old);
    target.setProperty(PropertyIdBRISOL::Alias, fields.at(2), Qt::DisplayRole, old);
    target.setProperty(PropertyIdBRISOL::Description, fields.at(3), Qt::DisplayRole, old);
    // The framework's alarm types take their alarm type from the device configuration.
    if (!isOvdAlarm) {
        target.setProperty(PropertyIdBRISOL::AlarmType, fields.at(4), Qt::DisplayRole, old);
    }
    if (!fields.at(5).isEmpty()) {
        target.setProperty(PropertyIdBRISOL::BrPanel, fields.at(5), Qt::DisplayRole, old);
        target.setProperty(PropertyIdBRISOL::S, QStringLiteral("S"), Qt::DisplayRole, old);
    }
}

// Picks the pair of templates for the property and puts the value into each. The value goes in
// unchanged, so wildcards it holds keep working as wildcards.
QStringList ParserMetaDataBRISOL::combineDpNameCriteria(const MsgLoggingProducer* producer, const QString& propertyId,
    const QString& value, const QString& brApplication, const QString& vyApplication, const QString& brType,
    const QString& vyType)
{
    if (propertyId == PropertyIdBRISOL::Application) {
        return { brApplication.arg(value), vyApplication.arg(value) };
    }
    if (propertyId == PropertyIdBRISOL::DeviceType) {
        return { brType.arg(value), vyType.arg(value) };
    }
    MSG_CRITICAL(producer) << "INTERNAL: unknown propertyID for part of DP name: " << propertyId;
    return QStringList();
}

QStringList ParserMetaDataBRISOL::combineDpNameCriteriaOracle(
    const MsgLoggingProducer* producer, const QString& propertyId, const QString& value)
{
    // arg() replaces only a % followed by a number, so the LIKE wildcards survive. Application
    // "PS1" gives "%:br-%-PS1-%-%" and "%:vy-%-PS1-%-%"; the leading "%:" covers the system name.
    return combineDpNameCriteria(producer, propertyId, value, QStringLiteral("%:br-%-%1-%-%"),
        QStringLiteral("%:vy-%-%1-%-%"), QStringLiteral("%:br-%-%-%1-%"), QStringLiteral("%:vy-%-%-%1-%"));
}

QStringList ParserMetaDataBRISOL::combineDpNameCriteriaValarch(
    const MsgLoggingProducer* producer, const QString& propertyId, const QString& value)
{
    // Device type "QF" gives "br-*-*-QF-*" and "vy-*-*-QF-*".
    return combineDpNameCriteria(producer, propertyId, value, QStringLiteral("br-*-%1-*-*"),
        QStringLiteral("vy-*-%1-*-*"), QStringLiteral("br-*-*-%1-*"), QStringLiteral("vy-*-*-%1-*"));
}

QString ParserMetaDataBRISOL::combineCommentCriteria(
    const MsgLoggingProducer* producer, const QString& propertyId, const QString& value, const QString& wildcard)
{
    // The order is the field order of the comment, so the index found is the field's position. It
    // must match the indices that parseDpeComment() reads.
    static const QStringList fieldIds { PropertyIdBRISOL::Domain, PropertyIdBRISOL::Nature, PropertyIdBRISOL::Alias,
        PropertyIdBRISOL::Description, PropertyIdBRISOL::AlarmType, PropertyIdBRISOL::BrPanel };
    const int index = fieldIds.indexOf(propertyId);
    if (index < 0) {
        MSG_CRITICAL(producer) << "INTERNAL: unknown propertyID for part of DPE comment: " << propertyId;
        return QString();
    }
    QStringList fields;
    // Alarm type "X" with wildcard "*" gives "*~*~*~*~X~*". The five separators hold the value in
    // its own field: in a comment of exactly six fields, no wildcard can reach across a "~",
    // provided the value has none itself.
    for (int i = 0; i < commentFieldCount; ++i) {
        fields << (i == index ? value : wildcard);
    }
    return fields.join(QLatin1Char('~'));
}
