#pragma once

#include "OaStubExport.h"
#include "Variable.h"

#include <memory>
#include <utility>
#include <vector>

// Key to value mapping, in insertion order; owns keys and values. Keys are equal when type and content are.
class OASTUB_EXPORT MappingVar : public Variable
{
public:
    MappingVar() = default;
    MappingVar(const MappingVar& other);
    MappingVar& operator=(const MappingVar& other);
    ~MappingVar() override;

    // Takes key and value over; an existing entry of an equal key gets the new value (the new key is deleted).
    void setAt(Variable* key, Variable* value);
    // Stores copies.
    void setAt(const Variable& key, const Variable& value);
    // The value of the key (owned by the mapping), null when absent.
    Variable* getAt(const Variable& key) const;
    // Lookup by a text key.
    Variable* getAt(const char* key) const;
    bool removeAt(const Variable& key);

    unsigned getNumberOfItems() const { return unsigned(m_entries.size()); }
    // Entries by index from 0 in insertion order; null out of range.
    Variable* getKey(unsigned index) const;
    Variable* getValue(unsigned index) const;

    VariableType isA() const override { return MAPPING_VAR; }
    Variable* clone() const override { return new MappingVar(*this); }
    bool isTrue() const override { return !m_entries.empty(); }
    // "key: value" pairs joined by " | ".
    CharString toText() const override;
    bool isEqual(const Variable& other) const override;

private:
    int indexOf(const Variable& key) const;

    std::vector<std::pair<std::unique_ptr<Variable>, std::unique_ptr<Variable>>> m_entries; // owned
};
