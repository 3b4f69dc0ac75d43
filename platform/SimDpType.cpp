/*
 * Sets up a type with its root element; adding or looking up elements answers false, 0 or null,
 * which callers must handle.
 */
#include "SimDpType.h"

SimDpType::SimDpType(DpTypeId id, const QString& name, VariableType rootValueType)
    : m_id(id)
    , m_name(name)
{
    m_elements.append(Element { 1, QString(), rootValueType });
}

bool SimDpType::addElement(const QString&, VariableType, QString&)
{
    return false;
}
DpElementId SimDpType::elementId(const QString&) const
{
    return 0;
}
const SimDpType::Element* SimDpType::element(DpElementId) const
{
    return nullptr;
}
