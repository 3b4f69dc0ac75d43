/*
 * Turns rows of the Oracle archive query into alarms in two passes. parseQueryResultRow builds the
 * alarm from the fixed columns, converts the ordinary item columns at once and stores the others
 * as pending values under their column index. finalizeAlarm later takes the identity from those
 * pending values, converts the deferred columns and clears them. Both passes use convertInto,
 * which writes straight into the alarm for the conversions of this unit and copies a returned
 * property set for others. Both need the same item list, since a column index is also an item
 * index.
 */
#include "converterOracle.h"

#include "AlarmIdent.h"
#include "AlarmInstance.h"
#include "DateTimeText.h"
#include "PropertiesSet.h"
#include "PropertyId.h"

#include <CharString.h>
#include <DpIdentifier.h>

#include <QSqlQuery>
#include <QVariant>

namespace converterOracle {

namespace {

const QString& yesText()
{
    static const QString text = QStringLiteral("Yes");
    return text;
}

const QString& noText()
{
    static const QString text = QStringLiteral("No");
    return text;
}

const QString& cameText()
{
    static const QString text = QStringLiteral("CAME");
    return text;
}

const QString& wentText()
{
    static const QString text = QStringLiteral("WENT");
    return text;
}

const QString& emptyQuoted()
{
    static const QString text = QStringLiteral("''");
    return text;
}

const QString& nullQuoted()
{
    static const QString text = QStringLiteral("'<null>'");
    return text;
}

const QString& languageSeparator()
{
    static const QString text = QStringLiteral("','");
    return text;
}

// The archive writes a missing text in one of these forms.
bool isNoText(const QString& text)
{
    return text.isEmpty() || text == emptyQuoted() || text == nullQuoted();
}

PropertiesSet newProperties(const AlarmInstance& alarm)
{
    return PropertiesSet(&alarm, alarm.getSourceMode());
}

void logConversion(const char* name, const QueryItem& item, const QVariant& raw, const AlarmInstance& alarm)
{
    MSG_DEBUG(&alarm) << name << "() for (" << item.selectExpression << " -> " << item.propertyId << "), value "
                      << raw.toString();
}

} // namespace

QString oraTimeToChar(const char* column)
{
    return QStringLiteral("to_char(%1, '%2')").arg(QLatin1String(column), getOraTimeFmt());
}

// Together with getQtTimeFmt and the pattern in parseCanonicalUtc this describes one layout of 23
// characters. A change to one has to be made in all three, or the selected times no longer parse.
const QString& getOraTimeFmt()
{
    static const QString format = QStringLiteral("YYYY.MM.DD HH24:MI:SS.FF3");
    return format;
}

const QString& getQtTimeFmt()
{
    static const QString format = QStringLiteral("yyyy.MM.dd HH:mm:ss.zzz");
    return format;
}

namespace {

// The UTC date-time of a text in exactly the form the archive query selects ("2020.01.02 03:04:05.678"), read digit
// by digit; an invalid date-time for any other text, which Qt's parser then reads. Qt's parser interprets the format
// text for every row and was most of the runner's time.
QDateTime parseCanonicalUtc(const QString& text)
{
    // A d stands for one digit, another character for itself. sizeof counts the closing zero too,
    // so 24 - 1 gives the length of 23.
    static const char pattern[] = "dddd.dd.dd dd:dd:dd.ddd";
    const int length = int(sizeof(pattern)) - 1;
    if (text.size() != length) {
        return QDateTime();
    }
    const QChar* chars = text.constData();
    // Seven numbers with six separators between them, so field ends at 6 and stays inside the
    // array. "2020.01.02 03:04:05.678" gives 2020, 1, 2, 3, 4, 5 and 678.
    int fields[7] = {};
    int field = 0;
    for (int i = 0; i < length; ++i) {
        const ushort c = chars[i].unicode();
        if (pattern[i] == 'd') {
            if (c < '0' || c > '9') {
                return QDateTime();
            }
            fields[field] = fields[field] * 10 + (c - '0');
        } else if (c != ushort(pattern[i])) {
            return QDateTime();
        } else {
            ++field;
        }
    }
    const QDate date(fields[0], fields[1], fields[2]);
    const QTime time(fields[3], fields[4], fields[5], fields[6]);
    // Digits in the right places can still name no real time, such as month 13 or hour 24.
    if (!date.isValid() || !time.isValid()) {
        return QDateTime();
    }
    return QDateTime(date, time, Qt::UTC);
}

} // namespace

QDateTime parseOraTime(const QString& text)
{
    if (text.isEmpty()) {
        // A missing time (NULL); Qt's parser gives the null date-time too, after setting itself up.
        return QDateTime();
    }
    const QDateTime canonical = parseCanonicalUtc(text);
    if (canonical.isValid()) {
        return canonical.toLocalTime();
    }
    QDateTime time = QDateTime::fromString(text, getQtTimeFmt());
    if (!time.isValid()) {
        return time;
    }
    // fromString took the digits as local time. setTimeSpec only relabels them as UTC, and
    // toLocalTime then shifts them: one hour ahead of UTC, 03:04 becomes 04:04.
    time.setTimeSpec(Qt::UTC);
    return time.toLocalTime();
}

DpIdentifier decodeElementId(qint64 elementId, int detail, int dpTypeId)
{
    const quint64 e = static_cast<quint64>(elementId);
    // The system number is split: its high byte sits in bits 56 to 63, its low byte in bits 0 to
    // 7. Between them lie dp in bits 24 to 55 and element in bits 8 to 23. So 0x0100000005000201
    // gives system 0x0101 = 257, dp 5 and element 2.
    const SystemNumType system = static_cast<SystemNumType>((((e >> 56) & 0xFF) << 8) | (e & 0xFF));
    const DpIdType dp = static_cast<DpIdType>((e >> 24) & 0xFFFFFFFFu);
    const DpElementId element = static_cast<DpElementId>((e >> 8) & 0xFFFF);
    return DpIdentifier(system, dp, element, DpIdentifier::ConfigAlertHdl, static_cast<DpDetailNrType>(detail), 0,
        static_cast<DpTypeId>(dpTypeId));
}

namespace {

// The conversions write into a property set: a new one for the exported functions, the alarm itself for the row
// parser, which so makes no set per column.
void applyInt(const QueryItem& item, const QVariant& raw, const AlarmInstance& alarm, PropertiesSet& into)
{
    logConversion("intFromRaw", item, raw, alarm);
    bool ok = false;
    const int value = raw.toInt(&ok);
    // A value that is no int leaves the property unset, so it cannot be mistaken for a real 0.
    if (ok) {
        into.setProperty(item.propertyId, value, Qt::DisplayRole, false);
    } else {
        MSG_WARNING(&alarm) << "intFromRaw() for (" << item.selectExpression << " -> " << item.propertyId
                            << "): conversion to int failed for " << raw.toString();
    }
}

void applyAckState(const QueryItem& item, const QVariant& raw, const AlarmInstance& alarm, PropertiesSet& into)
{
    logConversion("ackStateFromRaw", item, raw, alarm);
    // A number other than 0 shows as Yes, while the number itself stays readable under EditRole: 2
    // gives Yes and 2. A value that does not convert counts as 0 and so as No.
    const int value = raw.toInt();
    into.setProperty(item.propertyId, value != 0 ? yesText() : noText(), Qt::DisplayRole, false);
    into.setProperty(item.propertyId, value, Qt::EditRole, false);
}

void applyAlarmDir(const QueryItem& item, const QVariant& raw, const AlarmInstance& alarm, PropertiesSet& into)
{
    logConversion("alarmDirFromRaw", item, raw, alarm);
    const bool came = raw.toBool();
    into.setProperty(item.propertyId, came ? cameText() : wentText(), Qt::DisplayRole, false);
    into.setProperty(item.propertyId, came, Qt::EditRole, false);
}

void applyBool(const QueryItem& item, const QVariant& raw, const AlarmInstance& alarm, PropertiesSet& into)
{
    logConversion("boolFromRaw", item, raw, alarm);
    into.setProperty(item.propertyId, raw.toBool(), Qt::DisplayRole, false);
}

void applyString(const QueryItem& item, const QVariant& raw, const AlarmInstance& alarm, PropertiesSet& into)
{
    logConversion("stringFromRaw", item, raw, alarm);
    const QString text = raw.toString();
    if (!isNoText(text)) {
        into.setProperty(item.propertyId, text, Qt::DisplayRole, false);
    }
}

void applyLangString(const QueryItem& item, const QVariant& raw, const AlarmInstance& alarm, PropertiesSet& into)
{
    logConversion("langStringFromRaw", item, raw, alarm);
    QString text = raw.toString();
    if (isNoText(text)) {
        return;
    }
    // Each language's text is quoted, the texts separated by commas: keep the first language.
    text = text.trimmed();
    // Takes off the outermost quotes: 'Pump','Pumpe' becomes Pump','Pumpe, and the cut at the
    // separator, found at position 4, leaves Pump.
    text = text.mid(1, text.size() - 2);
    // Reached by a text such as '' with blanks around it, which isNoText does not match before the
    // trim.
    if (text.isEmpty()) {
        return;
    }
    // A separator at 0 means that the first language is empty; the property then gets an empty
    // text and no other language stands in.
    const int separator = text.indexOf(languageSeparator());
    if (separator >= 0) {
        text = text.left(separator);
    }
    into.setProperty(item.propertyId, text, Qt::DisplayRole, false);
}

void applyTime(const QueryItem& item, const QVariant& raw, const AlarmInstance& alarm, PropertiesSet& into)
{
    logConversion("timeFromRaw", item, raw, alarm);
    const QString text = raw.toString();
    // The seconds of the UTC form where there is one: the local form would convert back through the C library.
    const QDateTime utc = parseCanonicalUtc(text);
    const QDateTime time = utc.isValid() ? utc.toLocalTime() : parseOraTime(text);
    // Times up to 1970-01-01 00:00:00 UTC count as no time and leave the property unset. Whole
    // seconds are compared, so half a second later still gives 0 and is dropped too.
    if ((utc.isValid() ? utc : time).toSecsSinceEpoch() <= 0) {
        return;
    }
    into.setProperty(item.propertyId, time, Qt::EditRole, false);
    if (time.isValid()) {
        into.setProperty(item.propertyId, DateTimeText::format(time), Qt::DisplayRole, false);
    }
}

using Apply = void (*)(const QueryItem& item, const QVariant& raw, const AlarmInstance& alarm, PropertiesSet& into);

// The writing form of a conversion of this unit; null for any other (a plug-in's).
Apply applyOf(QueryItem::Conversion conversion)
{
    if (conversion == &intFromRaw) {
        return &applyInt;
    }
    if (conversion == &stringFromRaw) {
        return &applyString;
    }
    if (conversion == &langStringFromRaw) {
        return &applyLangString;
    }
    if (conversion == &timeFromRaw) {
        return &applyTime;
    }
    if (conversion == &alarmDirFromRaw) {
        return &applyAlarmDir;
    }
    if (conversion == &ackStateFromRaw) {
        return &applyAckState;
    }
    if (conversion == &boolFromRaw) {
        return &applyBool;
    }
    return nullptr;
}

// The properties of the item's conversion of raw, stored in the alarm.
void convertInto(AlarmInstance& alarm, const QueryItem& item, const QVariant& raw)
{
    if (const Apply apply = applyOf(item.conversion)) {
        // The alarm is both source and target, so an Apply function must not count on the alarm
        // staying unchanged once it has set a property.
        apply(item, raw, alarm, alarm);
    } else {
        // The conversion must not be null here; both callers test it first.
        alarm.copyProperties(item.conversion(item, raw, alarm));
    }
}

PropertiesSet converted(Apply apply, const QueryItem& item, const QVariant& raw, const AlarmInstance& alarm)
{
    PropertiesSet result = newProperties(alarm);
    apply(item, raw, alarm, result);
    return result;
}

} // namespace

QSharedPointer<AlarmInstance> parseQueryResultRow(
    const MsgLoggingProducer* producer, const QVector<QueryItem>& items, const QSqlQuery& query)
{
    // The query has to stand on a row already. The time is read first because it is part of the
    // alarm's identity: without it no alarm is made.
    const QString timeText = query.value(column::TimeStamp).toString();
    const QDateTime time = parseOraTime(timeText);
    if (!time.isValid()) {
        MSG_WARNING(producer) << "parseQueryResultRow(): invalid date+time resulted from " << timeText;
        return QSharedPointer<AlarmInstance>();
    }
    const AlarmIdent ident(time, query.value(column::Index).toInt(), query.value(column::DetailNo).toInt());
    auto alarm = QSharedPointer<AlarmInstance>::create(producer, ident, Constants::ArchiveOracle);
    // A value, about one property per column and the computed ones: allocated once.
    alarm->reserve(items.size());
    // The result is not used: with an unknown value type the alarm is still returned, only without
    // its value property.
    calculateDpeValue(query, alarm);
    for (int i : { column::DpeName, column::DptName, column::ElementId, column::DptId }) {
        alarm->addPendingValue(i, query.value(i));
    }
    for (int i = column::SpecMax + 1; i < items.size(); ++i) {
        const QueryItem& item = items.at(i);
        const QVariant raw = query.value(i);
        // A column without a conversion is kept as well; finalizeAlarm reports it as unexpected
        // and converts nothing for it.
        if (item.deferred || !item.conversion) {
            alarm->addPendingValue(i, raw);
        } else {
            convertInto(*alarm, item, raw);
        }
    }
    return alarm;
}

bool calculateDpeValue(const QSqlQuery& query, const QSharedPointer<AlarmInstance>& alarm)
{
    const int type = query.value(column::ValueType).toInt();
    // Kept as text so that each case parses the digits for its own type. A detour through double
    // would turn the 64-bit 9007199254740993 into 9007199254740992. A text that does not parse
    // gives 0 in the numeric cases.
    const QString number = query.value(column::ValueNumber).toString();
    const QString& id = PropertyId::Value;
    switch (type) {
    case 0x30000: {
        const QDateTime time = parseOraTime(query.value(column::ValueTime).toString());
        if (time.isValid()) {
            alarm->setProperty(id, time, Qt::EditRole, false);
            alarm->setProperty(id, DateTimeText::format(time), Qt::DisplayRole, false);
        }
        // True says that the type is known, even if the time was not valid and no value was set.
        // Unlike in applyTime, dates before 1970 are kept.
        return true;
    }
    case 0x40000:
        alarm->setProperty(id, QVariant(number).toBool(), Qt::DisplayRole, false);
        return true;
    case 0x50000:
        alarm->setProperty(id, number.toInt(), Qt::DisplayRole, false);
        return true;
    case 0x60000:
        alarm->setProperty(id, number.toUInt(), Qt::DisplayRole, false);
        return true;
    case 0x70000:
        alarm->setProperty(id, number.toDouble(), Qt::DisplayRole, false);
        return true;
    case 0x80000:
        alarm->setProperty(id, query.value(column::ValueString).toString(), Qt::DisplayRole, false);
        return true;
    case 0x460000:
        alarm->setProperty(id, number.toLongLong(), Qt::DisplayRole, false);
        return true;
    case 0x490000:
        alarm->setProperty(id, number.toULongLong(), Qt::DisplayRole, false);
        return true;
    default:
        MSG_CRITICAL(alarm.data()) << "Unexpected value type from query: " << type;
        return false;
    }
}

bool finalizeAlarm(const QVector<QueryItem>& items, const QSharedPointer<AlarmInstance>& alarm)
{
    // The map belongs to the alarm and is read until the end of the loop below, so
    // clearPendingValues has to come last.
    const QMap<int, QVariant>* pending = alarm->getPendingValues();
    if (!pending || pending->isEmpty()) {
        MSG_CRITICAL(alarm.data()) << "finalizeAlarm(): alarm has no pending values!!!";
        return false;
    }
    const qint64 elementId = pending->value(column::ElementId).toLongLong();
    bool identified = false;
    if (elementId != 0) {
        const DpIdentifier dpId
            = decodeElementId(elementId, alarm->getIdent().getDetail(), pending->value(column::DptId).toInt());
        CharString name;
        // An id that gives no name falls back to the names stored with the row. If setDpId refuses
        // an id that has a name, the function fails without that fallback.
        if (dpId.convertToString(name) == 1) {
            if (!alarm->setDpId(dpId)) {
                return false;
            }
            identified = true;
        }
    }
    if (!identified
        && !alarm->setNames(pending->value(column::DpeName).toString(), pending->value(column::DptName).toString())) {
        // The pending values are still there after this return, so the alarm can be finalized
        // again.
        return false;
    }
    // Runs after the identity is set because deferred conversions count on it. An unexpected value
    // is logged and passed over; the result is still true.
    for (auto it = pending->constBegin(); it != pending->constEnd(); ++it) {
        const int i = it.key();
        if (i <= column::SpecMax) {
            continue;
        }
        if (i < items.size() && items.at(i).deferred && items.at(i).conversion) {
            convertInto(*alarm, items.at(i), it.value());
        } else if (i < items.size()) {
            MSG_CRITICAL(alarm.data()) << "INTERNAL: unexpected pending value at idx " << i << ": ("
                                       << items.at(i).selectExpression << " -> " << items.at(i).propertyId << ")";
        } else {
            MSG_CRITICAL(alarm.data()) << "INTERNAL: unexpected pending value at idx " << i << ": ( -> )";
        }
    }
    alarm->clearPendingValues();
    return true;
}

// This and the functions after it build a set of their own for callers that use a conversion
// directly. Their addresses also serve as keys in applyOf, which lets the row parser do without
// the extra set.
PropertiesSet intFromRaw(const QueryItem& item, const QVariant& raw, const AlarmInstance& alarm)
{
    return converted(&applyInt, item, raw, alarm);
}

PropertiesSet ackStateFromRaw(const QueryItem& item, const QVariant& raw, const AlarmInstance& alarm)
{
    return converted(&applyAckState, item, raw, alarm);
}

PropertiesSet alarmDirFromRaw(const QueryItem& item, const QVariant& raw, const AlarmInstance& alarm)
{
    return converted(&applyAlarmDir, item, raw, alarm);
}

PropertiesSet boolFromRaw(const QueryItem& item, const QVariant& raw, const AlarmInstance& alarm)
{
    return converted(&applyBool, item, raw, alarm);
}

PropertiesSet stringFromRaw(const QueryItem& item, const QVariant& raw, const AlarmInstance& alarm)
{
    return converted(&applyString, item, raw, alarm);
}

PropertiesSet langStringFromRaw(const QueryItem& item, const QVariant& raw, const AlarmInstance& alarm)
{
    return converted(&applyLangString, item, raw, alarm);
}

// The set comes back without the property for a time that applyTime drops, so copying it into an
// alarm adds no time.
PropertiesSet timeFromRaw(const QueryItem& item, const QVariant& raw, const AlarmInstance& alarm)
{
    return converted(&applyTime, item, raw, alarm);
}

} // namespace converterOracle
