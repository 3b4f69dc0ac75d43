/*
 * Works out the additional ZARN properties of a single alarm. getExtendedProperties() draws on the
 * alarm itself, on the device type map given to the constructor, and on data point configuration
 * read through Manager. The helpers return an empty text or an invalid time when they have nothing
 * to offer, and the caller then leaves that property unset. For the description there is a chain
 * of fallbacks, ending with a choice made in the options.
 */
#include "AlarmExtendedPropertySourceZARN.h"

#include "AlarmInstance.h"
#include "PropertyId.h"
#include "PropertyIdZARN.h"
#include "SpecificOptions.h"
#include "converter.h"

#include <LangText.h>
#include <Manager.h>
#include <Variable.h>

#include <memory>

AlarmExtendedPropertySourceZARN::AlarmExtendedPropertySourceZARN(
    const MsgLoggingProducer* parent, const QMap<QString, QString>& deviceTypes)
    : AlarmExtendedPropertySource(parent)
    , m_deviceTypes(deviceTypes)
{
}

AlarmExtendedPropertySourceZARN::~AlarmExtendedPropertySourceZARN() = default;

// Lists the same ids that getExtendedProperties() can set; keep the two in step when a property is
// added.
QVector<AlarmProp> AlarmExtendedPropertySourceZARN::getAllAlarmProperties()
{
    static const QVector<AlarmProp> properties { AlarmProp(PropertyIdZARN::Alias, false),
        AlarmProp(PropertyIdZARN::DeviceDescription, false), AlarmProp(PropertyIdZARN::OnlineValue, false),
        AlarmProp(PropertyIdZARN::CameTime, false), AlarmProp(PropertyIdZARN::DeviceType, false),
        AlarmProp(PropertyIdZARN::Scope, false) };
    return properties;
}

// Leaves the output map untouched and returns false; the values of this source come from
// getExtendedProperties(), one alarm at a time.
bool AlarmExtendedPropertySourceZARN::queryExtendedProperties(Constants::SourceMode, const AlarmMap&, AlarmMap&)
{
    return false;
}

PropertiesSet AlarmExtendedPropertySourceZARN::getExtendedProperties(
    const SpecificOptions& options, const AlarmInstance& alarm)
{
    PropertiesSet result(this, alarm.getSourceMode());
    const AlarmIdent& ident = alarm.getIdent();
    // A deleted alarm's element no longer resolves: nothing to read about it.
    if (!ident.isDeleted(Qt::EditRole).toBool()) {
        const QString alias = ident.getDpAlias();
        if (!alias.isEmpty()) {
            result.setProperty(PropertyIdZARN::Alias, alias, Qt::DisplayRole, false);
        }
        QString description = getDescription(ident);
        if (description.isEmpty()) {
            // The alias read above is handed over, so the fallback does not fetch it again.
            description = replaceEmptyDescription(ident, options, alias);
        }
        if (!description.isEmpty()) {
            result.setProperty(PropertyIdZARN::DeviceDescription, description, Qt::DisplayRole, false);
        }
    }
    // From here on the steps run for deleted alarms too.
    const QString value = getFormattedValue(alarm);
    if (!value.isEmpty()) {
        result.setProperty(PropertyIdZARN::OnlineValue, value, Qt::DisplayRole, false);
    }
    const QDateTime came = getCameTime(alarm);
    if (came.isValid()) {
        // The time is stored twice: as text for display and, under EditRole, as a QDateTime, so
        // that code reading that role gets a real time and not a string.
        result.setProperty(
            PropertyIdZARN::CameTime, came.toString(QStringLiteral("yyyy.MM.dd HH:mm:ss.zzz")), Qt::DisplayRole, false);
        result.setProperty(PropertyIdZARN::CameTime, came, Qt::EditRole, false);
    }
    // The map's key is the data point type name. A type without an entry gets no device type.
    const auto deviceType = m_deviceTypes.constFind(ident.getDpTypeName());
    if (deviceType != m_deviceTypes.constEnd()) {
        result.setProperty(PropertyIdZARN::DeviceType, deviceType.value(), Qt::DisplayRole, false);
    }
    // A priority that is missing or not a number converts to 0, for which getScope() returns no
    // text.
    const QString scope = getScope(alarm.getProperty(PropertyId::Priority, Qt::DisplayRole, false).toInt());
    if (!scope.isEmpty()) {
        result.setProperty(PropertyIdZARN::Scope, scope, Qt::DisplayRole, false);
    }
    return result;
}

// Priority 1 belongs to both scopes. From 40 to 89 the scope changes with every ten: 65 is
// "Local", 72 is "Global". From 90 to 255 it is "Global" throughout. Anything else, such as 0, 30
// or 256, has no scope and gives an empty string.
QString AlarmExtendedPropertySourceZARN::getScope(int priority)
{
    static const QString local = QStringLiteral("Local");
    static const QString global = QStringLiteral("Global");
    if (priority == 1) {
        return QStringLiteral("Local-Global");
    }
    if (priority >= 40 && priority <= 49) {
        return local;
    }
    if (priority >= 50 && priority <= 59) {
        return global;
    }
    if (priority >= 60 && priority <= 69) {
        return local;
    }
    if (priority >= 70 && priority <= 79) {
        return global;
    }
    if (priority >= 80 && priority <= 89) {
        return local;
    }
    if (priority >= 90 && priority <= 255) {
        return global;
    }
    return QString();
}

QString AlarmExtendedPropertySourceZARN::getDescription(const AlarmIdent& ident)
{
    if (!ident.isValid()) {
        return QString();
    }
    LangText comment;
    // dpGetComment() returns 0 on success. The root's comment is tried only when reading the
    // element's own one fails; a comment that is read but empty is returned as it is, and the
    // caller then turns to replaceEmptyDescription().
    if (Manager::dpGetComment(ident.getDpIdentifier(), comment) != 0) {
        DpIdentifier root;
        // The order matters: getRoot() has to fill root before its comment can be read.
        if (!Manager::getRoot(ident.getDpIdentifier(), root) || Manager::dpGetComment(root, comment) != 0) {
            return QString();
        }
    }
    return comment.getText().toQString();
}

QString AlarmExtendedPropertySourceZARN::replaceEmptyDescription(
    const AlarmIdent& ident, const SpecificOptions& options, const QString& alias)
{
    const QVariant option = options.getOption(QStringLiteral("descriptionWhenEmpty"));
    // Any option value that is not a string means no replacement, without a message; only an
    // unknown string is worth the warning at the end.
    if (option.type() != QVariant::String) {
        return QString();
    }
    const QString choice = option.toString();
    const QString dpName = ident.getDataPointName(Qt::DisplayRole).toString();
    if (choice == QLatin1String("deviceName")) {
        return dpName;
    }
    // The alias wins if there is one: with alias "Pump A" and name "P1" the result is "Pump A",
    // with an empty alias it is "P1".
    if (choice == QLatin1String("aliasOrName")) {
        return alias.isEmpty() ? dpName : alias;
    }
    MSG_WARNING(this) << "Unexpected value '" << choice << "' for option descriptionWhenEmpty";
    return QString();
}

// Formats the alarm's value as the data point's configuration prescribes and appends the unit.
// Each step needs the one before it, and the first that fails ends the method with an empty text,
// so no value is shown without its format.
QString AlarmExtendedPropertySourceZARN::getFormattedValue(const AlarmInstance& alarm)
{
    const DpIdentifier id = alarm.getIdent().getDpIdentifier();
    if (id.isNull()) {
        return QString();
    }
    const QVariant value = alarm.getProperty(PropertyId::Value, Qt::DisplayRole, false);
    if (!value.isValid()) {
        return QString();
    }
    // The smart pointer takes over the converted value and frees it on every return below.
    const std::unique_ptr<const Variable> variable(converter::variantToAnyVariable(this, value));
    if (!variable) {
        return QString();
    }
    const QString fullName = alarm.getIdent().getFullName(Qt::DisplayRole).toString();
    LangText format;
    if (Manager::dpGetFormat(id, format) != 0) {
        MSG_CRITICAL(this) << "Failed to get format for " << fullName;
        return QString();
    }
    LangText unit;
    if (Manager::dpGetUnit(id, unit) != 0) {
        MSG_CRITICAL(this) << "Failed to get unit for " << fullName;
        return QString();
    }
    QString text = variable->formatValue(format.getText()).toQString();
    const QString unitText = unit.getText().toQString();
    // The space is added only together with a unit: "12.5" and "bar" give "12.5 bar", while a
    // value without a unit gets no trailing blank.
    if (!unitText.isEmpty()) {
        text += QLatin1Char(' ') + unitText;
    }
    return text;
}

// If the direction is true, the alarm itself marks the coming and its own time counts; otherwise
// the time is taken from its partner. If that yields no valid time, the caller leaves CameTime
// unset.
QDateTime AlarmExtendedPropertySourceZARN::getCameTime(const AlarmInstance& alarm)
{
    const bool came = alarm.getProperty(PropertyId::Direction, Qt::EditRole, false).toBool();
    const AlarmIdent& ident = came ? alarm.getIdent() : alarm.getPartnerId();
    return ident.getTime(Qt::EditRole).toDateTime();
}
