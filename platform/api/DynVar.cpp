/*
 * Keeps a list in which every item has the same type, checked on each append.
 */
#include "DynVar.h"

#include "AnyTypeVar.h"

DynVar::DynVar(VariableType itemType)
    : m_itemType(itemType)
{
}

DynVar::~DynVar() = default;

int DynVar::append(Variable* item)
{
    // The type must match exactly; nothing is converted or wrapped in an AnyTypeVar.
    if (!item || item->isA() != m_itemType)
        return 0;
    m_items.append(item);
    return 1;
}

int DynVar::append(const Variable& item)
{
    if (item.isA() != m_itemType)
        return 0;
    m_items.append(item.clone());
    return 1;
}

void DynVar::clear()
{
    m_items.clear();
}

VariableType DynVar::isA() const
{
    const VariableType type = dynTypeOf(m_itemType);
    // Item types without a dyn type of their own report the general DYN_VAR.
    return type == NOTYPE_VAR ? DYN_VAR : type;
}

bool DynVar::isEqual(const Variable& other) const
{
    if (other.isA() != isA())
        return false;
    const DynVar& dyn = static_cast<const DynVar&>(other);
    // The item type is compared too, as two DYN_VAR lists could differ in it.
    return dyn.m_itemType == m_itemType && m_items.isEqual(dyn.m_items);
}
