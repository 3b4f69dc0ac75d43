#pragma once

#include "OaStubExport.h"
#include "Variable.h"
#include "VariableItems.h"

// A record of values of any types (the arguments of a CTRL function); owns its items.
class OASTUB_EXPORT RecVar : public Variable
{
public:
    RecVar() = default;
    RecVar(const RecVar& other) = default;
    RecVar& operator=(const RecVar& other) = default;
    ~RecVar() override;

    // Takes the item over; 1, or 0 for null.
    int append(Variable* item);
    unsigned getNumberOfItems() const { return m_items.count(); }
    // Item by index from 0; null out of range.
    Variable* getAt(unsigned index) const { return m_items.getAt(index); }
    Variable* getFirstVar() const { return m_items.getFirst(); }
    Variable* getNextVar() const { return m_items.getNext(); }

    VariableType isA() const override { return RECORD_VAR; }
    Variable* clone() const override { return new RecVar(*this); }
    bool isTrue() const override { return !m_items.isEmpty(); }
    CharString toText() const override { return m_items.toText(); }
    bool isEqual(const Variable& other) const override;

private:
    VariableItems m_items;
};
