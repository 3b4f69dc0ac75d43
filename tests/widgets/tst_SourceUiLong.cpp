/*
 * Drives a SourceUiLong panel through its public calls, its combo box and its buttons, and reads
 * the outcome from child widgets found by object name and from a SourceAndFilter that the panel
 * fills in addToFilter(). Each test builds its own configuration and panel, so no panel state
 * passes from one test to the next. What they share is the simulated project set up once in
 * initTestCase(): the three systems in its archive data point give the "/ 3" in the expected
 * button texts. The log is shared too and is emptied before every test run, which lets
 * modeSwitching() compare the warnings exactly.
 */
#include "AlarmScreenConfiguration.h"
#include "EwoActions.h"
#include "SourceAndFilter.h"
#include "SourceUiLong.h"
#include "SysConnectMonitor.h"
#include "SysOracleArchive.h"
#include "TestLog.h"

#include <Manager.h>
#include <SimProjectBuilder.h>
#include <SimRuntime.h>

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

namespace {

// Lets a test place the start of the running query in the past.
class Panel : public SourceUiLong
{
public:
    using SourceUiLong::SourceUiLong;

    // Works in UTC, so a change of daylight saving time cannot distort the elapsed seconds. Call
    // it after the state Query has been displayed, as the tests do, so that the start taken on
    // entering the query does not replace this one.
    void startQuerySecondsAgo(qint64 seconds) { m_queryStart = QDateTime::currentDateTimeUtc().addSecs(-seconds); }
};

template <class T> T* child(QWidget& panel, const char* name)
{
    // Searches the whole widget tree below the panel. The result is null when no widget has both
    // this object name and type T, so renaming a widget in the panel means changing the names used
    // here as well.
    return panel.findChild<T*>(QLatin1String(name));
}

bool shown(QWidget& panel, const char* name)
{
    // isHidden() reads the widget's own flag. isVisible() would be false for every child while the
    // panel itself has not been shown, and several tests never show it.
    const QWidget* widget = child<QWidget>(panel, name);
    return widget != nullptr && !widget->isHidden();
}

// Asks the panel for its selection the way a user of the filter would get it, in the order the
// panel holds it and not sorted.
QStringList selectedSystems(const SourceUiLong& panel, const MsgLoggingProducer* log)
{
    SourceAndFilter filter(log);
    panel.addToFilter(filter);
    return filter.getSystems();
}

// The 700 ms are there for the check of whole seconds: 08:15:30.700 has to come back as 08:15:30,
// neither unchanged nor rounded up to 08:15:31.
const QDateTime Start(QDate(2026, 2, 1), QTime(8, 15, 30, 700), Qt::LocalTime);
const QDateTime End(QDate(2026, 2, 2), QTime(9, 0), Qt::LocalTime);

} // namespace

class tst_SourceUiLong : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // QtTest runs this before every test function and again before every data row, so messages of
    // one row do not reach the next.
    void init();

    void construction();
    void modeSwitching_data();
    void modeSwitching();
    void sourceState_data();
    void sourceState();
    void stateRepeatedKeepsStart();
    void timeSpentPastADay();
    void counts();
    void prepareArchiveMode();
    void unknownSystem();
    void explicitSystemsWin_data();
    void explicitSystemsWin();
    void initialSystemsOnce();
    void filterModifiedMarker_data();
    void filterModifiedMarker();
    void compareWithFilter_data();
    void compareWithFilter();
    void buttons();

private:
    // Handed out by pointer to the panels, the filters and the archive setup. As a member it
    // outlives the local objects of the tests.
    TestLog m_log;
};

void tst_SourceUiLong::initTestCase()
{
    SimRuntime::instance().reset();
    QString error;
    // SYS10 stands only in the schema list of _RDBArchive and is not added as a system of the
    // project. That it still counts shows that the selectable systems come from the archive's data
    // point.
    QVERIFY2(SimProjectBuilder()
                 .addSystem(1, QStringLiteral("SYS1"), true)
                 .addSystem(2, QStringLiteral("sysA"))
                 .addType(QStringLiteral("_RDBArchive"), { { QStringLiteral("schema"), DYNTEXT_VAR } })
                 .addDp(QStringLiteral("_RDBArchive"), QStringLiteral("_RDBArchive"))
                 .setValue(QStringLiteral("_RDBArchive.schema"), QStringList { "1:SYS1:A", "2:sysA:A", "4:SYS10:B" })
                 .install(&error),
        qPrintable(error));
    SysOracleArchive::init(&m_log);
    // Runs one pass of the simulated manager before the systems are read, so that an answer to
    // what init() asked for can arrive.
    Manager::dispatch(0);
    // Also a precondition of the later tests: the total of 3 and the names they select come from
    // this list. It is sorted by name, while the schema has sysA before SYS10.
    QCOMPARE(SysOracleArchive::getSystems(), QStringList({ "SYS1", "SYS10", "sysA" }));
}

void tst_SourceUiLong::cleanupTestCase()
{
    SimRuntime::instance().reset();
    // The instance is deleted by hand while m_log, which is passed to it, still exists.
    delete SysConnectMonitor::getInstance(&m_log);
}

void tst_SourceUiLong::init()
{
    m_log.clear();
}

void tst_SourceUiLong::construction()
{
    AlarmScreenConfiguration configuration(&m_log);
    SourceUiLong panel(configuration, nullptr);
    QCOMPARE(panel.getSourceMode(), Constants::Online);
    // The history mode is already set although the panel is live. It tells which archive a later
    // switch to history will use, separately from the current mode.
    QCOMPARE(panel.getHistoryMode(), Constants::ArchiveOracle);
    QVERIFY(!shown(panel, "sourceContainerHistory"));
    QVERIFY(!shown(panel, "buttonAbortQuery"));
    QVERIFY(!shown(panel, "progressBarQuery"));
    QVERIFY(!shown(panel, "labelFilterModified"));
    QVERIFY2(shown(panel, "buttonApply"), "only setMayApplySettings hides the Apply button");
    QVERIFY(!panel.mayApplySettings());
    // Nothing is selected yet, while the total already counts the three archive systems.
    QCOMPARE(child<QToolButton>(panel, "buttonSystems")->text(), QStringLiteral("Systems 0 / 3"));
    QCOMPARE(child<QToolButton>(panel, "buttonTimeRange")->text(), TimeRange(&m_log, Qt::LocalTime).getDescription());
    QCOMPARE(panel.getTimeSpec(), Qt::LocalTime);

    // The two actions act on different parts: SwitchSourceMode on the mode selector alone,
    // SourceControl on the panel as a whole.
    panel.setActionState(EwoActions::SwitchSourceMode, ActionAccess::Disabled);
    QVERIFY(!child<QComboBox>(panel, "comboBoxSourceMode")->isEnabled());
    panel.setActionState(EwoActions::SourceControl, ActionAccess::Hidden);
    QVERIFY(panel.isHidden());
}

void tst_SourceUiLong::modeSwitching_data()
{
    QTest::addColumn<QStringList>("steps"); // "index N", "online", "archive"
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("changed");

    QTest::newRow("History") << QStringList { "index 1" } << int(Constants::ArchiveOracle) << 1;
    QTest::newRow("History, then Live") << QStringList { "index 1", "index 0" } << int(Constants::Online) << 2;
    // Choosing the mode that is already active must not count as a change, so the expected number
    // is the number of real switches and not of steps.
    QTest::newRow("Live while live") << QStringList { "index 0" } << int(Constants::Online) << 0;
    QTest::newRow("History twice") << QStringList { "index 1", "index 1" } << int(Constants::ArchiveOracle) << 1;
    // An index without a mode leaves the panel live, emits no change and logs a warning, which
    // modeSwitching() checks by looking for this step.
    QTest::newRow("unexpected index") << QStringList { "index 2" } << int(Constants::Online) << 0;
    QTest::newRow("archive mode from the screen") << QStringList { "archive" } << int(Constants::ArchiveOracle) << 1;
    QTest::newRow("back to online from the screen")
        << QStringList { "archive", "online" } << int(Constants::Online) << 2;
}

void tst_SourceUiLong::modeSwitching()
{
    QFETCH(QStringList, steps);
    QFETCH(int, mode);
    QFETCH(int, changed);

    AlarmScreenConfiguration configuration(&m_log);
    SourceUiLong panel(configuration, nullptr);
    auto* selector = child<QComboBox>(panel, "comboBoxSourceMode");
    QSignalSpy changes(&panel, &SourceUi::changed);
    for (const QString& step : steps) {
        if (step.startsWith(QLatin1String("index "))) {
            const int index = step.mid(6).toInt();
            // A user's choice changes the index before activated() is emitted, and
            // setCurrentIndex() alone does not emit it, so the test does both. For an index past
            // the last entry only the signal is sent, because setCurrentIndex() would leave the
            // box without a current entry.
            if (index < selector->count())
                selector->setCurrentIndex(index);
            emit selector->activated(index);
        } else if (step == QLatin1String("archive")) {
            // An empty string means success; otherwise the returned text is the error message.
            QCOMPARE(panel.prepareArchiveMode(Start, End, {}), QString());
        } else {
            panel.prepareOnlineMode();
        }
    }
    const bool history = mode == int(Constants::ArchiveOracle);
    QCOMPARE(int(panel.getSourceMode()), mode);
    QCOMPARE(shown(panel, "sourceContainerHistory"), history);
    QCOMPARE(selector->currentIndex(), history ? 1 : 0);
    QCOMPARE(changes.count(), changed);
    // The mode given to a filter has to agree with the one the panel reports and displays.
    SourceAndFilter filter(&m_log);
    panel.addToFilter(filter);
    QCOMPARE(int(filter.getSourceMode()), mode);
    // Comparing the whole list also makes any unexpected warning in the other rows fail.
    QCOMPARE(m_log.texts(MsgLoggerEnums::Warning),
        steps.contains(QLatin1String("index 2")) ? QStringList { "unexpected combo box index for new mode: 2" }
                                                 : QStringList());
}

void tst_SourceUiLong::sourceState_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("busy"); // Abort button and progress bar
    QTest::addColumn<bool>("labels"); // state, time spent and counts
    QTest::addColumn<QColor>("color");

    const QColor red(255, 192, 192);
    const QColor yellow(255, 255, 192);
    // An invalid colour stands for "no background": sourceState() then expects
    // autoFillBackground() to be off and skips the palette check.
    const QColor none;
    QTest::newRow("Invalid") << int(Constants::Invalid) << "Invalid" << false << false << red;
    QTest::newRow("Prepare") << int(Constants::Prepare) << "Preparing" << false << false << yellow;
    QTest::newRow("Connect") << int(Constants::Connect) << "Connecting" << false << false << yellow;
    QTest::newRow("Connected") << int(Constants::Connected) << "Connected" << false << false << none;
    // Only the two states of a running query are busy. The labels stay on after it ends, so that
    // the user can still read the result, the time and the counts.
    QTest::newRow("Query") << int(Constants::Query) << "Query running" << true << true << yellow;
    QTest::newRow("QueryResult") << int(Constants::QueryResult) << "Processing query results" << true << true << yellow;
    QTest::newRow("QueryFinished") << int(Constants::QueryFinished) << "Query completed" << false << true << none;
    QTest::newRow("QueryFailed") << int(Constants::QueryFailed) << "Query failed" << false << true << red;
    QTest::newRow("QueryAborted") << int(Constants::QueryAborted) << "Query aborted" << false << true << none;
}

void tst_SourceUiLong::sourceState()
{
    QFETCH(int, state);
    QFETCH(QString, text);
    QFETCH(bool, busy);
    QFETCH(bool, labels);
    QFETCH(QColor, color);

    AlarmScreenConfiguration configuration(&m_log);
    SourceUiLong panel(configuration, nullptr);
    panel.displaySourceState(static_cast<Constants::SourceState>(state));
    // The panel is still in live mode here, so the history container is hidden. The checks work
    // nevertheless, because shown() looks at each widget's own flag and not at its parents.
    QCOMPARE(shown(panel, "buttonAbortQuery"), busy);
    QCOMPARE(shown(panel, "progressBarQuery"), busy);
    for (const char* name : { "labelQueryState", "labelTimeSpent", "labelQueryCounts" })
        QVERIFY2(shown(panel, name) == labels, name);
    auto* label = child<QLabel>(panel, "labelQueryState");
    QCOMPARE(label->text(), text);
    QCOMPARE(label->autoFillBackground(), color.isValid());
    // The colour is looked up under the panel's background role, so the panel has to set it under
    // that role in the label's palette.
    if (color.isValid())
        QCOMPARE(label->palette().color(panel.backgroundRole()), color);
    QVERIFY2(!shown(panel, "sourceContainerHistory"), "the query display stays hidden in live mode");
}

void tst_SourceUiLong::stateRepeatedKeepsStart()
{
    AlarmScreenConfiguration configuration(&m_log);
    Panel panel(configuration, nullptr);
    QCOMPARE(panel.prepareArchiveMode(Start, End, {}), QString());
    panel.show();
    panel.displaySourceState(Constants::Query);
    panel.startQuerySecondsAgo(187);
    // Neither the same state again nor the step to QueryResult may restart the clock. If one did,
    // the label would show about 00:00:00 and not 187 s = 3 * 60 + 7, that is 00:03:07.
    panel.displaySourceState(Constants::Query);
    panel.displaySourceState(Constants::QueryResult);
    // Calls the slot by name, so the test need not wait for the timer. invokeMethod() returns
    // false if the panel has no such slot.
    QVERIFY(QMetaObject::invokeMethod(&panel, "stateTimerTick"));
    auto* spent = child<QLabel>(panel, "labelTimeSpent");
    QCOMPARE(spent->text(), QStringLiteral("00:03:07"));

    panel.displaySourceState(Constants::QueryFinished);
    QVERIFY(!shown(panel, "progressBarQuery"));
    // A tick after the end of the query must leave the final time on display.
    QVERIFY(QMetaObject::invokeMethod(&panel, "stateTimerTick"));
    QCOMPARE(spent->text(), QStringLiteral("00:03:07"));
    QVERIFY(shown(panel, "labelTimeSpent"));
}

void tst_SourceUiLong::timeSpentPastADay()
{
    AlarmScreenConfiguration configuration(&m_log);
    Panel panel(configuration, nullptr);
    QCOMPARE(panel.prepareArchiveMode(Start, End, {}), QString());
    panel.show();
    panel.displaySourceState(Constants::Query);
    // 90061 s are 25 * 3600 + 61, so 25:01:01 is expected. Hours are counted on past 24; a time of
    // day would wrap to 01:01:01.
    panel.startQuerySecondsAgo(90061);
    QVERIFY(QMetaObject::invokeMethod(&panel, "stateTimerTick"));
    QCOMPARE(child<QLabel>(panel, "labelTimeSpent")->text(), QStringLiteral("25:01:01"));
    // Three digits of hours must fit as well: 100 hours and 59 seconds give 100:00:59.
    panel.startQuerySecondsAgo(100 * 3600 + 59);
    QVERIFY(QMetaObject::invokeMethod(&panel, "stateTimerTick"));
    QCOMPARE(child<QLabel>(panel, "labelTimeSpent")->text(), QStringLiteral("100:00:59"));
}

void tst_SourceUiLong::counts()
{
    AlarmScreenConfiguration configuration(&m_log);
    SourceUiLong panel(configuration, nullptr);
    // The total comes first in the call but last in the text, so swapped arguments would show up
    // here.
    panel.displaySourceCounts(1200, 17);
    QCOMPARE(child<QLabel>(panel, "labelQueryCounts")->text(), QStringLiteral("Matching: 17 / Total read: 1200"));
}

void tst_SourceUiLong::prepareArchiveMode()
{
    AlarmScreenConfiguration configuration(&m_log);
    SourceUiLong panel(configuration, nullptr);
    // Has to come before prepareArchiveMode(), since the time spec decides how the given date and
    // time fields are understood.
    panel.setTimeSpec(Qt::UTC);
    QCOMPARE(panel.prepareArchiveMode(Start, End, { "sysA", "SYS10" }), QString());

    SourceAndFilter filter(&m_log);
    panel.addToFilter(filter);
    const TimeRange& range = filter.getTimeRange();
    QCOMPARE(filter.getSourceMode(), Constants::ArchiveOracle);
    // The order of the caller is kept; the sorted list of archive systems would have SYS10 first.
    QCOMPARE(filter.getSystems(), QStringList({ "sysA", "SYS10" }));
    QCOMPARE(range.getType(), TimeRange::Arbitrary);
    // Whole seconds; the local date and time fields are kept and taken as UTC.
    QCOMPARE(range.getStartTime(), QDateTime(QDate(2026, 2, 1), QTime(8, 15, 30), Qt::UTC));
    QCOMPARE(range.getEndTime(), QDateTime(QDate(2026, 2, 2), QTime(9, 0), Qt::UTC));
    QCOMPARE(child<QToolButton>(panel, "buttonTimeRange")->text(), range.getDescription());
    QCOMPARE(child<QToolButton>(panel, "buttonSystems")->text(), QStringLiteral("Systems 2 / 3"));
}

void tst_SourceUiLong::unknownSystem()
{
    AlarmScreenConfiguration configuration(&m_log);
    SourceUiLong panel(configuration, nullptr);
    // Leaves a known time range and selection behind, then returns to live mode. The refused call
    // below is measured against this state, and the spy is created afterwards so that these two
    // switches are not counted.
    QCOMPARE(panel.prepareArchiveMode(Start, End, { "sysA" }), QString());
    panel.prepareOnlineMode();
    QSignalSpy changes(&panel, &SourceUi::changed);

    // One unknown name refuses the call as a whole: SYS1 is valid, yet neither it nor the new
    // times are taken, the mode stays and no change is emitted.
    QCOMPARE(panel.prepareArchiveMode(QDateTime::currentDateTime(), QDateTime::currentDateTime(), { "SYS1", "SYS9" }),
        QStringLiteral("Unknwon system name: SYS9"));
    QCOMPARE(panel.getSourceMode(), Constants::Online);
    QCOMPARE(child<QComboBox>(panel, "comboBoxSourceMode")->currentIndex(), 0);
    QCOMPARE(selectedSystems(panel, &m_log), QStringList { "sysA" });
    SourceAndFilter filter(&m_log);
    panel.addToFilter(filter);
    // Compared in seconds because the panel drops the 700 ms of Start.
    QCOMPARE(filter.getTimeRange().getStartTime().toSecsSinceEpoch(), Start.toSecsSinceEpoch());
    QCOMPARE(changes.count(), 0);
}

void tst_SourceUiLong::explicitSystemsWin_data()
{
    QTest::addColumn<QStringList>("connected");
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<QStringList>("selected");

    QTest::newRow("given systems, connected ones known")
        << QStringList { "SYS1", "sysA" } << QStringList { "SYS10" } << QStringList { "SYS10" };
    // The connected systems are only a fallback for an empty list, and they are taken in the order
    // in which they were reported, here sysA before SYS1.
    QTest::newRow("no systems given: the connected ones")
        << QStringList { "sysA", "SYS1" } << QStringList() << QStringList { "sysA", "SYS1" };
    QTest::newRow("nothing connected, nothing given") << QStringList() << QStringList() << QStringList();
}

void tst_SourceUiLong::explicitSystemsWin()
{
    QFETCH(QStringList, connected);
    QFETCH(QStringList, given);
    QFETCH(QStringList, selected);

    AlarmScreenConfiguration configuration(&m_log);
    SourceUiLong panel(configuration, nullptr);
    // Must precede prepareArchiveMode(), which falls back on the systems reported here.
    panel.connectedSystemsChanged(connected);
    QCOMPARE(panel.prepareArchiveMode(Start, End, given), QString());
    QCOMPARE(selectedSystems(panel, &m_log), selected);
    QCOMPARE(child<QToolButton>(panel, "buttonSystems")->text(), QStringLiteral("Systems %1 / 3").arg(selected.size()));
}

void tst_SourceUiLong::initialSystemsOnce()
{
    AlarmScreenConfiguration configuration(&m_log);
    SourceUiLong panel(configuration, nullptr);
    auto* selector = child<QComboBox>(panel, "comboBoxSourceMode");
    panel.connectedSystemsChanged({ "SYS1" });
    QVERIFY2(selectedSystems(panel, &m_log).isEmpty(), "live mode selects nothing");
    // The first switch to history takes over the systems connected at that time, here SYS1.
    emit selector->activated(1);
    QCOMPARE(selectedSystems(panel, &m_log), QStringList { "SYS1" });
    emit selector->activated(0);
    // A later report must not alter a selection that has been made: after this one names two
    // systems, the second switch to history still gives SYS1 alone.
    panel.connectedSystemsChanged({ "SYS1", "sysA" });
    emit selector->activated(1);
    QCOMPARE(selectedSystems(panel, &m_log), QStringList { "SYS1" });
}

void tst_SourceUiLong::filterModifiedMarker_data()
{
    QTest::addColumn<bool>("mayApply");
    QTest::addColumn<bool>("equal");
    QTest::addColumn<bool>("marker");

    QTest::newRow("may apply, differs") << true << false << true;
    QTest::newRow("may apply, equal") << true << true << false;
    // The marker needs both a difference and the right to apply; without the right it stays hidden
    // even though the filters differ.
    QTest::newRow("may not apply, differs") << false << false << false;
}

void tst_SourceUiLong::filterModifiedMarker()
{
    QFETCH(bool, mayApply);
    QFETCH(bool, equal);
    QFETCH(bool, marker);

    AlarmScreenConfiguration configuration(&m_log);
    SourceUiLong panel(configuration, nullptr);
    panel.setMayApplySettings(mayApply);
    QCOMPARE(shown(panel, "buttonApply"), mayApply);
    // The argument says whether the filters are equal, so true hides the marker and false asks for
    // it.
    panel.displayFilterModified(equal);
    QCOMPARE(shown(panel, "labelFilterModified"), marker);
}

void tst_SourceUiLong::compareWithFilter_data()
{
    QTest::addColumn<int>("filterMode");
    QTest::addColumn<bool>("applied");
    QTest::addColumn<bool>("taken");

    QTest::newRow("applied history filter") << int(Constants::ArchiveOracle) << true << true;
    QTest::newRow("applied live filter") << int(Constants::Online) << true << false;
    // The panel's history mode is ArchiveOracle, so a filter for another archive is ignored just
    // like a live one.
    QTest::newRow("other archive") << int(Constants::ArchiveValarch) << true << false;
    QTest::newRow("not applied") << int(Constants::ArchiveOracle) << false << false;
}

void tst_SourceUiLong::compareWithFilter()
{
    QFETCH(int, filterMode);
    QFETCH(bool, applied);
    QFETCH(bool, taken);

    AlarmScreenConfiguration configuration(&m_log);
    SourceUiLong panel(configuration, nullptr);
    SourceAndFilter filter(&m_log);
    filter.setSourceMode(static_cast<Constants::SourceMode>(filterMode));
    TimeRange range(&m_log, Qt::LocalTime);
    // Three weeks differ from the panel's initial range, so the comparisons below tell whether the
    // range was taken over.
    range.setType(TimeRange::LastWeeks);
    range.setValueCount(3);
    filter.setTimeRange(range);
    QSignalSpy changes(&panel, &SourceUi::changed);

    panel.compareWithFilter(filter, applied);
    SourceAndFilter mine(&m_log);
    panel.addToFilter(mine);
    QCOMPARE(mine.getTimeRange() == range, taken);
    QCOMPARE(child<QToolButton>(panel, "buttonTimeRange")->text() == range.getDescription(), taken);
    // Taking over the range of an applied filter is no user change. Emitting changed() here would
    // report the applied settings as edited.
    QCOMPARE(changes.count(), 0);
}

void tst_SourceUiLong::buttons()
{
    AlarmScreenConfiguration configuration(&m_log);
    SourceUiLong panel(configuration, nullptr);
    QSignalSpy apply(&panel, &SourceUi::apply);
    QSignalSpy abort(&panel, &SourceUi::abortQuery);
    // click() needs an enabled button but not a visible one, so the panel can stay unshown until
    // the popups are tested.
    child<QToolButton>(panel, "buttonApply")->click();
    QCOMPARE(apply.count(), 1);
    panel.displaySourceState(Constants::Query);
    child<QToolButton>(panel, "buttonAbortQuery")->click();
    QCOMPARE(abort.count(), 1);

    // The systems and time range buttons belong to the history controls, so the panel goes into
    // archive mode before it is shown.
    QCOMPARE(panel.prepareArchiveMode(Start, End, {}), QString());
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    auto* systemsButton = child<QToolButton>(panel, "buttonSystems");
    systemsButton->click();
    // Looked up by object name after the click, so it does not matter whether the popup existed
    // before.
    QWidget* systemsPopup = panel.findChild<QWidget*>(QStringLiteral("SystemSelectionTable"));
    QVERIFY(systemsPopup != nullptr);
    QVERIFY(systemsPopup->isVisible());
    // The same button opens and closes its popup.
    systemsButton->click();
    QVERIFY(systemsPopup->isHidden());
    child<QToolButton>(panel, "buttonTimeRange")->click();
    QWidget* rangePopup = panel.findChild<QWidget*>(QStringLiteral("TimeRangeEditor"));
    QVERIFY(rangePopup != nullptr);
    QVERIFY(rangePopup->isVisible());
}

QTEST_MAIN(tst_SourceUiLong)
#include "tst_SourceUiLong.moc"
