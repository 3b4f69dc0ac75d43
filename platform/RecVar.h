#pragma once

#include "OaStubExport.h"
#include "Variable.h"

#include <memory>
#include <vector>

// A record of values of any types (the arguments of a CTRL function); owns its items.
class OASTUB_EXPORT RecVar : public Variable
{
public:
    RecVar() = default;
    RecVar(const RecVar& other);
    RecVar& operator=(const RecVar& other);
    ~RecVar() override;

    // Takes the item over; 1, or 0 for null.
    int append(Variable* item);
    unsigned getNumberOfItems() const { return unsigned(m_items.size()); }
    // Item by index from 0; null out of range.
    Variable* getAt(unsigned index) const;
    Variable* getFirstVar() const;
    Variable* getNextVar() const;

    VariableType isA() const override { return RECORD_VAR; }
    Variable* clone() const override { return new RecVar(*this); }
    bool isTrue() const override { return !m_items.empty(); }
    CharString toText() const override;
    bool isEqual(const Variable& other) const override;

private:
    std::vector<std::unique_ptr<Variable>> m_items; // owned
    mutable unsigned m_cursor = 0;
};
