#include "AlarmStatsLeaders.h"

#include <algorithm>

AlarmStatsLeaders::AlarmStatsLeaders(FilterStatistics::StatisticsType type, Order order)
    : m_type(type)
    , m_order(order)
{
    m_leaders.reserve(capacity() + 1);
}

bool AlarmStatsLeaders::before(const Item& a, const Item& b) const
{
    if (m_order == Worst) {
        if (a.data->isWorseThan(*b.data)) {
            return true;
        }
        if (b.data->isWorseThan(*a.data)) {
            return false;
        }
    } else {
        const bool aValid = a.data->time.isValid();
        if (aValid != b.data->time.isValid()) {
            return aValid;
        }
        if (aValid && a.data->time != b.data->time) {
            return b.data->time < a.data->time;
        }
    }
    return *a.ident < *b.ident;
}

std::vector<AlarmStatsLeaders::Item>::iterator AlarmStatsLeaders::position(const Item& item)
{
    return std::lower_bound(m_leaders.begin(), m_leaders.end(), item,
        [this](const Item& leader, const Item& value) { return before(leader, value); });
}

void AlarmStatsLeaders::added(const Item& item)
{
    if (!item.data->isMemberOf(m_type)) {
        return;
    }
    if (!m_complete && (m_leaders.empty() || !before(item, m_leaders.back()))) {
        return; // after the leaders, or they are gone: a refill will see it
    }
    m_leaders.insert(position(item), item);
    if (int(m_leaders.size()) > capacity()) {
        m_leaders.pop_back();
        m_complete = false;
    }
}

void AlarmStatsLeaders::removed(const Item& item)
{
    if (!item.data->isMemberOf(m_type)) {
        return;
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

void AlarmStatsLeaders::offer(const Item& item)
{
    if (!item.data->isMemberOf(m_type)) {
        return;
    }
    ++m_offered;
    if (int(m_leaders.size()) == capacity() && !before(item, m_leaders.back())) {
        return;
    }
    m_leaders.insert(position(item), item);
    if (int(m_leaders.size()) > capacity()) {
        m_leaders.pop_back();
    }
}

void AlarmStatsLeaders::endRefill()
{
    m_complete = m_offered <= capacity();
}
