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
// types named in keepLeaders() (AlarmStatsLeaders: told of every entry stored or let go).
//
// Threads: UI thread only, as every statistics; the shared index is not locked.
class AlarmStatsTable
{
public:
    using Data = FilterStatistics::AlarmStatsData;

    struct Entry
    {
        AlarmIdent ident;
        Data data;
        uint hash;
        int references;
        qint64 rank; // AlarmStatsLeaders::rankOf(data)
        qint64 time; // AlarmStatsLeaders::timeOf(data)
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
    // Room for count alarms and a few more, so that storing them grows nothing.
    void reserve(int count) { m_slots.reserve(count); }
    // Takes out the entry of ident (hash: hashOf(ident)); null when the alarm is not counted.
    EntryRef take(const AlarmIdent& ident, uint hash);
    void clear();

    // Keeps the worst and the newest alarm of each of types ready from now on; call while empty.
    void keepLeaders(const QVector<FilterStatistics::StatisticsType>& types);
    bool keepsLeaders() const { return !m_leaders.empty(); }
    // The worst (highest rank, then first identity) and the newest (latest time, then first identity) stored alarm of
    // a kept type; null when none of the type is stored. May walk every stored alarm, at most once for all types,
    // when the leaders kept for one of them have all gone.
    const AlarmStatsLeaders::Item* worstOf(FilterStatistics::StatisticsType type) const;
    const AlarmStatsLeaders::Item* newestOf(FilterStatistics::StatisticsType type) const;

    // Calls visit(const AlarmIdent&, const Data&) for every stored alarm, in no particular order.
    template <class Visit> void forEach(Visit visit) const
    {
        m_slots.forEachEntry([&visit](const Entry* entry) { visit(entry->ident, entry->data); });
    }

    // Open-addressing slots of entries keyed by identity; used by the tables and by the shared index.
    //
    // Growing moves the entries into an array twice the size a few slots at a time, with each later put or take,
    // not all at once: the tables of a screen's statistics count the same alarms and would all grow in the same
    // batch, each reading every entry it holds. While it grows, an entry is in one of the two arrays:
    //
    //   old  [ . . . . . | e5 . e7 e8 . ]     slots before the cursor are empty; each entry left has its home at or
    //                    ^ cursor              after the cursor, so a probe from its home still reaches it
    //   new  [ e1 . e3 . . . . e2 . . . ]     puts go here; a look-up tries it first
    class Slots
    {
    public:
        int size() const { return m_size + m_oldSize; }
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
            for (const QVector<Entry*>* entries : { &m_entries, &m_old }) {
                for (Entry* entry : *entries) {
                    if (entry) {
                        visit(entry);
                    }
                }
            }
        }

    private:
        static int slotIn(const QVector<Entry*>& entries, const AlarmIdent& ident, uint hash);
        // Empties the slot hole, shifting back the entries after it that could not take their home slot.
        static void takeAt(QVector<Entry*>& entries, int hole);
        void startGrowing();
        // Moves the entries of the next few old slots; ends the growing when none is left.
        void moveSome(int slotCount);

        QVector<Entry*> m_entries; // at most 80 % used with m_old (a pointer takes 10 to 20 B per alarm; 11 B
                                   // when sized at once by reserve()); null: free
        int m_size = 0; // in m_entries
        QVector<Entry*> m_old; // while growing: the array being emptied into m_entries; else empty
        int m_oldSize = 0;
        int m_cursor = 0; // the old slots before it are empty
    };

private:
    static Entry* share(const AlarmIdent& ident, uint hash, const Data& data);
    static void release(Entry* entry);
    static AlarmStatsLeaders::Item itemOf(const Entry* entry)
    {
        return { &entry->ident, &entry->data, entry->rank, entry->time };
    }
    const AlarmStatsLeaders* leadersOf(FilterStatistics::StatisticsType type, AlarmStatsLeaders::Order order) const;
    // One walk refilling every leaders that need it (all: every leaders).
    void refillLeaders(bool all) const;

    Slots m_slots; // each entry referenced once by this table
    // Worst and newest per kept type, in pairs; a cache of the stored entries, so refilled by const look-ups.
    mutable std::vector<AlarmStatsLeaders> m_leaders;
};
