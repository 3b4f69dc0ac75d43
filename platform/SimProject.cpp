/*
 * Answers lookups by number, name or identifier with a fixed reply: null for objects, false for
 * tests, an empty string for names and 0 for config and attribute numbers. No call reads or
 * changes the project's state, so their order does not matter. Callers must test a pointer before
 * using it.
 */
#include "SimProject.h"

SystemNumType SimProject::ownSystem() const
{
    return 0;
}
const SimSystem* SimProject::system(SystemNumType) const
{
    return nullptr;
}
SimSystem* SimProject::system(SystemNumType)
{
    return nullptr;
}
const SimSystem* SimProject::systemByName(const QString&) const
{
    return nullptr;
}
const SimDpType* SimProject::type(DpTypeId) const
{
    return nullptr;
}
const SimDpType* SimProject::typeByName(const QString&) const
{
    return nullptr;
}
const SimDp* SimProject::dp(SystemNumType, DpIdType) const
{
    return nullptr;
}
SimDp* SimProject::dp(SystemNumType, DpIdType)
{
    return nullptr;
}
const SimDp* SimProject::dpByName(SystemNumType, const QString&) const
{
    return nullptr;
}
const SimDpType::Element* SimProject::typeElement(const DpIdentifier&) const
{
    return nullptr;
}
const SimElement* SimProject::element(const DpIdentifier&) const
{
    return nullptr;
}
SimElement* SimProject::element(const DpIdentifier&)
{
    return nullptr;
}
bool SimProject::resolve(const QString&, DpIdentifier&) const
{
    // The identifier passed in is left as it was, so it holds no result after false.
    return false;
}
bool SimProject::elementText(const DpIdentifier&, QString&) const
{
    // Leaves the text argument untouched as well.
    return false;
}
QString SimProject::elementName(const DpIdentifier&) const
{
    return QString();
}
QString SimProject::configName(DpConfigNrType)
{
    return QString();
}
DpConfigNrType SimProject::configNumber(const QString&)
{
    return 0;
}
QString SimProject::attributeName(DpAttributeNrType)
{
    return QString();
}
DpAttributeNrType SimProject::attributeNumber(const QString&)
{
    return 0;
}
bool SimProject::wildcardMatch(const QString&, const QString&)
{
    return false;
}
DpTypeId SimProject::nextTypeId() const
{
    // The call reserves nothing: asking again gives 1 again.
    return 1;
}
DpIdType SimProject::nextDpNumber(SystemNumType) const
{
    return 1;
}
