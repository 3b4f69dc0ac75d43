/*
 * Checks the start, end, description and validity that a TimeRange gives for relative windows,
 * such as the last hours, this week or the previous month, and for arbitrary ones. A typical test
 * pins the current time for the whole class, builds a range with a TestLog, sets type and count,
 * and compares what it reads back with wall-clock text. The pin and the TZ variable are
 * process-wide state, so the zone is set before the first test and put back after the last, while
 * the pin is replaced after each test. Expected times are therefore right only in the zone that is
 * active while the test runs.
 */
#include "TestLog.h"
#include "TimeRange.h"

#include <QMetaEnum>
#include <QtTest>

namespace {

// The format stops at whole seconds, so a difference in milliseconds between two times would not
// show up in the text comparisons.
const char* const Format = "yyyy.MM.dd HH:mm:ss";

// The text names no zone, so fromString gives a local time, read in the zone that TZ names. A test
// that needs another zone has to set TZ before it calls this. Text that doesn't fit the format
// gives an invalid QDateTime and no error, so a typo in a data row surfaces only later, as a wrong
// window.
QDateTime local(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QLatin1String(Format));
}

QString show(const QDateTime& time)
{
    return time.toString(QLatin1String(Format)) + (time.timeSpec() == Qt::UTC ? QStringLiteral(" UTC") : QString());
}

} // namespace

// Every window is computed at a pinned current time in a zone with daylight saving, so that month ends, week starts
// and clock changes can be chosen.
class tst_TimeRange : public QObject
{
    Q_OBJECT

private slots:
    // QtTest finds these slots by name: initTestCase runs once before the first test,
    // cleanupTestCase once after the last, and cleanup after each test function, or after each row
    // where a function has data.
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void newRangeDefaults();
    // A slot ending in _data fills the table for the slot with the same name without the ending,
    // which then runs once per row. Renaming one of the two without the other leaves the test
    // without its rows, and QFETCH fails.
    void windows_data();
    void windows();
    void windowsWhereMidnightIsSkipped_data();
    void windowsWhereMidnightIsSkipped();
    void utcRangeUsesUtcClock();
    void frozenRangeKeepsWindow();
    void frozenDescriptions_data();
    void frozenDescriptions();
    void valueCountLimits();
    void switchToArbitraryKeepsWindow();
    void arbitraryValidity_data();
    void arbitraryValidity();
    void startAndEndKeptOnlyByArbitrary();
    void equality_data();
    void equality();
    void copiesAreIndependent();
    void unknownKindKeepsRange();

private:
    // Holds the value of TZ from before the run. A null array means that the variable was not set,
    // which is not the same as set but empty.
    QByteArray m_savedTz;
};

// The zone has to be in place before a test parses or computes a local time, because the expected
// texts are Berlin wall-clock times.
void tst_TimeRange::initTestCase()
{
    m_savedTz = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
}

void tst_TimeRange::cleanupTestCase()
{
    // Writing back a null array would leave TZ set to an empty value instead of unset, and that
    // can select another zone than the system default. The two cases are therefore handled apart.
    if (m_savedTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", m_savedTz);
}

// A failing QCOMPARE returns from the test function at once, so a reset at the end of a test could
// be skipped. QtTest calls this slot even then, and the next test or row doesn't start with the
// time pinned here before.
void tst_TimeRange::cleanup()
{
    TimeRange::pinCurrentTime(QDateTime());
}

// A range is usable straight after construction: one hour back from the pinned time and 60 seconds
// past it. With now at 10:15:30 that gives 09:15:30 to 10:16:30.
void tst_TimeRange::newRangeDefaults()
{
    TestLog log;
    TimeRange::pinCurrentTime(local("2024.03.13 10:15:30"));
    TimeRange range(&log, Qt::LocalTime);

    QCOMPARE(range.getType(), TimeRange::LastHours);
    QCOMPARE(range.getValueCount(), 1);
    QCOMPARE(range.getNowExtensionSec(), 60);
    QCOMPARE(show(range.getStartTime()), QStringLiteral("2024.03.13 09:15:30"));
    QCOMPARE(show(range.getEndTime()), QStringLiteral("2024.03.13 10:16:30"));
    // A count of 1 takes the singular, while the label, meant to follow a number, keeps the
    // neutral "hour(s)".
    QCOMPARE(range.getDescription(), QStringLiteral("Last 1 hour"));
    QCOMPARE(range.getValueLabel(), QStringLiteral(" hour(s)"));
    QCOMPARE(range.getTimeSpec(), Qt::LocalTime);
    QVERIFY(range.isValid());
    QVERIFY(!range.isRangeFrozen());
    // The first number is the severity. The constructor logs the same type change message that
    // setType does, so tests that check messages clear the log after building the range.
    QCOMPARE(log.messages(), QStringList { QStringLiteral("0 change range type from 10 to 0") });
    // The lookup by value works only while the enum is registered with the meta-object system.
    // Without that, fromType would not compile.
    QCOMPARE(QString::fromLatin1(QMetaEnum::fromType<TimeRange::RangeType>().valueToKey(TimeRange::PreviousWeek)),
        QStringLiteral("PreviousWeek"));
}

// Each row gives type, count and pinned time, then the expected window and texts. The values must
// follow the order and types of the columns, as QtTest checks them only at run time. Windows that
// reach up to now end 60 seconds after it, by the default extension, while "previous" ones end at
// 23:59:59 of their last day. For the "this" and "previous" types the count is just filled in with
// 1 and the label is empty.
void tst_TimeRange::windows_data()
{
    QTest::addColumn<TimeRange::RangeType>("type");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("label");

    // 2024-03-13 is a Wednesday; clocks go forward on 2024-03-31 at 02:00 and back on 2024-10-27 at 03:00.
    QTest::newRow("last 2 hours") << TimeRange::LastHours << 2 << "2024.03.13 10:15:30"
                                  << "2024.03.13 08:15:30"
                                  << "2024.03.13 10:16:30"
                                  << "Last 2 hours"
                                  << " hour(s)";
    // Hours are counted as elapsed time. 04:30 summer time is 02:30 UTC; three hours less is 23:30
    // UTC, which is 00:30 winter time. Subtracting on the wall clock would give 01:30.
    QTest::newRow("last 3 hours over the spring clock change") << TimeRange::LastHours << 3 << "2024.03.31 04:30:00"
                                                               << "2024.03.31 00:30:00"
                                                               << "2024.03.31 04:31:00"
                                                               << "Last 3 hours"
                                                               << " hour(s)";
    // Days are counted on the calendar, unlike hours. Between the two noons lie only 23 hours, so
    // subtracting 24 hours would give 11:00 on 30 March.
    QTest::newRow("last day keeps the time of day over the clock change")
        << TimeRange::LastDays << 1 << "2024.03.31 12:00:00"
        << "2024.03.30 12:00:00"
        << "2024.03.31 12:01:00"
        << "Last 1 day"
        << " day(s)";
    // Weeks go back by whole days and then to the start of that day. Fourteen days before 13 March
    // is 28 February, as 2024 has a 29 February, and the time 10:15:30 is dropped.
    QTest::newRow("last 2 weeks from midnight") << TimeRange::LastWeeks << 2 << "2024.03.13 10:15:30"
                                                << "2024.02.28 00:00:00"
                                                << "2024.03.13 10:16:30"
                                                << "Last 2 weeks"
                                                << " week(s)";
    // February has no 31st, so going back one month lands on its last day, the 29th here and the
    // 28th in the next row. Overflowing into March would start the window far too late.
    QTest::newRow("last month on 31 March of a leap year") << TimeRange::LastMonths << 1 << "2024.03.31 10:00:00"
                                                           << "2024.02.29 00:00:00"
                                                           << "2024.03.31 10:01:00"
                                                           << "Last 1 month"
                                                           << " month(s)";
    QTest::newRow("last month on 31 March") << TimeRange::LastMonths << 1 << "2023.03.31 10:00:00"
                                            << "2023.02.28 00:00:00"
                                            << "2023.03.31 10:01:00"
                                            << "Last 1 month"
                                            << " month(s)";
    // Twenty is the largest count a range accepts. Going back 20 months from March 2024 crosses
    // two year ends: 12 months lead to March 2023 and 8 more to July 2022.
    QTest::newRow("last 20 months over a year end") << TimeRange::LastMonths << 20 << "2024.03.13 10:15:30"
                                                    << "2022.07.13 00:00:00"
                                                    << "2024.03.13 10:16:30"
                                                    << "Last 20 months"
                                                    << " month(s)";
    // The clock change at 02:00 lies inside this window. Midnight must come from the calendar day,
    // since taking ten hours off 10:00 would land on 23:00 of the day before.
    QTest::newRow("today") << TimeRange::ThisDay << 1 << "2024.03.31 10:00:00"
                           << "2024.03.31 00:00:00"
                           << "2024.03.31 10:01:00"
                           << "Today, from 00:00:00"
                           << "";
    QTest::newRow("this week on a Wednesday") << TimeRange::ThisWeek << 1 << "2024.03.13 10:15:30"
                                              << "2024.03.11 00:00:00"
                                              << "2024.03.13 10:16:30"
                                              << "This week, from 2024.03.11"
                                              << "";
    // A week starts on Monday, so on a Monday the start is the same day and not seven days
    // earlier.
    QTest::newRow("this week on a Monday") << TimeRange::ThisWeek << 1 << "2024.03.11 00:30:00"
                                           << "2024.03.11 00:00:00"
                                           << "2024.03.11 00:31:00"
                                           << "This week, from 2024.03.11"
                                           << "";
    // Sunday is the last day of the week and still belongs to the Monday six days before. The
    // extension isn't cut at the end of the week: 23:59:00 plus 60 seconds gives midnight of the
    // next Monday.
    QTest::newRow("this week on a Sunday") << TimeRange::ThisWeek << 1 << "2024.03.17 23:59:00"
                                           << "2024.03.11 00:00:00"
                                           << "2024.03.18 00:00:00"
                                           << "This week, from 2024.03.11"
                                           << "";
    QTest::newRow("this month on its first day") << TimeRange::ThisMonth << 1 << "2024.03.01 08:00:00"
                                                 << "2024.03.01 00:00:00"
                                                 << "2024.03.01 08:01:00"
                                                 << "This month, from 2024.03.01"
                                                 << "";
    QTest::newRow("this month on its last day") << TimeRange::ThisMonth << 1 << "2024.03.31 23:30:00"
                                                << "2024.03.01 00:00:00"
                                                << "2024.03.31 23:31:00"
                                                << "This month, from 2024.03.01"
                                                << "";
    QTest::newRow("yesterday on 1 March of a leap year") << TimeRange::PreviousDay << 1 << "2024.03.01 08:00:00"
                                                         << "2024.02.29 00:00:00"
                                                         << "2024.02.29 23:59:59"
                                                         << "Yesterday 2024.02.29"
                                                         << "";
    // The day is only 23 hours long, yet the window covers it from 00:00:00 to 23:59:59. Start and
    // end must each be found from the date, not one from the other by adding 24 hours.
    QTest::newRow("yesterday was the spring clock change") << TimeRange::PreviousDay << 1 << "2024.04.01 08:00:00"
                                                           << "2024.03.31 00:00:00"
                                                           << "2024.03.31 23:59:59"
                                                           << "Yesterday 2024.03.31"
                                                           << "";
    QTest::newRow("previous week on a Wednesday") << TimeRange::PreviousWeek << 1 << "2024.03.13 10:15:30"
                                                  << "2024.03.04 00:00:00"
                                                  << "2024.03.10 23:59:59"
                                                  << "Previous week, from 2024.03.04 to 2024.03.10"
                                                  << "";
    // At the first second of a Monday the week that has just ended is already the previous one.
    // The week to step back from starts on 11 March, so the window starts on 4 March.
    QTest::newRow("previous week on a Monday") << TimeRange::PreviousWeek << 1 << "2024.03.11 00:00:00"
                                               << "2024.03.04 00:00:00"
                                               << "2024.03.10 23:59:59"
                                               << "Previous week, from 2024.03.04 to 2024.03.10"
                                               << "";
    // On a Sunday the current week isn't over. Its Monday is 11 March, so the previous week is
    // still 4 to 10 March, the same as on the Wednesday before.
    QTest::newRow("previous week on a Sunday") << TimeRange::PreviousWeek << 1 << "2024.03.17 12:00:00"
                                               << "2024.03.04 00:00:00"
                                               << "2024.03.10 23:59:59"
                                               << "Previous week, from 2024.03.04 to 2024.03.10"
                                               << "";
    // 1 January 2025 is a Wednesday in the week that starts on 30 December. Seven days back from
    // there is 23 December, so a week is never cut or shifted by the change of year.
    QTest::newRow("previous week over a year end") << TimeRange::PreviousWeek << 1 << "2025.01.01 09:00:00"
                                                   << "2024.12.23 00:00:00"
                                                   << "2024.12.29 23:59:59"
                                                   << "Previous week, from 2024.12.23 to 2024.12.29"
                                                   << "";
    // The last day of this week has 25 hours. Adding seven times 24 hours to the start would reach
    // only 23:00 on Sunday, and the last hour would be missing from the window.
    QTest::newRow("previous week ends on the autumn clock change")
        << TimeRange::PreviousWeek << 1 << "2024.10.30 09:00:00"
        << "2024.10.21 00:00:00"
        << "2024.10.27 23:59:59"
        << "Previous week, from 2024.10.21 to 2024.10.27"
        << "";
    QTest::newRow("previous month on the first day") << TimeRange::PreviousMonth << 1 << "2024.03.01 00:00:00"
                                                     << "2024.02.01 00:00:00"
                                                     << "2024.02.29 23:59:59"
                                                     << "Previous month, from 2024.02.01 to 2024.02.29"
                                                     << "";
    // The month has to be found from its first day. Going back one month from the 31st and then
    // looking for the end of the month also has to cope with the shorter February.
    QTest::newRow("previous month on 31 March") << TimeRange::PreviousMonth << 1 << "2024.03.31 12:00:00"
                                                << "2024.02.01 00:00:00"
                                                << "2024.02.29 23:59:59"
                                                << "Previous month, from 2024.02.01 to 2024.02.29"
                                                << "";
    QTest::newRow("previous month in January") << TimeRange::PreviousMonth << 1 << "2024.01.15 12:00:00"
                                               << "2023.12.01 00:00:00"
                                               << "2023.12.31 23:59:59"
                                               << "Previous month, from 2023.12.01 to 2023.12.31"
                                               << "";
}

// Type and count are set after the pin, so whether the range computes its window in a setter or in
// a getter, it sees the time of the row.
void tst_TimeRange::windows()
{
    QFETCH(TimeRange::RangeType, type);
    QFETCH(int, count);
    QFETCH(QString, now);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, description);
    QFETCH(QString, label);

    TestLog log;
    TimeRange::pinCurrentTime(local(now.toLatin1().constData()));
    TimeRange range(&log, Qt::LocalTime);
    range.setType(type);
    range.setValueCount(count);

    QCOMPARE(show(range.getStartTime()), start);
    QCOMPARE(show(range.getEndTime()), end);
    QCOMPARE(range.getDescription(), description);
    QCOMPARE(range.getValueLabel(), label);
    QVERIFY(range.isValid());
}

void tst_TimeRange::windowsWhereMidnightIsSkipped_data()
{
    QTest::addColumn<TimeRange::RangeType>("type");
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");

    // In Santiago the clocks go from 2024-09-08 00:00 straight to 01:00: that day begins at 01:00.
    QTest::newRow("this day") << TimeRange::ThisDay << "2024.09.08 10:00:00"
                              << "2024.09.08 01:00:00"
                              << "2024.09.08 10:01:00";
    // The start follows the late beginning of the day, while the end is an ordinary 23:59:59, so
    // this window is 23 hours long.
    QTest::newRow("previous day") << TimeRange::PreviousDay << "2024.09.09 10:00:00"
                                  << "2024.09.08 01:00:00"
                                  << "2024.09.08 23:59:59";
    // The second before 01:00 on 8 September is 23:59:59 on 7 September. Taking a second off the
    // wall-clock time instead would give 00:59:59, a time that doesn't exist that day.
    QTest::newRow("previous day ends before the late midnight") << TimeRange::PreviousDay << "2024.09.08 10:00:00"
                                                                << "2024.09.07 00:00:00"
                                                                << "2024.09.07 23:59:59";
    // Seven days before 15 September is the day without a midnight. The step back to the start of
    // the day has to yield 01:00 rather than an invalid time.
    QTest::newRow("last week") << TimeRange::LastWeeks << "2024.09.15 10:00:00"
                               << "2024.09.08 01:00:00"
                               << "2024.09.15 10:01:00";
    QTest::newRow("previous week ends on that Sunday") << TimeRange::PreviousWeek << "2024.09.12 10:00:00"
                                                       << "2024.09.02 00:00:00"
                                                       << "2024.09.08 23:59:59";
}

void tst_TimeRange::windowsWhereMidnightIsSkipped()
{
    QFETCH(TimeRange::RangeType, type);
    QFETCH(QString, now);
    QFETCH(QString, start);
    QFETCH(QString, end);

    // The zone has to change before local() runs, because both the parsing and the range use it.
    qputenv("TZ", "America/Santiago");
    // The guard puts the zone of the other tests back on each way out, including the early return
    // of a failed QCOMPARE. It sets Berlin and not the saved value, since initTestCase chose
    // Berlin for the whole run.
    const auto restore = qScopeGuard([] { qputenv("TZ", "Europe/Berlin"); });
    TestLog log;
    TimeRange::pinCurrentTime(local(now.toLatin1().constData()));
    TimeRange range(&log, Qt::LocalTime);
    range.setType(type);

    QCOMPARE(show(range.getStartTime()), start);
    QCOMPARE(show(range.getEndTime()), end);
}

// One pinned instant falls on two different dates here, so a range that took its day from the
// wrong clock would be a whole day off.
void tst_TimeRange::utcRangeUsesUtcClock()
{
    TestLog log;
    // Sunday 23:30 in UTC is already Monday 00:30 in Berlin.
    TimeRange::pinCurrentTime(QDateTime(QDate(2024, 3, 10), QTime(23, 30), Qt::UTC));

    TimeRange utc(&log, Qt::UTC);
    utc.setType(TimeRange::ThisDay);
    TimeRange localRange(&log, Qt::LocalTime);
    localRange.setType(TimeRange::ThisDay);

    QCOMPARE(utc.getTimeSpec(), Qt::UTC);
    QCOMPARE(show(utc.getStartTime()), QStringLiteral("2024.03.10 00:00:00 UTC"));
    QCOMPARE(show(utc.getEndTime()), QStringLiteral("2024.03.10 23:31:00 UTC"));
    QCOMPARE(show(localRange.getStartTime()), QStringLiteral("2024.03.11 00:00:00"));

    // Switching a live range between local and UTC time computes from the other clock at once.
    localRange.setTimeSpec(Qt::UTC);
    QCOMPARE(show(localRange.getStartTime()), QStringLiteral("2024.03.10 00:00:00 UTC"));
}

// Follows one range through freezing and the ways a freeze ends. The steps build on each other:
// count, extension and pinned time carry over from one block to the next, so moving a block
// changes the expected times.
void tst_TimeRange::frozenRangeKeepsWindow()
{
    TestLog log;
    TimeRange::pinCurrentTime(local("2024.03.13 10:00:00"));
    TimeRange range(&log, Qt::LocalTime);
    range.setType(TimeRange::LastDays);
    // The result is dropped. The read takes place while the range is live, so the window that is
    // then frozen is the one for 10:00 on 13 March.
    range.getStartTime();
    range.setRangeFrozen(true);

    TimeRange::pinCurrentTime(local("2024.03.20 18:00:00"));
    QCOMPARE(show(range.getStartTime()), QStringLiteral("2024.03.12 10:00:00"));
    QCOMPARE(show(range.getEndTime()), QStringLiteral("2024.03.13 10:01:00"));
    QVERIFY(range.isRangeFrozen());

    // A changed count, a changed extension and an explicit unfreeze end the freeze; equal values do not.
    range.setValueCount(1);
    range.setNowExtensionSec(60);
    QVERIFY(range.isRangeFrozen());
    range.setValueCount(2);
    QVERIFY(!range.isRangeFrozen());
    // With the freeze gone the window follows the later pin: two days before 20 March 18:00.
    QCOMPARE(show(range.getStartTime()), QStringLiteral("2024.03.18 18:00:00"));

    range.setRangeFrozen(true);
    range.setNowExtensionSec(0);
    QVERIFY(!range.isRangeFrozen());
    // With an extension of zero the window ends exactly at the pinned time.
    QCOMPARE(show(range.getEndTime()), QStringLiteral("2024.03.20 18:00:00"));

    range.setRangeFrozen(true);
    range.setRangeFrozen(false);
    TimeRange::pinCurrentTime(local("2024.03.21 18:00:00"));
    QCOMPARE(show(range.getEndTime()), QStringLiteral("2024.03.21 18:00:00"));

    // A new kind starts unfrozen.
    range.setRangeFrozen(true);
    range.setType(TimeRange::ThisDay);
    QVERIFY(!range.isRangeFrozen());
}

// A frozen range adds its start to the text, since "Last 2 hours" alone would no longer say which
// hours. A start on the current day shows just the time and an earlier one the date as well; weeks
// and months start at the beginning of a day and show just the date.
void tst_TimeRange::frozenDescriptions_data()
{
    QTest::addColumn<TimeRange::RangeType>("type");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("description");

    QTest::newRow("hours starting today show the time") << TimeRange::LastHours << 2 << "2024.03.13 10:15:30"
                                                        << "Last 2 hours, from 08:15:30";
    // One hour before 00:30 is 23:30 of the day before, where a bare time would be ambiguous.
    QTest::newRow("hours starting yesterday show the date") << TimeRange::LastHours << 1 << "2024.03.13 00:30:00"
                                                            << "Last 1 hour, from 2024.03.12 23:30:00";
    QTest::newRow("days") << TimeRange::LastDays << 1 << "2024.03.13 10:15:30"
                          << "Last 1 day, from 2024.03.12 10:15:30";
    QTest::newRow("weeks") << TimeRange::LastWeeks << 3 << "2024.03.13 10:15:30"
                           << "Last 3 weeks, from 2024.02.21";
    QTest::newRow("months") << TimeRange::LastMonths << 1 << "2024.03.13 10:15:30"
                            << "Last 1 month, from 2024.02.13";
    // The live text already names the start, so a suffix would repeat it.
    QTest::newRow("this week has no suffix") << TimeRange::ThisWeek << 1 << "2024.03.13 10:15:30"
                                             << "This week, from 2024.03.11";
}

void tst_TimeRange::frozenDescriptions()
{
    QFETCH(TimeRange::RangeType, type);
    QFETCH(int, count);
    QFETCH(QString, now);
    QFETCH(QString, description);

    TestLog log;
    TimeRange::pinCurrentTime(local(now.toLatin1().constData()));
    TimeRange range(&log, Qt::LocalTime);
    range.setType(type);
    // The count must be set before the freeze, because a changed count would end it and the
    // description would lose its start.
    range.setValueCount(count);
    range.getStartTime();
    range.setRangeFrozen(true);
    QCOMPARE(range.getDescription(), description);
}

// A value outside 1 to 20 is refused with a warning and not pulled to the nearest limit: after 0
// and 21 the count is still 1. The limit 20 itself is accepted without a third warning.
void tst_TimeRange::valueCountLimits()
{
    TestLog log;
    TimeRange range(&log, Qt::LocalTime);
    log.clear();

    range.setValueCount(0);
    range.setValueCount(21);
    QCOMPARE(range.getValueCount(), 1);
    range.setValueCount(20);
    QCOMPARE(range.getValueCount(), 20);
    QCOMPARE(log.texts(MsgLoggerEnums::Warning),
        QStringList({ QStringLiteral(
                          "attempt to set invalid value for time range 0, valid value must be in range 1...20"),
            QStringLiteral("attempt to set invalid value for time range 21, valid value must be in range 1...20") }));
}

// Switching turns the relative window into fixed times, including the 60 seconds of extension in
// the end. Three days before 13 March 10:00 is 10 March 10:00, and moving the pin to April no
// longer changes it.
void tst_TimeRange::switchToArbitraryKeepsWindow()
{
    TestLog log;
    TimeRange::pinCurrentTime(local("2024.03.13 10:00:00"));
    TimeRange range(&log, Qt::LocalTime);
    range.setType(TimeRange::LastDays);
    range.setValueCount(3);
    range.setType(TimeRange::Arbitrary);

    TimeRange::pinCurrentTime(local("2024.04.01 10:00:00"));
    QCOMPARE(show(range.getStartTime()), QStringLiteral("2024.03.10 10:00:00"));
    QCOMPARE(show(range.getEndTime()), QStringLiteral("2024.03.13 10:01:00"));
    QCOMPARE(range.getDescription(), QStringLiteral("From 2024.03.10 10:00:00 to 2024.03.13 10:01:00"));
    QCOMPARE(range.getValueLabel(), QString());
    QVERIFY(range.isValid());
}

void tst_TimeRange::arbitraryValidity_data()
{
    QTest::addColumn<int>("endOffsetSec");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("message");

    // A window without start or end cannot be built: switching keeps the last window and the setters refuse invalid
    // instants.
    QTest::newRow("start equal to end") << 0 << true << "";
    QTest::newRow("end after start") << 1 << true << "";
    QTest::newRow("end one second before start")
        << -1 << false << "startTime 2024.03.13 10:00:00 is after endTime 2024.03.13 09:59:59";
}

// The check allows an empty window, where start equals end, and refuses a reversed one. isValid
// also logs the reason, so the log is cleared after the setters and holds just what the check
// itself wrote.
void tst_TimeRange::arbitraryValidity()
{
    QFETCH(int, endOffsetSec);
    QFETCH(bool, valid);
    QFETCH(QString, message);

    TestLog log;
    TimeRange range(&log, Qt::LocalTime);
    range.setType(TimeRange::Arbitrary);
    const QDateTime start = local("2024.03.13 10:00:00");
    range.setStartTime(start);
    range.setEndTime(start.addSecs(endOffsetSec));
    log.clear();

    QCOMPARE(range.isValid(), valid);
    QCOMPARE(log.texts(MsgLoggerEnums::Info), message.isEmpty() ? QStringList() : QStringList { message });
}

// On a relative range the setters report the call but leave the window computed from now: 10:00
// less one hour. Once the type is Arbitrary, the same start is taken over.
void tst_TimeRange::startAndEndKeptOnlyByArbitrary()
{
    TestLog log;
    TimeRange::pinCurrentTime(local("2024.03.13 10:00:00"));
    TimeRange range(&log, Qt::LocalTime);
    log.clear();

    range.setStartTime(local("2020.01.01 00:00:00"));
    // An invalid time is reported with a higher severity number than the valid start before it.
    range.setEndTime(QDateTime());
    QCOMPARE(show(range.getStartTime()), QStringLiteral("2024.03.13 09:00:00"));
    QCOMPARE(log.messages(),
        QStringList({ QStringLiteral("0 Set new start time for range: 2020.01.01 00:00:00, type is: 0"),
            QStringLiteral("2 set invalid end time for range, type is: 0") }));

    range.setType(TimeRange::Arbitrary);
    range.setStartTime(local("2020.01.01 00:00:00"));
    range.setEndTime(local("2020.01.02 00:00:00"));
    QCOMPARE(range.getDescription(), QStringLiteral("From 2020.01.01 00:00:00 to 2020.01.02 00:00:00"));
}

// The count matters for the last hours but not for this week, and the end matters for an arbitrary
// range. An empty endB keeps the end that both ranges share.
void tst_TimeRange::equality_data()
{
    QTest::addColumn<TimeRange::RangeType>("type");
    QTest::addColumn<int>("countA");
    QTest::addColumn<int>("countB");
    QTest::addColumn<QString>("endB");
    QTest::addColumn<bool>("equal");

    QTest::newRow("this week, different counts") << TimeRange::ThisWeek << 1 << 5 << "" << true;
    QTest::newRow("last hours, different counts") << TimeRange::LastHours << 1 << 5 << "" << false;
    QTest::newRow("last hours, same count") << TimeRange::LastHours << 4 << 4 << "" << true;
    QTest::newRow("arbitrary, same window") << TimeRange::Arbitrary << 1 << 1 << "2024.03.14 00:00:00" << true;
    QTest::newRow("arbitrary, other end") << TimeRange::Arbitrary << 1 << 1 << "2024.03.15 00:00:00" << false;
}

// The two ranges are given different time specs on purpose, so an equal result also shows that the
// spec is ignored.
void tst_TimeRange::equality()
{
    QFETCH(TimeRange::RangeType, type);
    QFETCH(int, countA);
    QFETCH(int, countB);
    QFETCH(QString, endB);
    QFETCH(bool, equal);

    TestLog log;
    TimeRange::pinCurrentTime(local("2024.03.13 10:00:00"));
    TimeRange a(&log, Qt::LocalTime);
    TimeRange b(&log, Qt::UTC);
    // Both ranges get the same start and end whatever their type; only for Arbitrary do these
    // count. The type comes first, because the setters have no effect on a relative range.
    for (TimeRange* range : { &a, &b }) {
        range->setType(type);
        range->setStartTime(local("2024.03.13 00:00:00"));
        range->setEndTime(local("2024.03.14 00:00:00"));
    }
    a.setValueCount(countA);
    b.setValueCount(countB);
    if (!endB.isEmpty())
        b.setEndTime(local(endB.toLatin1().constData()));
    // Extension, frozen flag and time spec take no part.
    b.setNowExtensionSec(0);
    // The freeze comes last: changing the extension from 60 to 0 would end it again.
    b.setRangeFrozen(true);

    QCOMPARE(a == b, equal);
    // Comparing both ways round catches a comparison that isn't symmetric.
    QCOMPARE(b == a, equal);
}

// The values differ from the defaults of a new range, so a member left out by the copy constructor
// or the assignment shows as a default value.
void tst_TimeRange::copiesAreIndependent()
{
    TestLog log;
    TimeRange::pinCurrentTime(local("2024.03.13 10:00:00"));
    TimeRange original(&log, Qt::UTC);
    original.setType(TimeRange::LastWeeks);
    original.setValueCount(2);
    original.setNowExtensionSec(5);
    original.getStartTime();
    original.setRangeFrozen(true);

    TimeRange copy(original);
    QCOMPARE(copy.getType(), TimeRange::LastWeeks);
    QCOMPARE(copy.getValueCount(), 2);
    QCOMPARE(copy.getNowExtensionSec(), 5);
    QCOMPARE(copy.getTimeSpec(), Qt::UTC);
    QVERIFY(copy.isRangeFrozen());
    QCOMPARE(copy.getStartTime(), original.getStartTime());
    QCOMPARE(copy.getLogBuffer(), log.getLogBuffer());

    copy.setRangeFrozen(false);
    QVERIFY(original.isRangeFrozen());

    TimeRange assigned(&log, Qt::LocalTime);
    assigned = original;
    QCOMPARE(assigned.getType(), TimeRange::LastWeeks);
    QCOMPARE(assigned.getTimeSpec(), Qt::UTC);
    QCOMPARE(assigned.getStartTime(), original.getStartTime());
    // Assigning through a reference tests self-assignment without the warning some compilers give
    // for a plain one.
    TimeRange& self = assigned;
    assigned = self;
    QCOMPARE(assigned.getValueCount(), 2);
}

// The cast makes a value that no enumerator has. The change is logged before the value is checked,
// so two messages appear, and the range then stays with its old type and window.
void tst_TimeRange::unknownKindKeepsRange()
{
    TestLog log;
    TimeRange::pinCurrentTime(local("2024.03.13 10:00:00"));
    TimeRange range(&log, Qt::LocalTime);
    range.setType(TimeRange::ThisWeek);
    log.clear();

    range.setType(TimeRange::RangeType(42));
    QCOMPARE(log.messages(),
        QStringList({ QStringLiteral("0 change range type from 5 to 42"),
            QStringLiteral("3 unsupported range type 42 (42)") }));
    QCOMPARE(range.getType(), TimeRange::ThisWeek);
    QCOMPARE(range.getDescription(), QStringLiteral("This week, from 2024.03.11"));
}

// Runs the tests with a QCoreApplication, so no display is needed. The class with Q_OBJECT is
// defined in a source file, which is why its moc output has to be included after it.
QTEST_GUILESS_MAIN(tst_TimeRange)
#include "tst_TimeRange.moc"
