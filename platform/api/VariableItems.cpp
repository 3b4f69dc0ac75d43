/*
 * Keeps the items of a container value and walks them with a built-in cursor. getFirst rewinds and
 * getNext advances, both going through getAt, whose null result marks the end. Copying clones each
 * item, so two lists never share one.
 */
#include "VariableItems.h"

#include "Variable.h"

// The cursor is not copied; the new list starts at its first item.
VariableItems::VariableItems(const VariableItems& other)
{
    m_items.reserve(other.m_items.size());
    for (const auto& item : other.m_items)
        m_items.emplace_back(item->clone());
}

VariableItems& VariableItems::operator=(const VariableItems& other)
{
    if (this != &other) {
        // Cloning happens before the swap, so an exception there leaves this list unchanged. The
        // old items die with the local copy.
        VariableItems copy(other);
        m_items.swap(copy.m_items);
        m_cursor = 0;
    }
    return *this;
}

VariableItems::~VariableItems() = default;

void VariableItems::append(Variable* item)
{
    m_items.emplace_back(item);
}

void VariableItems::clear()
{
    m_items.clear();
    m_cursor = 0;
}

Variable* VariableItems::getAt(unsigned index) const
{
    return index < m_items.size() ? m_items[index].get() : nullptr;
}

Variable* VariableItems::getFirst() const
{
    m_cursor = 0;
    return getNext();
}

Variable* VariableItems::getNext() const
{
    Variable* item = getAt(m_cursor);
    // At the end the cursor stays put, so further calls keep returning null until items are
    // appended or getFirst rewinds.
    if (item)
        ++m_cursor;
    return item;
}

CharString VariableItems::toText() const
{
    CharString text;
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (i > 0)
            text += " | ";
        text += m_items[i]->toText();
    }
    return text;
}

bool VariableItems::isEqual(const VariableItems& other) const
{
    if (other.m_items.size() != m_items.size())
        return false;
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (!m_items[i]->isEqual(*other.m_items[i]))
            return false;
    }
    return true;
}
