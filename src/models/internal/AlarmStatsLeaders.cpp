#include "AlarmStatsLeaders.h"

#include <algorithm>
#include <limits>

namespace {
int leadersCapacity = 1024;
} // namespace

int AlarmStatsLeaders::defaultCapacity()
{
    return leadersCapacity;
}

void AlarmStatsLeaders::setDefaultCapacity(int capacity)
{
    leadersCapacity = qMax(1, capacity);
}

AlarmStatsLeaders::AlarmStatsLeaders(FilterStatistics::StatisticsType type, Order order, int capacity)
    : m_type(type)
    , m_order(order)
    , m_capacity(qMax(1, capacity))
{
}

qint64 AlarmStatsLeaders::rankOf(const FilterStatistics::AlarmStatsData& data)
{
    // empty, priority, Came, NotAck from the most significant bit down: 1 + 32 + 1 + 1 bits.
    qint64 rank = data.empty ? 0 : 1;
    rank = (rank << 32) | qint64(quint32(data.priority) ^ 0x80000000u); // signed order as unsigned
    rank = (rank << 1) | (data.memberOf[FilterStatistics::Came] ? 1 : 0);
    return (rank << 1) | (data.memberOf[FilterStatistics::NotAck] ? 1 : 0);
}

qint64 AlarmStatsLeaders::timeOf(const FilterStatistics::AlarmStatsData& data)
{
    return data.time.isValid() ? data.time.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

bool AlarmStatsLeaders::before(const Item& a, const Item& b) const
{
    const qint64 keyA = m_order == Worst ? a.rank : a.time;
    const qint64 keyB = m_order == Worst ? b.rank : b.time;
    if (keyA != keyB) {
        return keyA > keyB;
    }
    // Identities of data points order by time first: the milliseconds kept with the items decide most ties without
    // the identities' QDateTimes (an invalid time has no milliseconds). A named identity (no identifier) orders
    // before every identifier whatever its time, so the identities decide unless both have a data point.
    constexpr qint64 invalid = std::numeric_limits<qint64>::min();
    if (a.time != b.time && a.time != invalid && b.time != invalid && a.ident.getDpIdentifier().getDp() != 0
        && b.ident.getDpIdentifier().getDp() != 0) {
        return a.time < b.time;
    }
    return a.ident < b.ident;
}

std::vector<const AlarmStatsLeaders::Item*>::iterator AlarmStatsLeaders::position(const Item& item)
{
    return std::lower_bound(m_leaders.begin(), m_leaders.end(), &item,
        [this](const Item* leader, const Item* value) { return before(*value, *leader); });
}

void AlarmStatsLeaders::insert(const Item& item)
{
    if (m_leaders.size() == m_leaders.capacity()) {
        // Doubling up to the most ever held, not past it.
        m_leaders.reserve(size_t(qBound(16, int(m_leaders.size()) * 2, maxSize() + 1)));
    }
    const auto at = position(item);
    if (at != m_leaders.end() && *at == &item) {
        return; // a walk meets an entry moved past it, or one stored meanwhile
    }
    m_leaders.insert(at, &item);
    if (int(m_leaders.size()) > maxSize()) {
        m_leaders.erase(m_leaders.begin(), m_leaders.end() - capacity());
        m_complete = false;
    }
}

void AlarmStatsLeaders::gather(const Item& item)
{
    m_leaders.push_back(&item);
    if (int(m_leaders.size()) >= 2 * capacity()) {
        select();
    }
}

void AlarmStatsLeaders::select()
{
    // One of each first (by address: no entry is read), then the first capacity() in the order.
    if (m_repeats) {
        std::sort(m_leaders.begin(), m_leaders.end());
        m_leaders.erase(std::unique(m_leaders.begin(), m_leaders.end()), m_leaders.end());
    }
    if (int(m_leaders.size()) <= capacity()) {
        return;
    }
    const auto order = [this](const Item* a, const Item* b) { return before(*a, *b); };
    const auto last = m_leaders.begin() + (capacity() - 1);
    std::nth_element(m_leaders.begin(), last, m_leaders.end(), order);
    m_leaders.resize(size_t(capacity()));
    m_complete = false;
    m_cutoff.reset(new Item(**last)); // a copy: the alarm itself may go before the refill ends
}

bool AlarmStatsLeaders::removed(const Item& item)
{
    if (!item.data.isMemberOf(m_type) || m_leaders.empty()) {
        return false;
    }
    if (m_refilling) {
        if (m_cutoff && before(*m_cutoff, item)) {
            return false; // fell off or never gathered
        }
        // Unordered; an alarm offered twice is there twice.
        const auto end = std::remove(m_leaders.begin(), m_leaders.end(), &item);
        const bool found = end != m_leaders.end();
        m_leaders.erase(end, m_leaders.end());
        return found;
    }
    if (!m_complete && before(*m_leaders.front(), item)) {
        return false; // after the last leader: the leaders are the first alarms of the order
    }
    // The order is strict (no two stored alarms have one identity), so a leader is where the search ends.
    const auto at = position(item);
    if (at == m_leaders.end() || *at != &item) {
        return false;
    }
    m_leaders.erase(at);
    return true;
}

void AlarmStatsLeaders::clear()
{
    m_leaders.clear();
    m_complete = true;
    m_refilling = false;
    m_repeats = false;
    m_cutoff.reset();
}

void AlarmStatsLeaders::beginRefill()
{
    clear();
    m_refilling = true;
    m_leaders.reserve(size_t(2 * capacity()));
}

void AlarmStatsLeaders::endRefill()
{
    if (m_repeats) {
        std::sort(m_leaders.begin(), m_leaders.end());
        m_leaders.erase(std::unique(m_leaders.begin(), m_leaders.end()), m_leaders.end());
    }
    // Last first, as insert() keeps them.
    std::sort(m_leaders.begin(), m_leaders.end(), [this](const Item* a, const Item* b) { return before(*b, *a); });
    if (int(m_leaders.size()) > maxSize()) {
        m_leaders.erase(m_leaders.begin(), m_leaders.end() - capacity());
        m_complete = false;
    }
    m_leaders.shrink_to_fit(); // the room of the gathering is given back
    m_refilling = false;
    m_repeats = false;
    m_cutoff.reset();
}
