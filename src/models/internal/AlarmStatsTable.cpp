#include "AlarmStatsTable.h"

#include "AlarmInstance.h"

#include <QHash>
#include <QTimeZone>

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

// Old slots emptied per put or take while growing: the new array, twice the old one, takes another 80 % of the old
// capacity before it is full, so the move ends long before.
constexpr int slotsMovedPerStep = 4;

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

} // namespace

int AlarmStatsTable::Slots::slotIn(const QVector<Entry*>& entries, const AlarmIdent& ident, uint hash)
{
    const int capacity = entries.size();
    for (int slot = homeSlot(hash, capacity);; slot = nextSlot(slot, capacity)) {
        const Entry* entry = entries.at(slot);
        if (!entry || (entry->hash == hash && entry->ident == ident)) {
            return slot;
        }
    }
}

void AlarmStatsTable::Slots::takeAt(QVector<Entry*>& entries, int hole)
{
    const int capacity = entries.size();
    entries[hole] = nullptr;
    for (int slot = nextSlot(hole, capacity); entries.at(slot); slot = nextSlot(slot, capacity)) {
        const int home = homeSlot(entries.at(slot)->hash, capacity);
        const bool homeAfterHole = hole <= slot ? (home > hole && home <= slot) : (home > hole || home <= slot);
        if (!homeAfterHole) {
            entries[hole] = entries.at(slot);
            entries[slot] = nullptr;
            hole = slot;
        }
    }
}

AlarmStatsTable::Entry* AlarmStatsTable::Slots::find(const AlarmIdent& ident, uint hash) const
{
    if (m_entries.isEmpty()) {
        return nullptr;
    }
    if (Entry* found = m_entries.at(slotIn(m_entries, ident, hash))) {
        return found;
    }
    return m_oldSize > 0 ? m_old.at(slotIn(m_old, ident, hash)) : nullptr;
}

AlarmStatsTable::Entry* AlarmStatsTable::Slots::put(Entry* entry)
{
    moveSome(slotsMovedPerStep);
    if ((size() + 1) * 5 > m_entries.size() * 4) {
        moveSome(m_old.size()); // never while moving, as long as the steps keep up
        startGrowing();
    }
    const int slot = slotIn(m_entries, entry->ident, entry->hash);
    Entry* previous = m_entries.at(slot);
    m_entries[slot] = entry;
    if (previous) {
        return previous;
    }
    ++m_size;
    if (m_oldSize > 0) {
        const int oldSlot = slotIn(m_old, entry->ident, entry->hash);
        previous = m_old.at(oldSlot);
        if (previous) {
            takeAt(m_old, oldSlot);
            --m_oldSize;
        }
    }
    return previous;
}

AlarmStatsTable::Entry* AlarmStatsTable::Slots::take(const AlarmIdent& ident, uint hash)
{
    if (m_entries.isEmpty()) {
        return nullptr;
    }
    moveSome(slotsMovedPerStep);
    int slot = slotIn(m_entries, ident, hash);
    Entry* taken = m_entries.at(slot);
    if (taken) {
        takeAt(m_entries, slot);
        --m_size;
        return taken;
    }
    if (m_oldSize == 0) {
        return nullptr;
    }
    slot = slotIn(m_old, ident, hash);
    taken = m_old.at(slot);
    if (taken) {
        takeAt(m_old, slot);
        --m_oldSize;
    }
    return taken;
}

void AlarmStatsTable::Slots::clear()
{
    m_entries.clear();
    m_size = 0;
    m_old.clear();
    m_oldSize = 0;
    m_cursor = 0;
}

void AlarmStatsTable::Slots::reserve(int count)
{
    // At most 80 % used, as put() keeps it, with a tenth more for the alarms that come next: a table filled to the
    // limit would start growing, a move of every entry, with the first alarm of the next flood.
    const int capacity = qMax(16, int((qint64(count) * 11 + 7) / 8));
    if (capacity <= m_entries.size()) {
        return;
    }
    moveSome(m_old.size());
    QVector<Entry*> entries(capacity, nullptr);
    for (Entry* entry : qAsConst(m_entries)) {
        if (entry) {
            entries[slotIn(entries, entry->ident, entry->hash)] = entry;
        }
    }
    m_entries.swap(entries);
}

void AlarmStatsTable::Slots::startGrowing()
{
    m_old.swap(m_entries);
    m_oldSize = m_size;
    m_cursor = 0;
    m_entries = QVector<Entry*>(qMax(16, m_old.size() * 2), nullptr);
    m_size = 0;
    moveSome(slotsMovedPerStep);
}

void AlarmStatsTable::Slots::moveSome(int slotCount)
{
    if (m_old.isEmpty()) {
        return;
    }
    const int end = qMin(m_old.size(), m_cursor + slotCount);
    for (; m_cursor < end && m_oldSize > 0; ++m_cursor) {
        // Taking the entry may shift the next one of its run back into this slot.
        while (Entry* entry = m_old.at(m_cursor)) {
            takeAt(m_old, m_cursor);
            --m_oldSize;
            m_entries[slotIn(m_entries, entry->ident, entry->hash)] = entry;
            ++m_size;
        }
    }
    if (m_oldSize == 0) {
        m_old = QVector<Entry*>();
        m_cursor = 0;
    }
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
        entry = new Entry { ident, data, hash, 0, AlarmStatsLeaders::rankOf(data), time };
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
    if (previous.get() == stored) {
        return previous; // stored already: the caller lets go of the second reference
    }
    if (previous) {
        for (AlarmStatsLeaders& leaders : m_leaders) {
            leaders.removed(itemOf(previous.get()));
        }
    }
    for (AlarmStatsLeaders& leaders : m_leaders) {
        leaders.added(itemOf(stored));
    }
    return previous;
}

AlarmStatsTable::EntryRef AlarmStatsTable::take(const AlarmIdent& ident, uint hash)
{
    EntryRef taken(m_slots.take(ident, hash));
    if (taken) {
        for (AlarmStatsLeaders& leaders : m_leaders) {
            leaders.removed(itemOf(taken.get()));
        }
    }
    return taken;
}

void AlarmStatsTable::clear()
{
    for (AlarmStatsLeaders& leaders : m_leaders) {
        leaders.clear();
    }
    m_slots.forEachEntry([](Entry* entry) { release(entry); });
    m_slots.clear();
}

void AlarmStatsTable::keepLeaders(const QVector<FilterStatistics::StatisticsType>& types)
{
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
            leaders->offer(itemOf(entry));
        }
    });
    for (AlarmStatsLeaders* leaders : refilling) {
        leaders->endRefill();
    }
}
