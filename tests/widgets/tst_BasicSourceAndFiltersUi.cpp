// The built-in source-and-filter panel: its long source panel and quick filter line, wired to the panel.

#include "AlarmScreenConfiguration.h"
#include "BasicSourceAndFiltersUi.h"
#include "FilterRuleContainer.h"
#include "HeldAnimationClock.h"
#include "QuickCellFilter.h"
#include "QuickFilterEditor.h"
#include "SourceUiLong.h"
#include "TestLog.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QToolButton>
#include <QtTest>

// Each test builds its own configuration and panel around the shared m_log and reaches the inner
// widgets with findChild, by class or object name; renaming such a widget makes the lookup return
// null.
class tst_BasicSourceAndFiltersUi : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase();
    void init();
    void parts();
    void applyButton_data();
    void applyButton();
    void sourceCallsReachTheSourcePanel();
    void quickFilterLine();

private:
    TestLog m_log;
};

void tst_BasicSourceAndFiltersUi::init()
{
    m_log.clear();
}

void tst_BasicSourceAndFiltersUi::parts()
{
    AlarmScreenConfiguration config(&m_log);
    BasicSourceAndFiltersUi panel(config, nullptr);
    QVERIFY(panel.getTabGroups().isEmpty());
    auto* source = panel.findChild<SourceUiLong*>();
    auto* quickFilter = panel.findChild<QuickFilterEditor*>();
    QVERIFY(source != nullptr);
    QVERIFY(quickFilter != nullptr);
    QVERIFY(source->mayApplySettings());
    QVERIFY(!source->findChild<QToolButton*>(QStringLiteral("buttonApply"))->isHidden());
    // An index in the layout grows from the first item to the last, and a widget missing from the
    // layout would give -1.
    QVERIFY2(panel.layout()->indexOf(source) < panel.layout()->indexOf(quickFilter), "the source panel comes first");
    // The editor must log into the buffer of the configuration's producer, not into one of its
    // own.
    QCOMPARE(quickFilter->getLogBuffer(), m_log.getLogBuffer());
}

// The live row keeps the mode a new panel starts with; the history row first picks the second
// entry of the mode box.
void tst_BasicSourceAndFiltersUi::applyButton_data()
{
    QTest::addColumn<bool>("history");
    QTest::addColumn<int>("mode");

    QTest::newRow("live") << false << int(Constants::Online);
    QTest::newRow("history") << true << int(Constants::ArchiveOracle);
}

void tst_BasicSourceAndFiltersUi::applyButton()
{
    QFETCH(bool, history);
    QFETCH(int, mode);

    AlarmScreenConfiguration config(&m_log);
    BasicSourceAndFiltersUi panel(config, nullptr);
    auto* source = panel.findChild<SourceUiLong*>();
    // The signal activated stands for a choice by the user; setting the current index in code
    // would not emit it, so the test emits it with index 1.
    if (history)
        emit source->findChild<QComboBox*>(QStringLiteral("comboBoxSourceMode"))->activated(1);

    QStringList applied;
    connect(
        &panel, &SourceAndFiltersUi::applyStructuredFilter, this, [&applied](const SourceAndFilter& filter, int type) {
            // Apply type, source mode and number of rule sets in one string: 0, the mode of the
            // row, and 0 because no filter was set up.
            applied
                << QStringLiteral("%1 %2 %3").arg(type).arg(filter.getSourceMode()).arg(filter->getRuleSets().size());
        });
    source->findChild<QToolButton*>(QStringLiteral("buttonApply"))->click();
    QCOMPARE(applied, QStringList { QStringLiteral("0 %1 0").arg(mode) });
}

void tst_BasicSourceAndFiltersUi::sourceCallsReachTheSourcePanel()
{
    AlarmScreenConfiguration config(&m_log);
    BasicSourceAndFiltersUi panel(config, nullptr);
    auto* source = panel.findChild<SourceUiLong*>();
    // An unknown system is answered with an error text, while an empty list of systems is accepted
    // with an empty text and leaves the panel in history mode.
    QCOMPARE(panel.prepareArchiveMode(QDateTime::currentDateTime(), QDateTime::currentDateTime(), { "nowhere" }),
        QStringLiteral("Unknwon system name: nowhere"));
    QCOMPARE(panel.prepareArchiveMode(QDateTime::currentDateTime(), QDateTime::currentDateTime(), {}), QString());
    QCOMPARE(source->getSourceMode(), Constants::ArchiveOracle);
    panel.displaySourceState(Constants::QueryFailed);
    QCOMPARE(source->findChild<QLabel*>(QStringLiteral("labelQueryState"))->text(), QStringLiteral("Query failed"));
    panel.setTimeSpec(Qt::UTC);
    QCOMPARE(source->getTimeSpec(), Qt::UTC);
    panel.prepareOnlineMode();
    QCOMPARE(source->getSourceMode(), Constants::Online);
}

void tst_BasicSourceAndFiltersUi::quickFilterLine()
{
    AlarmScreenConfiguration config(&m_log);
    BasicSourceAndFiltersUi panel(config, nullptr);
    auto* editor = panel.findChild<QuickFilterEditor*>();
    QStringList changed;
    connect(&panel, &SourceAndFiltersUi::quickFilterChanged, this,
        [&changed](const QuickCellFilter& filter) { changed << filter.getString(); });

    QuickCellFilter applied(&m_log);
    applied.setString(QStringLiteral("pump*"));
    // Showing the applied filter must not be reported as a change: the list compared after Return
    // holds just the typed text.
    panel.setAppliedQuickFilter(applied);
    QCOMPARE(editor->text(), QStringLiteral("pump*"));

    // Typing goes on behind the text just set, and only Return sends it: pump* becomes pump*1 in a
    // single signal.
    QTest::keyClicks(editor, QStringLiteral("1"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(changed, QStringList { "pump*1" });

    panel.clearQuickFilter();
    QCOMPARE(editor->text(), QString());
    // Still one entry, so clearing from outside raises no signal either.
    QCOMPARE(changed.size(), 1);
}

// The line edit's clear button fades with an animation of its own that Qt deletes only after a tick of the animation
// timer once the button is gone; left running, it would be reported as leaked. The test holds that clock and runs
// the fades to their end.
void tst_BasicSourceAndFiltersUi::cleanupTestCase()
{
    HeldAnimationClock clock;
    QVERIFY(clock.finishAnimations());
}

QTEST_MAIN(tst_BasicSourceAndFiltersUi)
#include "tst_BasicSourceAndFiltersUi.moc"
