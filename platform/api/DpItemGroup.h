#pragma once

#include "AnswerItem.h"
#include "ErrClass.h"
#include "OaStubExport.h"

#include <memory>
#include <vector>

// Shared body of AnswerGroup and DpHLGroup: an optional error and a sequence of items. Copies are deep. The
// first/next cursor is the only state a const group changes: one group is used by one thread at a time.
class OASTUB_EXPORT DpItemGroup
{
public:
    virtual ~DpItemGroup();

    // The group's error, null when there is none; owned by the group.
    ErrClass* getErrorPtr() const { return m_error.get(); }
    void setError(const ErrClass& error);
    void clearError() { m_error.reset(); }

    // Takes the item over.
    void appendItem(AnswerItem* item);
    // Takes `value` over (may be null).
    void appendItem(const DpIdentifier& id, Variable* value, quint32 flags = 0);
    unsigned getNumberOfItems() const { return unsigned(m_items.size()); }
    // Item by index from 0; null out of range.
    AnswerItem* getItem(unsigned index) const;
    AnswerItem* getFirstItem() const;
    AnswerItem* getNextItem() const;
    // Removes and deletes the item at index.
    void removeItem(unsigned index);

protected:
    DpItemGroup() = default;
    DpItemGroup(const DpItemGroup& other);
    DpItemGroup& operator=(const DpItemGroup& other);
    // Takes the other's error and items over; the other is left empty.
    DpItemGroup(DpItemGroup&& other) noexcept;
    DpItemGroup& operator=(DpItemGroup&& other) noexcept;

private:
    std::unique_ptr<ErrClass> m_error; // owned
    std::vector<std::unique_ptr<AnswerItem>> m_items; // owned
    mutable unsigned m_cursor = 0;
};
