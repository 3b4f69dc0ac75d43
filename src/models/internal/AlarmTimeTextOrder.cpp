/*
 * Turns a time into one integer that sorts as its display text does, and writes both texts only
 * when either time has no such integer.
 */
#include "AlarmTimeTextOrder.h"

#include "DateTimeText.h"

qint64 AlarmTimeTextOrder::keyOf(const QDateTime& time)
{
    static const qint64 firstDay = QDate(1000, 1, 1).toJulianDay();
    static const qint64 lastDay = QDate(9999, 12, 31).toJulianDay();
    if (!time.isValid()) {
        return std::numeric_limits<qint64>::min();
    }
    const qint64 day = time.date().toJulianDay();
    if (day < firstDay || day > lastDay) {
        return ByText;
    }
    // 00:00:01 on Julian day 2451545 gives 2451545 * 86400000 + 1000.
    return day * qint64(86400000) + time.time().msecsSinceStartOfDay();
}

int AlarmTimeTextOrder::compare(const QDateTime& left, const QDateTime& right)
{
    const qint64 leftKey = keyOf(left);
    const qint64 rightKey = keyOf(right);
    // One ByText is enough to need the texts: as the largest qint64 it would sort after every real
    // key.
    if (leftKey != ByText && rightKey != ByText) {
        return compareKeys(leftKey, rightKey);
    }
    const int order = DateTimeText::format(left).compare(DateTimeText::format(right), Qt::CaseSensitive);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}
