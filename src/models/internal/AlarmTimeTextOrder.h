#pragma once

#include <QDateTime>
#include <QtGlobal>

#include <limits>

// The order of alarm times' display texts ("yyyy.MM.dd HH:mm:ss.zzz" in the time's own zone), which a view sorting by
// the time column keeps, found without writing the texts: writing one costs more than the rest of a comparison. For
// four-digit years the text orders as the wall-clock time; no time has the empty text, which sorts first. Other years
// are compared by their texts.
// Threads: any.
class AlarmTimeTextOrder
{
public:
    // A key in the order of the time's text: the wall-clock time in milliseconds, or ByText when only the text orders.
    static qint64 keyOf(const QDateTime& time);
    static constexpr qint64 ByText = std::numeric_limits<qint64>::max();
    // Keys of keyOf, neither ByText: -1, 0 or 1.
    static int compareKeys(qint64 left, qint64 right) { return left < right ? -1 : (left > right ? 1 : 0); }
    // The order of the two texts: -1, 0 or 1.
    static int compare(const QDateTime& left, const QDateTime& right);

    AlarmTimeTextOrder() = delete;
};
