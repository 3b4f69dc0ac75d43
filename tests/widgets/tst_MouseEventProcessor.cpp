// Mouse input goes through the window, as the platform delivers it, so that QGuiApplication::mouseButtons() holds
// the buttons of a press.
#define QTEST_QPA_MOUSE_HANDLING

#include "ActionAccessOwner.h"
#include "AlarmTokens.h"
#include "AlarmsModel.h"
#include "AlarmsProxyModel.h"
#include "EwoActions.h"
#include "FakeAlarmSource.h"
#include "GroupingConfiguration.h"
#include "MenuDescription.h"
#include "ModelTesters.h"
#include "MouseEventDoneCb.h"
#include "MouseEventProcessor.h"
#include "MouseProcessorConfiguration.h"
#include "PropertyId.h"
#include "ProxyModelConfiguration.h"
#include "TestJson.h"
#include "TestLog.h"
#include "UserSettings.h"

#include <Controller.h>
#include <DynVar.h>
#include <IntegerVar.h>
#include <Manager.h>
#include <MappingVar.h>
#include <RecVar.h>
#include <SimCall.h>
#include <SimFaults.h>
#include <SimProject.h>
#include <SimProjectLoader.h>
#include <SimRuntime.h>
#include <TextVar.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QString Lib = QStringLiteral("mouse.ctl");
const QString Func = QStringLiteral("onMouse");

// Columns 0 Message (Text), 1 Prio (Priority), 2 System (SystemName), 3 Partner text, 4 Came text.
const QString tableColumns = QStringLiteral(R"({"columns": [
    {"id": "Text", "title": "Message"},
    {"id": "Priority", "title": "Prio"},
    {"id": "SystemName", "title": "System"},
    {"id": "Text", "title": "Partner text", "source": "partner"},
    {"id": "Text", "title": "Came text", "source": "came"}]})");

// What the project's CTRL function was asked and answers.
struct MouseScript
{
    // Makes the return value of a call. With an empty function the call returns null, which the
    // caller sees as no return value.
    std::function<Variable*()> answer;
    // One callText() line per executed call, in the order of execution.
    QStringList calls;
};
// The function registered in init() captures nothing and finds the script of the running test
// through this pointer. It is set before the function is registered and cleared in cleanup() after
// the last dispatch, so a call that is still queued finds a live script.
MouseScript* g_mouseScript = nullptr;

// A null variable gives "-", while a variable without a value gives its own, possibly empty text.
// A key missing from a mapping can so be told from a key with an invalid value, as in "Direction "
// for an alarm without a partner.
QString varText(const Variable* value)
{
    return value ? QString::fromLatin1(value->toText().c_str()) : QStringLiteral("-");
}

// "<n> args: type <t> button <b> column <id> | Text <alarm text> | Direction <partner direction>".
QString callText(const RecVar& args)
{
    // Gives null for a missing argument and for one of another type, so the cast happens only
    // after isA() has confirmed a mapping.
    const auto mappingAt = [&args](unsigned i) -> const MappingVar* {
        const Variable* item = args.getAt(i);
        return item && item->isA() == MAPPING_VAR ? static_cast<const MappingVar*>(item) : nullptr;
    };
    const MappingVar* event = mappingAt(0);
    const MappingVar* alarm = mappingAt(1);
    const MappingVar* partner = mappingAt(2);
    // A call of the wrong shape is returned as text instead of failing here. It lands in
    // MouseScript::calls, and the comparison in the test then prints the arguments that really
    // came.
    if (args.getNumberOfItems() != 3 || !event || !alarm || !partner)
        return QStringLiteral("not three mappings: ") + varText(&args);
    // The five texts go into a single arg() call, which replaces all markers in one pass. With
    // chained calls a "%1" inside an alarm text would be taken for a marker.
    return QStringLiteral("type %1 button %2 column %3 | Text %4 | Direction %5")
        .arg(varText(event->getAt("type")), varText(event->getAt("button")), varText(event->getAt("columnId")),
            varText(alarm->getAt("Text")), varText(partner->getAt("Direction")));
}

// Builds the answer that the done callback expects: a mapping whose "menu" entry is a JSON text,
// not a nested mapping, with the position in two integers beside it. The result is allocated with
// new and belongs to the caller; tests that run a callback by hand keep it in a unique_ptr.
Variable* menuAnswer(const QString& menu, int x, int y)
{
    auto* answer = new MappingVar;
    answer->setAt(new TextVar("menu"), new TextVar(CharString(menu.toUtf8())));
    answer->setAt(new TextVar("menuX"), new IntegerVar(x));
    answer->setAt(new TextVar("menuY"), new IntegerVar(y));
    return answer;
}

// Expected log lists are built with this where each event reports the same message, so a
// comparison checks the number of reports along with their text. Zero times gives an empty list.
QStringList repeated(int times, const QString& text)
{
    QStringList texts;
    for (int i = 0; i < times; ++i)
        texts << text;
    return texts;
}

// The grouped table: by Text, then by Priority, over the alarms of groupedAlarms. With the group column first,
// the tree is pump {0 {aw}, 3 {ac}, 5 {bc}}, valve {0 {cc}}.
const QString groupingRules = QStringLiteral(R"({"groupHeader": "Group", "groupingRules": [
    {"alarmPropId": "Text", "groupingRole": "display"},
    {"alarmPropId": "Priority", "groupingRole": "display"}]})");
// The number after a colon is the priority: ac has 3 and bc has 5, while aw and cc stay at 0. This
// puts the partners ac and aw into different groups, and the order of the groups differs from the
// order of the tokens.
const QString groupedAlarms = QStringLiteral("ac/pn:3 aw/pn bc/n:5 cc/nv");

// The label also serves as a search word: ctrlAnswer() looks for it in the debug log to see that
// an answer was parsed as a menu.
const QString pushMenu = QStringLiteral(R"([{"type": "push", "label": "Acknowledge", "value": 7}])");

// An alarm proxy that can also make an index beyond its columns.
class WideIndexProxy : public AlarmsProxyModel
{
public:
    using AlarmsProxyModel::AlarmsProxyModel;
    // createIndex() is protected in the Qt model class, so a subclass is needed to reach it. The
    // column is one past the last, for example 5 in the flat table with columns 0 to 4. The
    // internal pointer is taken from column 0 of the same top-level row, so the index still leads
    // to the alarm of that row.
    QModelIndex cellBeyondColumns(int row) const
    {
        return createIndex(row, columnCount(), index(row, 0).internalPointer());
    }
};

} // namespace

// A test usually calls makeTable(), then makeProcessor(), then feeds events either through the
// view with mouse() or straight into tableCellClicked(). The order matters, because
// makeProcessor() connects the processor to a view only if one exists by then. Events handled by
// the EWO are read from the tableMouseEvent signal at once; events sent to CTRL show up in
// m_script.calls after deliver() has run the dispatcher.
class tst_MouseEventProcessor : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs init() and cleanup() around each data row as well as around each test function,
    // so rows share no table, log or script.
    void init();
    void cleanup();

    void eventKinds_data();
    void eventKinds();
    void eventColumns_data();
    void eventColumns();
    void alarmMappings_data();
    void alarmMappings();
    void configChoosesTheWay_data();
    void configChoosesTheWay();
    void modelNotAlarmsProxy();
    void noCallWithoutNames_data();
    void noCallWithoutNames();
    void libraryCheckedInOncePerProcess();
    void failedCheckInRetried();
    void startFailureDropsCallback();
    void ctrlAnswer_data();
    void ctrlAnswer();
    void doneCallbackAnnouncesMenu();
    void demoLibraryAnswersWithMenu();
    void dataRole_data();
    void dataRole();
    void groupNodeMenu_data();
    void groupNodeMenu();

private:
    // The proxy over alarms ac (partner aw), aw, bc (no partner) of Sys1 and its shown view; grouped, the outer proxy
    // of the grouping chain over groupedAlarms.
    void makeTable(bool grouped = false);
    // Without a configuration object the events go to the signal.
    std::unique_ptr<MouseEventProcessor> makeProcessor(
        const QJsonObject& config = QJsonObject { { "processByEwo", true } }, bool configure = true);
    // The cell of an alarm, anywhere in the tree.
    QModelIndex cell(const QString& alarm, int column, const QModelIndex& parent = QModelIndex()) const;
    // The cell of a group row, by the group values on its path: "pump/5".
    QModelIndex groupCell(const QString& path, int column) const;
    // Each group row's path with "+" when the view shows it expanded: "+pump +pump/0 ...".
    QString groupRowsText(const QModelIndex& parent = QModelIndex(), const QString& path = QString()) const;
    // Steps "pL", "rL", "dL" (press, release, double click with L, R or M) at the cell's centre.
    void mouse(const QString& steps, const QModelIndex& index);
    // Dispatches until nothing more is reported, so that work queued by one round, such as the
    // answer to a call, is handled too. Tests run it before they look at m_script.calls or at
    // messages about a CTRL answer.
    void deliver()
    {
        while (Manager::dispatch(0) > 0) { }
    }
    // Event maps as "type:button".
    static QString eventsText(const QSignalSpy& spy);
    // Watches for the next popup: notes its entries ("text", "(text)" when disabled) and chooses the entry with that
    // data when it is enabled, or closes the popup.
    void answerPopup(const QString& choose);

    // Declared first and therefore destroyed last, since the objects below are given its address.
    TestLog m_log;
    MouseScript m_script;
    // Handed to the processors; groupNodeMenu() sets the states of the expand and collapse actions
    // here before the menu opens.
    QScopedPointer<ActionAccessOwner> m_actions;
    QScopedPointer<AlarmTokens> m_alarms;
    // Has to be in place before makeTable(), which feeds its alarms through
    // FakeAlarmSource::last().
    QScopedPointer<FakeAlarmSource::Install> m_fakes;
    // Declared before the view that shows it, so the view is destroyed first; cleanup() keeps the
    // same order.
    std::unique_ptr<WideIndexProxy> m_proxy;
    std::unique_ptr<QTreeView> m_view;
    // A QPointer turns null when its timer is deleted. A test may therefore delete the watch
    // itself, and the next answerPopup() can delete through the same pointer again without harm.
    QPointer<QTimer> m_popupWatch;
    // Written by the timer of answerPopup() and read by the test once the mouse steps are over.
    // m_popupSeen distinguishes a popup without entries from no popup at all.
    QStringList m_popupEntries;
    bool m_popupSeen = false;
};

// Builds the surroundings of one test, but neither table nor processor, as the tests need
// different ones. The script comes first because the registered function refers to it, and the
// project is installed before it is modified.
void tst_MouseEventProcessor::init()
{
    m_script = MouseScript();
    m_script.answer = []() { return menuAnswer(pushMenu, 10, 20); };
    g_mouseScript = &m_script;
    SimRuntime::instance().reset();
    QString error;
    QVERIFY2(AlarmTokens::installProject(&error), qPrintable(error));
    // The function is added to the project that installProject() has just put in place; done
    // earlier, it would go into a project that is then replaced.
    SimRuntime::instance().modifyProject([](SimProject& project) {
        project.ctrlLibraries[Lib].insert(Func, SimCtrlFunction { [](const RecVar& args) -> Variable* {
            // The call is noted before an answer is made, so it counts even when the answer is
            // null.
            g_mouseScript->calls << callText(args);
            return g_mouseScript->answer ? g_mouseScript->answer() : nullptr;
        } });
    });
    m_actions.reset(new ActionAccessOwner());
    // Many tests compare the complete list of critical messages. Whatever the previous test or the
    // set-up has logged so far must not be in it.
    m_log.clear();
    m_alarms.reset(new AlarmTokens(&m_log));
    m_fakes.reset(new FakeAlarmSource::Install());
    // Two different coordinates away from the origin, so that the cursor does not start where
    // swapped or unset values of screenX and screenY would look right.
    QCursor::setPos(QPoint(321, 123));
}

// Takes things down against the order of their creation: the view goes before the proxy it shows.
// What is still queued is dispatched while the script can be reached, and only then are the
// runtime reset and the pointer cleared.
void tst_MouseEventProcessor::cleanup()
{
    m_view.reset();
    m_proxy.reset();
    m_fakes.reset();
    deliver();
    SimRuntime::instance().reset();
    g_mouseScript = nullptr;
}

// A failing QVERIFY or QCOMPARE in here leaves this helper, not the test that called it. The test
// then carries on with whatever has been built, so the first reported failure is the one to look
// at.
void tst_MouseEventProcessor::makeTable(bool grouped)
{
    ProxyModelConfiguration config(&m_log);
    QVERIFY(config.parse({ QStringLiteral("<root>") }, QJsonDocument::fromJson(tableColumns.toUtf8()).object()));
    m_proxy.reset(new WideIndexProxy(config, nullptr));
    // In the flat case the model testers are attached before any alarm arrives, so they watch the
    // rows being inserted. In the grouped case the chain of models does not exist yet and the
    // testers follow once it is built.
    if (!grouped)
        attachModelTesters(m_proxy.get());
    QVERIFY(m_proxy->connectToSystem(QStringLiteral("Sys1")));
    // The alarms are sent after the proxy has connected to Sys1, the same system name that the
    // batch is sent for.
    FakeAlarmSource::last()->updateAlarms(
        QStringLiteral("Sys1"), m_alarms->batch(grouped ? groupedAlarms : QStringLiteral("ac/pn aw/pn bc/n")));
    if (grouped) {
        UserSettings settings(&m_log);
        GroupingConfiguration rules(&m_log, QString());
        QVERIFY2(
            rules.parse({ QStringLiteral("<root>") }, TestJson::fromText(groupingRules)), qPrintable(rules.getError()));
        settings.setGroupingConfiguration(rules);
        QString error;
        // The grouping is switched on while the alarms are already there, so the tree is built
        // from existing rows and not from arriving ones.
        QVERIFY2(m_proxy->applyUserSettings(settings, error), qPrintable(error));
        QVERIFY(m_proxy->isTreeModel());
        // No row carries a "+" because there is no view yet; groupRowsText() allows for that.
        // Checking the tree here makes a wrong grouping show up before any mouse event is blamed
        // for it.
        QCOMPARE(groupRowsText(), QStringLiteral("pump pump/0 pump/3 pump/5 valve valve/0"));
        // The five configured columns and the group column in front of them. Each configured
        // column therefore sits one further right than in the flat table: Prio is column 1 there
        // and column 2 here.
        QCOMPARE(m_proxy->columnCount(), 6);
        // On every model of the chain.
        attachModelTesters(m_proxy.get());
    } else {
        QCOMPARE(m_proxy->rowCount(), 3);
        QCOMPARE(m_proxy->columnCount(), 5);
    }

    m_view.reset(new QTreeView());
    m_view->setRootIsDecorated(grouped);
    // A double click must reach the processor as a mouse event and must not start editing the
    // cell.
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setModel(m_proxy.get());
    m_view->resize(800, 200);
    m_view->show();
    // Mouse input is delivered through the window, so the view has to be on screen before a test
    // aims at a cell.
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
}

// The processor has no QObject parent and lives as long as the returned pointer. With configure
// set to false, config is ignored and setConfig() is not called at all, which is the state before
// any configuration. Without a view the processor stays unconnected, which is enough for
// dataRole().
std::unique_ptr<MouseEventProcessor> tst_MouseEventProcessor::makeProcessor(const QJsonObject& config, bool configure)
{
    auto processor = std::make_unique<MouseEventProcessor>(&m_log, m_actions.data(), nullptr);
    if (configure) {
        MouseProcessorConfiguration parsed(&m_log);
        parsed.parse({ QStringLiteral("MouseProcessor") }, config);
        processor->setConfig(parsed);
    }
    if (m_view)
        processor->connectToTable(m_view.get());
    return processor;
}

// Searches depth first and returns the cell in the wanted column, or an invalid index if the alarm
// is not in the table. For bc in the grouped table it enters pump, passes the groups 0 and 3 and
// finds bc in the third group, at the row path 0, 2, 0.
QModelIndex tst_MouseEventProcessor::cell(const QString& alarm, int column, const QModelIndex& parent) const
{
    for (int row = 0; row < m_proxy->rowCount(parent); ++row) {
        const QModelIndex index = m_proxy->index(row, column, parent);
        const QSharedPointer<AlarmInstance> shown = m_proxy->getAlarmAtRow(index);
        if (shown && m_alarms->name(shown) == alarm)
            return index;
        // A row without an alarm is a group row and is searched further. The descent starts from
        // its column 0, since the children of a tree row hang below its first column; asking below
        // another column would find no rows.
        const QModelIndex below = shown ? QModelIndex() : cell(alarm, column, index.siblingAtColumn(0));
        if (below.isValid())
            return below;
    }
    return QModelIndex();
}

// Walks down one level for each part of the path. For "pump/5" it looks for pump among the
// top-level rows and then for 5 among the rows below it. An unknown part gives an invalid index,
// which the tests check before they use the cell.
QModelIndex tst_MouseEventProcessor::groupCell(const QString& path, int column) const
{
    QModelIndex group;
    for (const QString& value : path.split(QLatin1Char('/'))) {
        QModelIndex found;
        for (int row = 0; row < m_proxy->rowCount(group) && !found.isValid(); ++row) {
            const QModelIndex index = m_proxy->index(row, 0, group);
            // Alarm rows are left out, so an alarm whose group column happened to show the same
            // text could not be taken for the group.
            if (!m_proxy->getAlarmAtRow(index) && index.data(Qt::EditRole).toString() == value)
                found = index;
        }
        if (!found.isValid())
            return QModelIndex();
        group = found;
    }
    // The wanted column is applied at the very end, because every step down needs the index of
    // column 0.
    return group.siblingAtColumn(column);
}

// Lists each group row before the rows below it and leaves out the alarms. A fully expanded pump
// branch reads "+pump +pump/0 +pump/3 +pump/5", so one text comparison covers both the shape of
// the tree and its expansion.
QString tst_MouseEventProcessor::groupRowsText(const QModelIndex& parent, const QString& path) const
{
    QStringList rows;
    for (int row = 0; row < m_proxy->rowCount(parent); ++row) {
        const QModelIndex index = m_proxy->index(row, 0, parent);
        if (m_proxy->getAlarmAtRow(index))
            continue;
        const QString own
            = (path.isEmpty() ? QString() : path + QLatin1Char('/')) + index.data(Qt::EditRole).toString();
        // The mark goes in front of the complete path and is not handed down: the recursion gets
        // the path without it. Otherwise a child of an expanded row would read "+pump/0" even when
        // it is collapsed itself.
        rows << (m_view && m_view->isExpanded(index) ? QLatin1Char('+') + own : own);
        const QString below = groupRowsText(index, own);
        if (!below.isEmpty())
            rows << below;
    }
    return rows.join(QLatin1Char(' '));
}

// Sends the steps in the given order and does not add missing releases, so "pL pR rR rL" holds
// both buttons for a while. The cell has to be visible: a row below a collapsed parent has no
// rectangle to aim at, so the tree must be expanded first for such a cell.
void tst_MouseEventProcessor::mouse(const QString& steps, const QModelIndex& index)
{
    // Taken once, before the first step, so that all steps hit the same point even if an event
    // changes the layout.
    const QPoint pos = m_view->visualRect(index).center();
    for (const QString& step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const Qt::MouseButton button = step.at(1) == QLatin1Char('L')
            ? Qt::LeftButton
            : (step.at(1) == QLatin1Char('R') ? Qt::RightButton : Qt::MiddleButton);
        // Any letter other than p and r means a double click. That single step brings its own
        // presses and releases, so "dL" needs no "pL" or "rL" around it.
        if (step.at(0) == QLatin1Char('p'))
            QTest::mousePress(m_view->viewport(), button, {}, pos);
        else if (step.at(0) == QLatin1Char('r'))
            QTest::mouseRelease(m_view->viewport(), button, {}, pos);
        else
            QTest::mouseDClick(m_view->viewport(), button, {}, pos);
    }
}

// The signal carries a list whose first element is the event map. Type 0 is a press, 1 a click and
// 2 a double click; the button is the sum of the Qt button values, so left and right held together
// read "0:3". An event without a map would read "0:0".
QString tst_MouseEventProcessor::eventsText(const QSignalSpy& spy)
{
    QStringList texts;
    for (const QList<QVariant>& emitted : spy) {
        const QVariantMap event = emitted.first().toList().value(0).toMap();
        texts << QStringLiteral("%1:%2").arg(event.value("type").toInt()).arg(event.value("button").toInt());
    }
    return texts.join(QLatin1Char(' '));
}

// Has to be called before the mouse step. The menu keeps control while it is open, and the line
// after mouse() is reached only when it has closed, so the answer must come from a timer that
// fires in the meantime.
void tst_MouseEventProcessor::answerPopup(const QString& choose)
{
    m_popupEntries.clear();
    m_popupSeen = false;
    // A watch left over from an earlier call would otherwise go on running and could answer the
    // next popup with the old choice.
    delete m_popupWatch;
    m_popupWatch = new QTimer(this);
    m_popupWatch->setInterval(10);
    connect(m_popupWatch, &QTimer::timeout, this, [this, choose]() {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Without an open menu the timer simply fires again 10 ms later. The second condition
        // keeps one watch from answering two popups.
        if (!menu || m_popupSeen)
            return;
        // Stopped before any key is sent, because the key clicks below process events and could
        // let the timer fire again inside this handler.
        m_popupWatch->stop();
        m_popupSeen = true;
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            m_popupEntries << (action->isEnabled() ? action->text() : QStringLiteral("(%1)").arg(action->text()));
            // A disabled entry is noted but not chosen, even if its data matches. The popup is
            // then closed with Escape, which is how the "expand disabled" row ends with an
            // unchanged tree.
            if (!choose.isEmpty() && action->data().toString() == choose && action->isEnabled())
                chosen = action;
        }
        if (chosen) {
            // Return triggers the active entry, so the entry has to be made active first.
            menu->setActiveAction(chosen);
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            QTest::keyClick(menu, Qt::Key_Escape);
        }
    });
    m_popupWatch->start();
}

// ---- the event mapping ----

// Each kind of mouse input on a cell, with the buttons held at a press; on a grouping node nothing is sent but the
// right press on its tree column (groupNodeMenu).
void tst_MouseEventProcessor::eventKinds_data()
{
    QTest::addColumn<bool>("grouped");
    QTest::addColumn<QString>("target"); // the alarm "bc", or a group row by its path "/pump/5"
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("events");
    QTest::addColumn<QVariantList>("row"); // of the events sent

    // The flat table holds ac, aw and bc in this order, so bc is row 2, and the path has one
    // element as there are no parents.
    const QVariantList flatRow { 2 };
    // The press is sent at once and the click follows with the release, which gives two events for
    // "pL rL".
    QTest::newRow("left click") << false << "bc"
                                << "pL rL" << 1 << "0:1 1:1" << flatRow;
    // Buttons other than the left one produce a press event but no click, so the release adds
    // nothing.
    QTest::newRow("right press on the tree column of an alarm") << false << "bc"
                                                                << "pR rR" << 0 << "0:2" << flatRow;
    QTest::newRow("middle press") << false << "bc"
                                  << "pM rM" << 2 << "0:4" << flatRow;
    // The second press reports both held buttons, 1 + 2 = 3. Releasing the right button sends
    // nothing; releasing the left one completes the click.
    QTest::newRow("left and right held together") << false << "bc"
                                                  << "pL pR rR rL" << 1 << "0:1 0:3 1:1" << flatRow;
    // The second press of a double click reaches the view as the double click only.
    QTest::newRow("double click") << false << "bc"
                                  << "dL" << 1 << "0:1 1:1 2:1" << flatRow;

    // Under two grouping levels: the group rows first, top level first.
    const QVariantList groupedRow { 0, 2, 0 };
    // The row path of bc is pump (0), its third group 5 (2) and the first row in that group (0).
    // Column 2 is the same Prio column that the flat table has as column 1.
    QTest::newRow("grouped: left click") << true << "bc"
                                         << "pL rL" << 2 << "0:1 1:1" << groupedRow;
    QTest::newRow("grouped: right press on the group column of an alarm") << true << "bc"
                                                                          << "pR rR" << 0 << "0:2" << groupedRow;
    QTest::newRow("grouped: double click") << true << "bc"
                                           << "dL" << 1 << "0:1 1:1 2:1" << groupedRow;
    // With no events expected, the loop over the events in eventKinds() does not run and the empty
    // row path is not compared with anything.
    QTest::newRow("grouped: right press on another column of a node") << true << "/pump/5"
                                                                      << "pR rR" << 1 << "" << QVariantList();
    QTest::newRow("grouped: left press and click on the tree column of a node") << true << "/pump/5"
                                                                                << "pL rL" << 0 << "" << QVariantList();
    QTest::newRow("grouped: left press and click on another column of a top-level node")
        << true << "/valve"
        << "pL rL" << 3 << "" << QVariantList();
    // The left button is already down when the right one is pressed. Neither an event nor the menu
    // of the node may result.
    QTest::newRow("grouped: left and right held on the tree column of a node")
        << true << "/pump"
        << "pL pR rR rL" << 0 << "" << QVariantList();
}

void tst_MouseEventProcessor::eventKinds()
{
    QFETCH(bool, grouped);
    QFETCH(QString, target);
    QFETCH(QString, steps);
    QFETCH(int, column);
    QFETCH(QString, events);
    QFETCH(QVariantList, row);

    makeTable(grouped);
    // A leading slash marks the path of a group row and is cut off; any other target is the name
    // of an alarm. The index is taken from the proxy, so expanding the view afterwards does not
    // invalidate it.
    const QModelIndex index
        = target.startsWith(QLatin1Char('/')) ? groupCell(target.mid(1), column) : cell(target, column);
    QVERIFY(index.isValid());
    if (grouped)
        m_view->expandAll();
    // The expansion before the mouse input, compared again at the end: clicks on a node must not
    // fold or unfold it.
    const QString nodes = grouped ? groupRowsText() : QString();
    const auto processor = makeProcessor();
    QSignalSpy spy(processor.get(), &MouseEventProcessor::tableMouseEvent);
    answerPopup(QString()); // a menu that should not open would otherwise wait for ever
    mouse(steps, index);
    delete m_popupWatch;

    QCOMPARE(eventsText(spy), events);
    QVERIFY(!m_popupSeen);
    QCOMPARE(grouped ? groupRowsText() : QString(), nodes);
    for (const QList<QVariant>& emitted : spy) {
        const QVariantList args = emitted.first().toList();
        // The event, the alarm and its partner, in this order.
        QCOMPARE(args.size(), 3);
        const QVariantMap event = args.at(0).toMap();
        QCOMPARE(event.value("row").toList(), row);
        QCOMPARE(event.value("screenX").toInt(), QCursor::pos().x());
        QCOMPARE(event.value("screenY").toInt(), QCursor::pos().y());
        // All alarms used as targets here have the text pump, so one value serves every row with
        // events.
        QCOMPARE(args.at(1).toMap().value(PropertyId::Text).toString(), QStringLiteral("pump"));
    }
    QVERIFY(m_log.textsOfSeverity(MsgLoggerEnums::Critical).isEmpty());
}

// The column of the event in the proxy's column list with the group column first (none in a flat table).
void tst_MouseEventProcessor::eventColumns_data()
{
    QTest::addColumn<bool>("grouped");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("beyond");
    // 0 stands for the alarm itself, 1 for its partner and 2 for the came side, matching the
    // "source" entries of tableColumns.
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QVariantList>("row"); // of the alarm aw

    const QVariantList flatRow { 1 };
    QTest::newRow("message") << false << 0 << false << 0 << "Text" << flatRow;
    QTest::newRow("system") << false << 2 << false << 0 << "SystemName" << flatRow;
    QTest::newRow("partner side") << false << 3 << false << 1 << "Text" << flatRow;
    QTest::newRow("came side") << false << 4 << false << 2 << "Text" << flatRow;
    // The flat table has the columns 0 to 4, so 5 is the first one outside. The event is still
    // sent, with source 0 and an empty id.
    QTest::newRow("beyond the column list") << false << 5 << true << 0 << "" << flatRow;

    // The alarm aw is second in the flat table, but its priority 0 puts it into the first group
    // below pump, so each step of its path is 0.
    const QVariantList groupedRow { 0, 0, 0 };
    // The group column belongs to no configured column and so reports the same values as a column
    // outside the list: source 0 and an empty id.
    QTest::newRow("grouped: the group column") << true << 0 << false << 0 << "" << groupedRow;
    QTest::newRow("grouped: message") << true << 1 << false << 0 << "Text" << groupedRow;
    QTest::newRow("grouped: system") << true << 3 << false << 0 << "SystemName" << groupedRow;
    QTest::newRow("grouped: partner side") << true << 4 << false << 1 << "Text" << groupedRow;
    QTest::newRow("grouped: came side") << true << 5 << false << 2 << "Text" << groupedRow;
}

// The cell is handed straight to tableCellClicked(), since no mouse position can hit a column that
// does not exist.
void tst_MouseEventProcessor::eventColumns()
{
    QFETCH(bool, grouped);
    QFETCH(int, column);
    QFETCH(bool, beyond);
    QFETCH(int, source);
    QFETCH(QString, id);
    QFETCH(QVariantList, row);

    makeTable(grouped);
    const auto processor = makeProcessor();
    const QModelIndex index = cell(QStringLiteral("aw"), 0);
    QVERIFY(index.isValid());
    // No view index lies beyond the columns of a flat table: the proxy makes one, whose row still has its alarm.
    const QModelIndex clicked = beyond ? m_proxy->cellBeyondColumns(index.row()) : index.siblingAtColumn(column);
    QSignalSpy spy(processor.get(), &MouseEventProcessor::tableMouseEvent);
    processor->tableCellClicked(clicked);
    QCOMPARE(spy.size(), 1);
    const QVariantMap event = spy.first().first().toList().first().toMap();
    // The types are checked before the values because a missing entry would also convert to 0 or
    // to an empty text, the very values that some rows expect.
    QCOMPARE(event.value("columnSource").type(), QVariant::Int);
    QCOMPARE(event.value("columnSource").toInt(), source);
    QCOMPARE(event.value("columnId").type(), QVariant::String);
    QCOMPARE(event.value("columnId").toString(), id);
    QCOMPARE(event.value("row").toList(), row);
    // QVariantMap returns its keys sorted, so the expected names must be listed alphabetically.
    QCOMPARE(event.keys(), (QStringList { "button", "columnId", "columnSource", "row", "screenX", "screenY", "type" }));
}

// The alarm and partner mappings in both roles: raw values, display texts for invalid raw values, and a partner
// mapping of invalid values when there is no partner.
void tst_MouseEventProcessor::alarmMappings_data()
{
    QTest::addColumn<bool>("grouped");
    QTest::addColumn<QString>("alarm");
    QTest::addColumn<int>("role");
    // Text, Direction, Priority, AlarmTime ("<time>": the alarm's own in that role)
    QTest::addColumn<QVariantList>("alarmValues");
    QTest::addColumn<QVariantList>("partnerValues");

    // An invalid value: the key is expected in the mapping, but without content.
    const QVariant none;
    // The alarm ac has Direction true and its partner aw has false, so a swap of the two mappings
    // would be noticed although their texts and priorities are equal.
    QTest::newRow("raw values") << false << "ac" << int(Qt::EditRole) << QVariantList { "pump", true, 0, "<time>" }
                                << QVariantList { "pump", false, 0, "<time>" };
    QTest::newRow("display texts") << false << "ac" << int(Qt::DisplayRole)
                                   << QVariantList { "pump", none, 0, "<time>" }
                                   << QVariantList { "pump", none, 0, "<time>" };
    QTest::newRow("no partner, raw") << false << "bc" << int(Qt::EditRole) << QVariantList { "pump", true, 0, "<time>" }
                                     << QVariantList { none, none, none, none };
    QTest::newRow("no partner, display") << false << "bc" << int(Qt::DisplayRole)
                                         << QVariantList { "pump", none, 0, "<time>" }
                                         << QVariantList { none, none, none, none };
    // The partner sits in another group.
    QTest::newRow("grouped: raw values") << true << "ac" << int(Qt::EditRole)
                                         << QVariantList { "pump", true, 3, "<time>" }
                                         << QVariantList { "pump", false, 0, "<time>" };
}

void tst_MouseEventProcessor::alarmMappings()
{
    QFETCH(bool, grouped);
    QFETCH(QString, alarm);
    QFETCH(int, role);
    QFETCH(QVariantList, alarmValues);
    QFETCH(QVariantList, partnerValues);

    makeTable(grouped);
    const auto processor = makeProcessor();
    processor->setAlarmDataRole(Qt::ItemDataRole(role));
    QSignalSpy spy(processor.get(), &MouseEventProcessor::tableMouseEvent);
    processor->tableCellClicked(cell(alarm, 1));
    QCOMPARE(spy.size(), 1);
    const QVariantList args = spy.first().first().toList();
    QCOMPARE(args.size(), 3);

    // The expected keys are worked out from the properties the proxy knows, without the old-side
    // ones. Sorting and removing duplicates brings them into the form in which QVariantMap returns
    // its keys.
    QStringList ids;
    for (const AlarmProp& property : m_proxy->getAlarmProperties()) {
        if (!property.isOld())
            ids << property.getPropertyId();
    }
    ids.sort();
    ids.removeDuplicates();
    const QStringList checked { PropertyId::Text, PropertyId::Direction, PropertyId::Priority, PropertyId::AlarmTime };
    const QSharedPointer<AlarmInstance> shown = m_proxy->getAlarmAtRow(cell(alarm, 0));
    // Null for bc, which has no partner. In those rows no partner value is "<time>", so the null
    // owner is not asked for its time below.
    const QSharedPointer<AlarmInstance> partner = m_proxy->getAlarmByIdent(shown->getPartnerId());
    // Element 0 of the arguments is the event; 1 is the alarm mapping and 2 the partner mapping.
    for (int side = 1; side <= 2; ++side) {
        const QVariantMap values = args.at(side).toMap();
        QCOMPARE(values.keys(), ids);
        const QVariantList& expected = side == 1 ? alarmValues : partnerValues;
        const QSharedPointer<AlarmInstance>& owner = side == 1 ? shown : partner;
        for (int i = 0; i < checked.size(); ++i) {
            QVariant wanted = expected.at(i);
            // The alarm time as the alarm answers it in that role: a QDateTime raw, a text for display.
            if (wanted.type() == QVariant::String && wanted.toString().startsWith(QLatin1Char('<'))) {
                wanted = owner->getProperty(PropertyId::AlarmTime, Qt::ItemDataRole(role), false);
                QCOMPARE(wanted.type(), role == Qt::EditRole ? QVariant::DateTime : QVariant::String);
            }
            // The type is compared first because comparing two QVariants may convert between
            // types, and a priority 0 could then pass for a Direction of false.
            QCOMPARE(values.value(checked.at(i)).userType(), wanted.userType());
            QCOMPARE(values.value(checked.at(i)), wanted);
        }
        if (!partner && side == 2) {
            // Without a partner every key must be invalid, not just the four that were compared
            // above.
            for (const QVariant& value : values)
                QVERIFY(!value.isValid());
        }
    }
}

// ---- where events go ----

void tst_MouseEventProcessor::configChoosesTheWay_data()
{
    QTest::addColumn<bool>("configure");
    QTest::addColumn<bool>("byEwo");
    // The columns announced and calls count per event. The test multiplies them by 3, as a double
    // click produces a press, a click and a double click event.
    QTest::addColumn<int>("announced");
    QTest::addColumn<int>("calls");

    // byEwo has no effect in this row, as the configuration is not handed to the processor.
    QTest::newRow("before any configuration") << false << false << 1 << 0;
    QTest::newRow("by the EWO") << true << true << 1 << 0;
    QTest::newRow("by CTRL") << true << false << 0 << 1;
}

void tst_MouseEventProcessor::configChoosesTheWay()
{
    QFETCH(bool, configure);
    QFETCH(bool, byEwo);
    QFETCH(int, announced);
    QFETCH(int, calls);

    makeTable();
    const auto processor
        = makeProcessor(QJsonObject { { "processByEwo", byEwo }, { "ctrlLib", Lib }, { "ctrlFunc", Func } }, configure);
    QSignalSpy spy(processor.get(), &MouseEventProcessor::tableMouseEvent);
    mouse(QStringLiteral("dL"), cell(QStringLiteral("ac"), 0));
    deliver();

    QCOMPARE(spy.size(), 3 * announced);
    QCOMPARE(m_script.calls.size(), 3 * calls);
    if (calls) {
        // The last of the three calls is the double click, type 2. The cell lies in column 0,
        // whose id is Text, and Direction FALSE comes from the partner aw.
        QCOMPARE(m_script.calls.last(), QStringLiteral("type 2 button 1 column Text | Text pump | Direction FALSE"));
    }
}

void tst_MouseEventProcessor::modelNotAlarmsProxy()
{
    QStandardItemModel model(2, 2);
    attachModelTesters(&model);
    m_view.reset(new QTreeView());
    m_view->setModel(&model);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    const auto processor = makeProcessor(QJsonObject { { "processByEwo", true } });
    QSignalSpy spy(processor.get(), &MouseEventProcessor::tableMouseEvent);

    mouse(QStringLiteral("pL rL"), model.index(1, 0));
    mouse(QStringLiteral("pR rR"), model.index(1, 0));
    QCOMPARE(spy.size(), 0);
    // One message per event: the left press, the left click and the right press. The right release
    // produces no event and so no message.
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Critical), repeated(3, "Table model is not AlarmsProxyModel"));
    // The model is a local object, so the view that shows it goes first.
    m_view.reset();
}

void tst_MouseEventProcessor::noCallWithoutNames_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("message");

    QTest::newRow("no library") << "" << Func << "Empty CTRL library for MouseEventProcessor";
    QTest::newRow("no function") << Lib << ""
                                 << "Empty event CTRL function for MouseEventProcessor";
    // The library name is looked at first, so with both names empty the missing function is not
    // reported as well.
    QTest::newRow("neither") << ""
                             << ""
                             << "Empty CTRL library for MouseEventProcessor";
}

void tst_MouseEventProcessor::noCallWithoutNames()
{
    QFETCH(QString, library);
    QFETCH(QString, function);
    QFETCH(QString, message);

    makeTable();
    // The configuration has no "processByEwo" entry, and the events then take the CTRL way. The
    // signal must stay silent even though no call can be made.
    const auto processor = makeProcessor(QJsonObject { { "ctrlLib", library }, { "ctrlFunc", function } });
    QSignalSpy spy(processor.get(), &MouseEventProcessor::tableMouseEvent);
    processor->tableCellClicked(cell(QStringLiteral("ac"), 0));
    processor->tableCellClicked(cell(QStringLiteral("bc"), 0));
    deliver();

    QCOMPARE(m_script.calls, QStringList());
    QCOMPARE(spy.size(), 0);
    // The message comes once for each of the two events, not just for the first.
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Critical), repeated(2, message));
}

// ---- the CTRL library ----

// A library is checked in once for all processors; the record goes with the last of them. Whether a processor checks
// in is seen through check-ins that the platform refuses.
void tst_MouseEventProcessor::libraryCheckedInOncePerProcess()
{
    makeTable();
    const QJsonObject config { { "ctrlLib", Lib }, { "ctrlFunc", Func } };
    auto first = makeProcessor(config);
    auto second = makeProcessor(config);
    first->tableCellClicked(cell(QStringLiteral("ac"), 0));
    // The library is already checked in by the first processor. The refusal can hit the second one
    // only if it tries a check-in of its own, so two calls without a critical message prove that
    // it does not.
    SimRuntime::instance().faults().refuse(SimCall::CheckIn, Lib);
    second->tableCellClicked(cell(QStringLiteral("bc"), 0));
    deliver();
    QCOMPARE(m_script.calls.size(), 2);
    QVERIFY(m_log.textsOfSeverity(MsgLoggerEnums::Critical).isEmpty());

    // With the first processor gone, the second still keeps the record of the check-in, so its
    // next event gets through as the third call.
    first.reset();
    second->tableCellClicked(cell(QStringLiteral("bc"), 0));
    deliver();
    QCOMPARE(m_script.calls.size(), 3);

    // Now the last user is gone and the record with it. The third processor has to check in again
    // and runs into the refusal set further up, which was still waiting: the count stays at 3 and
    // one message appears.
    second.reset();
    const auto third = makeProcessor(config);
    third->tableCellClicked(cell(QStringLiteral("bc"), 0));
    deliver();
    QCOMPARE(m_script.calls.size(), 3);
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Critical),
        QStringList { "Failed to check in script, returned value -1, script: #uses \"mouse.ctl\"" });
}

void tst_MouseEventProcessor::failedCheckInRetried()
{
    makeTable();
    const auto processor = makeProcessor(QJsonObject { { "ctrlLib", Lib }, { "ctrlFunc", Func } });
    // Two check-ins are refused and three events follow. The first two each log a failure and are
    // lost; the third checks in successfully and makes the single call.
    SimRuntime::instance().faults().refuse(SimCall::CheckIn, Lib, 2);
    for (int event = 0; event < 3; ++event)
        processor->tableCellClicked(cell(QStringLiteral("ac"), 0));
    deliver();

    QCOMPARE(m_script.calls.size(), 1);
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Critical),
        repeated(2, "Failed to check in script, returned value -1, script: #uses \"mouse.ctl\""));
}

// The refused call's callback is deleted by the processor: LeakSanitizer (on in the test runs) reports it otherwise.
void tst_MouseEventProcessor::startFailureDropsCallback()
{
    makeTable();
    const auto processor = makeProcessor(QJsonObject { { "ctrlLib", Lib }, { "ctrlFunc", Func } });
    // The refusal is tied to the function name and lasts for one start. The library is checked in
    // as usual, the first event fails when its function is started, and the second one goes
    // through.
    SimRuntime::instance().faults().refuse(SimCall::StartFunc, Func, 1);
    processor->tableCellClicked(cell(QStringLiteral("ac"), 0));
    processor->tableCellClicked(cell(QStringLiteral("ac"), 0));
    deliver();

    QCOMPARE(m_script.calls.size(), 1);
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Critical),
        QStringList { "call of function onMouse in library mouse.ctl failed" });
}

void tst_MouseEventProcessor::ctrlAnswer_data()
{
    QTest::addColumn<QString>("answer"); // "menu", "none", "text"
    QTest::addColumn<QString>("critical");

    QTest::newRow("a menu") << "menu"
                            << "";
    QTest::newRow("no return value") << "none"
                                     << "No return value from CTRL function onMouse";
    QTest::newRow("a text") << "text"
                            << "The value returned by CTRL function onMouse is TextVar, expected type is MappingVar";
}

void tst_MouseEventProcessor::ctrlAnswer()
{
    QFETCH(QString, answer);
    QFETCH(QString, critical);

    // The lambda is kept in m_script and runs later, during deliver(), so it holds its own copy of
    // the answer name.
    m_script.answer = [answer]() -> Variable* {
        if (answer == QLatin1String("menu"))
            return menuAnswer(pushMenu, 10, 20);
        if (answer == QLatin1String("text"))
            return new TextVar("menu");
        return nullptr;
    };
    makeTable();
    const auto processor = makeProcessor(QJsonObject { { "ctrlLib", Lib }, { "ctrlFunc", Func } });
    processor->tableCellClicked(cell(QStringLiteral("ac"), 0));
    processor->tableCellClicked(cell(QStringLiteral("bc"), 0));
    deliver();

    // Both calls are made whatever the answer is. bc has no partner, so the text after its last
    // "Direction " is empty.
    QCOMPARE(m_script.calls,
        (QStringList { "type 1 button 1 column Text | Text pump | Direction FALSE",
            "type 1 button 1 column Text | Text pump | Direction " }));
    QCOMPARE(
        m_log.textsOfSeverity(MsgLoggerEnums::Critical), critical.isEmpty() ? QStringList() : repeated(2, critical));
    // A menu answer was parsed: its text is logged for debugging.
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Debug).filter(QStringLiteral("Acknowledge")).size(),
        critical.isEmpty() ? 2 : 0);
}

// Runs the callback by hand, without the runtime, to follow its way from an answer to the
// menuRequested signal.
void tst_MouseEventProcessor::doneCallbackAnnouncesMenu()
{
    const QVariantList args { QVariantMap { { "type", 1 } }, QVariantMap(), QVariantMap() };
    MouseEventDoneCb callback(&m_log, Func, args);
    QList<QPair<QSharedPointer<MenuDescription>, QVariantList>> announced;
    // Used for the callback and later for its clone, so the length of announced counts the menus
    // of both.
    const auto record = [&announced](QSharedPointer<MenuDescription> menu, QVariantList sent) {
        announced.append({ menu, sent });
    };
    connect(&callback, &MouseEventDoneCb::menuRequested, this, record);

    const std::unique_ptr<Variable> menu(menuAnswer(pushMenu, 15, 25));
    // The callback does not take over the variable: it still belongs to the unique_ptr and is used
    // once more for the clone.
    callback.execute(menu.get());
    QCOMPARE(announced.size(), 1);
    QVERIFY(announced.first().first->isValid());
    QCOMPARE(announced.first().first->getMenuX(), 15);
    QCOMPARE(announced.first().first->getMenuY(), 25);
    QCOMPARE(announced.first().first->getItems().size(), 1);
    QCOMPARE(announced.first().second, args);

    // An empty menu and a missing answer are both logged and not announced, so the count stays at
    // 1.
    const std::unique_ptr<Variable> noMenu(menuAnswer(QStringLiteral("[]"), 1, 1));
    callback.execute(noMenu.get());
    callback.execute(nullptr);
    QCOMPARE(announced.size(), 1);
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Critical),
        (QStringList { "Empty menu returned by onMouse", "No return value from CTRL function onMouse" }));

    // A clone answers with the same function and arguments, to its own receivers.
    const std::unique_ptr<DoneCB> clone(callback.clone());
    // clone() returns the base type DoneCB, but the signal to connect to belongs to the derived
    // class.
    auto* cloned = dynamic_cast<MouseEventDoneCb*>(clone.get());
    QVERIFY(cloned);
    // Signal connections are not copied along with an object, so the clone needs one of its own
    // before it can reach record.
    connect(cloned, &MouseEventDoneCb::menuRequested, this, record);
    m_log.clear();
    clone->execute(menu.get());
    clone->execute(nullptr);
    QCOMPARE(announced.size(), 2);
    QCOMPARE(announced.last().second, args);
    QCOMPARE(
        m_log.textsOfSeverity(MsgLoggerEnums::Critical), QStringList { "No return value from CTRL function onMouse" });
}

// The demo project's mouse library answers every event with a menu.
void tst_MouseEventProcessor::demoLibraryAnswersWithMenu()
{
    // The path is built from the location of this source file, so the test needs the source tree
    // at the place where it was compiled.
    const QString demo = QFileInfo(QStringLiteral(__FILE__))
                             .absoluteDir()
                             .absoluteFilePath(QStringLiteral("../../platform/demo/demo-project.json"));
    QFile file(demo);
    QVERIFY(file.open(QIODevice::ReadOnly));
    SimProject project;
    QString error;
    // Parsed into a project of its own and not installed, because the alarms of the test come from
    // the project that init() has set up.
    QVERIFY2(
        SimProjectLoader::parse(file.readAll(), QFileInfo(demo).absolutePath(), project, error), qPrintable(error));
    QVERIFY(project.ctrlLibraries.contains(Lib));
    // The demo's library in the project of the test alarms.
    SimRuntime::instance().modifyProject(
        [&project](SimProject& current) { current.ctrlLibraries[Lib] = project.ctrlLibraries.value(Lib); });

    makeTable();
    const auto processor
        = makeProcessor(QJsonObject { { "ctrlLib", Lib }, { "ctrlFunc", QStringLiteral("onTableMouseEvent") } });
    processor->tableCellClicked(cell(QStringLiteral("ac"), 0));
    deliver();
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Critical), QStringList());
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Debug).filter(QStringLiteral("Acknowledge")).size(), 1);

    // What the processor's callback makes of the same answer.
    const int script = Controller::checkIn("#uses \"mouse.ctl\"", DynVar(), nullptr, nullptr, 0, 0, 0);
    // The processor does not hand out its own callback. The same function is therefore started
    // once more with a callback made here, whose signal can be watched; it is connected before the
    // start so that no answer is missed.
    auto* callback = new MouseEventDoneCb(&m_log, QStringLiteral("onTableMouseEvent"), QVariantList());
    QSharedPointer<MenuDescription> menu;
    connect(callback, &MouseEventDoneCb::menuRequested, this,
        [&menu](QSharedPointer<MenuDescription> described) { menu = described; });
    QVERIFY(Controller::startFunc(script, "onTableMouseEvent", nullptr, callback) != EXEC_ERROR);
    deliver();
    QVERIFY(menu);
    QVERIFY(menu->isValid());
    QVERIFY(!menu->getItems().isEmpty());
}

void tst_MouseEventProcessor::dataRole_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("kept");
    QTest::addColumn<QString>("critical");

    // The numbers are Qt's item roles: 0 display, 2 edit, 1 decoration and 256 the first user
    // role. The last two are refused with a message and leave the display role in force.
    QTest::newRow("display") << 0 << 0 << "";
    QTest::newRow("edit") << 2 << 2 << "";
    QTest::newRow("decoration") << 1 << 0 << "unexpected data role 1 for MouseEventProcessor";
    QTest::newRow("user role") << 256 << 0 << "unexpected data role 256 for MouseEventProcessor";
}

void tst_MouseEventProcessor::dataRole()
{
    QFETCH(int, role);
    QFETCH(int, kept);
    QFETCH(QString, critical);

    const auto processor = makeProcessor();
    QCOMPARE(processor->getAlarmDataRole(), Qt::EditRole);
    // The processor starts with the edit role. Moving it to display first makes an accepted edit
    // role visible as a change from 0 to 2, not as the initial value.
    processor->setAlarmDataRole(Qt::DisplayRole);
    processor->setAlarmDataRole(Qt::ItemDataRole(role));
    QCOMPARE(int(processor->getAlarmDataRole()), kept);
    QCOMPARE(
        m_log.textsOfSeverity(MsgLoggerEnums::Critical), critical.isEmpty() ? QStringList() : QStringList { critical });
}

// ---- the group-node menu ----

// A right press on the tree column of a grouping node runs the menu instead of sending the event.
void tst_MouseEventProcessor::groupNodeMenu_data()
{
    QTest::addColumn<QString>("node");
    // State 0 shows the entry enabled, 1 shows it disabled and 2 leaves it out of the menu.
    QTest::addColumn<int>("expandState");
    QTest::addColumn<int>("collapseState");
    QTest::addColumn<bool>("expandedBefore");
    QTest::addColumn<QString>("choose");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("expandedAfter");

    const QStringList both { "Expand all nodes", "Collapse all nodes" };
    QTest::newRow("expand") << "pump" << 0 << 0 << false << "expandAllNodes" << both << true;
    QTest::newRow("collapse") << "pump" << 0 << 0 << true << "collapseAllNodes" << both << false;
    // The menu acts on the whole tree and not just on the clicked branch: opened on pump/3, it
    // also collapses pump and valve.
    QTest::newRow("collapse from a second-level node")
        << "pump/3" << 0 << 0 << true << "collapseAllNodes" << both << false;
    QTest::newRow("closed without choice") << "valve" << 0 << 0 << true << "" << both << true;
    // The test asks for the disabled entry on purpose; it cannot be chosen, so the tree must stay
    // collapsed.
    QTest::newRow("expand disabled") << "pump" << 1 << 0 << false << "expandAllNodes"
                                     << QStringList { "(Expand all nodes)", "Collapse all nodes" } << false;
    QTest::newRow("collapse hidden") << "pump" << 0 << 2 << false << "expandAllNodes"
                                     << QStringList { "Expand all nodes" } << true;
    // With both entries hidden no entries may be noted. The test does not insist on a popup in
    // this case.
    QTest::newRow("both hidden") << "pump" << 2 << 2 << true << "" << QStringList() << true;
}

void tst_MouseEventProcessor::groupNodeMenu()
{
    QFETCH(QString, node);
    QFETCH(int, expandState);
    QFETCH(int, collapseState);
    QFETCH(bool, expandedBefore);
    QFETCH(QString, choose);
    QFETCH(QStringList, entries);
    QFETCH(bool, expandedAfter);

    makeTable(true);
    if (expandedBefore)
        m_view->expandAll();
    // The states are set before the processor is made and well before the menu opens, so they
    // apply to the entries it shows.
    m_actions->setActionState(EwoActions::ExpandAllNodes, ActionAccess::ActionState(expandState));
    m_actions->setActionState(EwoActions::CollapseAllNodes, ActionAccess::ActionState(collapseState));
    const auto processor = makeProcessor();
    QSignalSpy spy(processor.get(), &MouseEventProcessor::tableMouseEvent);
    const QModelIndex index = groupCell(node, 0);
    QVERIFY(index.isValid());

    answerPopup(choose);
    mouse(QStringLiteral("pR rR"), index);
    delete m_popupWatch;
    if (!entries.isEmpty())
        QVERIFY(m_popupSeen);
    QCOMPARE(m_popupEntries, entries);
    // One text covers all six group rows, so a menu action that reached only some of them would
    // fail here.
    QCOMPARE(groupRowsText(),
        expandedAfter ? QStringLiteral("+pump +pump/0 +pump/3 +pump/5 +valve +valve/0")
                      : QStringLiteral("pump pump/0 pump/3 pump/5 valve valve/0"));
    // The right press on the node is used up by the menu and must not be announced as an event as
    // well.
    QCOMPARE(spy.size(), 0);
    // Waits until the popup is gone, so that it cannot take the mouse input of the next row.
    QTRY_VERIFY(!QApplication::activePopupWidget());
}

QTEST_MAIN(tst_MouseEventProcessor)
#include "tst_MouseEventProcessor.moc"
