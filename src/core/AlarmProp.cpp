/*
 * Describes the properties an alarm can have and converts alert attribute values from platform
 * variables to QVariant. The catalogue is built on first use and pairs a property id with an
 * attribute name and a converter function, or with neither when the value comes from the identity
 * or is computed. A reader takes a descriptor from it, asks whether the source mode offers the
 * property, and passes the attribute's variable to the conversion. Descriptors without a converter
 * must not take that last step.
 */
#include "AlarmProp.h"

#include "MsgLoggingProducer.h"
#include "PropertyId.h"
#include "converter.h"

// An empty descriptor: with both hide flags false it counts as available in every mode, and with
// no converter it cannot convert.
AlarmProp::AlarmProp()
    : m_alarmIdProperty(false)
    , m_old(false)
    , m_hideForOracleRdb(false)
    , m_hideForValarch(false)
    , m_converter(nullptr)
{
}

// A null converter is accepted here and noticed only when fromVariable is called.
AlarmProp::AlarmProp(const QString& id, bool alarmIdProperty, const QString& attrName, Converter converter,
    bool hideForOracleRdb, bool hideForValarch)
    : m_id(id)
    , m_attrName(attrName)
    , m_alarmIdProperty(alarmIdProperty)
    , m_old(false)
    , m_hideForOracleRdb(hideForOracleRdb)
    , m_hideForValarch(hideForValarch)
    , m_converter(converter)
{
}

AlarmProp::AlarmProp(const QString& id, bool old)
    : m_id(id)
    , m_alarmIdProperty(false)
    , m_old(old)
    , m_hideForOracleRdb(false)
    , m_hideForValarch(false)
    , m_converter(nullptr)
{
}

AlarmProp::~AlarmProp() = default;

// The hide flags matter only for the two archive modes. AckType, for example, is hidden for Oracle
// only, so ArchiveOracle gives false, while ArchiveValarch and the remaining modes give true.
bool AlarmProp::isAvailableForMode(Constants::SourceMode mode) const
{
    switch (mode) {
    case Constants::ArchiveOracle:
        return !m_hideForOracleRdb;
    case Constants::ArchiveValarch:
        return !m_hideForValarch;
    default:
        return true;
    }
}

QVariant AlarmProp::fromVariable(const MsgLoggingProducer* const producer, const Variable* value) const
{
    // Identity, computed and plug-in properties have no converter; calling through the null
    // pointer would crash, so the mistake is logged and answered with an invalid QVariant.
    if (!m_converter) {
        MSG_CRITICAL(producer) << "Attempt to call converter from Variable for property ID " << m_id
                               << ", having null converter";
        return QVariant();
    }
    // The value is handed on unchecked, so a null pointer reaches the converter as it is.
    return m_converter(producer, value);
}

QString AlarmProp::toString() const
{
    // The three-argument arg replaces all markers in one pass, so an id that itself contains "%2"
    // is not expanded again.
    return QStringLiteral("ID '%1' attr '%2' fromVar %3")
        .arg(m_id, m_attrName, m_converter ? QStringLiteral("not null") : QStringLiteral("null"));
}

QString AlarmProp::getDateTimeFormat()
{
    // Year first, fixed widths and a 24-hour clock make the texts sort in time order; zzz keeps
    // leading zeros, so 7 ms reads 007.
    return QStringLiteral("yyyy.MM.dd HH:mm:ss.zzz");
}

const QVector<AlarmProp>& AlarmProp::getAll()
{
    static const QVector<AlarmProp> catalogue = [] {
        using namespace converter;
        // These aliases fix the platform type an attribute is read as. The type must fit the
        // attribute in the table below, since only the table connects the two.
        const Converter bit = &variableToVariant<BitVar, bool>;
        const Converter integer = &variableToVariant<IntegerVar, int>;
        const Converter character = &variableToVariant<CharVar, unsigned int>;
        const Converter text = &variableToVariant<TextVar, QString>;
        const Converter textList = &dynVariableToVariant<TextVar, QStringList, QString>;
        const Converter langText = &langTextVariableToVariant;
        const Converter time = &timeVariableToVariant;
        const Converter any = &anyVariableToVariant;
        const bool oracle = true;
        const bool valarch = true;
        // Identity entries carry neither attribute nor converter, because their values come from
        // the alarm's AlarmIdent. They stay visible for Oracle.
        auto identity = [](const QString& id, bool hideForValarch) {
            return AlarmProp(id, true, QString(), nullptr, false, hideForValarch);
        };
        auto attribute
            = [](const QString& id, const char* attr, Converter convert, bool hideForOracleRdb, bool hideForValarch) {
                  return AlarmProp(id, false, QLatin1String(attr), convert, hideForOracleRdb, hideForValarch);
              };
        // Computed entries have no attribute to read; their values are added to the alarm
        // afterwards. They stay visible for Valarch.
        auto computed = [](const QString& id, bool hideForOracleRdb) {
            return AlarmProp(id, false, QString(), nullptr, hideForOracleRdb, false);
        };
        // Position is the column number: Index is column 7 and Abbreviation column 8. Inserting an
        // entry in the middle shifts all later columns.
        return QVector<AlarmProp> {
            identity(PropertyId::NonExistent, valarch),
            identity(PropertyId::SystemName, false),
            identity(PropertyId::DataPointName, false),
            identity(PropertyId::ElementName, false),
            identity(PropertyId::FullAlarmDpe, false),
            identity(PropertyId::DpElement, false),
            identity(PropertyId::AlarmTime, false),
            identity(PropertyId::Index, false),
            attribute(PropertyId::Abbreviation, "_alert_hdl.._abbr", langText, false, false),
            attribute(PropertyId::AckType, "_alert_hdl.._ack_type", integer, oracle, false),
            attribute(PropertyId::AckState, "_alert_hdl.._ack_state", integer, false, false),
            attribute(PropertyId::AckTime, "_alert_hdl.._ack_time", time, false, false),
            attribute(PropertyId::Ackable, "_alert_hdl.._ackable", bit, oracle, false),
            attribute(PropertyId::AlertColor, "_alert_hdl.._alert_color", text, false, false),
            attribute(PropertyId::AlertFontStyle, "_alert_hdl.._alert_font_style", text, false, false),
            attribute(PropertyId::AlertForeColor, "_alert_hdl.._alert_fore_color", text, false, false),
            attribute(PropertyId::AlarmId, "_alert_hdl.._alert_id", text, false, false),
            attribute(PropertyId::Comment, "_alert_hdl.._comment", text, false, false),
            attribute(PropertyId::Destination, "_alert_hdl.._dest", integer, false, false),
            attribute(PropertyId::Direction, "_alert_hdl.._direction", bit, false, false),
            attribute(PropertyId::Filtered, "_alert_hdl.._filtered", bit, oracle, false),
            attribute(PropertyId::ForceFiltered, "_alert_hdl.._force_filtered", bit, oracle, false),
            attribute(PropertyId::MultiInstance, "_alert_hdl.._multi_instance", bit, oracle, valarch),
            attribute(PropertyId::Obsolete, "_alert_hdl.._obsolete", bit, oracle, false),
            attribute(PropertyId::PartnerTime, "_alert_hdl.._partner", time, false, false),
            attribute(PropertyId::PartnerTimeIdx, "_alert_hdl.._partn_idx", integer, false, false),
            attribute(PropertyId::Priority, "_alert_hdl.._prior", character, false, false),
            attribute(PropertyId::Sum, "_alert_hdl.._sum", bit, oracle, false),
            attribute(PropertyId::Text, "_alert_hdl.._text", langText, false, false),
            attribute(PropertyId::Value, "_alert_hdl.._value", any, false, false),
            attribute(PropertyId::Visible, "_alert_hdl.._visible", bit, false, false),
            attribute(PropertyId::OldestAck, "_alert_hdl.._oldest_ack", bit, oracle, false),
            attribute(PropertyId::AckOblig, "_alert_hdl.._ack_oblig", bit, oracle, false),
            attribute(PropertyId::Panel, "_alert_hdl.._panel", text, false, valarch),
            attribute(PropertyId::PanelParam, "_alert_hdl.._panel_param", textList, oracle, valarch),
            computed(PropertyId::AckStateSummary, oracle),
            computed(PropertyId::CommentsCount, false),
            computed(PropertyId::AlarmDetails, false),
            computed(PropertyId::LiveDpeValue, false),
        };
    }();
    return catalogue;
}
