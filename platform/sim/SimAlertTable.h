#pragma once

#include "SimAlertRecord.h"

#include <QHash>
#include <QVector>

#include <set>
#include <vector>

// The alerts of one system: the history (every row ever made, in the order made; rows change in place when they
// are acknowledged, commented or go) and the current alert table (rows that are active or still wait for an
// acknowledgement). Rows are addressed by their index in the history. UI thread.
class SimAlertTable
{
public:
    // Element of an alert identifier: data point and element number.
    static quint64 elementKey(const DpIdentifier& id);

    int append(const SimAlertRecord& record);
    int size() const { return static_cast<int>(m_history.size()); }
    const SimAlertRecord& record(int row) const { return m_history[static_cast<size_t>(row)]; }
    SimAlertRecord& record(int row) { return m_history[static_cast<size_t>(row)]; }
    const std::vector<SimAlertRecord>& history() const { return m_history; }

    void setCurrent(int row, bool current);
    bool isCurrent(int row) const { return m_current.count(row) > 0; }
    // In history order.
    QVector<int> currentRows() const;
    QVector<int> currentRowsOf(quint64 element) const;
    // Row of the key among the current rows of its element; -1 when it is not there.
    int findCurrent(const SimAlertRecord::Key& key) const;

    // The CAME row of the element's active alert; -1 when none is active.
    int activeCame(quint64 element) const { return m_activeCame.value(element, -1); }
    void setActiveCame(quint64 element, int row);

    // CAME and WENT rows of one alert point at each other.
    void setPartners(int came, int went);
    int partnerRow(int row) const { return m_partnerRow.value(row, -1); }

    // Alerts of the same time are told apart by their count.
    quint16 nextCount(qint64 seconds, quint32 nanoseconds);

private:
    std::vector<SimAlertRecord> m_history;
    std::set<int> m_current;
    QMultiHash<quint64, int> m_currentByElement;
    QHash<quint64, int> m_activeCame;
    QHash<int, int> m_partnerRow;
    qint64 m_lastSeconds = -1;
    quint32 m_lastNanoseconds = 0;
    quint16 m_lastCount = 0;
};
