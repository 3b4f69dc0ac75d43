/*
 * Answers name and number lookups from the simulated project. Apart from getDefaultSystem, the
 * methods go through lookUp: each passes a lambda that reads the project and copies what it needs
 * into locals of the method. Where the lambda sets a key, that name decides whether a configured
 * refusal applies. Found data reaches the caller's output only after lookUp has returned
 * DpIdentOK, so a refused call hands out nothing it has read.
 */
#include "DpIdentification.h"

#include "SimRuntime.h"

namespace {

// Runs `read` on the project under its read lock, unless a refusal of `call` applies to `name`.
template <typename Read> DpIdentificationResult lookUp(SimCall call, Read read)
{
    SimRuntime& runtime = SimRuntime::instance();
    // Filled by `read` as a copy, because it is used after the lock is released.
    QString name;
    bool found = false;
    {
        // The UI thread is the only writer: it reads without the lock (and may do so while it holds it).
        QReadLocker lock(runtime.isUiThread() ? nullptr : &runtime.projectLock());
        found = read(runtime.project(), name);
    }
    // Tested before the refusal: an unknown object gives DpIdentNotFound, and takeRefusal is not
    // asked about it.
    if (!found)
        return DpIdentNotFound;
    if (runtime.faults().takeRefusal(call, { name }))
        return DpIdentError;
    return DpIdentOK;
}

} // namespace

SystemNumType DpIdentification::getDefaultSystem() const
{
    SimRuntime& runtime = SimRuntime::instance();
    QReadLocker lock(runtime.isUiThread() ? nullptr : &runtime.projectLock());
    return runtime.project().ownSystem();
}

DpIdentificationResult DpIdentification::getSystemName(SystemNumType system, CharString& name) const
{
    QString text;
    const DpIdentificationResult result = lookUp(SimCall::GetSystemName, [&](const SimProject& project, QString& key) {
        const SimSystem* found = project.system(system);
        if (found)
            key = text = found->name;
        return found != nullptr;
    });
    // Assigned on failure too, so a name left from an earlier call does not survive.
    name = result == DpIdentOK ? CharString(text.toLatin1()) : CharString();
    return result;
}

DpIdentificationResult DpIdentification::getDpName(DpIdType dp, CharString& name, SystemNumType system) const
{
    QString text;
    const DpIdentificationResult result = lookUp(SimCall::GetDpName, [&](const SimProject& project, QString& key) {
        const SimDp* found = project.dp(system, dp);
        if (found)
            key = text = found->name;
        return found != nullptr;
    });
    name = result == DpIdentOK ? CharString(text.toLatin1()) : CharString();
    return result;
}

DpIdentificationResult DpIdentification::getDpAlias(const DpIdentifier& id, CharString& alias, int) const
{
    QString text;
    const DpIdentificationResult result = lookUp(SimCall::GetDpAlias, [&](const SimProject& project, QString& key) {
        // Drops config, detail, attribute and type number, so an id with a config set gets the
        // alias of its element.
        DpIdentifier element(id.getSystem(), id.getDp(), id.getEl());
        // The type's structure decides whether the element exists. An existing element may have no
        // state; its alias is then empty and the result still DpIdentOK.
        if (!project.typeElement(element))
            return false;
        key = project.elementName(element);
        if (const SimElement* state = project.element(element))
            text = state->alias;
        return true;
    });
    alias = result == DpIdentOK ? CharString(text.toLatin1()) : CharString();
    return result;
}

DpIdentificationResult DpIdentification::fillInTypeId(DpIdentifier& id) const
{
    DpTypeId type = 0;
    const DpIdentificationResult result = lookUp(SimCall::FillInTypeId, [&](const SimProject& project, QString& key) {
        const SimDp* found = project.dp(id);
        if (found) {
            type = found->type;
            key = found->name;
        }
        return found != nullptr;
    });
    // On a failure `id` keeps the type number it came with.
    if (result == DpIdentOK)
        id.setDpType(type);
    return result;
}

DpIdentificationResult DpIdentification::getTypeName(DpTypeId type, CharString& name, SystemNumType system, int) const
{
    QString text;
    const DpIdentificationResult result = lookUp(SimCall::GetTypeName, [&](const SimProject& project, QString& key) {
        // The system only has to exist; the type itself is looked up by number alone, not per
        // system.
        const SimDpType* found = project.system(system) ? project.type(type) : nullptr;
        if (found)
            key = text = found->name();
        return found != nullptr;
    });
    name = result == DpIdentOK ? CharString(text.toLatin1()) : CharString();
    return result;
}

DpIdentificationResult DpIdentification::getAllSystems(SystemNumType*& numbers, CharString*& names, int& count) const
{
    // Set before the lookup, so that after a failure the caller's delete[] gets null pointers.
    numbers = nullptr;
    names = nullptr;
    count = 0;
    QVector<SimSystem> systems;
    const DpIdentificationResult result = lookUp(SimCall::GetAllSystems, [&](const SimProject& project, QString&) {
        // Copies the whole list so that the arrays can be built without the lock.
        systems = project.systems;
        return true;
    });
    // A project without systems returns DpIdentOK with count 0 and both arrays null.
    if (result != DpIdentOK || systems.isEmpty())
        return result;
    count = systems.size();
    numbers = new SystemNumType[size_t(count)];
    names = new CharString[size_t(count)];
    for (int i = 0; i < count; ++i) {
        numbers[i] = systems.at(i).number;
        names[i] = CharString(systems.at(i).name.toLatin1());
    }
    return DpIdentOK;
}

DpIdentificationResult DpIdentification::getElementId(
    DpTypeId type, const char* path, DpElementId& element, SystemNumType system) const
{
    DpElementId found = 0;
    const QString text = QString::fromLatin1(path ? path : "");
    const DpIdentificationResult result = lookUp(SimCall::GetElementId, [&](const SimProject& project, QString& key) {
        const SimDpType* dpType = project.system(system) ? project.type(type) : nullptr;
        if (!dpType)
            return false;
        // The dot is added for the key only: with type "Pump", both "State.On" and ".State.On"
        // give "Pump.State.On".
        key = dpType->name() + (text.startsWith(QLatin1Char('.')) ? text : QLatin1Char('.') + text);
        found = dpType->elementId(text);
        // Element number 0 stands for a path the type does not have.
        return found != 0;
    });
    if (result == DpIdentOK)
        element = found;
    return result;
}
