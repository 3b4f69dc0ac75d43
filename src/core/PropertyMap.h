#pragma once

#include "AlarmModelsExport.h"
#include "PropertyKey.h"

#include <QList>
#include <QVariant>
#include <QVector>

#include <iterator>

// The map from PropertyKey to value that a PropertiesSet is: the part of QMap's interface that users of a property set
// use (look-up, insert, remove, iteration in key order, comparison), kept in sorted arrays instead of a tree, so that a
// look-up is a binary search over integer keys. The keys and the values are two arrays, because the alarms of a source
// mostly have the same keys: a map reserved empty starts from the keys of the last map squeezed on its thread, and one
// squeezed with equal keys shares them, so an alarm holds little more than its values. Copies share the arrays until
// one of them is written (copy on write); iterators are invalidated by any change.
//
// Threads: as QMap, reentrant: a map is used by one thread at a time; copies may be handed to other threads.
class ALARMMODELS_EXPORT PropertyMap
{
public:
    class const_iterator
    {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = QVariant;
        using difference_type = qptrdiff;
        using pointer = const QVariant*;
        using reference = const QVariant&;

        const_iterator() = default;
        const PropertyKey& key() const { return *m_key; }
        const QVariant& value() const { return *m_value; }
        const QVariant& operator*() const { return *m_value; }
        const QVariant* operator->() const { return m_value; }
        const_iterator& operator++()
        {
            ++m_key;
            ++m_value;
            return *this;
        }
        const_iterator operator++(int)
        {
            const const_iterator previous = *this;
            ++*this;
            return previous;
        }
        const_iterator& operator--()
        {
            --m_key;
            --m_value;
            return *this;
        }
        const_iterator operator--(int)
        {
            const const_iterator previous = *this;
            --*this;
            return previous;
        }
        bool operator==(const const_iterator& other) const { return m_value == other.m_value; }
        bool operator!=(const const_iterator& other) const { return m_value != other.m_value; }

    private:
        friend class PropertyMap;
        const_iterator(const PropertyKey* key, const QVariant* value)
            : m_key(key)
            , m_value(value)
        {
        }
        const PropertyKey* m_key = nullptr;
        const QVariant* m_value = nullptr;
    };
    using iterator = const_iterator;
    using ConstIterator = const_iterator;
    using key_type = PropertyKey;
    using mapped_type = QVariant;
    using size_type = int;

    int size() const { return m_values.size(); }
    int count() const { return m_values.size(); }
    bool isEmpty() const { return m_values.isEmpty(); }
    bool empty() const { return m_values.isEmpty(); }
    void clear();
    // On an empty map, also starts from the keys of the last map squeezed on this thread.
    void reserve(int size);
    // Gives back the room that inserting left unused, and shares the keys with the last map squeezed on this thread
    // where they are equal. For a map that is complete: the next insert of a new key copies the keys.
    void squeeze();

    bool contains(const PropertyKey& key) const { return findValue(key) != nullptr; }
    QVariant value(const PropertyKey& key, const QVariant& defaultValue = QVariant()) const;
    const_iterator constFind(const PropertyKey& key) const;
    const_iterator find(const PropertyKey& key) const { return constFind(key); }
    // Inserts or replaces the value under key.
    const_iterator insert(const PropertyKey& key, const QVariant& value);
    // Adds value under key, which must sort after every key held: builds a map in key order without searching it.
    void appendInOrder(const PropertyKey& key, QVariant&& value);
    // The number of values removed (0 or 1).
    int remove(const PropertyKey& key);
    QList<PropertyKey> keys() const;

    const_iterator begin() const { return const_iterator(m_keys.constData(), m_values.constData()); }
    const_iterator end() const
    {
        return const_iterator(m_keys.constData() + m_values.size(), m_values.constData() + m_values.size());
    }
    const_iterator constBegin() const { return begin(); }
    const_iterator constEnd() const { return end(); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    bool operator==(const PropertyMap& other) const;
    bool operator!=(const PropertyMap& other) const { return !(*this == other); }

protected:
    // The value stored under key, or null; no copy of the value.
    const QVariant* findValue(const PropertyKey& key) const;

private:
    // Index of the first key not before key.
    int lowerBound(const PropertyKey& key) const;
    // Index of key, or -1.
    int indexOf(const PropertyKey& key) const;
    // Stores key past the values; value is appended next.
    void appendKey(const PropertyKey& key);

    // Sorted, each key once; m_values[i] is stored under m_keys[i]. The keys may go on past the values' count (spare
    // room, at first the rest of the keys the map started from): only the first size() are this map's.
    QVector<PropertyKey> m_keys;
    QVector<QVariant> m_values;
};
