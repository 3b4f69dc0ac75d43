#include "PropertyKeyTable.h"

#include <QHash>
#include <QMutex>
#include <QVector>

#include <algorithm>
#include <atomic>

namespace {

constexpr int chunkBits = 8;
constexpr int chunkSize = 1 << chunkBits;
constexpr int maxChunks = 1 << 14;

struct InternedIds
{
    QMutex mutex;
    QHash<QString, int> numbers; // guarded by mutex
    QVector<int> byText; // numbers in text order; guarded by mutex
    QVector<int> ranks; // by number; guarded by mutex
    // Texts by number, in chunks that never move, so that text() needs no lock: a number reaches another thread only
    // together with the data that holds it, after the chunk was written.
    std::atomic<QString*> chunks[maxChunks] {};
};

InternedIds& interned()
{
    // Never destroyed: keys may be read by threads and static objects that end after this library's statics.
    static InternedIds* const ids = new InternedIds;
    return *ids;
}

struct ThreadCache
{
    struct Slot
    {
        QString held; // keeps the text data alive, so equal data pointers mean equal texts
        int number = -1;
    };
    static constexpr int slotCount = 64;
    Slot entries[slotCount];
    QVector<int> ranks;
};

ThreadCache& threadCache()
{
    thread_local ThreadCache cache;
    return cache;
}

ThreadCache::Slot& slotFor(const QString& id)
{
    const quintptr address = reinterpret_cast<quintptr>(id.constData());
    return threadCache().entries[(address >> 4) % ThreadCache::slotCount];
}

int internLocked(InternedIds& ids, const QString& id)
{
    const auto found = ids.numbers.constFind(id);
    if (found != ids.numbers.constEnd()) {
        return found.value();
    }
    const int number = ids.numbers.size();
    const int chunk = number >> chunkBits;
    Q_ASSERT_X(chunk < maxChunks, "PropertyKeyTable", "too many property ids");
    QString* texts = ids.chunks[chunk].load(std::memory_order_relaxed);
    if (!texts) {
        texts = new QString[chunkSize];
        ids.chunks[chunk].store(texts, std::memory_order_release);
    }
    texts[number & (chunkSize - 1)] = id;
    ids.numbers.insert(id, number);
    const auto position = std::lower_bound(ids.byText.begin(), ids.byText.end(), id,
        [](int known, const QString& text) { return PropertyKeyTable::text(known) < text; });
    const int at = int(position - ids.byText.begin());
    ids.byText.insert(at, number);
    ids.ranks.resize(number + 1);
    for (int i = at; i < ids.byText.size(); ++i) {
        ids.ranks[ids.byText.at(i)] = i;
    }
    return number;
}

// The number of id through the thread's cache; on a miss, from the table under its lock (interning id when create).
int lookUp(const QString& id, bool create)
{
    ThreadCache::Slot& slot = slotFor(id);
    if (slot.number >= 0 && slot.held.isSharedWith(id)) {
        return slot.number;
    }
    InternedIds& ids = interned();
    int number;
    {
        QMutexLocker lock(&ids.mutex);
        number = create ? internLocked(ids, id) : ids.numbers.value(id, -1);
    }
    if (number >= 0) {
        slot.held = id;
        slot.number = number;
    }
    return number;
}

} // namespace

int PropertyKeyTable::intern(const QString& id)
{
    return lookUp(id, true);
}

int PropertyKeyTable::find(const QString& id)
{
    return lookUp(id, false);
}

const QString& PropertyKeyTable::text(int number)
{
    const QString* texts = interned().chunks[number >> chunkBits].load(std::memory_order_acquire);
    return texts[number & (chunkSize - 1)];
}

int PropertyKeyTable::rank(int number)
{
    return ranks(number).at(number);
}

const QVector<int>& PropertyKeyTable::ranks(int number)
{
    ThreadCache& cache = threadCache();
    if (number >= cache.ranks.size()) {
        InternedIds& ids = interned();
        QMutexLocker lock(&ids.mutex);
        cache.ranks = ids.ranks;
    }
    return cache.ranks;
}
