#pragma once

#include "MsgLoggingProducer.h"
#include "TimeRange.h"

#include <QDateTime>
#include <QString>

// Per-kind part of a TimeRange: computes, caches and describes the window of one kind. Internal to the library.
// The cached start and end are mutable: reading a window refreshes them unless the range is frozen.
// Threads: user-interface thread only, like its TimeRange.
class TimeRangePrivate : public MsgLoggingProducer
{
public:
    // Null, with a Critical message, for a value outside TimeRange::RangeType.
    static TimeRangePrivate* create(const MsgLoggingProducer* producer, TimeRange::RangeType type);

    ~TimeRangePrivate() override;

    // A new part of the same kind with the same frozen flag and window; this part is its log parent.
    virtual TimeRangePrivate* clone() const = 0;
    virtual QDateTime getStartTime(int count, int nowExtensionSec) const = 0;
    virtual void setStartTime(const QDateTime& time) = 0;
    virtual QDateTime getEndTime(int count, int nowExtensionSec) const = 0;
    virtual void setEndTime(const QDateTime& time) = 0;
    virtual bool isRangeFrozen() const;
    virtual void setRangeFrozen(bool frozen) const;
    virtual QString getDescription(int count, int nowExtensionSec) const = 0;
    virtual QString getValueLabel() const = 0;
    // Local or UTC time of the stored start.
    virtual Qt::TimeSpec getTimeSpec() const;
    virtual void setTimeSpec(Qt::TimeSpec spec);

    // UTC now when the stored start is UTC, local now otherwise; the pinned time while one is pinned.
    QDateTime currentTime() const;
    static void pinCurrentTime(const QDateTime& now);

protected:
    explicit TimeRangePrivate(const MsgLoggingProducer* producer);
    TimeRangePrivate(const TimeRangePrivate& other);

    // Returns the cached window while frozen; otherwise stores the computed value and returns it.
    QDateTime storeStart(const QDateTime& computed) const;
    QDateTime storeEnd(const QDateTime& computed) const;
    QDateTime cachedStart() const { return m_start; }
    QDateTime cachedEnd() const { return m_end; }
    void setCachedStart(const QDateTime& time) { m_start = time; }
    void setCachedEnd(const QDateTime& time) { m_end = time; }

    static QDateTime atMidnight(const QDateTime& time);
    // Back to Monday of the week; weeks begin on Monday.
    static QDateTime toMonday(const QDateTime& time);
    static QDateTime toSunday(const QDateTime& time);
    static QDateTime toFirstOfMonth(const QDateTime& time);
    // "Last %1 <unit>%2%3" with the frozen suffix ", from <start in startFormat>".
    QString describeCounted(const char* text, int count, const QString& startFormat) const;

private:
    TimeRangePrivate& operator=(const TimeRangePrivate&) = delete;

    mutable bool m_frozen = false;
    mutable QDateTime m_start;
    mutable QDateTime m_end;
};
