// The source-and-filter panel: forwarding to the parts it has, the filter it assembles from them (fixed data point
// names only without selected systems), its answers without parts, and the comparison with the applied filter.

#include "AlarmScreenConfiguration.h"
#include "FilterRuleContainer.h"
#include "SourceAndFiltersUi.h"
#include "SourceUi.h"
#include "TabbedStructuredFilterUi.h"
#include "TestLog.h"
#include "ValueFilterSingleValue.h"
#include "WildcardConfig.h"

#include <QPixmap>
#include <QPointer>
#include <QToolButton>
#include <QtTest>

namespace {

// A panel that starts without parts (the built-in one brings its own).
class BarePanel : public SourceAndFiltersUi
{
public:
    using SourceAndFiltersUi::SourceAndFiltersUi;
    // The tests attach parts themselves through setSourceUi and setStructuredFilterUI, so there
    // are no tab groups to report.
    QList<QWidget*> getTabGroups() const override { return {}; }
};

// A source part that selects the given systems in history mode and records what the panel tells it.
class FakeSource : public SourceUi
{
public:
    FakeSource(const AlarmScreenConfiguration& configuration, const QStringList& systems, QWidget* panel)
        : SourceUi(configuration, panel)
        , m_systems(systems)
    {
        // Only a part with systems leaves the mode the base class starts with. This mode is the 2
        // in expected strings such as "0 2 System1".
        if (!systems.isEmpty())
            m_sourceMode = Constants::ArchiveOracle;
    }

    void addToFilter(const SourceAndFilter& filter) const override
    {
        // The base call comes first, so that the fixed systems set below have the last word.
        // Without systems the filter stays as the base class filled it, which the "no system
        // selected" row relies on.
        SourceUi::addToFilter(filter);
        if (!m_systems.isEmpty())
            filter.setSystems(m_systems);
    }
    // Records the flag alone, as 0 or 1, and ignores the filter. The base version is not called,
    // so the test sees exactly what the panel forwarded.
    void compareWithFilter(const SourceAndFilter&, bool applied) override
    {
        calls << QStringLiteral("compare %1").arg(applied);
    }
    void prepareOnlineMode() override { calls << QStringLiteral("online"); }
    void displayFilterModified(bool equal) override { calls << QStringLiteral("equal %1").arg(equal); }
    // The enum is written as its number, so Constants::Query appears as "state 5" in the expected
    // calls.
    void displaySourceState(Constants::SourceState state) override { calls << QStringLiteral("state %1").arg(state); }
    void displaySourceCounts(unsigned int total, unsigned int matching) override
    {
        calls << QStringLiteral("counts %1 %2").arg(total).arg(matching);
    }

    // Calls in the order they arrive, so comparing the whole list also checks their order and that
    // nothing extra was forwarded. Tests clear it between steps.
    QStringList calls;

private:
    QStringList m_systems;
};

// A structured filter editor whose value editors hold the given unreadable input.
class EditorWithInput : public TabbedStructuredFilterUi
{
public:
    using TabbedStructuredFilterUi::TabbedStructuredFilterUi;
    // Replaces the real reading of the value editors, so a test decides directly whether the panel
    // sees unreadable input.
    QStringList getInputErrors() const override { return errors; }

    // Empty means that everything typed could be read. The panel asks again at each Apply, so a
    // test may fill or clear the list at any point.
    QStringList errors;
};

// A filter with one rule set and no conditions: enough for an editor to show and apply, but
// nothing that gets lost when no editor exists.
SourceAndFilter includeSet(const MsgLoggingProducer* log)
{
    return SourceAndFilter(
        new FilterRuleContainer(WildcardConfig(log), { FilterRuleSet(WildcardConfig(log), true, false) }, false));
}

// One include set with one condition.
SourceAndFilter textFilter(const MsgLoggingProducer* log)
{
    // The same set as in includeSet. The condition added below is what turns the result of
    // displayFilter without an editor from 2 into 3.
    FilterRuleSet set(WildcardConfig(log), true, false);
    QSharedPointer<ValueFilterSingleValue> filter(
        new ValueFilterSingleValue(WildcardConfig(log), QStringLiteral("Text"), Constants::This, false));
    filter->setFilterValue(QStringLiteral("a"));
    set.addValueFilter(filter);
    return SourceAndFilter(new FilterRuleContainer(WildcardConfig(log), { set }, false));
}

} // namespace

// Each panel test builds its own configuration and panel on the stack, with the configuration
// first, so that it outlives the panel and its parts. The parts get the panel as parent and are
// deleted with it at the latest.
class tst_SourceAndFiltersUi : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void withoutParts();
    void displayFilterWithoutEditor_data();
    void displayFilterWithoutEditor();
    void fixedDpNames_data();
    void fixedDpNames();
    void forwardsToSource();
    void compareRaisesFilterModified();
    void applyFromSource();
    void applyFromEditorGetsSourceSettings();
    void unreadInputRefusesTheUsersApply();
    void replacedSourceIsDeleted();
    void icons_data();
    void icons();

private:
    // The applied filters: "<type> <source mode> <systems>".
    void record(SourceAndFiltersUi& panel);

    // Handed by pointer to the configurations and filters of the tests, so it has to outlive them;
    // as a member it does.
    TestLog m_log;
    // Filled by the connection that record makes, and by nothing else. A test that forgets to call
    // record sees an empty list.
    QStringList m_applied;
};

void tst_SourceAndFiltersUi::init()
{
    // Qt Test calls init before each test function and each data row, so messages and applied
    // filters of an earlier row cannot leak into the next one.
    m_log.clear();
    m_applied.clear();
}

void tst_SourceAndFiltersUi::record(SourceAndFiltersUi& panel)
{
    // Call it once per panel, since a second connection would list each filter twice. The
    // connection ends with the panel, although the test object lives on. Type 0 is an Apply by the
    // user, 1 the default filter: "1 2 System1" is a default filter in mode 2 for System1.
    connect(&panel, &SourceAndFiltersUi::applyStructuredFilter, this, [this](const SourceAndFilter& filter, int type) {
        m_applied
            << QStringLiteral("%1 %2 %3").arg(type).arg(filter.getSourceMode()).arg(filter.getSystems().join('|'));
    });
}

void tst_SourceAndFiltersUi::withoutParts()
{
    AlarmScreenConfiguration config(&m_log);
    BarePanel panel(config, nullptr);
    QVERIFY(panel.getTabGroups().isEmpty());
    // A refusal comes back as text. The empty string means success, as forwardsToSource shows.
    QCOMPARE(panel.prepareArchiveMode(QDateTime::currentDateTime(), QDateTime::currentDateTime(), { "System1" }),
        QStringLiteral("as EWO doesn't contains source control, archive mode can't be set"));

    const SourceAndFilter filter = panel.getFilter();
    // Without parts the panel still returns a usable filter with an empty container, in online
    // mode and without systems. The default filter further down is different: there the returned
    // object itself tests false.
    QVERIFY(filter);
    QVERIFY(filter->getRuleSets().isEmpty());
    QVERIFY(!filter->isMatchCase());
    QCOMPARE(filter.getSourceMode(), Constants::Online);
    QVERIFY(filter.getSystems().isEmpty());
    QVERIFY(!filter.isUseDpList());
    QVERIFY(!panel.getDefaultFilter());
    QVERIFY(!panel.isUseDefaultFilter());

    // Nothing to forward to.
    panel.prepareOnlineMode();
    panel.displaySourceState(Constants::Query);
    panel.displaySourceCounts(3, 1);
    panel.connectedSystemsChanged({ "System1" });
    // The panel has no part that could keep this setting, so isUseDefaultFilter still answers
    // false below.
    panel.setUseDefaultFilter(true);
    panel.setDefaultFilter(includeSet(&m_log), UserSettings::Apply);
    panel.compareWithFilter(includeSet(&m_log), true);
    // Unlike the default filter settings, the time spec is kept by the panel itself and can be
    // read back without a source part.
    panel.setTimeSpec(Qt::UTC);
    QCOMPARE(panel.getTimeSpec(), Qt::UTC);
    QVERIFY(!panel.isUseDefaultFilter());
    // Missing parts are a normal state, so none of the calls above may log a warning.
    QCOMPARE(m_log.texts(MsgLoggerEnums::Warning), QStringList());
}

void tst_SourceAndFiltersUi::displayFilterWithoutEditor_data()
{
    // The three flags build on each other: a condition needs a set, and a set needs a container.
    QTest::addColumn<bool>("withContainer");
    QTest::addColumn<bool>("withSet");
    QTest::addColumn<bool>("withCondition");
    // The result of displayFilter as a number: 2 when there was nothing to show, 3 when conditions
    // would be lost for want of an editor. Only the second comes with an error text.
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("error");
    QTest::newRow("no container") << false << false << false << 2 << QString();
    QTest::newRow("empty container") << true << false << false << 2 << QString();
    QTest::newRow("a set without conditions") << true << true << false << 2 << QString();
    QTest::newRow("a condition") << true << true << true << 3
                                 << "there is no editor to display content of structured filter";
}

void tst_SourceAndFiltersUi::displayFilterWithoutEditor()
{
    QFETCH(bool, withContainer);
    QFETCH(bool, withSet);
    QFETCH(bool, withCondition);
    QFETCH(int, result);
    QFETCH(QString, error);

    AlarmScreenConfiguration config(&m_log);
    BarePanel panel(config, nullptr);
    SourceAndFilter filter(&m_log);
    // The richest variant is tested first. In the row "a condition" all three flags are true, so
    // the reverse order would build an empty container and miss the condition.
    if (withCondition)
        filter = textFilter(&m_log);
    else if (withSet)
        filter = includeSet(&m_log);
    else if (withContainer)
        filter = SourceAndFilter(new FilterRuleContainer(WildcardConfig(&m_log), {}, false));
    QString actualError;
    QCOMPARE(int(panel.displayFilter(filter, StructuredFilterUi::UserFilter, actualError)), result);
    // Also checked for result 2, where the error text must stay empty.
    QCOMPARE(actualError, error);
}

void tst_SourceAndFiltersUi::fixedDpNames_data()
{
    QTest::addColumn<bool>("withSource");
    QTest::addColumn<QStringList>("systems");
    QTest::addColumn<QStringList>("expectedSystems");
    QTest::addColumn<QStringList>("dpNames");

    // The same names are passed to setFixedDpNames in the test function, so both places have to
    // change together.
    const QStringList fixed { "System1:pump1.", "System1:pump2." };
    // The fixed names belong to System1 as well, yet they are dropped as soon as a system is
    // selected; the two kinds of restriction are not combined.
    QTest::newRow("selected systems win")
        << true << QStringList { "System1" } << QStringList { "System1" } << QStringList();
    QTest::newRow("no system selected") << true << QStringList() << QStringList() << fixed;
    QTest::newRow("no source part") << false << QStringList() << QStringList() << fixed;
}

void tst_SourceAndFiltersUi::fixedDpNames()
{
    QFETCH(bool, withSource);
    QFETCH(QStringList, systems);
    QFETCH(QStringList, expectedSystems);
    QFETCH(QStringList, dpNames);

    AlarmScreenConfiguration config(&m_log);
    BarePanel panel(config, nullptr);
    if (withSource)
        panel.setSourceUi(new FakeSource(config, systems, &panel));
    panel.setFixedDpNames({ "System1:pump1.", "System1:pump2." });
    const SourceAndFilter filter = panel.getFilter();
    QCOMPARE(filter.getSystems(), expectedSystems);
    QCOMPARE(filter.getDpNames(), dpNames);
    // The flag must agree with the list: set when names are delivered, clear when selected systems
    // have displaced them.
    QCOMPARE(filter.isUseDpList(), !dpNames.isEmpty());
}

void tst_SourceAndFiltersUi::forwardsToSource()
{
    AlarmScreenConfiguration config(&m_log);
    BarePanel panel(config, nullptr);
    auto* const source = new FakeSource(config, {}, &panel);
    panel.setSourceUi(source);
    panel.prepareOnlineMode();
    panel.displaySourceState(Constants::Query);
    panel.displaySourceCounts(7, 2);
    panel.setTimeSpec(Qt::UTC);
    // setTimeSpec leaves no entry because FakeSource does not override it. Its arrival is checked
    // through getTimeSpec instead.
    QCOMPARE(source->calls, QStringList({ "online", "state 5", "counts 7 2" }));
    QCOMPARE(source->getTimeSpec(), Qt::UTC);
    // Whole seconds; the local date and time fields are kept and read in the panel's time spec.
    const QDateTime start(QDate(2026, 3, 1), QTime(10, 0, 0, 500), Qt::LocalTime);
    QCOMPARE(panel.prepareArchiveMode(start, start.addSecs(3600), {}), QString());
    const TimeRange range = panel.getFilter().getTimeRange();
    QCOMPARE(range.getType(), TimeRange::Arbitrary);
    // The start 10:00:00.500 local time loses its 500 ms and becomes 10:00:00 UTC, without a shift
    // by the zone offset. The end, 3600 s later, becomes 11:00:00 UTC in the same way.
    QCOMPARE(range.getStartTime(), QDateTime(QDate(2026, 3, 1), QTime(10, 0, 0), Qt::UTC));
    QCOMPARE(range.getEndTime(), QDateTime(QDate(2026, 3, 1), QTime(11, 0, 0), Qt::UTC));
}

void tst_SourceAndFiltersUi::compareRaisesFilterModified()
{
    AlarmScreenConfiguration config(&m_log);
    BarePanel panel(config, nullptr);
    auto* const source = new FakeSource(config, { "System1" }, &panel);
    panel.setSourceUi(source);
    auto* const editor = new TabbedStructuredFilterUi(config, &panel);
    panel.setStructuredFilterUI(editor);
    editor->setMayApplySettings(true);
    // isVisible is true only if all parents are shown too. With a hidden panel the marker would
    // count as invisible whatever the comparison found.
    panel.show();
    QString error;
    panel.displayFilter(includeSet(&m_log), StructuredFilterUi::UserFilter, error);
    // Found by its object name within the editor. A rename there makes findChild return null, and
    // the checks below would use a null pointer.
    auto* const marker = editor->findChild<QWidget*>("labelFilterModified");

    // A filter compared with itself is equal. The panel first lets the source compare and then
    // tells it the overall result, hence "compare 1" before "equal 1".
    panel.compareWithFilter(panel.getFilter(), true);
    QCOMPARE(source->calls, QStringList({ "compare 1", "equal 1" }));
    QVERIFY(!marker->isVisible());

    // Same structured filter, other systems.
    source->calls.clear();
    SourceAndFilter other = panel.getFilter();
    // Only the systems differ, System2 against System1. The marker sits in the filter editor but
    // stands for the whole filter, so a difference in the source alone must show it.
    other.setSystems({ "System2" });
    panel.compareWithFilter(other, false);
    QCOMPARE(source->calls, QStringList({ "compare 0", "equal 0" }));
    QVERIFY(marker->isVisible());
}

void tst_SourceAndFiltersUi::applyFromSource()
{
    AlarmScreenConfiguration config(&m_log);
    BarePanel panel(config, nullptr);
    auto* const source = new FakeSource(config, { "System1" }, &panel);
    panel.setSourceUi(source);
    record(panel);
    QSignalSpy changes(&panel, &SourceAndFiltersUi::structuredFilterChanged);
    QSignalSpy aborts(&panel, &SourceAndFiltersUi::abortQuery);
    emit source->apply();
    emit source->changed();
    emit source->abortQuery();
    // Exactly one entry: changed and abortQuery are passed on as signals of the panel and apply
    // nothing.
    QCOMPARE(m_applied, QStringList { "0 2 System1" });
    QCOMPARE(changes.size(), 1);
    QCOMPARE(aborts.size(), 1);
}

void tst_SourceAndFiltersUi::applyFromEditorGetsSourceSettings()
{
    AlarmScreenConfiguration config(&m_log);
    BarePanel panel(config, nullptr);
    panel.setSourceUi(new FakeSource(config, { "System1" }, &panel));
    auto* const editor = new TabbedStructuredFilterUi(config, &panel);
    panel.setStructuredFilterUI(editor);
    record(panel);
    QString error;
    // The editor applies what it shows with the type it was given.
    panel.displayFilter(includeSet(&m_log), StructuredFilterUi::DefaultFilter, error);
    // displayFilter has already applied the default filter by now, which gives the first entry "1
    // 2 System1". The click adds the second one with type 0, so the default type does not stick to
    // later clicks.
    auto* const apply = editor->findChild<QToolButton*>("buttonApply");
    // Both Apply buttons do the same and say so.
    QCOMPARE(apply->toolTip(), QStringLiteral("Apply source/filter to model"));
    apply->click();
    QCOMPARE(m_applied, QStringList({ "1 2 System1", "0 2 System1" }));
}

// Neither Apply applies a filter that lacks what the user typed; a filter shown by the screen (the default) still
// applies, with what its editors can read.
void tst_SourceAndFiltersUi::unreadInputRefusesTheUsersApply()
{
    AlarmScreenConfiguration config(&m_log);
    BarePanel panel(config, nullptr);
    auto* const source = new FakeSource(config, { "System1" }, &panel);
    panel.setSourceUi(source);
    auto* const editor = new EditorWithInput(config, &panel);
    panel.setStructuredFilterUI(editor);
    record(panel);
    QSignalSpy refused(&panel, &SourceAndFiltersUi::filterNotApplied);
    QString error;
    // Two errors, so that the joined text with "; " between them can be checked as well.
    editor->errors = QStringList { "Priority (Filter #1: Include): Failed to parse: x", "Text: y" };

    emit source->apply();
    editor->findChild<QToolButton*>("buttonApply")->click();
    QCOMPARE(m_applied, QStringList());
    // One refusal for each way to apply, the source's signal and the editor's button. Each carries
    // the complete error text.
    QCOMPARE(refused.size(), 2);
    for (const QList<QVariant>& signal : qAsConst(refused))
        QCOMPARE(signal.at(0).toString(), QStringLiteral("Priority (Filter #1: Include): Failed to parse: x; Text: y"));
    // The errors are still set here. The default filter is applied all the same and raises no
    // further refusal, which the count of 2 at the end confirms.
    panel.displayFilter(includeSet(&m_log), StructuredFilterUi::DefaultFilter, error);
    QCOMPARE(m_applied, QStringList { "1 2 System1" });

    // Once the input is readable the same signal applies again, so an earlier refusal leaves
    // nothing behind.
    editor->errors.clear();
    emit source->apply();
    QCOMPARE(m_applied, QStringList({ "1 2 System1", "0 2 System1" }));
    QCOMPARE(refused.size(), 2);
}

void tst_SourceAndFiltersUi::replacedSourceIsDeleted()
{
    AlarmScreenConfiguration config(&m_log);
    BarePanel panel(config, nullptr);
    // QPointer becomes null when its object is deleted, which lets the test observe the deletion
    // without touching freed memory.
    QPointer<FakeSource> first = new FakeSource(config, { "System1" }, &panel);
    panel.setSourceUi(first);
    // Handing in the same part again keeps it.
    panel.setSourceUi(first);
    // An object released with deleteLater lives until its event is handled, and no event loop runs
    // here. Without this call the check below would pass even if the panel had scheduled the part
    // for deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first);

    auto* const second = new FakeSource(config, { "System2" }, &panel);
    panel.setSourceUi(second);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!first);
    record(panel);
    // The new part must be connected as well, not just stored, so its Apply has to arrive with
    // System2.
    emit second->apply();
    QCOMPARE(m_applied, QStringList { "0 2 System2" });
}

void tst_SourceAndFiltersUi::icons_data()
{
    QTest::addColumn<QString>("name");
    // The bare name becomes the row's tag, so a failure names the icon. The leading colon of the
    // path points into the Qt resources compiled into the program.
    for (const char* name :
        { "settingsAdmin", "filterSet", "menuConfig", "exportToCsv", "setDefault", "accessControl", "settingsEdit",
            "helpCommands", "settingsGray", "close", "open", "warning", "key", "save", "plus", "check", "ok" })
        QTest::newRow(name) << QStringLiteral(":vrel/icons/%1.png").arg(QLatin1String(name));
}

void tst_SourceAndFiltersUi::icons()
{
    QFETCH(QString, name);
    const QPixmap icon(name);
    // QPixmap reports a missing or unreadable file only by being null, so this is checked before
    // the size.
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.size(), QSize(16, 16));
}

// Creates the QApplication that widgets and pixmaps need. The moc file is included because the
// class with Q_OBJECT is defined in this source file.
QTEST_MAIN(tst_SourceAndFiltersUi)
#include "tst_SourceAndFiltersUi.moc"
