#pragma once

#include "CharString.h"
#include "OaStubExport.h"

#include <memory>
#include <vector>

class Variable;

// The owned items of a container value (DynVar, RecVar) with their first/next cursor. Copies clone every item.
// The cursor is the only state a const list changes: one list is used by one thread at a time.
class OASTUB_EXPORT VariableItems
{
public:
    VariableItems() = default;
    VariableItems(const VariableItems& other);
    VariableItems& operator=(const VariableItems& other);
    ~VariableItems();

    // Takes the item over (not null).
    void append(Variable* item);
    void clear();

    unsigned count() const { return unsigned(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }
    // Item by index from 0; null out of range.
    Variable* getAt(unsigned index) const;
    Variable* getFirst() const;
    Variable* getNext() const;

    // Items joined by " | ".
    CharString toText() const;
    // Same count and pairwise equal items.
    bool isEqual(const VariableItems& other) const;

private:
    std::vector<std::unique_ptr<Variable>> m_items; // owned
    mutable unsigned m_cursor = 0;
};
