#include "AlarmStatsLeaders.h"

#include <algorithm>
#include <limits>

AlarmStatsLeaders::AlarmStatsLeaders(FilterStatistics::StatisticsType type, Order order)
    : m_type(type)
    , m_order(order)
{
    m_leaders.reserve(size_t(maxSize() + 1));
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
    // Identities order by time first: the milliseconds kept with the items decide most ties without the identities'
    // QDateTimes (an invalid time has no milliseconds and leaves it to the identities).
    constexpr qint64 invalid = std::numeric_limits<qint64>::min();
    if (a.time != b.time && a.time != invalid && b.time != invalid) {
        return a.time < b.time;
    }
    return *a.ident < *b.ident;
}

std::vector<AlarmStatsLeaders::Item>::iterator AlarmStatsLeaders::position(const Item& item)
{
    return std::lower_bound(m_leaders.begin(), m_leaders.end(), item,
        [this](const Item& leader, const Item& value) { return before(value, leader); });
}

void AlarmStatsLeaders::insert(const Item& item)
{
    m_leaders.insert(position(item), item);
    if (int(m_leaders.size()) > maxSize()) {
        m_leaders.erase(m_leaders.begin(), m_leaders.end() - capacity());
        m_complete = false;
    }
}

void AlarmStatsLeaders::removed(const Item& item)
{
    if (!item.data->isMemberOf(m_type)) {
        return;
    }
    if (!m_complete && !m_leaders.empty() && before(m_leaders.front(), item)) {
        return; // after the last leader: the leaders are the first alarms of the order
    }
    // Found by address, not by order: an entry about to be let go must never stay behind.
    const auto found = std::find_if(
        m_leaders.begin(), m_leaders.end(), [&item](const Item& leader) { return leader.data == item.data; });
    if (found != m_leaders.end()) {
        m_leaders.erase(found);
    }
}

void AlarmStatsLeaders::clear()
{
    m_leaders.clear();
    m_complete = true;
}

void AlarmStatsLeaders::beginRefill()
{
    m_leaders.clear();
    m_complete = true;
    m_offered = 0;
}

void AlarmStatsLeaders::endRefill()
{
    m_complete = m_offered == int(m_leaders.size());
}
