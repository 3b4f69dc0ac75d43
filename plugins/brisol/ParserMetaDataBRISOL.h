#pragma once

#include <QString>
#include <QStringList>

class AlarmInstance;
class MsgLoggingProducer;
class PropertiesSet;

// The one place that knows the BRISOL layouts: the device data point name ("br-<x>-<application>-<device type>-...",
// fields split on "-") and the element comment (six fields split on "~": domain, nature, alias, description, alarm
// type, panel). Reads them into properties and builds the match patterns of the archive criteria converters.
// Static operations only; the producer argument is only where messages go. UI thread (and Oracle row conversion,
// which runs in the thread that converts the rows); no state but a constant list.
class ParserMetaDataBRISOL
{
public:
    ParserMetaDataBRISOL() = delete;

    // The alarm's data point type is one of the framework's alarm types "OVD_AnalogAlarm", "OVD_DigitalAlarm".
    // An Oracle row not finished yet is judged by its pending type-name column.
    static bool isOvdAlarm(const AlarmInstance& alarm);

    // Sets "application" (field 2) and "deviceType" (field 3) of the name; nothing (Info) below four fields.
    static void parseDpName(const MsgLoggingProducer* producer, const QString& name, PropertiesSet& target, bool old);
    // Sets the six comment fields; "alarmType" only for other than framework alarm types, "brPanel" and "s" only
    // with a panel. Nothing (Info) when the comment has not exactly six fields.
    static void parseDpeComment(
        const MsgLoggingProducer* producer, const QString& comment, bool isOvdAlarm, PropertiesSet& target, bool old);

    // LIKE patterns of the full element name ("%:br-..." first, then "%:vy-...") with value in the application or
    // device-type field; empty (Critical) for another property.
    static QStringList combineDpNameCriteriaOracle(
        const MsgLoggingProducer* producer, const QString& propertyId, const QString& value);
    // The same for the value-archive query: "*" wildcards, no system part.
    static QStringList combineDpNameCriteriaValarch(
        const MsgLoggingProducer* producer, const QString& propertyId, const QString& value);
    // The six comment fields joined with "~": value in the property's field, wildcard in the others; empty
    // (Critical) for a property that is not a comment field.
    static QString combineCommentCriteria(
        const MsgLoggingProducer* producer, const QString& propertyId, const QString& value, const QString& wildcard);

private:
    static QStringList combineDpNameCriteria(const MsgLoggingProducer* producer, const QString& propertyId,
        const QString& value, const QString& brApplication, const QString& vyApplication, const QString& brType,
        const QString& vyType);
};
