// The tabbed structured filter editor: showing a filter in filter set tabs, numbering tabs, the filter menu by the
// states of its named actions, the default filter operations and the routing of completions to tabs.

#include "AlarmScreenConfiguration.h"
#include "CompletionSource.h"
#include "EwoActions.h"
#include "FilterCompletions.h"
#include "FilterRuleContainer.h"
#include "PanelTestProject.h"
#include "SingleFilterTab.h"
#include "TabbedStructuredFilterUi.h"
#include "TestLog.h"
#include "ValueFilterSingleValue.h"
#include "WildcardConfig.h"

#include <DynVar.h>
#include <IntegerVar.h>
#include <Manager.h>
#include <MappingVar.h>
#include <RecVar.h>
#include <SimRuntime.h>
#include <TextVar.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include <functional>

namespace {

// Sets separated by " | "; a set is "+" (include) or "-" (exclude) followed by filters "Text=a" joined by ";".
// "null" is a filter without container; "" a container without sets.
SourceAndFilter makeFilter(const MsgLoggingProducer* log, const QString& spec, bool matchCase = false)
{
    // Made from the log alone, so the result tests as false; describe() turns that back into
    // "null".
    if (spec == QLatin1String("null"))
        return SourceAndFilter(log);
    QList<FilterRuleSet> sets;
    // Empty parts are skipped, so "" yields a container with no sets. "+Text=a;Priority=3 | -"
    // yields two: an include set with two filters and an exclude set with none.
    for (const QString& setSpec : spec.split(QStringLiteral(" | "), Qt::SkipEmptyParts)) {
        // Anything but a leading "+" makes an exclude set. Match case goes to the set, its value
        // filters and the container alike, so the parts of a filter agree.
        FilterRuleSet set(WildcardConfig(log), setSpec.startsWith(QLatin1Char('+')), matchCase);
        for (const QString& filterSpec : setSpec.mid(1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            QSharedPointer<ValueFilterSingleValue> filter(new ValueFilterSingleValue(
                WildcardConfig(log), filterSpec.section('=', 0, 0), Constants::This, matchCase));
            // The id ends at the first "=", and the value is everything after it, so a value may
            // itself contain "=".
            filter->setFilterValue(filterSpec.section('=', 1));
            set.addValueFilter(filter);
        }
        sets.append(set);
    }
    return SourceAndFilter(new FilterRuleContainer(WildcardConfig(log), sets, matchCase));
}

// The reverse of makeFilter for what an editor gives.
QString describe(const SourceAndFilter& filter)
{
    // Keeps a missing container apart from one without sets, which gives an empty string.
    if (!filter)
        return QStringLiteral("null");
    QStringList sets;
    for (const FilterRuleSet& set : filter->getRuleSets()) {
        QStringList filters;
        // The cast is unchecked: it relies on the value filters being ValueFilterSingleValue, as
        // makeFilter() creates them.
        for (const QSharedPointer<ValueFilter>& value : set.getValueFilters())
            filters << value->getValueId() + QLatin1Char('=')
                    + static_cast<const ValueFilterSingleValue*>(value.data())->getFilterValue().toString();
        // The sign is written even for a set without value filters, so an empty include set reads
        // "+".
        sets << QLatin1Char(set.isInclude() ? '+' : '-') + filters.join(QLatin1Char(';'));
    }
    return sets.join(QStringLiteral(" | "));
}

// Menu entries from the top: "-" for a separator, "Text>" for a sub-menu, " (off)" for a disabled entry.
QStringList menuEntries(const QMenu* menu)
{
    QStringList entries;
    for (const QAction* action : menu->actions()) {
        // Separators are tested first, because they would otherwise appear as entries with an
        // empty text.
        if (action->isSeparator())
            entries << QStringLiteral("-");
        else
            entries << action->text() + (action->menu() ? QStringLiteral(">") : QString())
                    + (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
    }
    return entries;
}

// The editor with its match-case switch reachable.
class TestEditor : public TabbedStructuredFilterUi
{
public:
    using TabbedStructuredFilterUi::setMatchCase;
    using TabbedStructuredFilterUi::TabbedStructuredFilterUi;
};

} // namespace

// Every test calls makeEditor() before it uses m_editor, since init() only prepares the project.
// Adding CTRL functions has to happen before that call, because makeEditor() installs the project.
class tst_StructuredFilterUi : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void emptyAtFirst();
    void displayFilter_data();
    void displayFilter();
    void tabNumbering();
    void addTabHasNoCloseButton();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void menuByActionStates_data();
    void menuByActionStates();
    void menuChoice_data();
    void menuChoice();
    void setDefaultFilter_data();
    void setDefaultFilter();
    void matchCaseFromMenu();
    void matchCaseUnchangedEmitsNothing();
    void completionsReachTheirTab_data();
    void completionsReachTheirTab();
    void completionsForNewTab();
    void slaveAnswerReachesItsTab();
    void modifiedMarker_data();
    void modifiedMarker();

private:
    // An editor whose tabs hold editors for `editors` ("Text,Priority"); `extra` adds to the "FilterWidget" part.
    TestEditor* makeEditor(const QString& editors = "Text,Priority", const QJsonObject& builderOptions = QJsonObject(),
        const QJsonObject& extra = QJsonObject());
    // The last tab is the one for adding a filter set, so the filter sets take the indexes 0 to
    // count() - 2.
    QTabWidget* tabs() const { return m_editor->findChild<QTabWidget*>("tabWidget"); }
    QStringList tabTexts() const;
    // Opens the filter menu; `withMenu` runs while it is shown and may choose an entry.
    void openMenu(const std::function<void(QMenu*)>& withMenu);
    // Calls a slot of the editor by name with a tab index, which spares the tests a click at a
    // position in the tab bar.
    void invoke(const char* slot, int index);

    // These three build on each other: the configuration is read from the installed project and
    // the editor is made from the configuration. cleanup() releases the editor before the
    // configuration for this reason.
    QScopedPointer<PanelTestProject> m_project;
    QScopedPointer<AlarmScreenConfiguration> m_config;
    QScopedPointer<TestEditor> m_editor;
    // What applyStructuredFilter asked for: "<type> <filter>".
    QStringList m_applied;
    TestLog m_log;
};

void tst_StructuredFilterUi::init()
{
    m_project.reset(new PanelTestProject);
    // Registers the test plugin under the name "panelA", which makeEditor() enters as the widget
    // builder.
    m_project->addLevel({ { "panelA", QStringLiteral(TEST_PANEL_PLUGIN_A) } });
    // m_applied outlives the editor of a test, so it has to be emptied for each run.
    m_applied.clear();
    m_log.clear();
}

void tst_StructuredFilterUi::cleanup()
{
    // The editor was constructed from *m_config and must go first.
    m_editor.reset();
    m_config.reset();
    // The CTRL functions of a test may refer to its locals.
    SimRuntime::instance().reset();
}

TestEditor* tst_StructuredFilterUi::makeEditor(
    const QString& editors, const QJsonObject& builderOptions, const QJsonObject& extra)
{
    QJsonObject options = builderOptions;
    // insert() replaces an existing key, so the `editors` argument wins over an entry of the same
    // name in the builder options. The same holds for the builder entries and `extra` below.
    options.insert("editors", editors);
    QJsonObject filterWidget = extra;
    filterWidget.insert("widgetBuilder", "panelA");
    filterWidget.insert("builderOptions", options);
    m_project->addConfig(
        "screen", QString::fromUtf8(QJsonDocument(QJsonObject { { "FilterWidget", filterWidget } }).toJson()));
    QString error;
    // A failure is printed and reported as null, which the QVERIFY around the call in the tests
    // turns into a failed test.
    if (!m_project->install(&error)) {
        qWarning() << error;
        return nullptr;
    }
    m_config.reset(new AlarmScreenConfiguration(&m_log));
    // Reads the part stored above under "screen", so the project has to be installed by now.
    if (!m_config->fillFromDp(QStringLiteral("screen"))) {
        qWarning() << m_config->getError();
        return nullptr;
    }
    m_editor.reset(new TestEditor(*m_config, nullptr));
    // Connected before the test can display anything, so the first application is recorded too. A
    // default filter with one include set is noted as "1 +Text=a".
    connect(m_editor.data(), &StructuredFilterUi::applyStructuredFilter, this,
        [this](
            const SourceAndFilter& filter, int type) { m_applied << QString::number(type) + ' ' + describe(filter); });
    // Messages from the setup are dropped, so that a test which checks the warnings sees its own
    // only.
    m_log.clear();
    return m_editor.data();
}

QStringList tst_StructuredFilterUi::tabTexts() const
{
    QStringList texts;
    // Includes the tab for adding, whose text is empty; the expected lists therefore end with "".
    for (int i = 0; i < tabs()->count(); ++i)
        texts << tabs()->tabText(i);
    return texts;
}

void tst_StructuredFilterUi::openMenu(const std::function<void(QMenu*)>& withMenu)
{
    bool seen = false;
    // The click below returns only after the menu has closed. The timer fires in the menu's own
    // event loop, which is the chance to look at it and operate it.
    QTimer::singleShot(0, this, [&]() {
        auto* const menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        seen = menu != nullptr;
        if (menu) {
            withMenu(menu);
            // If the callback chose no entry, the menu is still open and has to be closed here, or
            // the click would not return.
            if (menu->isVisible())
                menu->close();
        }
    });
    m_editor->findChild<QToolButton*>("buttonFilterMenu")->click();
    // Fails when the click brought up no menu; the callback would otherwise be skipped unnoticed.
    QVERIFY(seen);
}

void tst_StructuredFilterUi::invoke(const char* slot, int index)
{
    QVERIFY(QMetaObject::invokeMethod(m_editor.data(), slot, Q_ARG(int, index)));
}

void tst_StructuredFilterUi::emptyAtFirst()
{
    QVERIFY(makeEditor());
    // The only tab is the one for adding. It has no text, which is why its tool tip and icon are
    // checked.
    QCOMPARE(tabTexts(), QStringList { QString() });
    QCOMPARE(tabs()->tabToolTip(0), QStringLiteral("Add filter set"));
    // The empty string means a container without sets; a missing container would read "null".
    QCOMPARE(describe(m_editor->getFilter()), QString());
    QCOMPARE(m_editor->getTabGroups(), QList<QWidget*>({ tabs(), m_editor->findChild<QWidget*>("buttonContainer") }));
    QVERIFY(!tabs()->tabIcon(0).isNull());
}

void tst_StructuredFilterUi::displayFilter_data()
{
    QTest::addColumn<QJsonObject>("options");
    QTest::addColumn<QString>("filter");
    // As the rows show: 0 when everything is displayed, 1 when something had to be left out, 2
    // when no set could be displayed and 3 when an editor reported an error.
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("applied");
    QTest::addColumn<QString>("error");

    const QJsonObject none;
    // With nothing to display the editor still offers one empty include set, and that set is what
    // gets applied.
    QTest::newRow("no container") << none << "null" << 0 << QStringList { "Filter #1: Include", "" }
                                  << QStringList { "1 +" } << QString();
    QTest::newRow("container without sets")
        << none << "" << 0 << QStringList { "Filter #1: Include", "" } << QStringList { "1 +" } << QString();
    QTest::newRow("every set shown") << none << "+Text=a | -Priority=3" << 0
                                     << QStringList { "Filter #1: Include", "Filter #2: Exclude", "" }
                                     << QStringList { "1 +Text=a | -Priority=3" } << QString();
    QTest::newRow("set without value filters")
        << none << "-" << 0 << QStringList { "Filter #1: Exclude", "" } << QStringList { "1 -" } << QString();
    // What is applied is the filter as displayed, so the part that has no editor is missing from
    // it.
    QTest::newRow("value filter without editor")
        << none << "+Text=a;Unknown=1" << 1 << QStringList { "Filter #1: Include", "" } << QStringList { "1 +Text=a" }
        << QString();
    // Here the first set disappears completely. The remaining one is numbered 1, so the numbers
    // follow the displayed tabs and not the positions in the filter.
    QTest::newRow("set not shown is left out")
        << none << "-Unknown=1 | +Text=a" << 1 << QStringList { "Filter #1: Include", "" }
        << QStringList { "1 +Text=a" } << QString();
    // An empty include tab remains, but it is not applied: an empty filter in place of the
    // requested one would change its meaning.
    QTest::newRow("no set shown") << none << "-Unknown=1 | +Unknown=2" << 2 << QStringList { "Filter #1: Include", "" }
                                  << QStringList() << QString();
    // The option makes the Priority editor refuse its filter with the given text. The first set is
    // shown by then, the second tab still has its initial Include, and nothing is applied.
    QTest::newRow("editor error") << QJsonObject { { "refuse:Priority", "bad value" } } << "+Text=a | -Priority=3" << 3
                                  << QStringList { "Filter #1: Include", "Filter #2: Include", "" } << QStringList()
                                  << "error displaying filter for 'Priority': bad value";
}

void tst_StructuredFilterUi::displayFilter()
{
    QFETCH(QJsonObject, options);
    QFETCH(QString, filter);
    QFETCH(int, result);
    QFETCH(QStringList, names);
    QFETCH(QStringList, applied);
    QFETCH(QString, error);

    QVERIFY(makeEditor("Text,Priority", options));
    // Whatever was shown before goes.
    QString ignored;
    // Three tabs are put up first to show that a new filter replaces them. In the row "editor
    // error" this filter is refused as well, so its error goes to a string of its own.
    m_editor->displayFilter(
        makeFilter(&m_log, "+Priority=1 | +Priority=2 | +Priority=3"), StructuredFilterUi::UserFilter, ignored);
    // Drops what the first filter applied, leaving only the effect of the call under test.
    m_applied.clear();

    QString actualError;
    QCOMPARE(int(m_editor->displayFilter(makeFilter(&m_log, filter), StructuredFilterUi::DefaultFilter, actualError)),
        result);
    QCOMPARE(actualError, error);
    QCOMPARE(tabTexts(), names);
    QCOMPARE(m_applied, applied);
    // The last filter set is selected. With two sets there are three tabs, so index 1 is expected.
    QCOMPARE(tabs()->currentIndex(), tabs()->count() - 2);
}

void tst_StructuredFilterUi::tabNumbering()
{
    QVERIFY(makeEditor());
    QString error;
    // Three empty sets are enough here, since only the tabs and their numbers matter.
    m_editor->displayFilter(makeFilter(&m_log, "+ | + | +"), StructuredFilterUi::UserFilter, error);
    QCOMPARE(tabTexts(), QStringList({ "Filter #1: Include", "Filter #2: Include", "Filter #3: Include", "" }));

    QSignalSpy changes(m_editor.data(), &StructuredFilterUi::structuredFilterChanged);
    // The last-numbered tab frees its number ...
    invoke("delFilterTabConfirmed", 2);
    QCOMPARE(tabs()->currentIndex(), 1);
    // With two filter sets left, index 2 is the tab for adding, so this click creates a set. Its
    // number is 3 again, because 2 is now the highest in use.
    invoke("tabButtonClicked", 2);
    QCOMPARE(tabTexts(), QStringList({ "Filter #1: Include", "Filter #2: Include", "Filter #3: Include", "" }));
    QCOMPARE(tabs()->currentIndex(), 2);
    // ... an earlier one does not.
    invoke("delFilterTabConfirmed", 0);
    invoke("tabButtonClicked", 2);
    // After the first tab went, 2 and 3 were left, and the new tab got the highest number plus
    // one. The other tabs keep their numbers, so a name does not move to another set.
    QCOMPARE(tabTexts(), QStringList({ "Filter #2: Include", "Filter #3: Include", "Filter #4: Include", "" }));
    // Two deletions and two additions, one signal each.
    QCOMPARE(changes.size(), 4);
    // A click on a filter set tab only selects it.
    invoke("tabButtonClicked", 0);
    QCOMPARE(tabs()->count(), 4);

    // Renaming follows the tab's choice.
    changes.clear();
    // The name follows the choice of include or exclude while the number stays, and the change is
    // signalled once.
    tabs()->widget(1)->findChild<QRadioButton*>("radioButtonExclude")->click();
    QCOMPARE(tabTexts(), QStringList({ "Filter #2: Include", "Filter #3: Exclude", "Filter #4: Include", "" }));
    QCOMPARE(changes.size(), 1);
    QCOMPARE(describe(m_editor->getFilter()), QStringLiteral("+ | - | +"));
}

void tst_StructuredFilterUi::addTabHasNoCloseButton()
{
    QVERIFY(makeEditor());
    QString error;
    m_editor->displayFilter(makeFilter(&m_log, "+"), StructuredFilterUi::UserFilter, error);
    QTabBar* const bar = tabs()->tabBar();
    // The style decides on which side a tab has its close button, so both are checked. The tab for
    // adding may have no button or one without size.
    for (const QTabBar::ButtonPosition side : { QTabBar::LeftSide, QTabBar::RightSide }) {
        if (QWidget* const button = bar->tabButton(1, side))
            QCOMPARE(button->size(), QSize(0, 0));
    }
    QVERIFY(bar->tabButton(0, QTabBar::RightSide) || bar->tabButton(0, QTabBar::LeftSide));
}

void tst_StructuredFilterUi::deleteAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("names");
    // The remaining tab keeps its number 2 after the first one is deleted.
    QTest::newRow("yes") << int(QMessageBox::Yes) << QStringList { "Filter #2: Exclude", "" };
    QTest::newRow("no") << int(QMessageBox::No) << QStringList { "Filter #1: Include", "Filter #2: Exclude", "" };
}

void tst_StructuredFilterUi::deleteAsksFirst()
{
    QFETCH(int, answer);
    QFETCH(QStringList, names);

    QVERIFY(makeEditor());
    QString error;
    m_editor->displayFilter(makeFilter(&m_log, "+ | -"), StructuredFilterUi::UserFilter, error);
    QString question;
    // The question box runs its own event loop inside the signal below, so the answer has to be
    // scheduled beforehand.
    QTimer::singleShot(0, this, [&]() {
        auto* const box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box) {
            question = box->windowTitle() + QLatin1Char('|') + box->text();
            box->button(QMessageBox::StandardButton(answer))->click();
        }
    });
    // Stands for a click on the close button of the first tab. It returns once the box has been
    // answered.
    emit tabs()->tabCloseRequested(0);
    // The text was collected while the box was open. If no box had appeared, it would be empty and
    // fail here.
    QCOMPARE(question,
        QStringLiteral("Delete Filter?|Are you sure you want to delete 'Filter #1: Include'?\n\nThis action cannot be "
                       "undone."));
    QCOMPARE(tabTexts(), names);
}

void tst_StructuredFilterUi::menuByActionStates_data()
{
    // The numbers are action states: 0 is enabled, 1 disabled and 2 hidden, as the rows show.
    QTest::addColumn<int>("save");
    QTest::addColumn<int>("load");
    QTest::addColumn<bool>("defaultFilter");
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("both enabled") << 0 << 0 << false
                                  << QStringList { "Match case", "-", "Clear", "-", "Save Filter...",
                                         "Load Filter..." };
    // A hidden action is left out of the menu, while a disabled one stays visible but cannot be
    // chosen.
    QTest::newRow("save hidden") << 2 << 0 << false
                                 << QStringList { "Match case", "-", "Clear", "-", "Load Filter..." };
    // With both entries gone, the separator before them has to go as well.
    QTest::newRow("both hidden") << 2 << 2 << false << QStringList { "Match case", "-", "Clear" };
    QTest::newRow("both disabled") << 1 << 1 << false
                                   << QStringList { "Match case", "-", "Clear", "-", "Save Filter... (off)",
                                          "Load Filter... (off)" };
    // Once a default filter is in use, a sub-menu with the choices "Empty" and "Default" takes the
    // place of "Clear".
    QTest::newRow("default filter in use") << 2 << 2 << true << QStringList { "Match case", "-", "Reset to>" };
}

void tst_StructuredFilterUi::menuByActionStates()
{
    QFETCH(int, save);
    QFETCH(int, load);
    QFETCH(bool, defaultFilter);
    QFETCH(QStringList, entries);

    QVERIFY(makeEditor());
    m_editor->setActionState(EwoActions::SaveFilter, ActionAccess::ActionState(save));
    m_editor->setActionState(EwoActions::LoadFilter, ActionAccess::ActionState(load));
    // The Apply action both stores the filter and turns on the use of a default filter, which is
    // what changes the menu.
    if (defaultFilter)
        m_editor->setDefaultFilter(makeFilter(&m_log, "+Text=a"), UserSettings::Apply);
    // The entries are only collected while the menu is open and compared after it has closed. A
    // failing comparison inside the callback would leave the callback alone and not the test.
    QStringList actual;
    QStringList subEntries;
    openMenu([&](QMenu* menu) {
        actual = menuEntries(menu);
        for (const QAction* action : menu->actions()) {
            if (action->menu())
                subEntries = menuEntries(action->menu());
        }
    });
    QCOMPARE(actual, entries);
    QCOMPARE(subEntries, defaultFilter ? QStringList({ "Empty", "Default" }) : QStringList());
}

void tst_StructuredFilterUi::menuChoice_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QStringList>("requested");
    QTest::addColumn<QStringList>("applied");
    QTest::addColumn<bool>("matchCase");

    // Switching match case changes the filter but does not apply it; that is left to the user.
    QTest::newRow("match case") << "Match case" << QStringList() << QStringList() << true;
    // Clearing applies the empty include set at once. Its type is 2, unlike the 1 that a default
    // filter is reported with.
    QTest::newRow("clear") << "Clear" << QStringList() << QStringList { "2 +" } << false;
    // Saving and loading are passed on as a request with the action's name; the editor itself
    // neither applies nor changes anything.
    QTest::newRow("save") << "Save Filter..." << QStringList { EwoActions::SaveFilter } << QStringList() << false;
    QTest::newRow("load") << "Load Filter..." << QStringList { EwoActions::LoadFilter } << QStringList() << false;
}

void tst_StructuredFilterUi::menuChoice()
{
    QFETCH(QString, entry);
    QFETCH(QStringList, requested);
    QFETCH(QStringList, applied);
    QFETCH(bool, matchCase);

    QVERIFY(makeEditor());
    QString error;
    m_editor->displayFilter(makeFilter(&m_log, "+Text=a"), StructuredFilterUi::UserFilter, error);
    m_applied.clear();
    QStringList actualRequests;
    connect(m_editor.data(), &StructuredFilterUi::filterActionRequested, this,
        [&](const QString& action) { actualRequests << action; });

    openMenu([&](QMenu* menu) {
        for (QAction* action : menu->actions()) {
            if (action->text() == entry) {
                // Selecting the entry and pressing Return takes the same way as a user, so the
                // menu closes by itself afterwards.
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                // Leaves the loop right after the choice, since the menu and its actions should
                // not be used any further.
                return;
            }
        }
        QFAIL("entry not in the menu");
    });
    QCOMPARE(actualRequests, requested);
    QCOMPARE(m_applied, applied);
    QCOMPARE(m_editor->getFilter()->isMatchCase(), matchCase);
    // The setting must also arrive at the value editors in the tabs; the editors of the test
    // plugin expose it as a property.
    for (const WFilter* editor : m_editor->findChildren<WFilter*>())
        QCOMPARE(editor->property("matchCase").toBool(), matchCase);
}

void tst_StructuredFilterUi::setDefaultFilter_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<int>("action");
    // Every row passes a filter, also for the actions that make no use of it, to show that it is
    // ignored there.
    QTest::addColumn<QString>("given");
    QTest::addColumn<bool>("useDefault");
    QTest::addColumn<QString>("defaultFilter");
    QTest::addColumn<QStringList>("applied");
    QTest::addColumn<QString>("shown");

    // Keep turns the use of a default filter on but stores an empty one and leaves the display
    // alone.
    QTest::newRow("keep") << "+Text=a" << int(UserSettings::Keep) << "-Text=b" << true << "" << QStringList()
                          << "+Text=a";
    // Reset is the only action here that turns the use of a default filter off. The displayed
    // filter stays.
    QTest::newRow("reset") << "+Text=a" << int(UserSettings::Reset) << "-Text=b" << false << "" << QStringList()
                           << "+Text=a";
    QTest::newRow("apply another filter") << "+Text=a" << int(UserSettings::Apply) << "-Text=b" << true << "-Text=b"
                                          << QStringList { "1 -Text=b" } << "-Text=b";
    // The given filter already is the current one, so it becomes the default without being applied
    // a second time.
    QTest::newRow("apply the current filter")
        << "+Text=a" << int(UserSettings::Apply) << "+Text=a" << true << "+Text=a" << QStringList() << "+Text=a";
    // The default becomes empty, and since the display still holds a filter, the empty include set
    // is displayed and applied.
    QTest::newRow("clear a filter") << "+Text=a" << int(UserSettings::Clear) << "-Text=b" << true << ""
                                    << QStringList { "1 +" } << "+";
    // Same action with an empty display: there is nothing to change, so nothing is applied.
    QTest::newRow("clear the empty filter")
        << "+" << int(UserSettings::Clear) << "-Text=b" << true << "" << QStringList() << "+";
    // No unknown action: a DefaultFilterAction holds only 0 to 3 (UserSettings refuses other stored values), and a 7
    // cast to it is undefined behaviour.
}

void tst_StructuredFilterUi::setDefaultFilter()
{
    QFETCH(QString, current);
    QFETCH(int, action);
    QFETCH(QString, given);
    QFETCH(bool, useDefault);
    QFETCH(QString, defaultFilter);
    QFETCH(QStringList, applied);
    QFETCH(QString, shown);

    QVERIFY(makeEditor());
    QString error;
    m_editor->displayFilter(makeFilter(&m_log, current), StructuredFilterUi::UserFilter, error);
    // Displaying the current filter may have applied it, which must not be counted for the action
    // under test.
    m_applied.clear();

    m_editor->setDefaultFilter(makeFilter(&m_log, given), UserSettings::DefaultFilterAction(action));
    QCOMPARE(m_editor->isUseDefaultFilter(), useDefault);
    QCOMPARE(describe(m_editor->getDefaultFilter()), defaultFilter);
    QCOMPARE(m_applied, applied);
    QCOMPARE(describe(m_editor->getFilter()), shown);
    QCOMPARE(m_log.texts(MsgLoggerEnums::Warning), QStringList());
}

void tst_StructuredFilterUi::matchCaseUnchangedEmitsNothing()
{
    QVERIFY(makeEditor());
    QString error;
    m_editor->displayFilter(makeFilter(&m_log, "+Text=a"), StructuredFilterUi::UserFilter, error);
    QSignalSpy changes(m_editor.data(), &StructuredFilterUi::structuredFilterChanged);
    // The filter was made without match case, so this sets the value it already has.
    m_editor->setMatchCase(false);
    QCOMPARE(changes.size(), 0);
    m_editor->setMatchCase(true);
    QCOMPARE(changes.size(), 1);
    // The new value has to reach the editor in the tab as well as the filter.
    QVERIFY(m_editor->findChild<WFilter*>("Text")->property("matchCase").toBool());
}

void tst_StructuredFilterUi::matchCaseFromMenu()
{
    QVERIFY(makeEditor());
    QString error;
    m_editor->displayFilter(makeFilter(&m_log, "+Text=a", true), StructuredFilterUi::UserFilter, error);
    QVERIFY(m_editor->getFilter()->isMatchCase());
    QSignalSpy changes(m_editor.data(), &StructuredFilterUi::structuredFilterChanged);
    openMenu([&](QMenu* menu) {
        // Match case is the first entry of the menu. Its check mark must reflect the displayed
        // filter, so choosing it switches the setting off.
        QAction* const matchCase = menu->actions().first();
        QVERIFY(matchCase->isChecked());
        menu->setActiveAction(matchCase);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QCOMPARE(changes.size(), 1);
    QVERIFY(!m_editor->getFilter()->isMatchCase());
}

void tst_StructuredFilterUi::completionsReachTheirTab_data()
{
    QTest::addColumn<QString>("consumer"); // "null", "editor", "tab 2", "removed tab"
    QTest::addColumn<QStringList>("received"); // per tab

    // No consumer means everyone, so both tabs receive the list.
    QTest::newRow("every consumer") << "null" << QStringList { "x", "x" };
    QTest::newRow("the editor") << "editor" << QStringList { "x", "x" };
    QTest::newRow("one tab") << "tab 2" << QStringList { "-", "x" };
    // An answer for a tab that has been closed meanwhile must not end up in another one.
    QTest::newRow("a removed tab") << "removed tab" << QStringList { "-", "-" };
}

void tst_StructuredFilterUi::completionsReachTheirTab()
{
    QFETCH(QString, consumer);
    QFETCH(QStringList, received);

    QVERIFY(makeEditor("Text"));
    QString error;
    m_editor->displayFilter(makeFilter(&m_log, "+ | + | +"), StructuredFilterUi::UserFilter, error);
    // Only the address is kept, to identify the consumer. The tab may be gone after the next line,
    // so the pointer must not be dereferenced.
    void* const removed = tabs()->widget(2);
    invoke("delFilterTabConfirmed", 2);
    void* target = nullptr;
    if (consumer == QLatin1String("editor"))
        target = m_editor.data();
    else if (consumer == QLatin1String("tab 2"))
        target = tabs()->widget(1);
    else if (consumer == QLatin1String("removed tab"))
        target = removed;

    QSharedPointer<FilterCompletions> completions(new FilterCompletions(&m_log, "Text", QStringList()));
    completions->setFixedList({ "x" });
    // The editor under test listens to the source for this same configuration, so the test can
    // send an answer in its place.
    const QSharedPointer<CompletionSource> source
        = CompletionSource::getInstance(&m_log, m_config->getFilterWidgetConfig());
    // Emitted directly, so the routing is tested without asking for completions first.
    emit source->completionsReady(target, completions);

    QStringList actual;
    for (int i = 0; i < 2; ++i) {
        const QVariant list = tabs()->widget(i)->findChild<WFilter*>()->property("completions");
        // "-" marks a property that was not set at all, as opposed to an empty list, which would
        // give an empty text.
        actual << (list.isValid() ? list.toStringList().join('|') : QStringLiteral("-"));
    }
    QCOMPARE(actual, received);
}

void tst_StructuredFilterUi::completionsForNewTab()
{
    // The configuration's fixed list answers the new tab's request.
    QVERIFY(makeEditor("Text,Priority", QJsonObject { { "completions", "Text" } },
        QJsonObject { { "completions", QJsonObject { { "Text", QJsonArray { "x", "y" } } } } }));
    // Without any filter set the tab for adding is at index 0.
    invoke("tabButtonClicked", 0);
    QCOMPARE(tabs()->count(), 2);
    const WFilter* const text = tabs()->widget(0)->findChild<WFilter*>("Text");
    // The list may arrive through the event loop, so the comparison is repeated until it fits or
    // the time is up.
    QTRY_COMPARE(text->property("completions").toStringList(), QStringList({ "x", "y" }));
    // Only Text is named in the builder's "completions" option, so the Priority editor receives
    // nothing, not even an empty list.
    QVERIFY(!tabs()->widget(0)->findChild<WFilter*>("Priority")->property("completions").isValid());
}

void tst_StructuredFilterUi::slaveAnswerReachesItsTab()
{
    // Text's values depend on the filter text of SystemName; the slave function answers "<system> alarm".
    QStringList calls;
    m_project->addCtrlFunction("compl.ctl", "master", [&calls](const RecVar& args) -> Variable* {
        calls << QStringLiteral("master ") + QString::fromLatin1(args.getAt(0)->toText().c_str());
        auto* const map = new MappingVar;
        map->setAt(new TextVar(CharString("type")), new IntegerVar(2));
        // The list names the values on which the completions of Text depend, here SystemName
        // alone.
        auto* const list = new DynVar(TEXT_VAR);
        list->append(new TextVar(CharString("SystemName")));
        map->setAt(new TextVar(CharString("list")), list);
        return map;
    });
    m_project->addCtrlFunction("compl.ctl", "slave", [&calls](const RecVar& args) -> Variable* {
        // The second argument maps the ids named by the master function to their current filter
        // texts.
        const auto* const values = static_cast<const MappingVar*>(args.getAt(1));
        const QString system = QString::fromLatin1(values->getAt("SystemName")->toText().c_str());
        calls << QStringLiteral("slave ") + system;
        auto* const map = new MappingVar;
        auto* const list = new DynVar(TEXT_VAR);
        list->append(new TextVar(CharString((system + QStringLiteral(" alarm")).toLatin1())));
        map->setAt(new TextVar(CharString("list")), list);
        return map;
    });
    QVERIFY(makeEditor("Text,SystemName", QJsonObject { { "completions", "Text" } },
        QJsonObject {
            { "completerLib", "compl.ctl" }, { "masterCompleterFunc", "master" }, { "slaveCompleterFunc", "slave" } }));
    QString error;
    m_editor->displayFilter(makeFilter(&m_log, "+ | +"), StructuredFilterUi::UserFilter, error);
    // Handles everything that is pending, including calls that come up on the way, before the
    // calls are counted.
    while (Manager::dispatch(0) > 0) { }
    // Two tabs need completions for Text, but the master function is asked only once. The slave
    // function is not called while no system has been entered.
    QCOMPARE(calls, QStringList { "master Text" });

    QList<const WFilter*> texts;
    for (int i = 0; i < 2; ++i) {
        texts << tabs()->widget(i)->findChild<WFilter*>("Text");
        QCOMPARE(texts.last()->property("completions").toStringList(), QStringList());
    }
    auto* const system = tabs()->widget(1)->findChild<WFilter*>("SystemName");
    // Stands for the user typing a system in the second tab.
    emit system->filterTextChanged("SystemName", "System1");
    while (Manager::dispatch(0) > 0) { }
    // Only the slave function runs now; the answer of the master function is reused.
    QCOMPARE(calls, QStringList({ "master Text", "slave System1" }));
    QTRY_COMPARE(texts.at(1)->property("completions").toStringList(), QStringList { "System1 alarm" });
    // The other tab has its own SystemName, still empty, so a list for System1 would be wrong
    // there.
    QCOMPARE(texts.at(0)->property("completions").toStringList(), QStringList());
}

void tst_StructuredFilterUi::modifiedMarker_data()
{
    QTest::addColumn<bool>("mayApply");
    QTest::addColumn<QString>("applied");
    QTest::addColumn<bool>("shown");

    QTest::newRow("differs") << true << "+Text=b" << true;
    // The applied filter is a separate object with the same content, so the comparison has to go
    // by content.
    QTest::newRow("equal") << true << "+Text=a" << false;
    QTest::newRow("differs, may not apply") << false << "+Text=b" << false;
}

void tst_StructuredFilterUi::modifiedMarker()
{
    QFETCH(bool, mayApply);
    QFETCH(QString, applied);
    QFETCH(bool, shown);

    QVERIFY(makeEditor());
    // isVisible() below is false for every child of a window that is not shown, so without this
    // line the first row would fail.
    m_editor->show();
    QString error;
    m_editor->displayFilter(makeFilter(&m_log, "+Text=a"), StructuredFilterUi::UserFilter, error);
    m_editor->setMayApplySettings(mayApply);
    // The filter passed here is the applied one. It is compared with the displayed "+Text=a", and
    // the marker appears only if they differ and applying is permitted.
    m_editor->compareWithFilter(makeFilter(&m_log, applied), true);
    QCOMPARE(m_editor->findChild<QLabel*>("labelFilterModified")->isVisible(), shown);
}

QTEST_MAIN(tst_StructuredFilterUi)
#include "tst_StructuredFilterUi.moc"
