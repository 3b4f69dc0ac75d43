/*
 * Stores alert rows by index and keeps lookups for current rows, active alerts and partners beside
 * them. Rows are appended and not removed, so an index stays valid as long as the table. append()
 * only stores the record; the caller then sets its current, active and partner state.
 */
#include "SimAlertTable.h"

#include <algorithm>

quint64 SimAlertTable::elementKey(const DpIdentifier& id)
{
    // The system is left out, as a table holds one system. Data point 5 with element 3 gives 5 *
    // 65536 + 3 = 327683.
    return (quint64(id.getDp()) << 16) | quint16(id.getEl());
}

int SimAlertTable::append(const SimAlertRecord& record)
{
    // May move the records in memory: references and pointers taken earlier are void afterwards.
    m_history.push_back(record);
    return size() - 1;
}

void SimAlertTable::setCurrent(int row, bool current)
{
    const quint64 element = elementKey(record(row).key.id);
    if (current) {
        // Only a real change touches the multi hash, which would otherwise hold the row twice.
        if (m_current.insert(row).second) {
            m_currentByElement.insert(element, row);
        }
    } else if (m_current.erase(row) > 0) {
        m_currentByElement.remove(element, row);
    }
}

QVector<int> SimAlertTable::currentRows() const
{
    return QVector<int>(m_current.begin(), m_current.end());
}

QVector<int> SimAlertTable::currentRowsOf(quint64 element) const
{
    QVector<int> rows = m_currentByElement.values(element).toVector();
    // The hash gives no row order, and callers take the last row as the newest.
    std::sort(rows.begin(), rows.end());
    return rows;
}

int SimAlertTable::findCurrent(const SimAlertRecord::Key& key) const
{
    const auto range = m_currentByElement.equal_range(elementKey(key.id));
    for (auto it = range.first; it != range.second; ++it) {
        if (record(it.value()).key == key) {
            return it.value();
        }
    }
    return -1;
}

void SimAlertTable::setActiveCame(quint64 element, int row)
{
    if (row < 0) {
        m_activeCame.remove(element);
    } else {
        m_activeCame.insert(element, row);
    }
}

void SimAlertTable::setPartners(int came, int went)
{
    m_partnerRow.insert(came, went);
    m_partnerRow.insert(went, came);
}

quint16 SimAlertTable::nextCount(qint64 seconds, quint32 nanoseconds)
{
    // Counts over the whole table, not per element: three alerts in a row at the same time get 0,
    // 1 and 2.
    if (seconds == m_lastSeconds && nanoseconds == m_lastNanoseconds) {
        return ++m_lastCount;
    }
    m_lastSeconds = seconds;
    m_lastNanoseconds = nanoseconds;
    m_lastCount = 0;
    return 0;
}
