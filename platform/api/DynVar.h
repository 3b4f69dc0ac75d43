#pragma once

#include "OaStubExport.h"
#include "Variable.h"
#include "VariableItems.h"

// A list of values of one item type; owns its items. isA() is the dyn type of the item type (DYNTEXT_VAR,
// DYNANYTYPE_VAR, DYNDYNANYTYPE_VAR for a dyn of DynVar(ANYTYPE_VAR) ...). A dyn of anytype holds AnyTypeVar items.
class OASTUB_EXPORT DynVar : public Variable
{
public:
    explicit DynVar(VariableType itemType = ANYTYPE_VAR);
    DynVar(const DynVar& other) = default;
    DynVar& operator=(const DynVar& other) = default;
    ~DynVar() override;

    VariableType getType() const { return m_itemType; }
    VariableType getElementType() const { return m_itemType; }

    // 1: taken over. 0: refused (null, or an item of another type); the caller keeps the item.
    int append(Variable* item);
    // Appends a copy; 1 or 0 as above.
    int append(const Variable& item);
    void clear();

    unsigned getNumberOfItems() const { return m_items.count(); }
    unsigned getArrayLength() const { return getNumberOfItems(); }
    // Item by index from 0; null out of range.
    Variable* getAt(unsigned index) const { return m_items.getAt(index); }
    Variable* getFirstVar() const { return m_items.getFirst(); }
    Variable* getNextVar() const { return m_items.getNext(); }

    VariableType isA() const override;
    Variable* clone() const override { return new DynVar(*this); }
    bool isTrue() const override { return !m_items.isEmpty(); }
    // Items joined by " | ".
    CharString toText() const override { return m_items.toText(); }
    bool isEqual(const Variable& other) const override;

private:
    VariableType m_itemType;
    VariableItems m_items;
};
