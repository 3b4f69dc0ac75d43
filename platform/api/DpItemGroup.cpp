/*
 * Owns the error and the items of a group and copies or moves them as a whole. Every copied or
 * moved-to group starts its walk at the first item, since cursors are not carried over. The
 * pointers handed out stay the group's property and end with the item.
 */
#include "DpItemGroup.h"

DpItemGroup::DpItemGroup(const DpItemGroup& other)
    : m_error(other.m_error ? new ErrClass(*other.m_error) : nullptr)
{
    m_items.reserve(other.m_items.size());
    for (const auto& item : other.m_items)
        m_items.emplace_back(new AnswerItem(*item));
}

DpItemGroup& DpItemGroup::operator=(const DpItemGroup& other)
{
    // Without this check a self-assignment would clear the very items it is about to copy.
    if (this != &other) {
        m_error.reset(other.m_error ? new ErrClass(*other.m_error) : nullptr);
        m_items.clear();
        for (const auto& item : other.m_items)
            m_items.emplace_back(new AnswerItem(*item));
        m_cursor = 0;
    }
    return *this;
}

DpItemGroup::DpItemGroup(DpItemGroup&& other) noexcept
    : m_error(std::move(other.m_error))
    , m_items(std::move(other.m_items))
{
    // A moved-from vector is only sure to be valid, so it is emptied explicitly.
    other.m_items.clear();
    other.m_cursor = 0;
}

DpItemGroup& DpItemGroup::operator=(DpItemGroup&& other) noexcept
{
    if (this != &other) {
        m_error = std::move(other.m_error);
        m_items = std::move(other.m_items);
        other.m_items.clear();
        other.m_cursor = 0;
        m_cursor = 0;
    }
    return *this;
}

DpItemGroup::~DpItemGroup() = default;

void DpItemGroup::setError(const ErrClass& error)
{
    m_error.reset(new ErrClass(error));
}

void DpItemGroup::appendItem(AnswerItem* item)
{
    if (item)
        m_items.emplace_back(item);
}

void DpItemGroup::appendItem(const DpIdentifier& id, Variable* value, quint32 flags)
{
    m_items.emplace_back(new AnswerItem(id, value, flags));
}

AnswerItem* DpItemGroup::getItem(unsigned index) const
{
    // Relies on the index being unsigned: a negative argument becomes a huge number and gives
    // null.
    return index < m_items.size() ? m_items[index].get() : nullptr;
}

AnswerItem* DpItemGroup::getFirstItem() const
{
    m_cursor = 0;
    return getNextItem();
}

AnswerItem* DpItemGroup::getNextItem() const
{
    AnswerItem* item = getItem(m_cursor);
    if (item)
        ++m_cursor;
    return item;
}

void DpItemGroup::removeItem(unsigned index)
{
    // Later items move down by one index; an index out of range is ignored.
    if (index < m_items.size())
        m_items.erase(m_items.begin() + index);
}
