/*
 * Tests the editor for a time range through its child widgets and through the ranges it reports.
 * Most tests make a TimeRange, hand it to an editor, attach Changes and then operate a widget, so
 * that Changes counts just what follows. Relative ranges depend on the current time, which
 * initTestCase() pins for TimeRange, so that displayed and recomputed times can be compared
 * exactly. The Now buttons are measured against the real clock instead.
 */
#include "TestLog.h"
#include "TimeRange.h"
#include "TimeRangeEditor.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

namespace {

// Looks a widget up by object name and type. A base type such as QWidget also fits, which lets
// kindDisplay() treat different widgets alike; null means that nothing fits.
template <class T> T* child(TimeRangeEditor& editor, const char* name)
{
    return editor.findChild<T*>(QLatin1String(name));
}

// Copies of the ranges an editor reports.
class Changes
{
public:
    // The start value of m_last is just a placeholder, so last() has a meaning once count() is
    // above 0.
    Changes(TimeRangeEditor& editor, const MsgLoggingProducer* log)
        : m_last(log, Qt::LocalTime)
    {
        // The editor is also the context object, so the connection ends with it.
        QObject::connect(&editor, &TimeRangeEditor::changed, &editor, [this](const TimeRange& range) {
            // The signal passes a reference, so the range is copied to be readable after the
            // signal has returned.
            m_last = range;
            ++m_count;
        });
    }
    int count() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    const TimeRange& last() const { return m_last; }

private:
    TimeRange m_last;
    int m_count = 0;
};

// The reference follows later reports; a test that needs a fixed state copies the range.
const TimeRange& lastChanged(const Changes& changes)
{
    return changes.last();
}

} // namespace

class tst_TimeRangeEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void kindSelector();
    void kindDisplay_data();
    void kindDisplay();
    void unknownKind();
    void countChange();
    void arbitraryTimes();
    void nowButton_data();
    void nowButton();
    void sameTimeSpec();
    void timesAsOfOpening_data();
    void timesAsOfOpening();

private:
    TestLog m_log;
};

void tst_TimeRangeEditor::initTestCase()
{
    // Without a fixed time, a start computed for display and one computed again for the comparison
    // could differ.
    TimeRange::pinCurrentTime(QDateTime(QDate(2026, 3, 11), QTime(14, 30, 15), Qt::LocalTime));
}

void tst_TimeRangeEditor::cleanupTestCase()
{
    // The pinned time is static and not tied to this object, so it is replaced by a null date-time
    // at the end.
    TimeRange::pinCurrentTime(QDateTime());
}

// Runs before each test function and each data row, so that the message checks see just the
// messages of their own run.
void tst_TimeRangeEditor::init()
{
    m_log.clear();
}

void tst_TimeRangeEditor::kindSelector()
{
    TimeRange range(&m_log, Qt::LocalTime);
    range.setType(TimeRange::ThisWeek);
    TimeRangeEditor editor(range, nullptr);
    auto* box = child<QComboBox>(editor, "comboBoxRangeType");
    QStringList texts;
    for (int i = 0; i < box->count(); ++i) {
        texts << box->itemText(i);
        // The data of an entry has to equal its position, so the kinds must be entered from 0
        // upwards without a gap.
        QCOMPARE(box->itemData(i).toInt(), i);
    }
    QCOMPARE(texts,
        QStringList({ "LastHours", "LastDays", "LastWeeks", "LastMonths", "ThisDay", "ThisWeek", "ThisMonth",
            "PreviousDay", "PreviousWeek", "PreviousMonth", "Arbitrary" }));
    // The selector starts with the kind of the range given to the constructor.
    QCOMPARE(box->currentText(), QStringLiteral("ThisWeek"));
    QCOMPARE(child<QDateTimeEdit>(editor, "dateTimeEditFrom")->displayFormat(), TimeRange::getDateTimeFormat());
}

// The Last kinds show the count box with their unit, the others hide it. The times can be edited
// for Arbitrary and are greyed for the computed kinds.
void tst_TimeRangeEditor::kindDisplay_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("suffix"); // empty: the count box is hidden
    QTest::addColumn<bool>("editable"); // date-time editors and Now buttons

    QTest::newRow("LastHours") << "LastHours"
                               << " hour(s)" << false;
    QTest::newRow("LastMonths") << "LastMonths"
                                << " month(s)" << false;
    QTest::newRow("ThisDay") << "ThisDay" << QString() << false;
    QTest::newRow("PreviousWeek") << "PreviousWeek" << QString() << false;
    QTest::newRow("Arbitrary") << "Arbitrary" << QString() << true;
}

void tst_TimeRangeEditor::kindDisplay()
{
    QFETCH(QString, kind);
    QFETCH(QString, suffix);
    QFETCH(bool, editable);

    TimeRange range(&m_log, Qt::LocalTime);
    // LastDays is not among the data rows, so each row is a real change of kind. The count of 3 is
    // there to be found again afterwards.
    range.setType(TimeRange::LastDays);
    range.setValueCount(3);
    TimeRangeEditor editor(range, nullptr);
    editor.show();
    Changes changed(editor, &m_log);

    // The signal is emitted by hand because QComboBox sends it for a user's choice, not when the
    // current entry is set by code.
    emit child<QComboBox>(editor, "comboBoxRangeType")->textActivated(kind);

    QCOMPARE(changed.count(), 1);
    const TimeRange edited = lastChanged(changed);
    // The kind is turned back into its enum name, so it can be compared with the text that was
    // chosen.
    QCOMPARE(QString::fromLatin1(QMetaEnum::fromType<TimeRange::RangeType>().valueToKey(edited.getType())), kind);
    auto* count = child<QSpinBox>(editor, "spinBoxRangeValue");
    // isHidden() tells whether the box itself was hidden, independent of whether its window is on
    // screen.
    QCOMPARE(!count->isHidden(), !suffix.isEmpty());
    if (!suffix.isEmpty()) {
        QCOMPARE(count->suffix(), suffix);
        // Changing from days to another unit keeps the number: 3 days become 3 hours or 3 months.
        QCOMPARE(count->value(), 3);
    }
    // The reported range computes its times anew; they equal the displayed ones because the
    // current time is pinned.
    QCOMPARE(child<QDateTimeEdit>(editor, "dateTimeEditFrom")->dateTime(), edited.getStartTime());
    QCOMPARE(child<QDateTimeEdit>(editor, "dateTimeEditTo")->dateTime(), edited.getEndTime());
    // The name is also the failure message, to show which of the four widgets is wrong.
    for (const char* name : { "dateTimeEditFrom", "dateTimeEditTo", "buttonFromNow", "buttonToNow" })
        QVERIFY2(child<QWidget>(editor, name)->isEnabled() == editable, name);
    QVERIFY(m_log.texts(MsgLoggerEnums::Warning).isEmpty());
}

void tst_TimeRangeEditor::unknownKind()
{
    TimeRange range(&m_log, Qt::LocalTime);
    range.setType(TimeRange::ThisDay);
    TimeRangeEditor editor(range, nullptr);
    Changes changed(editor, &m_log);
    // The slot is called by name with a text that the selector does not offer, which a user could
    // not choose.
    QVERIFY(QMetaObject::invokeMethod(&editor, "typeSelected", Q_ARG(QString, QStringLiteral("Fortnight"))));
    // A failed conversion leaves the range alone: no change is reported, and exactly one critical
    // message names the text.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(m_log.texts(MsgLoggerEnums::Critical),
        QStringList { "conversion to enum value (RangeType) failed for string: Fortnight" });
}

void tst_TimeRangeEditor::countChange()
{
    TimeRange range(&m_log, Qt::LocalTime);
    range.setType(TimeRange::LastHours);
    TimeRangeEditor editor(range, nullptr);
    Changes changed(editor, &m_log);
    // QSpinBox reports a new value set by code as well, so no key presses are needed.
    child<QSpinBox>(editor, "spinBoxRangeValue")->setValue(7);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(lastChanged(changed).getValueCount(), 7);
    // A new count must not touch the kind of the range.
    QCOMPARE(lastChanged(changed).getType(), TimeRange::LastHours);
}

void tst_TimeRangeEditor::arbitraryTimes()
{
    TimeRange range(&m_log, Qt::LocalTime);
    range.setType(TimeRange::Arbitrary);
    TimeRangeEditor editor(range, nullptr);
    Changes changed(editor, &m_log);
    const QDateTime start(QDate(2025, 12, 24), QTime(18, 0), Qt::LocalTime);
    const QDateTime end(QDate(2025, 12, 26), QTime(6, 0), Qt::LocalTime);
    // Each of the two fields reports its own change, which makes two signals. The second range
    // must still hold the start set before, so the edits add up.
    child<QDateTimeEdit>(editor, "dateTimeEditFrom")->setDateTime(start);
    child<QDateTimeEdit>(editor, "dateTimeEditTo")->setDateTime(end);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(lastChanged(changed).getStartTime(), start);
    QCOMPARE(lastChanged(changed).getEndTime(), end);
}

// Both buttons are tried in both time specs. The spec is passed as an int and cast back in the
// test.
void tst_TimeRangeEditor::nowButton_data()
{
    QTest::addColumn<int>("spec");
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QString>("button");

    QTest::newRow("start, local") << int(Qt::LocalTime) << "LocalTime"
                                  << "buttonFromNow";
    QTest::newRow("end, local") << int(Qt::LocalTime) << "LocalTime"
                                << "buttonToNow";
    QTest::newRow("start, UTC") << int(Qt::UTC) << "UTC"
                                << "buttonFromNow";
    QTest::newRow("end, UTC") << int(Qt::UTC) << "UTC"
                              << "buttonToNow";
}

void tst_TimeRangeEditor::nowButton()
{
    QFETCH(int, spec);
    QFETCH(QString, zone);
    QFETCH(QString, button);

    TimeRange range(&m_log, Qt::LocalTime);
    range.setType(TimeRange::Arbitrary);
    // Both ends start far from now, so the end that was set and the end that was left alone cannot
    // be confused.
    const QDateTime old(QDate(2020, 1, 1), QTime(0, 0), Qt::LocalTime);
    range.setStartTime(old);
    range.setEndTime(old);
    TimeRangeEditor editor(range, nullptr);
    // Switched before Changes is attached, so that a report caused by the new time spec is not
    // taken for the button's.
    editor.setTimeSpec(static_cast<Qt::TimeSpec>(spec));
    QCOMPARE(child<QLineEdit>(editor, "textTimeZone")->text(), zone);

    Changes changed(editor, &m_log);
    // The button uses the real time, not the pinned one. The lower limit is one second early to
    // leave room for a time whose milliseconds were dropped.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    child<QToolButton>(editor, button.toLatin1().constData())->click();
    // At least one report is required, not an exact number, since the last one is what is
    // examined.
    QVERIFY(!changed.isEmpty());
    const TimeRange edited = lastChanged(changed);
    const bool start = button == QLatin1String("buttonFromNow");
    const QDateTime set = start ? edited.getStartTime() : edited.getEndTime();
    const QDateTime untouched = start ? edited.getEndTime() : edited.getStartTime();
    QCOMPARE(set.timeSpec(), static_cast<Qt::TimeSpec>(spec));
    // QDateTime compares points in time across time specs, so limits in UTC also hold for a local
    // time.
    QVERIFY2(set >= before && set <= QDateTime::currentDateTimeUtc(), qPrintable(set.toString(Qt::ISODate)));
    // A new time spec keeps the other end's date and time fields (QDateTime::setTimeSpec), in every time zone.
    QCOMPARE(untouched.timeSpec(), static_cast<Qt::TimeSpec>(spec));
    // For example, 2020-01-01 00:00 local time becomes 2020-01-01 00:00 UTC: the fields stay,
    // although the point in time may move.
    QCOMPARE(untouched.date(), old.date());
    QCOMPARE(untouched.time(), old.time());
}

void tst_TimeRangeEditor::sameTimeSpec()
{
    TimeRange range(&m_log, Qt::UTC);
    range.setType(TimeRange::ThisDay);
    TimeRangeEditor editor(range, nullptr);
    Changes changed(editor, &m_log);
    // Setting the time spec that the range already has is no change and must not be reported; zone
    // text and start time stay as the constructor set them.
    editor.setTimeSpec(Qt::UTC);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(child<QLineEdit>(editor, "textTimeZone")->text(), QStringLiteral("UTC"));
    QCOMPARE(child<QDateTimeEdit>(editor, "dateTimeEditFrom")->dateTime(), range.getStartTime());
}

void tst_TimeRangeEditor::timesAsOfOpening_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("last hours") << int(TimeRange::LastHours);
    QTest::newRow("this day") << int(TimeRange::ThisDay);
    QTest::newRow("arbitrary") << int(TimeRange::Arbitrary);
}

// Made at one time and opened later, again and again, as the source panel does: the greyed times are those of each
// opening.
void tst_TimeRangeEditor::timesAsOfOpening()
{
    QFETCH(int, kind);

    const QDateTime made(QDate(2026, 3, 11), QTime(14, 30, 15), Qt::LocalTime);
    // Pinned again at the start, because the loop below moves the time and a failed check would
    // leave it moved.
    TimeRange::pinCurrentTime(made);
    TimeRange range(&m_log, Qt::LocalTime);
    range.setType(static_cast<TimeRange::RangeType>(kind));
    QWidget owner;
    // The button belongs to owner, which deletes it.
    auto* anchor = new QToolButton(&owner);
    owner.show();
    // The editor is a child of owner but lives on the stack. Declared after owner, it is destroyed
    // first and removes itself from the parent, so it is not deleted twice.
    TimeRangeEditor editor(range, &owner);
    Changes changed(editor, &m_log);
    auto* from = child<QDateTimeEdit>(editor, "dateTimeEditFrom");
    auto* to = child<QDateTimeEdit>(editor, "dateTimeEditTo");
    // Kept from the time of making, since asking the range again later gives moved times for the
    // relative kinds.
    const QDateTime madeStart = range.getStartTime();
    const QDateTime madeEnd = range.getEndTime();

    // The first opening is 245 seconds later, at 14:34:20 on the same day, which moves the last
    // hours. The second is a day later and moves this day as well.
    for (const QDateTime& opened : { made.addSecs(245), made.addDays(1) }) {
        TimeRange::pinCurrentTime(opened);
        editor.togglePopup(anchor);
        QVERIFY(editor.isVisible());
        // The range computes its times for the newly pinned moment, so the editor must have
        // refreshed its fields on opening.
        QCOMPARE(from->dateTime(), range.getStartTime());
        QCOMPARE(to->dateTime(), range.getEndTime());
        // An arbitrary range has fixed times, which must not follow the clock.
        if (kind == TimeRange::Arbitrary) {
            QCOMPARE(from->dateTime(), madeStart);
            QCOMPARE(to->dateTime(), madeEnd);
        }
        // The second call closes the popup again, so that the next turn really opens it.
        editor.togglePopup(anchor);
        QVERIFY(!editor.isVisible());
    }
    // Refreshing the displayed times is not an edit, so opening and closing must not report a
    // change.
    QCOMPARE(changed.count(), 0);
    TimeRange::pinCurrentTime(made);
}

QTEST_MAIN(tst_TimeRangeEditor)
#include "tst_TimeRangeEditor.moc"
