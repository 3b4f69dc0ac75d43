#pragma once

#include "AlarmIdent.h"
#include "AlarmStatsLeaders.h"
#include "FilterStatistics.h"

#include <QVector>

#include <memory>
#include <vector>

class AlarmInstance;

// The counted alarms of one FilterStatistics: for each alarm identity, the summary taken when the alarm was counted or
// last changed.
//
// Summaries are shared between the statistics of a process: a summary equal to the one last stored anywhere for the
// same identity is that same object, counted by reference (EntryRef). The statistics cells of one screen count mostly
// the same alarms with the same summaries, so each alarm's summary is kept once and every table holds a pointer to it;
// while the model announces rows, AlarmStatsSummaries holds the summaries it made for them once for all. A table
// is one array of pointers (open addressing, linear probing, deletion by shifting back), not a tree of copies of
// identities and summaries.
//
//   table of cell A  [ . e1 . e2 e3 . ]          entry e1: identity, summary, references 2
//   table of cell B  [ e1 . . e3 . . . ]         entry e2: identity, summary, references 1
//   index of latest  [ e2 . e3 . . e1 ]          (not counted: it forgets an entry when its last table lets go)
//
// Iteration order is the order of the array, not that of the identities; whoever needs the first alarm in identity
// order among equals compares the identities, or asks worstOf() and newestOf(), which keep the answer ready for the
// types named in keepLeaders() (AlarmStatsLeaders: told of every entry stored or let go). Leaders that run short are
// refilled by a walk over the array that advances with each leader lost, a slice at a time, and ends before they run
// out: a flood taking the worst alarms away never walks every counted alarm in one batch.
//
// Threads: UI thread only, as every statistics; the shared index is not locked.
class AlarmStatsTable
{
public:
    using Data = FilterStatistics::AlarmStatsData;

    // An identity and its summary, with the numbers the leaders order by (AlarmStatsLeaders::rankOf(data), and
    // timeOf(data) or the identity's own milliseconds).
    struct Entry : AlarmStatsLeaders::Item
    {
        uint hash;
        int references;
    };

    // One reference to a shared entry, let go when destroyed.
    struct Release
    {
        void operator()(Entry* entry) const { release(entry); }
    };
    using EntryRef = std::unique_ptr<Entry, Release>;

    // The summary of alarm now, the same entry as the last one stored anywhere for its identity if that is equal.
    static EntryRef summarise(const AlarmInstance& alarm);
    static uint hashOf(const AlarmIdent& ident);
    // Another reference to entry.
    static EntryRef hold(Entry* entry);

    AlarmStatsTable() = default;
    AlarmStatsTable(const AlarmStatsTable&) = delete;
    AlarmStatsTable& operator=(const AlarmStatsTable&) = delete;
    ~AlarmStatsTable();

    int size() const { return m_slots.size(); }
    bool isEmpty() const { return m_slots.size() == 0; }
    // Stores entry in place of the one of the same identity, which is answered (null when there was none). One look-up.
    EntryRef put(EntryRef entry);
    // Room for count alarms and a few more, so that storing them grows nothing. On an empty table the leaders are
    // gathered unordered until they are next asked for: a recount stores every alarm at once.
    void reserve(int count);
    // Takes out the entry of ident (hash: hashOf(ident)); null when the alarm is not counted.
    EntryRef take(const AlarmIdent& ident, uint hash);
    void clear();

    // Keeps the worst and the newest alarm of each of types ready from now on; call while empty.
    void keepLeaders(const QVector<FilterStatistics::StatisticsType>& types);
    bool keepsLeaders() const { return !m_leaders.empty(); }
    // The worst (highest rank, then first identity) and the newest (latest time, then first identity) stored alarm of
    // a kept type; null when none of the type is stored. Ends the refill in progress at once when the leaders of the
    // type ran out before it (a flood faster than its pace), and walks every stored alarm when there is none.
    const AlarmStatsLeaders::Item* worstOf(FilterStatistics::StatisticsType type) const;
    const AlarmStatsLeaders::Item* newestOf(FilterStatistics::StatisticsType type) const;

    // Calls visit(const AlarmIdent&, const Data&) for every stored alarm, in no particular order.
    template <class Visit> void forEach(Visit visit) const
    {
        m_slots.forEachEntry([&visit](const Entry* entry) { visit(entry->ident, entry->data); });
    }

    // Open-addressing slots of entries keyed by identity; used by the tables and by the shared index.
    //
    // Growing never happens in one batch. The tables of a screen's statistics count the same alarms and would all
    // grow with the same alarm, each touching a new array for the first time (a page fault per 512 slots) and moving
    // every entry. From 80 % use on, each put or take prepares a slice of the next array, twice the size: it is
    // allocated untouched and zeroed a slice at a time, at a pace that ends before 88 % use. Then the entries move into
    // it a few slots at a time, with each later put or take. While they move, an entry is in one of the two arrays:
    //
    //   old  [ . . . . . | e5 . e7 e8 . ]     slots before the cursor are empty; each entry left has its home at or
    //                    ^ cursor              after the cursor, so a probe from its home still reaches it
    //   new  [ e1 . e3 . . . . e2 . . . ]     puts go here; a look-up tries it first
    //
    // A walk (beginWalk, walkSome) visits the slots of both arrays in order while puts and takes go on: an entry
    // those move to another slot is listed in moved(), since the walk may have passed where it went (it may also
    // meet an entry twice).
    class Slots
    {
    public:
        Slots() = default;
        Slots(const Slots&) = delete;
        Slots& operator=(const Slots&) = delete;
        ~Slots();

        int size() const { return m_size + m_oldSize; }
        // Every slot of the arrays holding entries.
        int slotCount() const { return m_entries.capacity + m_old.capacity; }
        Entry* find(const AlarmIdent& ident, uint hash) const;
        // Puts entry in place of one of the same identity, which is answered (or null).
        Entry* put(Entry* entry);
        // Takes out the entry of that identity; answers it (or null).
        Entry* take(const AlarmIdent& ident, uint hash);
        void clear();
        // Room for count entries and a few more, made at once: a recount knows how many it stores, and growing a
        // step at a time would move every entry again on the way.
        void reserve(int count);
        // Calls visit(Entry*) for every entry, in no particular order.
        template <class Visit> void forEachEntry(Visit visit) const
        {
            for (const Array* array : { &m_entries, &m_old }) {
                for (int slot = 0; slot < array->capacity; ++slot) {
                    if (Entry* entry = array->cells[slot]) {
                        visit(entry);
                    }
                }
            }
        }

        void beginWalk();
        // Calls visit(Entry*) for the entries of the next slotCount slots; whether every slot has been walked.
        template <class Visit> bool walkSome(int slotCount, Visit visit)
        {
            for (;;) {
                const Array& array = m_walkArray == 0 ? m_old : m_entries;
                if (m_walkSlot >= array.capacity) {
                    if (m_walkArray == 1) {
                        return true;
                    }
                    m_walkArray = 1;
                    m_walkSlot = 0;
                    continue;
                }
                if (slotCount-- <= 0) {
                    return false;
                }
                if (Entry* entry = array.cells[m_walkSlot]) {
                    visit(entry);
                }
                ++m_walkSlot;
            }
        }
        void endWalk();
        // The entries moved to another slot during the walk since the list was last emptied.
        std::vector<Entry*>& moved() { return m_moved; }

    private:
        // Owned slots, allocated without being touched (see prepareSome()).
        struct Array
        {
            Entry** cells = nullptr;
            int capacity = 0;
        };
        static Array allocate(int capacity);
        static void free(Array& array);
        static int slotIn(const Array& array, const AlarmIdent& ident, uint hash);
        // Empties the slot hole, shifting back the entries after it that could not take their home slot.
        void takeAt(Array& array, int hole);
        // Per put or take: prepares or moves a slice.
        void step();
        // Zeroes the next slotCount slots of the next array.
        void prepareSome(int slotCount);
        // Makes the prepared array the one puts go to; the entries start moving.
        void startGrowing();
        // Moves the entries of the next few old slots; ends the growing when none is left.
        void moveSome(int slotCount);

        Array m_entries; // at most 88 % used with m_old (a pointer takes 10 to 20 B per alarm; 11 B when sized at
                         // once by reserve()); null: free
        int m_size = 0; // in m_entries
        Array m_old; // while growing: the array being emptied into m_entries; else none
        int m_oldSize = 0;
        int m_cursor = 0; // the old slots before it are empty
        Array m_next; // from 80 % use on: the next array; its first m_prepared slots are zeroed
        int m_prepared = 0;
        bool m_walking = false;
        int m_walkArray = 1; // 0: m_old, 1: m_entries
        int m_walkSlot = 0;
        std::vector<Entry*> m_moved; // while walking
    };

private:
    static Entry* share(const AlarmIdent& ident, uint hash, const Data& data);
    static void release(Entry* entry);
    const AlarmStatsLeaders* leadersOf(FilterStatistics::StatisticsType type, AlarmStatsLeaders::Order order) const;
    // One walk at once refilling every leaders that need it (all: every leaders).
    void refillLeaders(bool all) const;
    // Tells the refill of the entries the slots moved.
    void offerMoved() const;
    // After a change; lost: a leader went. Advances the refill, or starts one for leaders running short.
    void afterChange(bool lost);
    void startRefill();
    // Walks the rest of the slots at once (when the leaders ran out before it) or a slice.
    void advanceRefill(int slotCount) const;
    void cancelRefill() const;
    // Orders the leaders gathered since reserve().
    void endGathering() const;

    // A refill spread over the changes: fresh leaders for those that lost some, told of every change, filled by a
    // walk over the slots that advances pace slots per leader lost, so that it ends before the shortest leaders lose
    // half of what they had (and before any other, which had at least capacity(), runs short).
    struct Refill
    {
        std::vector<AlarmStatsLeaders> next; // empty: no refill
        std::vector<size_t> of; // the index in m_leaders that next[i] replaces
        int pace = 0;
    };

    // Each entry referenced once by this table; mutable for the walk of a refill that ends in a const look-up.
    mutable Slots m_slots;
    // Worst and newest per kept type, in pairs; a cache of the stored entries, so refilled by const look-ups.
    mutable std::vector<AlarmStatsLeaders> m_leaders;
    mutable Refill m_refill;
    mutable bool m_gathering = false; // every leaders gathers, since reserve() on an empty table
    mutable bool m_askedSinceRefill = true; // worstOf() or newestOf() since the last refill started
    int m_changesSinceRefill = 0; // puts and takes since then
};
