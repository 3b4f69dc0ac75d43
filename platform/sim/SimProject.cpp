/*
 * Finds the contents of a simulated project and translates names to identifiers in resolve() and
 * identifiers back to text in elementText(), both over the same two name tables. An element
 * look-up goes from the data point to its type and on to the type's element, and a missing link
 * ends it with null. System 0 is first turned into the real number of the own system, because data
 * points are keyed by real numbers. Look-ups of data points by name use an index that addDp keeps
 * in step with the map.
 */
#include "SimProject.h"

#include <QHash>
#include <QRegExp>

#include <limits>

namespace {

// Config numbers of the text form; 23 and 29 are the numbers the library relies on.
const QHash<QString, DpConfigNrType>& configTable()
{
    // Names and numbers must both be unique, since configName() searches backwards by number, and
    // no entry may use 0, which callers take as "unknown".
    static const QHash<QString, DpConfigNrType> table = {
        { QStringLiteral("_alert_hdl"), DpIdentifier::ConfigAlertHdl },
        { QStringLiteral("_online"), DpIdentifier::ConfigOnline },
        { QStringLiteral("_original"), 30 },
        { QStringLiteral("_offline"), 31 },
    };
    return table;
}

const QHash<QString, DpAttributeNrType>& attributeTable()
{
    static const QHash<QString, DpAttributeNrType> table = {
        { QStringLiteral("_value"), DpIdentifier::AttrValue },
        { QStringLiteral("_stime"), 0x20066 },
        { QStringLiteral("_status"), 0x20067 },
    };
    return table;
}

} // namespace

SystemNumType SimProject::ownSystem() const
{
    for (const SimSystem& system : systems) {
        if (system.own)
            return system.number;
    }
    return 0;
}

const SimSystem* SimProject::system(SystemNumType number) const
{
    // The mutable overload only searches, so casting const away changes no project data.
    return const_cast<SimProject*>(this)->system(number);
}

SimSystem* SimProject::system(SystemNumType number)
{
    for (SimSystem& system : systems) {
        if ((number == 0 && system.own) || (number != 0 && system.number == number))
            return &system;
    }
    return nullptr;
}

const SimSystem* SimProject::systemByName(const QString& name) const
{
    const QString clean = name.endsWith(QLatin1Char(':')) ? name.left(name.size() - 1) : name;
    for (const SimSystem& system : systems) {
        if (system.name == clean)
            return &system;
    }
    return nullptr;
}

const SimDpType* SimProject::type(DpTypeId id) const
{
    const auto found = types.constFind(id);
    return found == types.constEnd() ? nullptr : &found.value();
}

const SimDpType* SimProject::typeByName(const QString& name) const
{
    for (const SimDpType& type : types) {
        if (type.name() == name)
            return &type;
    }
    return nullptr;
}

const SimDp* SimProject::dp(SystemNumType system, DpIdType number) const
{
    return const_cast<SimProject*>(this)->dp(system, number);
}

SimDp* SimProject::dp(SystemNumType system, DpIdType number)
{
    const SimSystem* found = this->system(system);
    if (!found)
        return nullptr;
    // Keyed by found->number rather than `system`, which may be 0.
    const auto it = dps.find(qMakePair(found->number, number));
    return it == dps.end() ? nullptr : &it.value();
}

const SimDp* SimProject::dpByName(SystemNumType system, const QString& name) const
{
    const SimSystem* found = this->system(system);
    if (!found)
        return nullptr;
    const auto number = m_dpNumbers.constFind(qMakePair(found->number, name));
    if (number == m_dpNumbers.constEnd())
        return nullptr;
    const auto it = dps.constFind(qMakePair(found->number, number.value()));
    // `dps` is public, so the index can lag behind a direct change; the entry found must still
    // bear the name.
    return it == dps.constEnd() || it.value().name != name ? nullptr : &it.value();
}

// dp.system must be the real system number: under 0 the data point would not be found, as look-ups
// replace 0 first.
void SimProject::addDp(const SimDp& dp)
{
    const QPair<SystemNumType, DpIdType> key(dp.system, dp.number);
    const auto replaced = dps.constFind(key);
    // When number 5 changes from "a" to "b", "a" must leave the index, or the old name would still
    // lead to number 5.
    if (replaced != dps.constEnd())
        m_dpNumbers.remove(qMakePair(dp.system, replaced.value().name));
    dps.insert(key, dp);
    m_dpNumbers.insert(qMakePair(dp.system, dp.name), dp.number);
}

const SimDpType::Element* SimProject::typeElement(const DpIdentifier& id) const
{
    const SimDp* found = dp(id);
    const SimDpType* dpType = found ? type(found->type) : nullptr;
    return dpType ? dpType->element(id.getEl()) : nullptr;
}

const SimElement* SimProject::element(const DpIdentifier& id) const
{
    if (!typeElement(id))
        return nullptr;
    const SimDp* found = dp(id);
    const auto it = found->elements.constFind(id.getEl());
    // An element that its type knows but that has no state yet reads as this shared empty one; the
    // mutable form creates an entry instead.
    static const SimElement empty;
    return it == found->elements.constEnd() ? &empty : &it.value();
}

SimElement* SimProject::element(const DpIdentifier& id)
{
    if (!typeElement(id))
        return nullptr;
    return &dp(id.getSystem(), id.getDp())->elements[id.getEl()];
}

// Splits the name at its colons, then finds the system, the data point, the element and last the
// config part. "Sys1:pump.state:_alert_hdl.2._value" gives system Sys1, data point pump, element
// state and detail 2. `id` is written only at the end, so a failed call leaves it untouched.
bool SimProject::resolve(const QString& name, DpIdentifier& id) const
{
    // [Sys:]dp[.[path]][:_config.[detail].[attr]]
    QStringList parts = name.split(QLatin1Char(':'));
    if (parts.size() > 3)
        return false;
    const SimSystem* sys = nullptr;
    QString config;
    if (parts.size() == 3) {
        sys = systemByName(parts.takeFirst());
        config = parts.takeLast();
        if (!sys)
            return false;
    } else if (parts.size() == 2) {
        // One colon: a system prefix, or a config part when the rest names a known config.
        const QString rest = parts.at(1);
        // "pump.state:_online.._value" has a known config up to the first dot of its second part,
        // so "pump.state" is the element; in "Sys1:pump.state" that part is no config, so "Sys1"
        // is the system.
        if (configTable().contains(rest.section(QLatin1Char('.'), 0, 0)) && rest.contains(QLatin1Char('.'))) {
            config = parts.takeLast();
        } else {
            sys = systemByName(parts.takeFirst());
            if (!sys)
                return false;
        }
    }
    if (!sys)
        sys = system(0);
    if (!sys)
        return false;
    const QString element = parts.first();
    const int dot = element.indexOf(QLatin1Char('.'));
    const SimDp* found = dpByName(sys->number, dot < 0 ? element : element.left(dot));
    if (!found)
        return false;
    DpElementId elementId = 0;
    // Without a dot the element stays 0, the data point as a whole; "pump." asks for the empty
    // path, which is the root.
    if (dot >= 0) {
        const SimDpType* dpType = type(found->type);
        elementId = dpType ? dpType->elementId(element.mid(dot + 1)) : 0;
        if (elementId == 0)
            return false;
    }
    DpIdentifier result(sys->number, found->number, elementId, 0, 0, 0, found->type);
    if (!config.isEmpty()) {
        const QStringList configParts = config.split(QLatin1Char('.'));
        // Both dots are required, but detail and attribute may be empty and then count as 0:
        // "_online.." passes, "_online" does not.
        if (configParts.size() != 3)
            return false;
        const DpConfigNrType configNr = configNumber(configParts.at(0));
        bool detailOk = true;
        const int detail = configParts.at(1).isEmpty() ? 0 : configParts.at(1).toInt(&detailOk);
        const DpAttributeNrType attr = configParts.at(2).isEmpty() ? 0 : attributeNumber(configParts.at(2));
        // Attribute 0 is an error only when a name was written, since it then means that the name
        // is unknown.
        if (configNr == 0 || !detailOk || detail < 0 || detail > 255 || (!configParts.at(2).isEmpty() && attr == 0))
            return false;
        result.setConfig(configNr);
        result.setDetail(DpDetailNrType(detail));
        result.setAttr(attr);
    }
    id = result;
    return true;
}

bool SimProject::elementText(const DpIdentifier& id, QString& text) const
{
    const SimSystem* sys = system(id.getSystem());
    const SimDp* found = dp(id);
    if (!sys || !found || (id.getEl() != 0 && !typeElement(id)))
        return false;
    // An identifier with system 0 gets no prefix, which resolve() reads as the own system again.
    QString result = id.getSystem() == 0 ? QString() : sys->name + QLatin1Char(':');
    result += elementName(id);
    if (id.getConfig() != 0) {
        const QString config = configName(id.getConfig());
        const QString attr = attributeName(id.getAttr());
        if (config.isEmpty() || (id.getAttr() != 0 && attr.isEmpty()) || id.getDetail() < 0)
            return false;
        // Detail 0 is left out, as in "_online.._value", the form that resolve() turns back into
        // 0.
        result += QLatin1Char(':') + config + QLatin1Char('.')
            + (id.getDetail() > 0 ? QString::number(id.getDetail()) : QString()) + QLatin1Char('.') + attr;
    }
    text = result;
    return true;
}

QString SimProject::elementName(const DpIdentifier& id) const
{
    const SimDp* found = dp(id);
    if (!found)
        return QString();
    if (id.getEl() == 0)
        return found->name;
    const SimDpType::Element* element = typeElement(id);
    return element ? found->name + QLatin1Char('.') + element->path : QString();
}

QString SimProject::configName(DpConfigNrType config)
{
    return configTable().key(config);
}

DpConfigNrType SimProject::configNumber(const QString& name)
{
    return configTable().value(name, 0);
}

QString SimProject::attributeName(DpAttributeNrType attr)
{
    return attributeTable().key(attr);
}

DpAttributeNrType SimProject::attributeNumber(const QString& name)
{
    return attributeTable().value(name, 0);
}

bool SimProject::wildcardMatch(const QString& pattern, const QString& text)
{
    // exactMatch must cover the whole text: "pump*" fits "pump1" but not "mypump1".
    return QRegExp(pattern, Qt::CaseSensitive, QRegExp::WildcardUnix).exactMatch(text);
}

DpTypeId SimProject::nextTypeId() const
{
    // The map is sorted, so the last key is the highest; gaps are not filled, and types 1 and 4
    // give 5.
    return types.isEmpty() ? 1 : types.lastKey() + 1;
}

DpIdType SimProject::nextDpNumber(SystemNumType system) const
{
    const SimSystem* found = this->system(system);
    if (!found)
        return 1;
    // The highest number of the system sits just before the first key past it.
    auto it = dps.upperBound(qMakePair(found->number, std::numeric_limits<DpIdType>::max()));
    if (it == dps.constBegin())
        return 1;
    // Keys sort by system, then number: with (1,3), (1,7) and (2,1), system 1 steps back from
    // (2,1) to (1,7) and gets 8. A system without data points lands on the key of a lower system,
    // or has none before it, and starts at 1.
    --it;
    return it.key().first == found->number ? it.key().second + 1 : 1;
}
