#pragma once

#include "AlarmIdent.h"
#include "AlarmModelsExport.h"
#include "FilterStatistics.h"

#include <memory>
#include <vector>

// The first counted alarms of one statistics type in one order, so that finding the worst or the newest alarm again
// after the first one went costs a look at the front instead of a walk over every counted alarm.
//
//   Worst:  higher rank first (FilterStatistics::AlarmStatsData::isWorseThan), then the smaller identity
//   Newest: later time first (a valid time before an invalid one), then the smaller identity
//
// That is exactly the alarm a walk over all counted alarms would pick, whatever the walk's order. The leaders are the
// first few alarms of that order (a prefix of it, at least capacity() and at most maxSize() once full), or all of them
// while they fit:
//
//   every alarm of the type, in order:   a1 a2 a3 a4 a5 a6 ... an
//   leaders:                             a1 a2 a3                 (complete: false)
//
// An alarm that comes joins when it sorts before the last leader (the last ones fall off when full), or at the end
// while the leaders hold every alarm of the type. An alarm that goes leaves them. Leaders that run short are refilled
// by a walk over all counted alarms, which offers each to a fresh AlarmStatsLeaders told of every change meanwhile
// (AlarmStatsTable spreads that walk over the changes that follow). capacity() is large enough that a flood taking
// the worst alarms a hundred at a time leaves time for such a walk. Memory: maxSize() pointers.
//
// The items are borrowed from the table that stores the counted alarms: it tells every change before it lets an item
// go. Threads: UI thread only, as the table.
class ALARMMODELS_INTERNAL_EXPORT AlarmStatsLeaders
{
public:
    enum Order { Worst, Newest };

    // A counted alarm; the table's entries are items. The orders are compared as numbers taken once per summary
    // (rankOf(), timeOf()): a search among the leaders then reads no QDateTime. A valid time is the identity's own,
    // so that it also breaks ties in identity order, which compares the times of data point identities first.
    struct Item
    {
        AlarmIdent ident;
        FilterStatistics::AlarmStatsData data;
        qint64 rank;
        qint64 time;
    };
    static Item itemOf(const AlarmIdent& ident, const FilterStatistics::AlarmStatsData& data)
    {
        return { ident, data, rankOf(data), timeOf(data) };
    }
    // Higher is worse, exactly as AlarmStatsData::isWorseThan orders.
    static qint64 rankOf(const FilterStatistics::AlarmStatsData& data);
    // Higher is newer; an invalid time is below every valid one.
    static qint64 timeOf(const FilterStatistics::AlarmStatsData& data);

    // capacity: the fewest leaders kept once some fell off.
    AlarmStatsLeaders(FilterStatistics::StatisticsType type, Order order, int capacity = defaultCapacity());

    // 1024, or what tests set: fewer leaders run short with fewer alarms.
    static int defaultCapacity();
    static void setDefaultCapacity(int capacity);
    int capacity() const { return m_capacity; }
    // The most leaders kept before the last ones fall off, down to capacity().
    int maxSize() const { return m_capacity + m_capacity / 4; }
    FilterStatistics::StatisticsType type() const { return m_type; }
    Order order() const { return m_order; }
    int size() const { return int(m_leaders.size()); }
    // The leaders are every stored alarm of the type.
    bool isComplete() const { return m_complete; }

    // Told of every alarm stored in the table or taken from it (alarms not of the type are ignored); an alarm told
    // twice is kept once. Inline up to the test that rejects most alarms: the table tells every leaders of every
    // alarm it stores.
    void added(const Item& item)
    {
        if (!item.data.isMemberOf(m_type)) {
            return;
        }
        if (m_refilling) {
            if (!m_cutoff || beforeQuick(item, *m_cutoff)) {
                gather(item);
            }
            return;
        }
        if (!m_complete && (m_leaders.empty() || !beforeLast(item))) {
            return; // after the leaders, or they are gone: a refill will see it
        }
        insert(item);
    }
    // Whether item was a leader.
    bool removed(const Item& item);
    // The table was emptied.
    void clear();

    // No leader although alarms of the type may be stored: a walk must offer them all before first() answers.
    bool needsRefill() const { return m_leaders.empty() && !m_complete; }
    // A walk over all counted alarms: begin, offer each (changes meanwhile are told as ever; an alarm may be offered
    // twice), end. Meanwhile the leaders are gathered unordered: an alarm offered is appended unless it is after the
    // cutoff, and every capacity() alarms the first capacity() are selected and the cutoff raised, so that most
    // offers cost a comparison with the cutoff; the order is made at the end.
    void beginRefill();
    void offer(const Item& item)
    {
        m_repeats = true;
        added(item);
    }
    void endRefill();

    // The first alarm in the order; null when none of the type is stored. Valid only when !needsRefill() and no
    // refill is under way.
    const Item* first() const { return m_leaders.empty() ? nullptr : m_leaders.back(); }

private:
    bool before(const Item& a, const Item& b) const;
    // before(a, b), deciding inline unless the keys are equal: the table tells every leaders of every alarm.
    bool beforeQuick(const Item& a, const Item& b) const
    {
        const qint64 keyA = m_order == Worst ? a.rank : a.time;
        const qint64 keyB = m_order == Worst ? b.rank : b.time;
        return keyA > keyB || (keyA == keyB && before(a, b));
    }
    // before(item, the last leader); there is one.
    bool beforeLast(const Item& item) const { return beforeQuick(item, *m_leaders.front()); }
    // Puts item among the leaders in order unless it is there; past maxSize() the last ones fall off, down to
    // capacity().
    void insert(const Item& item);
    // During a refill: appends item, which is before the cutoff.
    void gather(const Item& item);
    // During a refill: keeps the first capacity() gathered, one of each; the last of them becomes the cutoff.
    void select();
    // Where item is or would go among the leaders.
    std::vector<const Item*>::iterator position(const Item& item);

    FilterStatistics::StatisticsType m_type;
    Order m_order;
    int m_capacity;
    // Last first: the alarm that comes is mostly the newest, and joins at the end. Up to maxSize(), so that the ones
    // that fall off go a few hundred at a time, not one at each alarm that comes.
    std::vector<const Item*> m_leaders;
    bool m_complete = true; // the leaders are every stored alarm of the type
    bool m_refilling = false; // m_leaders are gathered, unordered
    bool m_repeats = false; // while refilling: alarms were offered, some maybe twice
    // While refilling: every alarm after it has fallen off; null: none has. A copy, as its alarm may go.
    std::unique_ptr<Item> m_cutoff;
};
