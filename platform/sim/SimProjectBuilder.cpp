/*
 * Assembles a project through chained calls, each checked against what was added before: systems
 * and types must exist before their data points, and data points before the setters for their
 * elements. The first failure is kept, and the steps after it leave the project alone. The setters
 * share element(), which remembers the last name it resolved, so several settings in a row for one
 * element resolve its name once. project() and takeProject() let finish() add the _DistManager
 * data point, and install() hands such a finished copy to the runtime.
 */
#include "SimProjectBuilder.h"

#include "DynVar.h"
#include "SimRuntime.h"
#include "SimValueCodec.h"
#include "UIntegerVar.h"

#include <QDateTime>
#include <QDir>
#include <memory>

namespace {

// Serves as the name of both the type and the data point that finish() adds.
const char* const DistManager = "_DistManager";
const char* const SystemNums = "State.SystemNums";

// ':' and '.' separate the parts of a name in SimProject::resolve(), so a name that contains one
// could not be looked up again.
bool isPlainName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char(':')) && !name.contains(QLatin1Char('.'))
        && !name.contains(QLatin1Char(' '));
}

LangText allLanguages(const QStringList& languages, const QString& text)
{
    LangText result;
    // Fills index 0 even when the list is empty. The text goes in as Latin-1, so characters
    // outside that set do not survive.
    for (int i = 0; i < qMax(1, languages.size()); ++i)
        result.setText(i, CharString(text.toLatin1()));
    return result;
}

} // namespace

SimProjectBuilder::SimProjectBuilder() = default;

SimProjectBuilder& SimProjectBuilder::setLanguages(const QStringList& languages, int active)
{
    if (!isOk())
        return *this;
    // The index counts from 0: with two languages, 0 and 1 are accepted and 2 is refused.
    if (languages.isEmpty() || languages.contains(QString()))
        fail(QStringLiteral("a project needs at least one language, each with a name"));
    else if (active < 0 || active >= languages.size())
        fail(QStringLiteral("active language %1 is not one of the %2 languages").arg(active).arg(languages.size()));
    else {
        m_project.languages = languages;
        m_project.activeLanguage = active;
    }
    return *this;
}

SimProjectBuilder& SimProjectBuilder::addSystem(SystemNumType number, const QString& name, bool own, bool connected)
{
    if (!isOk())
        return *this;
    // 0 is refused because it stands for the own system in look-ups; this test must come before
    // system(number), which would answer 0 with the own system.
    if (number < 1 || number > 65535)
        fail(QStringLiteral("system number %1 is outside 1..65535").arg(number));
    else if (!isPlainName(name))
        fail(QStringLiteral("system name \"%1\" must be non-empty, without ':', '.' or blanks").arg(name));
    else if (m_project.system(number))
        fail(QStringLiteral("system number %1 is used twice").arg(number));
    else if (m_project.systemByName(name))
        fail(QStringLiteral("system name %1 is used twice").arg(name));
    else if (own && m_project.ownSystem() != 0)
        fail(QStringLiteral("system %1 cannot be the own system too").arg(name));
    else {
        // The own system is entered as connected whatever the caller passed.
        m_project.systems.append(SimSystem { number, name, own || connected, own });
        // Forgets the remembered element, so that the next name is resolved against the new list
        // of systems.
        m_lastElement.clear();
    }
    return *this;
}

SimProjectBuilder& SimProjectBuilder::addType(
    const QString& name, const QList<QPair<QString, VariableType>>& elements, VariableType rootValueType)
{
    if (!isOk())
        return *this;
    if (!isPlainName(name)) {
        fail(QStringLiteral("type name \"%1\" must be non-empty, without ':', '.' or blanks").arg(name));
        return *this;
    }
    if (m_project.typeByName(name)) {
        fail(QStringLiteral("type %1 is defined twice").arg(name));
        return *this;
    }
    // Built as a local and inserted only after every element was accepted, so a failure leaves no
    // half-made type in the project. The order of `elements` decides the ids: "a.b", "a.c" gives
    // "a" 2, "a.b" 3 and "a.c" 4.
    SimDpType type(m_project.nextTypeId(), name, rootValueType);
    for (const auto& element : elements) {
        QString error;
        if (!type.addElement(element.first, element.second, error)) {
            fail(QStringLiteral("type %1: %2").arg(name, error));
            return *this;
        }
    }
    m_project.types.insert(type.id(), type);
    return *this;
}

SimProjectBuilder& SimProjectBuilder::addDp(
    const QString& name, const QString& typeName, const QString& systemName, DpIdType number)
{
    if (!isOk())
        return *this;
    const SimSystem* system = systemName.isEmpty() ? m_project.system(0) : m_project.systemByName(systemName);
    const SimDpType* type = m_project.typeByName(typeName);
    // The order of the tests matters: the later ones use `system`, and the last branch `type`,
    // which are known to be non-null only once the earlier tests have passed.
    if (!isPlainName(name))
        fail(QStringLiteral("data point name \"%1\" must be non-empty, without ':', '.' or blanks").arg(name));
    else if (!system)
        fail(systemName.isEmpty() ? QStringLiteral("data point %1: the project has no own system").arg(name)
                                  : QStringLiteral("data point %1: unknown system %2").arg(name, systemName));
    else if (!type)
        fail(QStringLiteral("data point %1: unknown type %2").arg(name, typeName));
    else if (m_project.dpByName(system->number, name))
        fail(QStringLiteral("data point %1 exists twice in system %2").arg(name, system->name));
    else if (number != 0 && m_project.dp(system->number, number))
        fail(QStringLiteral("data point number %1 is used twice in system %2").arg(number).arg(system->name));
    else {
        SimDp dp;
        dp.system = system->number;
        // 0 asks for the next number after the highest of this system; an explicit number was
        // checked for duplicates above.
        dp.number = number != 0 ? number : m_project.nextDpNumber(system->number);
        dp.name = name;
        dp.type = type->id();
        m_project.addDp(dp);
    }
    return *this;
}

// Converts the value to the type of the element and passes it on to setVariable(), which finds the
// same element through the remembered name.
SimProjectBuilder& SimProjectBuilder::setValue(const QString& element, const QVariant& value)
{
    DpIdentifier id;
    if (!this->element(element, &id))
        return *this;
    const SimDpType::Element* typeElement = m_project.typeElement(id);
    QString error;
    // A node has no type to convert to, so the codec is skipped and the null result leads to the
    // failure below.
    Variable* converted = typeElement->valueType == NOTYPE_VAR
        ? nullptr
        : SimValueCodec::fromVariant(typeElement->valueType, value, error);
    if (!converted) {
        fail(typeElement->valueType == NOTYPE_VAR ? QStringLiteral("element %1 holds no value").arg(element)
                                                  : QStringLiteral("element %1: %2").arg(element, error));
        return *this;
    }
    return setVariable(element, converted);
}

// Takes `value` over in every case, also when the call fails.
SimProjectBuilder& SimProjectBuilder::setVariable(const QString& element, Variable* value)
{
    // Owned from the first line on, so that each early return deletes the value.
    std::unique_ptr<Variable> owned(value);
    DpIdentifier id;
    SimElement* state = this->element(element, &id);
    if (!state)
        return *this;
    const VariableType type = m_project.typeElement(id)->valueType;
    // The type must match exactly; nothing is converted here, unlike in setValue().
    if (!owned || type == NOTYPE_VAR || owned->isA() != type) {
        fail(QStringLiteral("element %1 takes values of type %2, not %3")
                 .arg(element, QLatin1String(Variable::getTypeName(type)),
                     QLatin1String(owned ? Variable::getTypeName(owned->isA()) : "none")));
        return *this;
    }
    state->setValue(owned.release(), QDateTime::currentMSecsSinceEpoch());
    return *this;
}

SimProjectBuilder& SimProjectBuilder::setComment(const QString& element, const LangText& comment)
{
    if (SimElement* state = this->element(element))
        state->comment = comment;
    return *this;
}

// Stores the same text for each language known at this moment, so setLanguages() has to come
// first; the same holds for setFormat() and setUnit().
SimProjectBuilder& SimProjectBuilder::setComment(const QString& element, const QString& comment)
{
    return setComment(element, allLanguages(m_project.languages, comment));
}

SimProjectBuilder& SimProjectBuilder::setAlias(const QString& element, const QString& alias)
{
    if (SimElement* state = this->element(element))
        state->alias = alias;
    return *this;
}

SimProjectBuilder& SimProjectBuilder::setFormat(const QString& element, const QString& format)
{
    if (SimElement* state = this->element(element))
        state->format = allLanguages(m_project.languages, format);
    return *this;
}

SimProjectBuilder& SimProjectBuilder::setUnit(const QString& element, const QString& unit)
{
    if (SimElement* state = this->element(element))
        state->unit = allLanguages(m_project.languages, unit);
    return *this;
}

// Checks the whole configuration before storing it, so a refused one leaves the element's earlier
// configuration in place.
SimProjectBuilder& SimProjectBuilder::setAlertConfig(const QString& element, const SimElementAlertConfig& config)
{
    DpIdentifier id;
    SimElement* state = this->element(element, &id);
    if (!state)
        return *this;
    if (m_project.typeElement(id)->valueType == NOTYPE_VAR) {
        fail(QStringLiteral("element %1 holds no value and cannot have an alert configuration").arg(element));
        return *this;
    }
    if (config.ranges.isEmpty()) {
        fail(QStringLiteral("alert configuration of %1 has no range").arg(element));
        return *this;
    }
    QList<int> details;
    for (const SimElementAlertConfig::Range& range : config.ranges) {
        // Range numbers must be unique because SimElementAlertConfig::range() returns the first
        // match and would hide a second one. 255 is also the highest detail that resolve()
        // accepts. Numbers 1, 2, 2 fail at the third range.
        if (range.detail < 1 || range.detail > 255 || details.contains(range.detail)) {
            fail(QStringLiteral("alert configuration of %1: range number %2 is outside 1..255 or used twice")
                     .arg(element)
                     .arg(range.detail));
            return *this;
        }
        if (range.prior < 0 || range.prior > 255) {
            fail(QStringLiteral("alert configuration of %1: priority %2 is outside 0..255")
                     .arg(element)
                     .arg(range.prior));
            return *this;
        }
        details.append(range.detail);
    }
    state->alert = config;
    return *this;
}

// Appends, so the order of the calls is the order of the levels, level 1 first. A relative
// directory is made absolute against the working directory at the time of the call.
SimProjectBuilder& SimProjectBuilder::addProjectPath(const QString& directory)
{
    if (!isOk())
        return *this;
    if (directory.isEmpty())
        fail(QStringLiteral("empty project path"));
    else
        m_project.projectPaths.append(QDir::cleanPath(QDir(directory).absolutePath()));
    return *this;
}

SimProjectBuilder& SimProjectBuilder::setProductPath(const QString& directory)
{
    // An empty directory clears the path; given to QDir it would mean the working directory.
    if (isOk())
        m_project.productPath = directory.isEmpty() ? QString() : QDir::cleanPath(QDir(directory).absolutePath());
    return *this;
}

// A second function of the same name in the same library replaces the first.
SimProjectBuilder& SimProjectBuilder::addCtrlFunction(
    const QString& library, const QString& function, std::function<Variable*(const RecVar&)> handler, int delayMs)
{
    if (!isOk())
        return *this;
    if (library.isEmpty() || function.isEmpty() || !handler)
        fail(QStringLiteral("a CTRL function needs a library, a name and a handler"));
    else if (delayMs < 0)
        fail(QStringLiteral("CTRL function %1: negative delay").arg(function));
    else
        m_project.ctrlLibraries[library].insert(function, SimCtrlFunction { std::move(handler), delayMs });
    return *this;
}

// finish() works on a copy, so the builder can go on adding systems, and a later call lists those
// too.
SimProject SimProjectBuilder::project() const
{
    SimProject project = m_project;
    finish(project);
    return project;
}

// Moves the project out instead of copying it and leaves the builder with an empty one. The
// remembered element must go as well, since its identifier belongs to the project that was handed
// out.
SimProject SimProjectBuilder::takeProject()
{
    SimProject project = std::move(m_project);
    m_project = SimProject();
    m_lastElement.clear();
    finish(project);
    return project;
}

// Adds the _DistManager data point of the own system, whose value lists the other connected
// systems. Does nothing without an own system or when the project already defines that data point.
void SimProjectBuilder::finish(SimProject& project)
{
    const SimSystem* own = project.system(0);
    if (!own || project.dpByName(own->number, QLatin1String(DistManager)))
        return;
    const SimDpType* type = project.typeByName(QLatin1String(DistManager));
    if (!type) {
        SimDpType distManager(project.nextTypeId(), QLatin1String(DistManager));
        QString error;
        // Cannot fail on this fresh type: the root holds no value, and the fixed path is well
        // formed and new.
        distManager.addElement(QLatin1String(SystemNums), DYNUINTEGER_VAR, error);
        project.types.insert(distManager.id(), distManager);
        // Fetched from the map because `distManager` ends with this block.
        type = project.type(distManager.id());
    }
    // A type of this name that the project defined itself is used as it is; without the element
    // there is no place for the list.
    if (type->elementId(QLatin1String(SystemNums)) == 0)
        return;
    SimDp dp;
    dp.system = own->number;
    dp.number = project.nextDpNumber(own->number);
    dp.name = QLatin1String(DistManager);
    dp.type = type->id();
    DynVar* numbers = new DynVar(UINTEGER_VAR);
    for (const SimSystem& system : project.systems) {
        // With own system 1, connected system 2 and unconnected system 3 the list holds only 2.
        if (!system.own && system.connected)
            numbers->append(new UIntegerVar(unsigned(system.number)));
    }
    dp.elements[type->elementId(QLatin1String(SystemNums))].setValue(numbers, QDateTime::currentMSecsSinceEpoch());
    project.addDp(dp);
}

// Writes `error` only on failure, and it may be null. The runtime gets a copy, so the builder
// stays usable afterwards.
bool SimProjectBuilder::install(QString* error) const
{
    if (!isOk()) {
        if (error)
            *error = m_error;
        return false;
    }
    SimRuntime::instance().installProject(project());
    return true;
}

// Resolves `name` and returns the element's state, created when missing, or null after a failure.
// Use the pointer at once: it leads into the containers of m_project, which later changes may
// move.
SimElement* SimProjectBuilder::element(const QString& name, DpIdentifier* id)
{
    if (!isOk())
        return nullptr;
    DpIdentifier found = m_lastId;
    // An empty m_lastElement means that nothing is remembered, so an empty name must not count as
    // a match.
    if (name.isEmpty() || name != m_lastElement) {
        // State belongs to the element as a whole, so a name with a config part is refused.
        if (!m_project.resolve(name, found) || found.getConfig() != 0) {
            fail(QStringLiteral("unknown element %1").arg(name));
            return nullptr;
        }
        // "pump" resolves to element 0, which has no state of its own; it is taken as the root,
        // like "pump.".
        if (found.getEl() == 0)
            found.setEl(DpIdentifier::RootElement);
        m_lastElement = name;
        m_lastId = found;
    }
    if (id)
        *id = found;
    return m_project.element(found);
}

bool SimProjectBuilder::fail(const QString& error)
{
    // Keeps the first error, since it names the step that stopped the build.
    if (m_error.isEmpty())
        m_error = error;
    return false;
}
