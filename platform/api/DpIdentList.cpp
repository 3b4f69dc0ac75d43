/*
 * Stores the entries by value and walks them with an internal cursor.
 */
#include "DpIdentList.h"

void DpIdentList::append(const DpIdentifier& id)
{
    m_items.append(DpIdentListItem(id));
}

void DpIdentList::append(const DpIdentListItem& item)
{
    m_items.append(item);
}

void DpIdentList::append(DpIdentListItem* item)
{
    if (!item)
        return;
    // The list keeps a copy, so the item taken over is deleted at once.
    m_items.append(*item);
    delete item;
}

void DpIdentList::clear()
{
    m_items.clear();
    m_cursor = 0;
}

const DpIdentListItem* DpIdentList::getItem(int index) const
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    // Points into the vector: valid only until the list changes.
    return &m_items.at(index);
}

const DpIdentListItem* DpIdentList::getFirstItem() const
{
    m_cursor = 0;
    return getNextItem();
}

const DpIdentListItem* DpIdentList::getNextItem() const
{
    const DpIdentListItem* item = getItem(m_cursor);
    // At the end the cursor stays put, so further calls keep returning null.
    if (item)
        ++m_cursor;
    return item;
}
