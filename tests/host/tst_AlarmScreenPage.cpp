#include "AlarmScreenPage.h"
#include "DialogSystemConnections.h"
#include "DispatchScheduler.h"
#include "HostProject.h"
#include "ModelTesters.h"
#include "QuickFilterEditor.h"
#include "SimAlerts.h"
#include "SimRuntime.h"
#include "SingleLineTextEdit.h"
#include "StringPatternEditor.h"
#include "SysOracleArchive.h"
#include "TabbedStructuredFilterUi.h"
#include "WEditFilterRuleNumbers.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

// The host's alarm screen page over the demo project, driven through its panel as a user drives it: live alarms
// newest first, the value archive's history over the panel's time range, the quick filter, grouping into a tree.
class tst_AlarmScreenPage : public QObject
{
    // Time, Prio, Element, ... as the demo's configuration lists them.
    static constexpr int ElementColumn = 2;

    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void showsLiveAlarmsNewestFirst();
    void historyFromTheValueArchive();
    void quickFilterNarrowsTheTable();
    void groupsIntoATree();
    void structuredFilterFromThePanelPlugin();
    void opensSystemConnections();

private:
    QJsonObject dump() const { return m_page->dump(); }
    QStringList column(int index) const;

    DispatchScheduler* m_scheduler = nullptr;
    AlarmScreenPage* m_page = nullptr;
};

void tst_AlarmScreenPage::initTestCase()
{
    QString error;
    QVERIFY2(
        HostProject::load(QStringLiteral(ALARMSCREEN_DEMO_PROJECT), QStringLiteral(ALARMSCREEN_PLUGIN_LEVEL), error),
        qPrintable(error));
    m_scheduler = new DispatchScheduler(this);
    m_scheduler->start();
    // The history steps run first; the first live alarm comes after a second.
    QTRY_VERIFY(!SimAlerts::instance().history().isEmpty());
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

QTEST_MAIN(tst_AlarmScreenPage)
#include "tst_AlarmScreenPage.moc"
