#include "AlarmStatsTable.h"

#include "AlarmInstance.h"

#include <QHash>
#include <QTimeZone>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <new>

namespace {

bool sameTime(const QDateTime& a, const QDateTime& b)
{
    if (a.timeSpec() != b.timeSpec() || a != b) {
        return false;
    }
    switch (a.timeSpec()) {
    case Qt::OffsetFromUTC:
        return a.offsetFromUtc() == b.offsetFromUtc();
    case Qt::TimeZone:
        return a.timeZone() == b.timeZone();
    default:
        return true;
    }
}

bool sameData(const FilterStatistics::AlarmStatsData& a, const FilterStatistics::AlarmStatsData& b)
{
    for (int type = 0; type < FilterStatistics::TypeCount; ++type) {
        if (a.memberOf[type] != b.memberOf[type]) {
            return false;
        }
    }
    return a.empty == b.empty && a.priority == b.priority && sameTime(a.time, b.time) && a.backColor == b.backColor
        && a.foreColor == b.foreColor;
}

// The latest entry stored for each identity by any table; holds no reference.
AlarmStatsTable::Slots& latestEntries()
{
    // Never destroyed: statistics may outlive this file's statics at exit.
    static AlarmStatsTable::Slots* const latest = new AlarmStatsTable::Slots;
    return *latest;
}

} // namespace

// ---- Slots ----

namespace {

// Percent of the slots used from which the next array is prepared, and beyond which it takes over at once (only when
// the changes came faster than the slices). Linear probing slows down steeply beyond.
constexpr int preparedFrom = 80;
constexpr int growthLimit = 88;
// Old slots emptied per put or take while growing: the new array, twice the old one, takes another 70 % of the old
// capacity before it is 88 % full, so the move ends long before.
constexpr int slotsMovedPerStep = 4;
// Slots of the next array zeroed per put or take at least: its first touch, a page fault per 512 slots, spread
// over tens of thousands of changes rather than the few that cross the growth point.
constexpr int slotsPreparedPerStep = 8;

// The slot where an entry of hash is looked for first. Any capacity: a recount sizes its table to the alarms it
// counts, not to the next power of two.
int homeSlot(uint hash, int capacity)
{
    return int(hash % uint(capacity));
}

int nextSlot(int slot, int capacity)
{
    return slot + 1 == capacity ? 0 : slot + 1;
}

// Whether count entries use more than percent of capacity slots.
bool usedBeyond(int count, int capacity, int percent)
{
    return qint64(count) * 100 > qint64(capacity) * percent;
}

} // namespace

AlarmStatsTable::Slots::~Slots()
{
    free(m_entries);
    free(m_old);
    free(m_next);
}

AlarmStatsTable::Slots::Array AlarmStatsTable::Slots::allocate(int capacity)
{
    // Not zeroed here: the caller touches the memory when the pages are due.
    auto* const cells = static_cast<Entry**>(std::malloc(sizeof(Entry*) * size_t(capacity)));
    if (!cells) {
        throw std::bad_alloc();
    }
    return { cells, capacity };
}

void AlarmStatsTable::Slots::free(Array& array)
{
    std::free(array.cells);
    array = Array();
}

int AlarmStatsTable::Slots::slotIn(const Array& array, const AlarmIdent& ident, uint hash)
{
    const int capacity = array.capacity;
    for (int slot = homeSlot(hash, capacity);; slot = nextSlot(slot, capacity)) {
        const Entry* entry = array.cells[slot];
        if (!entry || (entry->hash == hash && entry->ident == ident)) {
            return slot;
        }
    }
}

void AlarmStatsTable::Slots::takeAt(Array& array, int hole)
{
    const int capacity = array.capacity;
    Entry** const cells = array.cells;
    cells[hole] = nullptr;
    for (int slot = nextSlot(hole, capacity); cells[slot]; slot = nextSlot(slot, capacity)) {
        const int home = homeSlot(cells[slot]->hash, capacity);
        const bool homeAfterHole = hole <= slot ? (home > hole && home <= slot) : (home > hole || home <= slot);
        if (!homeAfterHole) {
            cells[hole] = cells[slot];
            cells[slot] = nullptr;
            if (m_walking) {
                m_moved.push_back(cells[hole]);
            }
            hole = slot;
        }
    }
}

AlarmStatsTable::Entry* AlarmStatsTable::Slots::find(const AlarmIdent& ident, uint hash) const
{
    if (m_entries.capacity == 0) {
        return nullptr;
    }
    if (Entry* found = m_entries.cells[slotIn(m_entries, ident, hash)]) {
        return found;
    }
    return m_oldSize > 0 ? m_old.cells[slotIn(m_old, ident, hash)] : nullptr;
}

AlarmStatsTable::Entry* AlarmStatsTable::Slots::put(Entry* entry)
{
    if (m_entries.capacity == 0) {
        m_entries = allocate(16);
        std::fill_n(m_entries.cells, m_entries.capacity, nullptr);
    }
    step();
    if (usedBeyond(size() + 1, m_entries.capacity, growthLimit)) {
        // Only when the changes came faster than the slices: the rest at once.
        moveSome(m_old.capacity);
        if (!m_next.cells) {
            m_next = allocate(m_entries.capacity * 2);
            m_prepared = 0;
        }
        prepareSome(m_next.capacity);
        startGrowing();
    }
    const int slot = slotIn(m_entries, entry->ident, entry->hash);
    Entry* previous = m_entries.cells[slot];
    m_entries.cells[slot] = entry;
    if (previous) {
        return previous;
    }
    ++m_size;
    if (m_oldSize > 0) {
        const int oldSlot = slotIn(m_old, entry->ident, entry->hash);
        previous = m_old.cells[oldSlot];
        if (previous) {
            takeAt(m_old, oldSlot);
            --m_oldSize;
        }
    }
    return previous;
}

AlarmStatsTable::Entry* AlarmStatsTable::Slots::take(const AlarmIdent& ident, uint hash)
{
    if (m_entries.capacity == 0) {
        return nullptr;
    }
    step();
    int slot = slotIn(m_entries, ident, hash);
    Entry* taken = m_entries.cells[slot];
    if (taken) {
        takeAt(m_entries, slot);
        --m_size;
        return taken;
    }
    if (m_oldSize == 0) {
        return nullptr;
    }
    slot = slotIn(m_old, ident, hash);
    taken = m_old.cells[slot];
    if (taken) {
        takeAt(m_old, slot);
        --m_oldSize;
    }
    return taken;
}

void AlarmStatsTable::Slots::clear()
{
    free(m_entries);
    m_size = 0;
    free(m_old);
    m_oldSize = 0;
    m_cursor = 0;
    free(m_next);
    m_prepared = 0;
    endWalk();
}

void AlarmStatsTable::Slots::reserve(int count)
{
    // At most 80 % used, with a tenth more for the alarms that come next: a table filled near the limit would start
    // growing with the first alarms of the next flood.
    const int capacity = qMax(16, int((qint64(count) * 11 + 7) / 8));
    if (capacity <= m_entries.capacity) {
        return;
    }
    moveSome(m_old.capacity);
    free(m_next);
    m_prepared = 0;
    Array entries = allocate(capacity);
    std::fill_n(entries.cells, capacity, nullptr);
    for (int slot = 0; slot < m_entries.capacity; ++slot) {
        if (Entry* entry = m_entries.cells[slot]) {
            entries.cells[slotIn(entries, entry->ident, entry->hash)] = entry;
        }
    }
    free(m_entries);
    m_entries = entries;
    if (m_walking) {
        m_walkArray = 1; // every entry moved: the walk starts again
        m_walkSlot = 0;
    }
}

void AlarmStatsTable::Slots::step()
{
    if (m_old.capacity > 0) {
        moveSome(slotsMovedPerStep);
        return;
    }
    if (!m_next.cells) {
        if (!usedBeyond(size() + 1, m_entries.capacity, preparedFrom)) {
            return;
        }
        m_next = allocate(m_entries.capacity * 2);
        m_prepared = 0;
    } else if (!usedBeyond(size(), m_entries.capacity, 60)) {
        free(m_next); // shrunk again: not needed soon
        m_prepared = 0;
        return;
    }
    // At least the least slice, and fast enough to end before the growth limit however many of the changes add.
    const int left = m_next.capacity - m_prepared;
    const int room = qMax(1, int(qint64(m_entries.capacity) * growthLimit / 100) - size());
    prepareSome(qMax(slotsPreparedPerStep, (left + room - 1) / room));
    if (m_prepared == m_next.capacity) {
        startGrowing();
    }
}

void AlarmStatsTable::Slots::prepareSome(int slotCount)
{
    const int count = qMin(slotCount, m_next.capacity - m_prepared);
    std::fill_n(m_next.cells + m_prepared, count, nullptr);
    m_prepared += count;
}

void AlarmStatsTable::Slots::startGrowing()
{
    m_old = m_entries;
    m_oldSize = m_size;
    m_cursor = 0;
    m_entries = m_next;
    m_size = 0;
    m_next = Array();
    m_prepared = 0;
    if (m_walking) {
        // The walk's array becomes the old one; the new one holds only entries moved or put from now on.
        m_walkSlot = m_walkArray == 1 ? m_walkSlot : 0;
        m_walkArray = 0;
    }
    moveSome(slotsMovedPerStep);
}

void AlarmStatsTable::Slots::moveSome(int slotCount)
{
    if (m_old.capacity == 0) {
        return;
    }
    const int end = qMin(m_old.capacity, m_cursor + slotCount);
    for (; m_cursor < end && m_oldSize > 0; ++m_cursor) {
        // Taking the entry may shift the next one of its run back into this slot.
        while (Entry* entry = m_old.cells[m_cursor]) {
            takeAt(m_old, m_cursor);
            --m_oldSize;
            m_entries.cells[slotIn(m_entries, entry->ident, entry->hash)] = entry;
            ++m_size;
            if (m_walking) {
                m_moved.push_back(entry);
            }
        }
    }
    if (m_oldSize == 0) {
        free(m_old);
        m_cursor = 0;
        if (m_walking && m_walkArray == 0) {
            m_walkArray = 1;
            m_walkSlot = 0;
        }
    }
}

void AlarmStatsTable::Slots::beginWalk()
{
    m_walking = true;
    m_walkArray = m_old.capacity > 0 ? 0 : 1;
    m_walkSlot = 0;
    m_moved.clear();
}

void AlarmStatsTable::Slots::endWalk()
{
    m_walking = false;
    m_walkArray = 1;
    m_walkSlot = 0;
    m_moved.clear();
    m_moved.shrink_to_fit();
}

// ---- AlarmStatsTable ----

AlarmStatsTable::~AlarmStatsTable()
{
    clear();
}

uint AlarmStatsTable::hashOf(const AlarmIdent& ident)
{
    // The fields that equality compares for every identity the sources build: time and count, then the element's
    // numbers or, for an identity without identifier, its element name.
    const DpIdentifier id = ident.getDpIdentifier();
    uint hash = qHash(ident.getTimeMSecs()) ^ (uint(ident.getIndex(Qt::EditRole).toInt()) * 0x9E3779B9u);
    if (id.isNull()) {
        hash ^= qHash(ident.getFullName(Qt::EditRole).toString()) + uint(ident.getDetail());
    } else {
        hash ^= qHash(qint64(id.getDp()) << 16 ^ qint64(id.getEl()), uint(id.getSystem()));
    }
    return hash;
}

AlarmStatsTable::EntryRef AlarmStatsTable::summarise(const AlarmInstance& alarm)
{
    const AlarmIdent& ident = alarm.getIdent();
    return EntryRef(share(ident, hashOf(ident), Data(alarm)));
}

AlarmStatsTable::EntryRef AlarmStatsTable::hold(Entry* entry)
{
    ++entry->references;
    return EntryRef(entry);
}

AlarmStatsTable::Entry* AlarmStatsTable::share(const AlarmIdent& ident, uint hash, const Data& data)
{
    Slots& latest = latestEntries();
    Entry* entry = latest.find(ident, hash);
    if (!entry || !sameData(entry->data, data)) {
        // The identity keeps its time in milliseconds: asking the local-time QDateTime would convert it again.
        const qint64 time = data.time.isValid() ? ident.getTimeMSecs() : AlarmStatsLeaders::timeOf(data);
        entry = new Entry { { ident, data, AlarmStatsLeaders::rankOf(data), time }, hash, 0 };
        latest.put(entry);
    }
    ++entry->references;
    return entry;
}

void AlarmStatsTable::release(Entry* entry)
{
    if (--entry->references > 0) {
        return;
    }
    Slots& latest = latestEntries();
    if (latest.find(entry->ident, entry->hash) == entry) {
        latest.take(entry->ident, entry->hash);
    }
    delete entry;
}

AlarmStatsTable::EntryRef AlarmStatsTable::put(EntryRef entry)
{
    Entry* stored = entry.release(); // the reference this table keeps
    EntryRef previous(m_slots.put(stored));
    offerMoved();
    if (previous.get() == stored) {
        return previous; // stored already: the caller lets go of the second reference
    }
    bool lost = false;
    if (previous) {
        for (AlarmStatsLeaders& leaders : m_leaders) {
            lost |= leaders.removed(*previous);
        }
        for (AlarmStatsLeaders& leaders : m_refill.next) {
            leaders.removed(*previous);
        }
    }
    for (AlarmStatsLeaders& leaders : m_leaders) {
        leaders.added(*stored);
    }
    for (AlarmStatsLeaders& leaders : m_refill.next) {
        leaders.added(*stored);
    }
    afterChange(lost);
    return previous;
}

AlarmStatsTable::EntryRef AlarmStatsTable::take(const AlarmIdent& ident, uint hash)
{
    EntryRef taken(m_slots.take(ident, hash));
    offerMoved();
    if (taken) {
        bool lost = false;
        for (AlarmStatsLeaders& leaders : m_leaders) {
            lost |= leaders.removed(*taken);
        }
        for (AlarmStatsLeaders& leaders : m_refill.next) {
            leaders.removed(*taken);
        }
        afterChange(lost);
    }
    return taken;
}

void AlarmStatsTable::reserve(int count)
{
    if (isEmpty() && !m_gathering && m_refill.next.empty()) {
        for (AlarmStatsLeaders& leaders : m_leaders) {
            leaders.beginRefill();
        }
        m_gathering = !m_leaders.empty();
    }
    m_slots.reserve(count);
}

void AlarmStatsTable::endGathering() const
{
    if (!m_gathering) {
        return;
    }
    m_gathering = false;
    for (AlarmStatsLeaders& leaders : m_leaders) {
        leaders.endRefill();
    }
}

void AlarmStatsTable::clear()
{
    endGathering();
    cancelRefill();
    for (AlarmStatsLeaders& leaders : m_leaders) {
        leaders.clear();
    }
    m_slots.forEachEntry([](Entry* entry) { release(entry); });
    m_slots.clear();
}

void AlarmStatsTable::keepLeaders(const QVector<FilterStatistics::StatisticsType>& types)
{
    endGathering();
    cancelRefill();
    m_leaders.clear();
    for (const FilterStatistics::StatisticsType type : types) {
        m_leaders.emplace_back(type, AlarmStatsLeaders::Worst);
        m_leaders.emplace_back(type, AlarmStatsLeaders::Newest);
    }
    refillLeaders(true);
}

const AlarmStatsLeaders* AlarmStatsTable::leadersOf(
    FilterStatistics::StatisticsType type, AlarmStatsLeaders::Order order) const
{
    m_askedSinceRefill = true;
    endGathering();
    for (const AlarmStatsLeaders& leaders : m_leaders) {
        if (leaders.type() == type && leaders.order() == order) {
            if (leaders.needsRefill()) {
                refillLeaders(false);
            }
            return &leaders;
        }
    }
    return nullptr;
}

const AlarmStatsLeaders::Item* AlarmStatsTable::worstOf(FilterStatistics::StatisticsType type) const
{
    const AlarmStatsLeaders* leaders = leadersOf(type, AlarmStatsLeaders::Worst);
    return leaders ? leaders->first() : nullptr;
}

const AlarmStatsLeaders::Item* AlarmStatsTable::newestOf(FilterStatistics::StatisticsType type) const
{
    const AlarmStatsLeaders* leaders = leadersOf(type, AlarmStatsLeaders::Newest);
    return leaders ? leaders->first() : nullptr;
}

void AlarmStatsTable::refillLeaders(bool all) const
{
    endGathering();
    // Leaders that ran out during a refill are refilled by its end.
    advanceRefill(std::numeric_limits<int>::max());
    std::vector<AlarmStatsLeaders*> refilling;
    for (AlarmStatsLeaders& leaders : m_leaders) {
        if (all || leaders.needsRefill()) {
            leaders.beginRefill();
            refilling.push_back(&leaders);
        }
    }
    if (refilling.empty()) {
        return;
    }
    m_slots.forEachEntry([&refilling](const Entry* entry) {
        for (AlarmStatsLeaders* leaders : refilling) {
            leaders->offer(*entry);
        }
    });
    for (AlarmStatsLeaders* leaders : refilling) {
        leaders->endRefill();
    }
}

void AlarmStatsTable::offerMoved() const
{
    std::vector<Entry*>& moved = m_slots.moved();
    if (moved.empty()) {
        return;
    }
    for (const Entry* entry : moved) {
        for (AlarmStatsLeaders& leaders : m_refill.next) {
            leaders.offer(*entry);
        }
    }
    moved.clear();
}

void AlarmStatsTable::afterChange(bool lost)
{
    ++m_changesSinceRefill;
    if (!lost) {
        return;
    }
    endGathering();
    if (!m_refill.next.empty()) {
        advanceRefill(m_refill.pace);
        return;
    }
    // One walk per look at the leaders, or per as many changes as slots: a batch taking away most alarms must not
    // walk the table again and again (the leaders it leaves short are refilled at the next look).
    if (!m_askedSinceRefill && m_changesSinceRefill < m_slots.slotCount()) {
        return;
    }
    for (const AlarmStatsLeaders& leaders : m_leaders) {
        if (!leaders.isComplete() && leaders.size() <= leaders.capacity() * 7 / 8) {
            startRefill();
            return;
        }
    }
}

void AlarmStatsTable::startRefill()
{
    int shortest = std::numeric_limits<int>::max();
    for (size_t i = 0; i < m_leaders.size(); ++i) {
        // Those that lost some since they were last full: one that did not keeps more than the walk can take.
        const AlarmStatsLeaders& leaders = m_leaders[i];
        if (!leaders.isComplete() && leaders.size() < leaders.capacity()) {
            m_refill.next.emplace_back(leaders.type(), leaders.order(), leaders.capacity());
            m_refill.next.back().beginRefill();
            m_refill.of.push_back(i);
            shortest = qMin(shortest, leaders.size());
        }
    }
    // Done when the shortest leaders have lost half of theirs, one slice per leader lost.
    const int losses = qMax(1, shortest / 2);
    m_refill.pace = qMax(64, int((qint64(m_slots.slotCount()) + losses - 1) / losses));
    m_askedSinceRefill = false;
    m_changesSinceRefill = 0;
    m_slots.beginWalk();
}

void AlarmStatsTable::advanceRefill(int slotCount) const
{
    if (m_refill.next.empty()) {
        return;
    }
    std::vector<AlarmStatsLeaders>& next = m_refill.next;
    const bool done = m_slots.walkSome(slotCount, [&next](const Entry* entry) {
        for (AlarmStatsLeaders& leaders : next) {
            leaders.offer(*entry);
        }
    });
    if (!done) {
        return;
    }
    for (size_t i = 0; i < next.size(); ++i) {
        next[i].endRefill();
        m_leaders[m_refill.of[i]] = std::move(next[i]);
    }
    cancelRefill();
}

void AlarmStatsTable::cancelRefill() const
{
    m_refill.next.clear();
    m_refill.of.clear();
    m_slots.endWalk();
}
