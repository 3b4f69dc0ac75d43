#pragma once

#include "AlarmModelsExport.h"
#include "MsgLoggingProducer.h"

#include <QDateTime>
#include <QObject>
#include <QString>

class TimeRangePrivate;

// Time window of an archive query: a kind of window (the last N hours, days, weeks or months; this or the previous
// day, week or month; or two arbitrary instants), computed from the current local or UTC time when asked, optionally
// frozen, and described in one line. Never read from nor written to JSON.
//
// The per-kind behaviour lives in the private part (one TimeRangePrivate subclass per kind), replaced when the kind
// changes.
//
// Threads: user-interface thread only; nothing is locked. The getters are const but refresh the cached window of the
// private part, and setRangeFrozen() changes its frozen flag, so one range must not be read from two threads at once.
class ALARMMODELS_EXPORT TimeRange : public MsgLoggingProducer
{
    Q_GADGET

public:
    enum RangeType : int {
        LastHours = 0,
        LastDays = 1,
        LastWeeks = 2,
        LastMonths = 3,
        ThisDay = 4,
        ThisWeek = 5,
        ThisMonth = 6,
        PreviousDay = 7,
        PreviousWeek = 8,
        PreviousMonth = 9,
        Arbitrary = 10
    };
    Q_ENUM(RangeType)

    TimeRange(const MsgLoggingProducer* producer, Qt::TimeSpec spec);
    // The source range becomes the copy's log parent.
    TimeRange(const TimeRange& other);
    // Keeps its own log buffer.
    TimeRange& operator=(const TimeRange& other);
    ~TimeRange() override;

    // Kind, the count of counted kinds and the window of Arbitrary; extension, frozen flag and spec take no part.
    bool operator==(const TimeRange& other) const;
    bool operator!=(const TimeRange& other) const { return !(*this == other); }

    RangeType getType() const { return m_type; }
    int getValueCount() const { return m_valueCount; }
    int getNowExtensionSec() const { return m_nowExtensionSec; }

    // Computed anew from the current time unless frozen (Arbitrary: the stored instants).
    QDateTime getStartTime() const;
    QDateTime getEndTime() const;

    // Describes the window as last computed.
    QString getDescription() const;
    // " hour(s)" and the like for the counted kinds, empty for the others.
    QString getValueLabel() const;
    Qt::TimeSpec getTimeSpec() const;
    bool isRangeFrozen() const;
    void setRangeFrozen(bool frozen) const;

    bool isValid() const;

    void setType(RangeType type);
    // 1 to 20; another value is refused with a warning.
    void setValueCount(int count);
    void setNowExtensionSec(int seconds);
    void setTimeSpec(Qt::TimeSpec spec);
    // Kept only by an Arbitrary range.
    void setStartTime(const QDateTime& time);
    void setEndTime(const QDateTime& time);

    static const QString& getDateFormat();
    static const QString& getDateTimeFormat();
    static const QString& getTimeFormat();

    // Pins the current time that every range computes its window from; an invalid time brings the system clock
    // back. Lets tests compute windows at chosen dates (month ends, week starts, daylight-saving changes).
    static void pinCurrentTime(const QDateTime& now);

protected:
    TimeRangePrivate* d_func() { return m_d; }
    const TimeRangePrivate* d_func() const { return m_d; }

private:
    // Refreshes the cached window that the description shows.
    void computeOnce() const;

    TimeRangePrivate* m_d = nullptr; // owned
    RangeType m_type = Arbitrary;
    int m_nowExtensionSec = 60;
    int m_valueCount = 1;
};
