/*
 * Implements a list that accepts items of one variable type only and owns them, so that copies are
 * deep. getFirstVar() and getNextVar() walk it through one cursor kept in the list itself, which
 * two walks over the same list would share.
 */
#include "DynVar.h"

#include "AnyTypeVar.h"

DynVar::DynVar(VariableType itemType)
    : m_itemType(itemType)
{
}

DynVar::DynVar(const DynVar& other)
    : Variable(other)
    , m_itemType(other.m_itemType)
{
    m_items.reserve(other.m_items.size());
    for (const auto& item : other.m_items)
        m_items.emplace_back(item->clone());
}

DynVar& DynVar::operator=(const DynVar& other)
{
    if (this != &other) {
        // Cloned before anything changes here: if a clone throws, this list keeps its items. The
        // old ones die with the copy.
        DynVar copy(other);
        m_itemType = copy.m_itemType;
        m_items.swap(copy.m_items);
        m_cursor = 0;
    }
    return *this;
}

DynVar::~DynVar() = default;

int DynVar::append(Variable* item)
{
    // On 0 the item was not taken over and still belongs to the caller.
    if (!item || item->isA() != m_itemType)
        return 0;
    m_items.emplace_back(item);
    return 1;
}

int DynVar::append(const Variable& item)
{
    if (item.isA() != m_itemType)
        return 0;
    m_items.emplace_back(item.clone());
    return 1;
}

void DynVar::clear()
{
    m_items.clear();
    m_cursor = 0;
}

Variable* DynVar::getAt(unsigned index) const
{
    return index < m_items.size() ? m_items[index].get() : nullptr;
}

Variable* DynVar::getFirstVar() const
{
    m_cursor = 0;
    return getNextVar();
}

Variable* DynVar::getNextVar() const
{
    // The cursor stops at the end: two items give the first, the second, then null, until another
    // is appended.
    Variable* item = getAt(m_cursor);
    if (item)
        ++m_cursor;
    return item;
}

VariableType DynVar::isA() const
{
    const VariableType type = dynTypeOf(m_itemType);
    // Item types without a list type of their own report the general DYN_VAR.
    return type == NOTYPE_VAR ? DYN_VAR : type;
}

CharString DynVar::toText() const
{
    CharString text;
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (i > 0)
            text += " | ";
        text += m_items[i]->toText();
    }
    return text;
}

bool DynVar::isEqual(const Variable& other) const
{
    if (other.isA() != isA())
        return false;
    const DynVar& dyn = static_cast<const DynVar&>(other);
    // Lists of different item types can both be DYN_VAR, so the item type is compared too, even
    // when both are empty.
    if (dyn.m_itemType != m_itemType || dyn.m_items.size() != m_items.size())
        return false;
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (!m_items[i]->isEqual(*dyn.m_items[i]))
            return false;
    }
    return true;
}
