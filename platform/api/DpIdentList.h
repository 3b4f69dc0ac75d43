#pragma once

#include "DpIdentListItem.h"
#include "OaStubExport.h"

#include <QVector>

// Ordered list of identifiers. Iterate with an index (getItem) or with getFirstItem/getNextItem; the cursor is the
// only state a const list changes, so one list is used by one thread at a time.
class OASTUB_EXPORT DpIdentList
{
public:
    DpIdentList() = default;

    void append(const DpIdentifier& id);
    void append(const DpIdentListItem& item);
    // Takes the item over.
    void append(DpIdentListItem* item);
    void clear();

    int getNumberOfItems() const { return m_items.size(); }
    bool isEmpty() const { return m_items.isEmpty(); }
    const DpIdentListItem* getItem(int index) const;
    const DpIdentListItem* getFirstItem() const;
    const DpIdentListItem* getNextItem() const;

    friend bool operator==(const DpIdentList& a, const DpIdentList& b) { return a.m_items == b.m_items; }
    friend bool operator!=(const DpIdentList& a, const DpIdentList& b) { return !(a == b); }

private:
    QVector<DpIdentListItem> m_items;
    mutable int m_cursor = 0;
};
