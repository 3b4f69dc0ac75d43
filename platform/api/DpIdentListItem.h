/*
 * Wraps one DpIdentifier as a list entry.
 */
#pragma once

#include "DpIdentifier.h"
#include "OaStubExport.h"

// One entry of a DpIdentList.
class OASTUB_EXPORT DpIdentListItem
{
public:
    DpIdentListItem() = default;
    DpIdentListItem(const DpIdentifier& id)
        : m_id(id)
    {
    }

    const DpIdentifier& getDpIdentifier() const { return m_id; }
    void setDpIdentifier(const DpIdentifier& id) { m_id = id; }

    // Follows DpIdentifier's equality, so entries that differ only in the type number are equal,
    // and so are lists of them.
    friend bool operator==(const DpIdentListItem& a, const DpIdentListItem& b) { return a.m_id == b.m_id; }

private:
    DpIdentifier m_id;
};
