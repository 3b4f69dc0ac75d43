/*
 * Keeps key and value pairs in a vector and finds a key by comparing entries one after another, so
 * a lookup gets slower as the mapping grows. Setting, reading and removing by key share indexOf,
 * and setAt uses it to keep keys unique. Pointers handed out stay owned by the mapping and die
 * with their entry.
 */
#include "MappingVar.h"

#include "TextVar.h"

MappingVar::MappingVar(const MappingVar& other)
    : Variable(other)
{
    m_entries.reserve(other.m_entries.size());
    // Keys and values are cloned, so the two mappings share nothing and can change independently.
    for (const auto& entry : other.m_entries)
        m_entries.emplace_back(entry.first->clone(), entry.second->clone());
}

MappingVar& MappingVar::operator=(const MappingVar& other)
{
    if (this != &other) {
        // Copies first, then swaps: if cloning throws, this mapping keeps its entries. The old
        // ones are deleted with the local copy.
        MappingVar copy(other);
        m_entries.swap(copy.m_entries);
    }
    return *this;
}

MappingVar::~MappingVar() = default;

void MappingVar::setAt(Variable* key, Variable* value)
{
    // Ownership is taken before the null check, so when one argument is null the other is deleted
    // and not leaked.
    std::unique_ptr<Variable> ownedKey(key);
    std::unique_ptr<Variable> ownedValue(value);
    if (!ownedKey || !ownedValue)
        return;
    const int index = indexOf(*ownedKey);
    // Replacing deletes the old value, which ends pointers got earlier from getAt; the entry keeps
    // its key and position.
    if (index >= 0)
        m_entries[size_t(index)].second = std::move(ownedValue);
    else
        m_entries.emplace_back(std::move(ownedKey), std::move(ownedValue));
}

void MappingVar::setAt(const Variable& key, const Variable& value)
{
    setAt(key.clone(), value.clone());
}

Variable* MappingVar::getAt(const Variable& key) const
{
    const int index = indexOf(key);
    return index >= 0 ? m_entries[size_t(index)].second.get() : nullptr;
}

Variable* MappingVar::getAt(const char* key) const
{
    return getAt(TextVar(key));
}

bool MappingVar::removeAt(const Variable& key)
{
    const int index = indexOf(key);
    if (index < 0)
        return false;
    // Later entries move down: after removing index 1 of three, the former index 2 is found at 1.
    m_entries.erase(m_entries.begin() + index);
    return true;
}

Variable* MappingVar::getKey(unsigned index) const
{
    return index < m_entries.size() ? m_entries[index].first.get() : nullptr;
}

Variable* MappingVar::getValue(unsigned index) const
{
    return index < m_entries.size() ? m_entries[index].second.get() : nullptr;
}

CharString MappingVar::toText() const
{
    CharString text;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (i > 0)
            text += " | ";
        text += m_entries[i].first->toText();
        text += ": ";
        text += m_entries[i].second->toText();
    }
    return text;
}

bool MappingVar::isEqual(const Variable& other) const
{
    if (other.isA() != MAPPING_VAR)
        return false;
    const MappingVar& mapping = static_cast<const MappingVar&>(other);
    if (mapping.m_entries.size() != m_entries.size())
        return false;
    // Insertion order doesn't count. With equal sizes and unique keys, finding each entry in the
    // other mapping is enough.
    for (const auto& entry : m_entries) {
        const Variable* value = mapping.getAt(*entry.first);
        if (!value || !value->isEqual(*entry.second))
            return false;
    }
    return true;
}

int MappingVar::indexOf(const Variable& key) const
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].first->isEqual(key))
            return int(i);
    }
    return -1;
}
