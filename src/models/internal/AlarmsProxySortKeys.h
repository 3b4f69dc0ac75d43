#pragma once

#include <QList>
#include <QModelIndex>
#include <QSharedPointer>
#include <QString>
#include <QVarLengthArray>

class AlarmInstance;
class AlarmsModelColumn;
class AlarmsProxyModelPrivate;
class SortingColumn;

// A proxy's sort keys: the list decides the order and each key's direction, the row handler's sort column only
// triggers sorting. Changing the list marks the headers and sorts again; the comparison of two rows for the base
// class's row handling (the outer proxy of a grouping chain) reads the keys straight from the two alarms, except the
// alarm time, which the grouping tree keeps per row; times compare as their display texts without writing them.
// Threads: UI thread only. Ownership: borrows the proxy's private side for one call; the keys live there, shared
// with the user settings they came from or were handed to.
class AlarmsProxySortKeys
{
public:
    explicit AlarmsProxySortKeys(AlarmsProxyModelPrivate& proxy)
        : d(proxy)
    {
    }

    // add: the column becomes one more key (or flips its key) instead of the only one.
    void modify(int proxyColumn, bool add);
    // Keys whose title names no column are left out with a Warning.
    void set(const QList<QSharedPointer<SortingColumn>>& keys);
    // "<arrow>[<position>] <title>" for a column that is a key, else the title.
    QString headerText(const AlarmsModelColumn& column) const;
    // By the keys in order, then by source row.
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const;
    // Whether the proxy's sort role is one alarms have data in; in any other role all rows are equal.
    bool sortsByRole() const;

    // A key as the comparison of two alarms reads it.
    struct PreparedKey
    {
        const AlarmsModelColumn* column; // borrowed from the key
        Qt::ItemDataRole read; // the role read from the alarms
        bool time; // the alarm time in the display role: ordered as its text
        bool ownTime; // and of the alarm itself: the rows' time keys order it
        bool ascending;
    };
    using Prepared = QVarLengthArray<PreparedKey, 4>;
    // The keys in order, for one or many comparisons while they and the sort role stay. Only when sortsByRole().
    Prepared prepare() const;
    // Two alarms by the keys in order, each in its direction: negative when left comes first, 0 when no key tells
    // them apart. The times are the rows' AlarmTimeTextOrder keys where known (else null).
    int compare(const Prepared& keys, const AlarmInstance& leftAlarm, const qint64* leftTime,
        const AlarmInstance& rightAlarm, const qint64* rightTime) const;

private:
    // Marks the headers and makes the row handler sort again with the changed keys.
    void resort();
    int keyPosition(const AlarmsModelColumn& column) const;

    AlarmsProxyModelPrivate& d;
};
