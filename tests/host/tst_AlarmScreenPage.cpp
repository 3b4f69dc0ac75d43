#include "AlarmScreenPage.h"
#include "AlarmsProxyModel.h"
#include "DemoProjectCopy.h"
#include "DialogSystemConnections.h"
#include "DispatchScheduler.h"
#include "HostProject.h"
#include "ModelTesters.h"
#include "MsgLoggerModel.h"
#include "QuickFilterEditor.h"
#include "SimAlerts.h"
#include "SimRuntime.h"
#include "SingleLineTextEdit.h"
#include "StringPatternEditor.h"
#include "SysOracleArchive.h"
#include "TabbedStructuredFilterUi.h"
#include "WEditFilterRuleNumbers.h"
#include "WhenModal.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

// The host's alarm screen page over the demo project, driven through its panel as a user drives it: live alarms
// newest first, the value archive's history over the panel's time range, the quick filter, grouping into a tree,
// acknowledging alarms. The demo's script runs its first 6 s, ten times as fast, and then ends: the tests see a fixed
// set of alarms beside the ones they raise themselves.
class tst_AlarmScreenPage : public QObject
{
    // Time, Prio, Element, ... as the demo's configuration lists them.
    static constexpr int ElementColumn = 2;
    static constexpr int DirectionColumn = 4;
    static constexpr int AckColumn = 5;

    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void showsLiveAlarmsNewestFirst();
    void historyFromTheValueArchive();
    void quickFilterNarrowsTheTable();
    void groupsIntoATree();
    void groupsEachPriorityApart();
    void newGroupsOpenAsTheOperatorLeftThem();
    void aGroupClosedAfterExpandAllStaysClosed();
    void acknowledgesTheSelectedAlarm();
    void acknowledgesAGoneAlarmWhichThenLeaves();
    void acknowledgesAll();
    void structuredFilterFromThePanelPlugin();
    void unreadableValueStopsTheFilterSet();
    void opensSystemConnections();
    void normalSessionSaysNothingOnStandardError();

private:
    QJsonObject dump() const { return m_page->dump(); }
    QStringList column(int index) const;
    QAction* action(const QString& text) const;
    QTreeView* table() const { return m_page->findChild<QTreeView*>(QStringLiteral("alarmTable")); }
    // "Came/Went Ack colour" of each shown row of the element, top to bottom, "; " between rows.
    QString rowsOf(const QString& element) const;
    // Selects the shown row of the element with the given direction ("CAME", "WENT").
    bool select(const QString& element, const QString& direction) const;
    // The shown rows, top to bottom, "; " between them: a group row as "[label]", an alarm row as its element.
    QString shownTree() const;
    // The index of the group row below `parent` whose label starts with `label`; invalid when there is none.
    QModelIndex group(const QString& label, const QModelIndex& parent = QModelIndex()) const;

    QTemporaryDir m_dir;
    DispatchScheduler* m_scheduler = nullptr;
    AlarmScreenPage* m_page = nullptr;
};

void tst_AlarmScreenPage::initTestCase()
{
    const QString demo = QStringLiteral(ALARMSCREEN_DEMO_PROJECT);
    const QString project = m_dir.filePath(QStringLiteral("demo-first-six-seconds.json"));
    QVERIFY(DemoProjectCopy::write(demo, project, DemoProjectCopy::scriptUntil(demo, 6000, 10)));
    QString error;
    QVERIFY2(HostProject::load(project, QStringLiteral(ALARMSCREEN_PLUGIN_LEVEL), error), qPrintable(error));
    m_scheduler = new DispatchScheduler(this);
    m_scheduler->start();
    // The history steps run first; then pump1, tank1, valve1, the BRISOL device and pump2 of System1 and System2's
    // pump1 come, and nothing changes after them.
    QTRY_VERIFY(!SimAlerts::instance().history().isEmpty());
    QTRY_COMPARE(
        SimAlerts::instance().currentAlerts().size() + SimAlerts::instance().currentAlerts("System2").size(), 6);
}

void tst_AlarmScreenPage::init()
{
    m_page = new AlarmScreenPage;
    m_page->resize(1200, 700);
    m_page->start(QStringLiteral("AlarmScreen1"));
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page));
    auto* table = m_page->findChild<QTreeView*>(QStringLiteral("alarmTable"));
    QVERIFY(table && table->model());
    attachModelTesters(table->model());
    QCOMPARE(m_page->problems(), QStringList());
}

void tst_AlarmScreenPage::cleanup()
{
    // The alarms a test raised itself go, acknowledged, so that the next test starts without them.
    SimAlerts& alerts = SimAlerts::instance();
    for (const QString& element : { QStringLiteral("valve2.fault"), QStringLiteral("pump2.alarm"),
             QStringLiteral("pump5.state"), QStringLiteral("System2:pump1.alarm") }) {
        alerts.acknowledge(element);
        alerts.went(element);
        alerts.acknowledge(element);
    }
    delete m_page;
    m_page = nullptr;
}

QStringList tst_AlarmScreenPage::column(int index) const
{
    QStringList texts;
    for (const QJsonValue& row : dump().value(QStringLiteral("visibleRows")).toArray())
        texts.append(row.toObject().value(QStringLiteral("cells")).toArray().at(index).toString());
    return texts;
}

QAction* tst_AlarmScreenPage::action(const QString& text) const
{
    for (QAction* action : m_page->screenActions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

QString tst_AlarmScreenPage::rowsOf(const QString& element) const
{
    QStringList rows;
    for (const QJsonValue& value : dump().value(QStringLiteral("visibleRows")).toArray()) {
        const QJsonObject row = value.toObject();
        const QJsonArray cells = row.value(QStringLiteral("cells")).toArray();
        if (cells.at(ElementColumn).toString() == element)
            rows.append(QStringLiteral("%1 %2 %3")
                            .arg(cells.at(DirectionColumn).toString(), cells.at(AckColumn).toString(),
                                row.value(QStringLiteral("backgroundName")).toString()));
    }
    return rows.join(QStringLiteral("; "));
}

bool tst_AlarmScreenPage::select(const QString& element, const QString& direction) const
{
    QAbstractItemModel* model = table()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, ElementColumn).data().toString() == element
            && model->index(row, DirectionColumn).data().toString() == direction) {
            table()->selectionModel()->select(
                model->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            return true;
        }
    }
    return false;
}

QString tst_AlarmScreenPage::shownTree() const
{
    QStringList rows;
    for (const QJsonValue& value : dump().value(QStringLiteral("visibleRows")).toArray()) {
        const QJsonObject row = value.toObject();
        const QJsonArray cells = row.value(QStringLiteral("cells")).toArray();
        // The tree column comes first.
        rows.append(row.value(QStringLiteral("group")).toBool() ? QStringLiteral("[%1]").arg(cells.at(0).toString())
                                                                : cells.at(ElementColumn + 1).toString());
    }
    return rows.join(QStringLiteral("; "));
}

QModelIndex tst_AlarmScreenPage::group(const QString& label, const QModelIndex& parent) const
{
    const QAbstractItemModel* model = table()->model();
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        if (index.data().toString().startsWith(label))
            return index;
    }
    return QModelIndex();
}

void tst_AlarmScreenPage::showsLiveAlarmsNewestFirst()
{
    QTRY_VERIFY_WITH_TIMEOUT(column(0).size() >= 2, 10000);
    const QJsonObject shown = dump();
    QCOMPARE(shown.value(QStringLiteral("sourceMode")).toString(), QStringLiteral("Online"));
    QCOMPARE(shown.value(QStringLiteral("panel")).toString(), QStringLiteral("DemoPanel"));
    QStringList times = column(0);
    QStringList sorted = times;
    std::sort(sorted.begin(), sorted.end(), std::greater<QString>());
    QCOMPARE(times, sorted);
    // Every cell in a colour of the colour database (unknown names would give black).
    for (const QJsonValue& row : shown.value(QStringLiteral("visibleRows")).toArray()) {
        const QJsonObject object = row.toObject();
        QVERIFY(!object.value(QStringLiteral("backgroundName")).toString().isEmpty());
        QVERIFY(object.value(QStringLiteral("background")).toArray().at(0).toString() != QLatin1String("#000000"));
    }
}

void tst_AlarmScreenPage::historyFromTheValueArchive()
{
    auto* mode = m_page->findChild<QComboBox*>(QStringLiteral("comboBoxSourceMode"));
    auto* apply = m_page->findChild<QToolButton*>(QStringLiteral("buttonApply"));
    QVERIFY(mode && apply);
    // History offers the systems the live view has connected.
    QTRY_VERIFY(!dump().value(QStringLiteral("connectedSystems")).toArray().isEmpty());
    // ... and that the archive map knows, which it reads from the project after start.
    QTRY_VERIFY(!SysOracleArchive::getSystems().isEmpty());
    mode->setCurrentIndex(1);
    emit mode->activated(1);
    apply->click();
    QCOMPARE(dump().value(QStringLiteral("sourceMode")).toString(), QStringLiteral("ArchiveValarch"));
    // The demo's history of the last hour: tank1's overflow 50 minutes ago, System2's tank2 and pump1's alarm
    // later, each with its CAME and WENT rows.
    QTRY_VERIFY_WITH_TIMEOUT(column(ElementColumn).contains(QStringLiteral("System1:tank1.overflow")), 10000);
    const QStringList elements = column(ElementColumn);
    QVERIFY2(elements.contains(QStringLiteral("System1:pump1.alarm")), qPrintable(elements.join(' ')));
    QVERIFY2(!elements.contains(QStringLiteral("System1:pump1.pressure")), qPrintable(elements.join(' ')));
    // The message line says that the query has ended, not that it started.
    QTRY_COMPARE(dump().value(QStringLiteral("message")).toString(), QStringLiteral("Query completed"));
    // Back to live alarms.
    mode->setCurrentIndex(0);
    emit mode->activated(0);
    apply->click();
    QCOMPARE(dump().value(QStringLiteral("sourceMode")).toString(), QStringLiteral("Online"));
}

void tst_AlarmScreenPage::quickFilterNarrowsTheTable()
{
    QTRY_VERIFY_WITH_TIMEOUT(column(ElementColumn).contains(QStringLiteral("System1:tank1.level")), 10000);
    auto* quick = m_page->findChild<QuickFilterEditor*>();
    QVERIFY(quick);
    quick->setFocus();
    quick->setText(QStringLiteral("tank"));
    QTest::keyClick(quick, Qt::Key_Return);
    QCOMPARE(dump().value(QStringLiteral("quickFilter")).toString(), QStringLiteral("tank"));
    QTRY_VERIFY(!column(ElementColumn).isEmpty());
    for (const QString& element : column(ElementColumn))
        QVERIFY2(element.contains(QStringLiteral("tank")), qPrintable(element));
    // The line's clear button fades in; an animation cut short by the page's end is never freed.
    for (const QToolButton* button : quick->findChildren<QToolButton*>()) {
        if (button->property("opacity").isValid())
            QTRY_COMPARE(button->property("opacity").toReal(), 1.0);
    }
}

void tst_AlarmScreenPage::groupsIntoATree()
{
    QTRY_VERIFY_WITH_TIMEOUT(!column(0).isEmpty(), 10000);
    QAction* group = nullptr;
    for (QAction* action : m_page->screenActions()) {
        if (action->text().startsWith(QStringLiteral("Group by")))
            group = action;
    }
    QVERIFY(group);
    QCOMPARE(dump().value(QStringLiteral("actions")).toObject().value(QStringLiteral("expandAllNodes")).toInt(), 1);
    group->setChecked(true);
    QVERIFY(dump().value(QStringLiteral("grouped")).toBool());
    QCOMPARE(dump().value(QStringLiteral("actions")).toObject().value(QStringLiteral("expandAllNodes")).toInt(), 0);
    // Collapsed: only group rows; expanded: the alarms below them.
    const QJsonArray collapsed = dump().value(QStringLiteral("visibleRows")).toArray();
    QVERIFY(!collapsed.isEmpty());
    for (const QJsonValue& row : collapsed)
        QVERIFY(row.toObject().value(QStringLiteral("group")).toBool());
    for (QAction* action : m_page->screenActions()) {
        if (action->text() == QStringLiteral("Expand all"))
            action->trigger();
    }
    int alarms = 0;
    for (const QJsonValue& row : dump().value(QStringLiteral("visibleRows")).toArray())
        alarms += row.toObject().value(QStringLiteral("group")).toBool() ? 0 : 1;
    QVERIFY(alarms > 0);
    group->setChecked(false);
    QVERIFY(!dump().value(QStringLiteral("grouped")).toBool());
}

// Grouped by system and priority: below each system one group per priority, highest first, in the tree and in the
// CSV export.
void tst_AlarmScreenPage::groupsEachPriorityApart()
{
    // Two alarms of their own on System1, of priorities 70 and 90, beside what the demo's script raises.
    SimAlerts& alerts = SimAlerts::instance();
    QVERIFY(alerts.came(QStringLiteral("valve2.fault"), 1));
    QVERIFY(alerts.came(QStringLiteral("pump2.alarm"), 1));
    QTRY_VERIFY_WITH_TIMEOUT(column(ElementColumn).contains(QStringLiteral("System1:pump2.alarm"))
            && column(ElementColumn).contains(QStringLiteral("System1:valve2.fault")),
        10000);
    action(QStringLiteral("Group by system and priority"))->setChecked(true);
    action(QStringLiteral("Expand all"))->trigger();

    // The export with its group lines, all rows.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("grouped.csv"));
    whenModal(this, [this, file](QWidget* options) {
        whenModal(this, [file](QWidget* chooser) {
            auto* dialog = qobject_cast<QFileDialog*>(chooser);
            QVERIFY(dialog);
            dialog->selectFile(file);
            static_cast<QDialog*>(dialog)->accept(); // QFileDialog hides its override
        });
        options->findChild<QRadioButton*>(QStringLiteral("radioButtonAllRows"))->click();
        options->findChild<QCheckBox*>(QStringLiteral("checkBoxGrouping"))->setChecked(true);
        options->findChild<QLineEdit*>(QStringLiteral("textSeparator"))->setText(QStringLiteral(","));
        options->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
    });
    action(QStringLiteral("Export to CSV…"))->trigger();
    QFile csv(file);
    QVERIFY2(csv.open(QIODevice::ReadOnly), qPrintable(dump().value(QStringLiteral("message")).toString()));
    QStringList groupLines;
    for (const QString& line : QString::fromUtf8(csv.readAll()).split(QLatin1Char('\n'))) {
        // Alarm lines start with one empty cell per grouping level.
        if (!line.isEmpty() && !line.startsWith(QStringLiteral(",,")) && !line.startsWith(QStringLiteral("System / ")))
            groupLines.append(line);
    }
    // The tree, read when the export has just written it (the script's alarms go on coming): per system its
    // priorities, each once, as numbers, highest first; every alarm below the group of its own priority. As CSV
    // group lines: the system's label, then each priority's one column in.
    const QAbstractItemModel* model = table()->model();
    QStringList tree;
    QStringList problems;
    for (int s = 0; s < model->rowCount(); ++s) {
        const QModelIndex system = model->index(s, 0);
        tree.append(system.data().toString());
        QList<int> priorities;
        for (int p = 0; p < model->rowCount(system); ++p) {
            const QModelIndex group = model->index(p, 0, system);
            const QString label = group.data().toString();
            tree.append(QLatin1Char(',') + label);
            bool number = false;
            priorities.append(label.section(QStringLiteral(": "), 0, 0).toInt(&number));
            if (!number)
                problems.append(QStringLiteral("label %1").arg(label));
            for (int a = 0; a < model->rowCount(group); ++a) {
                const QString shown = model->index(a, 2, group).data().toString(); // the tree column comes first
                if (shown != QString::number(priorities.last()))
                    problems.append(QStringLiteral("priority %1 below %2").arg(shown, label));
            }
        }
        QList<int> ordered = priorities;
        std::sort(ordered.begin(), ordered.end(), std::greater<int>());
        ordered.erase(std::unique(ordered.begin(), ordered.end()), ordered.end());
        if (priorities != ordered)
            problems.append(QStringLiteral("order of %1").arg(system.data().toString()));
    }
    const QString shownTree = tree.join(QStringLiteral(" | "));
    qInfo("%s", qPrintable(shownTree));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; ")) + QStringLiteral(" in ") + shownTree));
    QVERIFY2(shownTree.contains(QRegularExpression(
                 QStringLiteral("System1: \\d+( \\| ,\\d+: \\d+)* \\| ,90: \\d+( \\| ,\\d+: \\d+)* \\| ,70: \\d+"))),
        qPrintable(shownTree));

    QCOMPARE(groupLines.join(QStringLiteral(" | ")), shownTree);
}

// Grouped by system and priority: after "Expand all" every group that arrives opens too; after "Collapse all" a new
// group stays closed, and the groups the operator opened stay open. A selected group row acknowledges its alarms.
void tst_AlarmScreenPage::newGroupsOpenAsTheOperatorLeftThem()
{
    SimAlerts& alerts = SimAlerts::instance();
    QTRY_VERIFY_WITH_TIMEOUT(column(ElementColumn).contains(QStringLiteral("System1:pump1.state")), 10000);
    action(QStringLiteral("Group by system and priority"))->setChecked(true);
    action(QStringLiteral("Expand all"))->trigger();
    QVERIFY(!shownTree().contains(QStringLiteral("pump5")));

    // Priority 255 on System1, 90 on System2: groups of their own.
    QVERIFY(alerts.came(QStringLiteral("pump5.state"), 5));
    QVERIFY(alerts.came(QStringLiteral("System2:pump1.alarm"), 1));
    QTRY_VERIFY2_WITH_TIMEOUT(shownTree().contains(QStringLiteral("[255: 1]; System1:pump5.state"))
            && shownTree().contains(QStringLiteral("[90: 1]; System2:pump1.alarm")),
        qPrintable(shownTree()), 10000);

    // Collapsed; the operator opens System1 and its group 255 again.
    action(QStringLiteral("Collapse all"))->trigger();
    const QModelIndex system1 = group(QStringLiteral("System1: "));
    QVERIFY2(system1.isValid(), qPrintable(shownTree()));
    table()->expand(system1);
    table()->expand(group(QStringLiteral("255: "), system1));
    QVERIFY2(shownTree().contains(QStringLiteral("[255: 1]; System1:pump5.state")), qPrintable(shownTree()));

    // A new group of priority 90 on System1 (System2 stays closed) comes closed; the one of 255 stays open.
    QVERIFY(alerts.came(QStringLiteral("pump2.alarm"), 1));
    QTRY_VERIFY2_WITH_TIMEOUT(shownTree().contains(QStringLiteral("[90: 1]")), qPrintable(shownTree()), 10000);
    QVERIFY2(shownTree().contains(QStringLiteral("[255: 1]; System1:pump5.state")), qPrintable(shownTree()));
    QVERIFY2(!shownTree().contains(QStringLiteral("pump2.alarm")), qPrintable(shownTree()));

    // "Acknowledge selected" with the closed group row selected: the alarm below it.
    const QModelIndex ninety = group(QStringLiteral("90: "), group(QStringLiteral("System1: ")));
    QVERIFY(ninety.isValid());
    QVERIFY(!table()->isExpanded(ninety));
    table()->selectionModel()->select(ninety, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    action(QStringLiteral("Acknowledge selected"))->trigger();
    QCOMPARE(dump().value(QStringLiteral("message")).toString(), QStringLiteral("1 alarm acknowledged"));
    QVERIFY(!alerts.elementAlerts(QStringLiteral("pump2.alarm")).waitsForAck);
    QVERIFY(alerts.elementAlerts(QStringLiteral("pump5.state")).waitsForAck);
}

// After "Expand all" the operator closes System2's group; a new group arrives open, System2's stays closed until
// "Expand all" again.
void tst_AlarmScreenPage::aGroupClosedAfterExpandAllStaysClosed()
{
    const QString system2Pump = QStringLiteral("System2:pump1.state");
    QTRY_VERIFY_WITH_TIMEOUT(column(ElementColumn).contains(system2Pump), 10000);
    action(QStringLiteral("Group by system and priority"))->setChecked(true);
    action(QStringLiteral("Expand all"))->trigger();
    QVERIFY2(shownTree().contains(system2Pump), qPrintable(shownTree()));
    const QModelIndex system2 = group(QStringLiteral("System2: "));
    QVERIFY2(system2.isValid(), qPrintable(shownTree()));
    table()->collapse(system2);
    QVERIFY2(!shownTree().contains(system2Pump), qPrintable(shownTree()));

    // Priority 255 on System1: a group of its own.
    QVERIFY(SimAlerts::instance().came(QStringLiteral("pump5.state"), 5));
    QTRY_VERIFY2_WITH_TIMEOUT(
        shownTree().contains(QStringLiteral("[255: 1]; System1:pump5.state")), qPrintable(shownTree()), 10000);
    QVERIFY2(!shownTree().contains(system2Pump), qPrintable(shownTree()));

    action(QStringLiteral("Expand all"))->trigger();
    QVERIFY2(shownTree().contains(system2Pump), qPrintable(shownTree()));
}

// An operator selects an alarm and acknowledges it from the row's context menu: the platform acknowledges it, and
// its row, through the hot link, says so and stops blinking. The other rows stay as they are.
void tst_AlarmScreenPage::acknowledgesTheSelectedAlarm()
{
    const QString valve = QStringLiteral("System1:valve2.fault");
    QVERIFY(SimAlerts::instance().came(QStringLiteral("valve2.fault"), 1));
    QTRY_COMPARE_WITH_TIMEOUT(rowsOf(valve), QStringLiteral("CAME No AlarmCameUnack"), 10000);
    const QString pump = QStringLiteral("System1:pump1.state");
    QTRY_COMPARE_WITH_TIMEOUT(rowsOf(pump), QStringLiteral("CAME No AlarmCameUnack"), 10000);

    // Nothing selected: nothing to acknowledge, and "selected" never stands for "all".
    table()->clearSelection();
    const QJsonObject actions = dump().value(QStringLiteral("actions")).toObject();
    QCOMPARE(actions.value(QStringLiteral("ackSelected")).toInt(), 1);
    QCOMPARE(actions.value(QStringLiteral("ackAll")).toInt(), 0);
    action(QStringLiteral("Acknowledge selected"))->trigger();
    QCOMPARE(
        dump().value(QStringLiteral("message")).toString(), QStringLiteral("No alarm selected: nothing acknowledged"));

    QVERIFY(select(valve, QStringLiteral("CAME")));
    QCOMPARE(dump().value(QStringLiteral("actions")).toObject().value(QStringLiteral("ackSelected")).toInt(), 0);
    const QRect rect = table()->visualRect(table()->selectionModel()->selectedRows().first());
    emit table()->customContextMenuRequested(rect.center());
    auto* menu = table()->findChild<QMenu*>(QStringLiteral("rowMenu"));
    QVERIFY(menu);
    QStringList entries;
    for (const QAction* entry : menu->actions())
        entries.append(entry->text());
    QCOMPARE(entries, (QStringList { "Acknowledge selected", "Acknowledge all" }));
    menu->actions().first()->trigger();
    menu->close();
    QCOMPARE(dump().value(QStringLiteral("message")).toString(), QStringLiteral("1 alarm acknowledged"));
    QTRY_COMPARE(rowsOf(valve), QStringLiteral("CAME Yes AlarmCameAck"));
    QCOMPARE(rowsOf(pump), QStringLiteral("CAME No AlarmCameUnack"));

    // Acknowledged and gone: the pair needs nothing more and leaves.
    QVERIFY(SimAlerts::instance().went(QStringLiteral("valve2.fault")));
    QTRY_COMPARE(rowsOf(valve), QString());
}

// A gone alarm that waits for its acknowledgement shows both its rows; acknowledging the gone one acknowledges the
// pair, which then leaves the table.
void tst_AlarmScreenPage::acknowledgesAGoneAlarmWhichThenLeaves()
{
    const QString valve = QStringLiteral("System1:valve2.fault");
    QVERIFY(SimAlerts::instance().came(QStringLiteral("valve2.fault"), 1));
    const qint64 cameBy = QDateTime::currentMSecsSinceEpoch();
    QTRY_COMPARE_WITH_TIMEOUT(rowsOf(valve), QStringLiteral("CAME No AlarmCameUnack"), 10000);
    // Gone in a later millisecond: in the same one the two rows would tie in the time order.
    QTRY_VERIFY(QDateTime::currentMSecsSinceEpoch() > cameBy);
    QVERIFY(SimAlerts::instance().went(QStringLiteral("valve2.fault")));
    QTRY_COMPARE_WITH_TIMEOUT(rowsOf(valve), QStringLiteral("WENT No AlarmWentUnack; CAME No AlarmCameUnack"), 10000);
    QVERIFY(select(valve, QStringLiteral("WENT")));
    action(QStringLiteral("Acknowledge selected"))->trigger();
    QCOMPARE(dump().value(QStringLiteral("message")).toString(), QStringLiteral("1 alarm acknowledged"));
    QTRY_COMPARE(rowsOf(valve), QString());
}

// "Acknowledge all": every shown alarm that waited is acknowledged or, gone, leaves.
void tst_AlarmScreenPage::acknowledgesAll()
{
    QVERIFY(SimAlerts::instance().came(QStringLiteral("valve2.fault"), 1));
    QVERIFY(SimAlerts::instance().came(QStringLiteral("pump2.alarm"), 1));
    QVERIFY(SimAlerts::instance().went(QStringLiteral("pump2.alarm")));
    QTRY_VERIFY_WITH_TIMEOUT(!rowsOf(QStringLiteral("System1:valve2.fault")).isEmpty()
            && !rowsOf(QStringLiteral("System1:pump2.alarm")).isEmpty(),
        10000);
    QStringList waiting;
    for (const QJsonValue& value : dump().value(QStringLiteral("visibleRows")).toArray()) {
        const QJsonArray cells = value.toObject().value(QStringLiteral("cells")).toArray();
        if (cells.at(AckColumn).toString() == QLatin1String("No"))
            waiting.append(cells.at(0).toString() + QLatin1Char(' ') + cells.at(ElementColumn).toString());
    }
    QVERIFY(waiting.size() >= 3);
    action(QStringLiteral("Acknowledge all"))->trigger();
    QVERIFY2(dump().value(QStringLiteral("message")).toString().endsWith(QStringLiteral(" alarms acknowledged")),
        qPrintable(dump().value(QStringLiteral("message")).toString()));
    const auto stillWaiting = [this, &waiting] {
        QStringList found;
        for (const QJsonValue& value : dump().value(QStringLiteral("visibleRows")).toArray()) {
            const QJsonArray cells = value.toObject().value(QStringLiteral("cells")).toArray();
            const QString row = cells.at(0).toString() + QLatin1Char(' ') + cells.at(ElementColumn).toString();
            if (waiting.contains(row) && cells.at(AckColumn).toString() == QLatin1String("No"))
                found.append(row);
        }
        return found;
    };
    QTRY_COMPARE(stillWaiting(), QStringList());
    QCOMPARE(rowsOf(QStringLiteral("System1:valve2.fault")), QStringLiteral("CAME Yes AlarmCameAck"));
    QCOMPARE(rowsOf(QStringLiteral("System1:pump2.alarm")), QString());
}

// The demo's panel plug-in: a filter set tab with its value editors, whose filter the structured Apply applies.
void tst_AlarmScreenPage::structuredFilterFromThePanelPlugin()
{
    QTRY_VERIFY_WITH_TIMEOUT(column(ElementColumn).contains(QStringLiteral("System1:tank1.level")), 10000);
    auto* structured = m_page->findChild<TabbedStructuredFilterUi*>();
    QVERIFY(structured);
    auto* tabs = structured->findChild<QTabWidget*>(QStringLiteral("tabWidget"));
    QVERIFY(tabs);
    emit tabs->tabBarClicked(tabs->count() - 1); // the last tab adds a filter set
    QTRY_COMPARE(structured->findChildren<StringPatternEditor*>().size(), 2);
    QCOMPARE(structured->findChildren<WEditFilterRuleNumbers*>().size(), 1);
    auto* element = structured->findChild<SingleLineTextEdit*>(QStringLiteral("text_dpElement"));
    QVERIFY(element);
    element->setPlainText(QStringLiteral("*tank*"));
    auto* apply = structured->findChild<QToolButton*>(QStringLiteral("buttonApply"));
    QVERIFY(apply);
    apply->click();
    QTRY_VERIFY(!column(ElementColumn).isEmpty());
    for (const QString& shown : column(ElementColumn))
        QVERIFY2(shown.contains(QStringLiteral("tank")), qPrintable(shown));
}

// An operator types a priority that is no number beside an element pattern and applies: nothing of the set is
// applied, the priority field is marked and the message line says why. With the priority mended the set applies.
void tst_AlarmScreenPage::unreadableValueStopsTheFilterSet()
{
    QTRY_VERIFY_WITH_TIMEOUT(column(ElementColumn).contains(QStringLiteral("System1:tank1.level")), 10000);
    const QStringList unfiltered = column(ElementColumn);
    auto* structured = m_page->findChild<TabbedStructuredFilterUi*>();
    QVERIFY(structured);
    auto* tabs = structured->findChild<QTabWidget*>(QStringLiteral("tabWidget"));
    QVERIFY(tabs);
    emit tabs->tabBarClicked(tabs->count() - 1);
    QTRY_COMPARE(structured->findChildren<WEditFilterRuleNumbers*>().size(), 1);
    auto* priority
        = structured->findChild<WEditFilterRuleNumbers*>()->findChild<QLineEdit*>(QStringLiteral("txtInput"));
    QVERIFY(priority);
    const QColor normal = priority->palette().color(priority->backgroundRole());
    structured->findChild<SingleLineTextEdit*>(QStringLiteral("text_dpElement"))
        ->setPlainText(QStringLiteral("*tank*"));
    QTest::keyClicks(priority, QStringLiteral("abc"));
    QVERIFY(priority->palette().color(priority->backgroundRole()) != normal);

    structured->findChild<QToolButton*>(QStringLiteral("buttonApply"))->click();
    const QString message = dump().value(QStringLiteral("message")).toString();
    QVERIFY2(message.startsWith(QStringLiteral("Filter not applied: Priority (Filter #1: Include): Failed to parse: "))
            && message.contains(QStringLiteral("[abc]")),
        qPrintable(message));
    QCOMPARE(column(ElementColumn), unfiltered);

    priority->selectAll();
    QTest::keyClicks(priority, QStringLiteral(">0"));
    QCOMPARE(priority->palette().color(priority->backgroundRole()), normal);
    structured->findChild<QToolButton*>(QStringLiteral("buttonApply"))->click();
    QTRY_VERIFY(column(ElementColumn) != unfiltered);
    for (const QString& shown : column(ElementColumn))
        QVERIFY2(shown.contains(QStringLiteral("tank")), qPrintable(shown));
    QCOMPARE(dump().value(QStringLiteral("message")).toString(), QString());
}

// The tool bar opens the view's "System Connections" dialog, which lists the systems of the project.
void tst_AlarmScreenPage::opensSystemConnections()
{
    QAction* connections = nullptr;
    for (QAction* action : m_page->screenActions()) {
        if (action->text().startsWith(QStringLiteral("System connections")))
            connections = action;
    }
    QVERIFY(connections);
    QVERIFY(connections->isEnabled());
    connections->trigger();
    auto* dialog = m_page->findChild<DialogSystemConnections*>();
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("System Connections"));
    dialog->close();
}

namespace {

// What the process writes to its standard error while it lives, and what goes through Qt's message handler (which
// QtTest sends to the test log instead).
class StandardErrorCapture
{
public:
    StandardErrorCapture()
    {
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        if (m_file.open() && m_saved >= 0)
            dup2(m_file.handle(), STDERR_FILENO);
        s_messages.clear();
        // Less what the host drops too: that the off-screen platform passes no window size limits on.
        m_previousHandler = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
            if (message != QLatin1String("This plugin does not support propagateSizeHints()"))
                s_messages.append(message);
        });
    }
    ~StandardErrorCapture() { restore(); }

    // Everything written, the messages after the standard error's bytes.
    QString text()
    {
        restore();
        m_file.seek(0);
        return QString::fromLocal8Bit(m_file.readAll()) + s_messages.join(QLatin1Char('\n'));
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        qInstallMessageHandler(m_previousHandler);
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        m_saved = -1;
    }

    static QStringList s_messages;
    QTemporaryFile m_file;
    int m_saved = -1;
    QtMessageHandler m_previousHandler = nullptr;
};

QStringList StandardErrorCapture::s_messages;

} // namespace

// A normal session says nothing on standard error: the operator acknowledges one alarm and then all, and lets go of a
// system that a second screen keeps (which re-filters this screen's rows, and keeps saying so in the log buffer).
void tst_AlarmScreenPage::normalSessionSaysNothingOnStandardError()
{
    auto* second = new AlarmScreenPage;
    second->start(QStringLiteral("AlarmScreen1"));
    QScopedPointer<AlarmScreenPage> secondOwner(second);
    auto* proxy = qobject_cast<AlarmsProxyModel*>(table()->model());
    QVERIFY(proxy);
    QTRY_VERIFY_WITH_TIMEOUT(column(ElementColumn).contains(QStringLiteral("System2:pump1.state")), 10000);

    StandardErrorCapture capture;
    QVERIFY(SimAlerts::instance().came(QStringLiteral("valve2.fault"), 1));
    QTRY_COMPARE_WITH_TIMEOUT(
        rowsOf(QStringLiteral("System1:valve2.fault")), QStringLiteral("CAME No AlarmCameUnack"), 10000);
    QVERIFY(select(QStringLiteral("System1:valve2.fault"), QStringLiteral("CAME")));
    action(QStringLiteral("Acknowledge selected"))->trigger();
    QCOMPARE(dump().value(QStringLiteral("message")).toString(), QStringLiteral("1 alarm acknowledged"));
    QTRY_COMPARE(rowsOf(QStringLiteral("System1:valve2.fault")), QStringLiteral("CAME Yes AlarmCameAck"));
    QVERIFY(SimAlerts::instance().came(QStringLiteral("pump2.alarm"), 1));
    QTRY_COMPARE_WITH_TIMEOUT(
        rowsOf(QStringLiteral("System1:pump2.alarm")), QStringLiteral("CAME No AlarmCameUnack"), 10000);
    action(QStringLiteral("Acknowledge all"))->trigger();
    QVERIFY2(!dump().value(QStringLiteral("message")).toString().contains(QStringLiteral("not acknowledged")),
        qPrintable(dump().value(QStringLiteral("message")).toString()));
    QTRY_COMPARE(rowsOf(QStringLiteral("System1:pump2.alarm")), QStringLiteral("CAME Yes AlarmCameAck"));
    proxy->disconnectFromSystem(QStringLiteral("System2"));
    QTRY_VERIFY(!column(ElementColumn).contains(QStringLiteral("System2:pump1.state")));
    QCOMPARE(capture.text(), QString());
    QString logged;
    m_page->getLogBuffer()->getLastOfSeverity(MsgLoggerEnums::Warning, QDateTime(), logged);
    QVERIFY2(logged.contains(QStringLiteral("invalidating filter because of system disconnect")), qPrintable(logged));
}

QTEST_MAIN(tst_AlarmScreenPage)
#include "tst_AlarmScreenPage.moc"
