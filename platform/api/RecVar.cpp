/*
 * Appends to and compares records; a null item is refused and leaves the record unchanged.
 */
#include "RecVar.h"

RecVar::~RecVar() = default;

int RecVar::append(Variable* item)
{
    if (!item)
        return 0;
    m_items.append(item);
    return 1;
}

bool RecVar::isEqual(const Variable& other) const
{
    return other.isA() == RECORD_VAR && m_items.isEqual(static_cast<const RecVar&>(other).m_items);
}
