#include "PropertyMap.h"

#include "PropertyKeyTable.h"

#include <algorithm>
#include <utility>

namespace {

// The keys of the last map squeezed on this thread: the alarms a thread builds one after another mostly have the same
// keys, so a map reserved empty starts from them and a squeezed one shares them.
QVector<PropertyKey>& threadKeys()
{
    thread_local QVector<PropertyKey> keys;
    return keys;
}

} // namespace

int PropertyMap::lowerBound(const PropertyKey& key) const
{
    const PropertyKey* keys = m_keys.constData();
    const int id = key.getIdNumber();
    const QVector<int>* ranks = &PropertyKeyTable::ranks(id);
    int rank = ranks->at(id);
    int low = 0;
    int high = m_values.size();
    while (low < high) {
        const int middle = (low + high) / 2;
        const PropertyKey& probe = keys[middle];
        const int probeId = probe.getIdNumber();
        bool before;
        if (probeId != id) {
            if (probeId >= ranks->size()) {
                // Interned by another thread since this thread last looked: new ranks for both.
                ranks = &PropertyKeyTable::ranks(probeId);
                rank = ranks->at(id);
            }
            before = ranks->at(probeId) < rank;
        } else if (probe.getRole() != key.getRole()) {
            before = probe.getRole() < key.getRole();
        } else {
            before = !probe.isOld() && key.isOld();
        }
        if (before) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

int PropertyMap::indexOf(const PropertyKey& key) const
{
    const int at = lowerBound(key);
    return at < m_values.size() && m_keys.at(at) == key ? at : -1;
}

const QVariant* PropertyMap::findValue(const PropertyKey& key) const
{
    const int at = indexOf(key);
    return at < 0 ? nullptr : m_values.constData() + at;
}

QVariant PropertyMap::value(const PropertyKey& key, const QVariant& defaultValue) const
{
    const QVariant* stored = findValue(key);
    return stored ? *stored : defaultValue;
}

PropertyMap::const_iterator PropertyMap::constFind(const PropertyKey& key) const
{
    const int at = indexOf(key);
    return at < 0 ? end() : const_iterator(m_keys.constData() + at, m_values.constData() + at);
}

PropertyMap::const_iterator PropertyMap::insert(const PropertyKey& key, const QVariant& value)
{
    const int size = m_values.size();
    const int at = lowerBound(key);
    if (at < size && m_keys.at(at) == key) {
        // Only the values are written: shared keys stay shared.
        m_values[at] = value;
    } else if (at == size) {
        appendKey(key);
        m_values.append(value);
    } else {
        // The spare keys past the values would only be moved along, and make the keys grow past their room.
        if (m_keys.size() > size) {
            m_keys.remove(size, m_keys.size() - size);
        }
        m_keys.insert(at, key);
        m_values.insert(at, value);
    }
    return const_iterator(m_keys.constData() + at, m_values.constData() + at);
}

void PropertyMap::appendInOrder(const PropertyKey& key, QVariant&& value)
{
    Q_ASSERT(m_values.isEmpty() || m_keys.at(m_values.size() - 1) < key);
    appendKey(key);
    m_values.append(std::move(value));
}

void PropertyMap::appendKey(const PropertyKey& key)
{
    // Past the values, the keys are spare room: the next of the keys this map started from is kept, another key takes
    // its place.
    const int at = m_values.size();
    if (at == m_keys.size()) {
        m_keys.append(key);
    } else if (m_keys.at(at) != key) {
        m_keys[at] = key;
    }
}

int PropertyMap::remove(const PropertyKey& key)
{
    const int at = indexOf(key);
    if (at < 0) {
        return 0;
    }
    m_keys.remove(at);
    m_values.remove(at);
    return 1;
}

void PropertyMap::clear()
{
    m_keys.clear();
    m_values.clear();
}

void PropertyMap::reserve(int size)
{
    m_values.reserve(size);
    const QVector<PropertyKey>& last = threadKeys();
    if (m_values.isEmpty() && m_keys.isEmpty() && !last.isEmpty()) {
        m_keys = last;
    } else {
        m_keys.reserve(size);
    }
}

void PropertyMap::squeeze()
{
    m_values.squeeze();
    if (m_values.isEmpty()) {
        m_keys = QVector<PropertyKey>();
        return;
    }
    QVector<PropertyKey>& last = threadKeys();
    const int size = m_values.size();
    if (size == last.size() && std::equal(m_keys.constBegin(), m_keys.constBegin() + size, last.constBegin())) {
        m_keys = last;
        return;
    }
    if (m_keys.size() > size) {
        m_keys = m_keys.mid(0, size);
    }
    m_keys.squeeze();
    last = m_keys;
}

QList<PropertyKey> PropertyMap::keys() const
{
    QList<PropertyKey> result;
    result.reserve(m_values.size());
    for (int i = 0; i < m_values.size(); ++i) {
        result.append(m_keys.at(i));
    }
    return result;
}

bool PropertyMap::operator==(const PropertyMap& other) const
{
    if (m_values.size() != other.m_values.size()) {
        return false;
    }
    const PropertyKey* keys = m_keys.constData();
    const PropertyKey* otherKeys = other.m_keys.constData();
    if (keys != otherKeys && !std::equal(keys, keys + m_values.size(), otherKeys)) {
        return false;
    }
    return m_values.constData() == other.m_values.constData() || m_values == other.m_values;
}
