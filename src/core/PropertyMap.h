#pragma once

#include "AlarmModelsExport.h"
#include "PropertyKey.h"

#include <QList>
#include <QVariant>
#include <QVector>

#include <iterator>

// One stored value of a PropertyMap.
struct PropertyMapEntry
{
    PropertyKey key;
    QVariant value;
};
Q_DECLARE_TYPEINFO(PropertyMapEntry, Q_MOVABLE_TYPE);

// The map from PropertyKey to value that a PropertiesSet is: the part of QMap's interface that users of a property set
// use (look-up, insert, remove, iteration in key order, comparison), kept in one sorted array instead of a tree, so
// that an alarm's properties are one allocation and a look-up is a binary search over integer keys. Copies share the
// array until one of them is written (copy on write); iterators are invalidated by any change.
//
// Threads: as QMap, reentrant: a map is used by one thread at a time; copies may be handed to other threads.
class ALARMMODELS_EXPORT PropertyMap
{
public:
    using Entry = PropertyMapEntry;

    class const_iterator
    {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = QVariant;
        using difference_type = qptrdiff;
        using pointer = const QVariant*;
        using reference = const QVariant&;

        const_iterator() = default;
        const PropertyKey& key() const { return m_entry->key; }
        const QVariant& value() const { return m_entry->value; }
        const QVariant& operator*() const { return m_entry->value; }
        const QVariant* operator->() const { return &m_entry->value; }
        const_iterator& operator++()
        {
            ++m_entry;
            return *this;
        }
        const_iterator operator++(int)
        {
            const const_iterator previous = *this;
            ++m_entry;
            return previous;
        }
        const_iterator& operator--()
        {
            --m_entry;
            return *this;
        }
        const_iterator operator--(int)
        {
            const const_iterator previous = *this;
            --m_entry;
            return previous;
        }
        bool operator==(const const_iterator& other) const { return m_entry == other.m_entry; }
        bool operator!=(const const_iterator& other) const { return m_entry != other.m_entry; }

    private:
        friend class PropertyMap;
        explicit const_iterator(const Entry* entry)
            : m_entry(entry)
        {
        }
        const Entry* m_entry = nullptr;
    };
    using iterator = const_iterator;
    using ConstIterator = const_iterator;
    using key_type = PropertyKey;
    using mapped_type = QVariant;
    using size_type = int;

    int size() const { return m_entries.size(); }
    int count() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    bool empty() const { return m_entries.isEmpty(); }
    void clear() { m_entries.clear(); }
    void reserve(int size) { m_entries.reserve(size); }
    // Gives back the room that inserting left unused.
    void squeeze() { m_entries.squeeze(); }

    bool contains(const PropertyKey& key) const { return findEntry(key) != nullptr; }
    QVariant value(const PropertyKey& key, const QVariant& defaultValue = QVariant()) const;
    const_iterator constFind(const PropertyKey& key) const;
    const_iterator find(const PropertyKey& key) const { return constFind(key); }
    // Inserts or replaces the value under key.
    const_iterator insert(const PropertyKey& key, const QVariant& value);
    // The number of values removed (0 or 1).
    int remove(const PropertyKey& key);
    QList<PropertyKey> keys() const;

    const_iterator begin() const { return const_iterator(m_entries.constData()); }
    const_iterator end() const { return const_iterator(m_entries.constData() + m_entries.size()); }
    const_iterator constBegin() const { return begin(); }
    const_iterator constEnd() const { return end(); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    bool operator==(const PropertyMap& other) const;
    bool operator!=(const PropertyMap& other) const { return !(*this == other); }

protected:
    // The stored entry under key, or null; no copy of the value.
    const Entry* findEntry(const PropertyKey& key) const;

private:
    // Index of the first entry not before key.
    int lowerBound(const PropertyKey& key) const;

    QVector<Entry> m_entries; // sorted by key, each key once
};
