#pragma once

#include <QtGlobal>

#include <map>
#include <utility>
#include <vector>

// The runtime's delivery queue: events ordered by due time, events of the same due time in the order they were
// pushed. A dispatch sees only what was queued before it began (a snapshot), so that a callback that asks again
// cannot keep one dispatch busy for ever; snapshots nest with re-entered dispatches.
//
// Each open snapshot keeps what was pushed during it in a band of its own, so the first visible event is the first
// of the older bands and no walk skips invisible ones:
//
//     bands[0]  pushed before the outermost snapshot     visible to every snapshot
//     bands[1]  pushed during the outermost snapshot     visible to the nested one
//     bands[2]  pushed during the nested snapshot        visible to neither; joins bands[1] when the nested one ends
//
// Push, take and the first due time cost O(log n) per open snapshot; removeIf walks every event. Not copyable (the
// events may own callbacks). One thread.
template <typename Event> class SimEventQueue
{
public:
    using Key = std::pair<qint64, quint64>; // (due, sequence)

    SimEventQueue() = default;
    SimEventQueue(const SimEventQueue&) = delete;
    SimEventQueue& operator=(const SimEventQueue&) = delete;

    void push(qint64 due, Event&& event) { m_bands.back().emplace(Key(due, m_nextSequence++), std::move(event)); }

    int size() const
    {
        size_t count = 0;
        for (const Band& band : m_bands)
            count += band.size();
        return int(count);
    }
    bool isEmpty() const { return size() == 0; }
    // The first due time of every queued event, visible or not; -1 when the queue is empty.
    qint64 firstDue() const { return firstDueOf(m_bands.size()); }

    // From now on pushed events stay hidden until endSnapshot(). Nests.
    void beginSnapshot() { m_bands.emplace_back(); }
    void endSnapshot()
    {
        Q_ASSERT(m_bands.size() > 1);
        if (m_bands.size() <= 1)
            return;
        Band newer;
        newer.swap(m_bands.back());
        m_bands.pop_back();
        Band& older = m_bands.back();
        // Moves the nodes of the smaller map into the larger one; keys never clash (sequences are unique).
        if (older.size() < newer.size())
            older.swap(newer);
        older.merge(newer);
    }
    int snapshotDepth() const { return int(m_bands.size()) - 1; }

    // The first due time the innermost snapshot sees (every event without a snapshot); -1 when it sees none.
    qint64 firstVisibleDue() const { return firstDueOf(visibleBands()); }
    // Takes the first event the innermost snapshot sees; the queue must hold one (firstVisibleDue() >= 0).
    Event takeFirstVisible()
    {
        Band* first = nullptr;
        for (size_t i = 0; i < visibleBands(); ++i) {
            Band& band = m_bands[i];
            if (!band.empty() && (!first || band.begin()->first < first->begin()->first))
                first = &band;
        }
        Q_ASSERT(first);
        auto node = first->extract(first->begin());
        return std::move(node.mapped());
    }

    // Removes the events `matches` accepts, in due order, and returns them.
    template <typename Predicate> std::vector<Event> removeIf(Predicate matches)
    {
        std::map<Key, Event> removed;
        for (Band& band : m_bands) {
            for (auto it = band.begin(); it != band.end();) {
                if (matches(static_cast<const Event&>(it->second))) {
                    auto next = std::next(it);
                    removed.insert(band.extract(it));
                    it = next;
                } else {
                    ++it;
                }
            }
        }
        std::vector<Event> events;
        events.reserve(removed.size());
        for (auto& entry : removed)
            events.push_back(std::move(entry.second));
        return events;
    }

private:
    using Band = std::map<Key, Event>;

    size_t visibleBands() const { return m_bands.size() == 1 ? 1 : m_bands.size() - 1; }
    qint64 firstDueOf(size_t bands) const
    {
        qint64 due = -1;
        for (size_t i = 0; i < bands; ++i) {
            const Band& band = m_bands[i];
            if (!band.empty() && (due < 0 || band.begin()->first.first < due))
                due = band.begin()->first.first;
        }
        return due;
    }

    std::vector<Band> m_bands = std::vector<Band>(1);
    quint64 m_nextSequence = 1;
};
