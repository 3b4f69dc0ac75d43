/*
 * Implements the record as an owned sequence that takes items of mixed types and refuses only
 * null. Copying clones each item, and comparison goes item by item in order.
 */
#include "RecVar.h"

RecVar::RecVar(const RecVar& other)
    : Variable(other)
{
    // The cursor is not copied: a walk over the copy starts at its first item.
    m_items.reserve(other.m_items.size());
    for (const auto& item : other.m_items)
        m_items.emplace_back(item->clone());
}

RecVar& RecVar::operator=(const RecVar& other)
{
    if (this != &other) {
        RecVar copy(other);
        m_items.swap(copy.m_items);
        // The old position counted items that are now gone. Self-assignment skips this and keeps
        // the cursor.
        m_cursor = 0;
    }
    return *this;
}

RecVar::~RecVar() = default;

int RecVar::append(Variable* item)
{
    if (!item)
        return 0;
    m_items.emplace_back(item);
    return 1;
}

Variable* RecVar::getAt(unsigned index) const
{
    return index < m_items.size() ? m_items[index].get() : nullptr;
}

Variable* RecVar::getFirstVar() const
{
    m_cursor = 0;
    return getNextVar();
}

Variable* RecVar::getNextVar() const
{
    Variable* item = getAt(m_cursor);
    if (item)
        ++m_cursor;
    return item;
}

CharString RecVar::toText() const
{
    CharString text;
    for (size_t i = 0; i < m_items.size(); ++i) {
        // Separator between items only: "a" and "b" give "a | b", an empty record an empty text.
        if (i > 0)
            text += " | ";
        text += m_items[i]->toText();
    }
    return text;
}

bool RecVar::isEqual(const Variable& other) const
{
    // Checked first, because the cast below relies on it.
    if (other.isA() != RECORD_VAR)
        return false;
    const RecVar& record = static_cast<const RecVar&>(other);
    if (record.m_items.size() != m_items.size())
        return false;
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (!m_items[i]->isEqual(*record.m_items[i]))
            return false;
    }
    return true;
}
