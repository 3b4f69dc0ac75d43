#include "PropertyMap.h"

#include "PropertyKeyTable.h"

int PropertyMap::lowerBound(const PropertyKey& key) const
{
    const Entry* entries = m_entries.constData();
    const int id = key.getIdNumber();
    const QVector<int>* ranks = &PropertyKeyTable::ranks(id);
    int rank = ranks->at(id);
    int low = 0;
    int high = m_entries.size();
    while (low < high) {
        const int middle = (low + high) / 2;
        const PropertyKey& probe = entries[middle].key;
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

const PropertyMap::Entry* PropertyMap::findEntry(const PropertyKey& key) const
{
    const int at = lowerBound(key);
    if (at < m_entries.size() && m_entries.at(at).key == key) {
        return m_entries.constData() + at;
    }
    return nullptr;
}

QVariant PropertyMap::value(const PropertyKey& key, const QVariant& defaultValue) const
{
    const Entry* entry = findEntry(key);
    return entry ? entry->value : defaultValue;
}

PropertyMap::const_iterator PropertyMap::constFind(const PropertyKey& key) const
{
    const Entry* entry = findEntry(key);
    return entry ? const_iterator(entry) : end();
}

PropertyMap::const_iterator PropertyMap::insert(const PropertyKey& key, const QVariant& value)
{
    const int at = lowerBound(key);
    if (at < m_entries.size() && m_entries.at(at).key == key) {
        m_entries[at].value = value;
    } else {
        m_entries.insert(at, Entry { key, value });
    }
    return const_iterator(m_entries.constData() + at);
}

int PropertyMap::remove(const PropertyKey& key)
{
    const int at = lowerBound(key);
    if (at < m_entries.size() && m_entries.at(at).key == key) {
        m_entries.remove(at);
        return 1;
    }
    return 0;
}

QList<PropertyKey> PropertyMap::keys() const
{
    QList<PropertyKey> result;
    result.reserve(m_entries.size());
    for (const Entry& entry : m_entries) {
        result.append(entry.key);
    }
    return result;
}

bool PropertyMap::operator==(const PropertyMap& other) const
{
    if (m_entries.constData() == other.m_entries.constData()) {
        return m_entries.size() == other.m_entries.size();
    }
    if (m_entries.size() != other.m_entries.size()) {
        return false;
    }
    for (int i = 0; i < m_entries.size(); ++i) {
        const Entry& mine = m_entries.at(i);
        const Entry& theirs = other.m_entries.at(i);
        if (mine.key != theirs.key || mine.value != theirs.value) {
            return false;
        }
    }
    return true;
}
