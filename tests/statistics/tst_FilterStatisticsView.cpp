/*
 * Runs a FilterStatisticsView against a simulated runtime and checks the grid, cells, signals and
 * log texts that result. Before each test, init() installs a project with two filters and two view
 * sets and empties the log the tests share. A layout reaches the view directly through
 * newDpData(), through a data point named to setConfigDp(), or by calling the link's callback by
 * hand. On the setConfigDp() path nothing is built until Manager::dispatch() delivers the set, and
 * a further dispatch brings the filters of the new cells. Replaced widgets are deleted later, so
 * tests that check their end send the deferred deletions themselves.
 */
#include "AlarmTokens.h"
#include "AlarmsModel.h"
#include "AlarmsProxyModel.h"
#include "DpHLGroup.h"
#include "FakeAlarmSource.h"
#include "FilterStatisticsView.h"
#include "FilterStatisticsWidget.h"
#include "Manager.h"
#include "ProxyModelConfiguration.h"
#include "SimAnswerFault.h"
#include "SimFaults.h"
#include "SimProjectBuilder.h"
#include "SimRuntime.h"
#include "Spoiler.h"
#include "TestLog.h"
#include "TextVar.h"
#include "WildcardConfig.h"

#include <QAbstractItemModelTester>
#include <QFrame>
#include <QGridLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QtTest>

namespace {

// A filter without any rule sets; init() gives it to both filters, so they differ only in name.
const QString AllJson = QStringLiteral("{\"filterRulesSets\":[],\"matchCase\":false}");

// A grid layout with cells at the given "row,column" places, each counting the filter data point named.
QString gridJson(const QList<QPair<QString, QString>>& cells)
{
    QStringList items;
    for (const auto& cell : cells) {
        // The place is text: "2,0" becomes row 2 and column 0. Both parts go into the JSON as bare
        // numbers, so a place without a comma would fail at place.at(1).
        const QStringList place = cell.second.split(QLatin1Char(','));
        items << QStringLiteral(R"({"filterDp": "%1", "row": %2, "column": %3})")
                     .arg(cell.first, place.at(0), place.at(1));
    }
    // QString::arg() replaces only numbered markers such as %1, so %{name} and %{total} reach the
    // view as they are. The cells keep the order of the list, which the tests on ids and texts
    // rely on.
    return QStringLiteral(R"({"grid": {"itemTextFormat": "%{name}: %{total}", "filters": [%1]}})")
        .arg(items.join(QLatin1Char(',')));
}

} // namespace

// The statistics view: grid building, the spoiler, applying configurations and the view-set connection.
class tst_FilterStatisticsView : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and before each data row, so no row sees data
    // point values changed by an earlier one.
    void init();
    void cleanupTestCase();

    void stretchFollowsTheLastRowOrColumn_data();
    void stretchFollowsTheLastRowOrColumn();
    void spoilerOnlyInHorizontalOrientation_data();
    void spoilerOnlyInHorizontalOrientation();
    void sameUseSpoilerDoesNotRebuild();
    void emptyArgumentClearsWithoutError_data();
    void emptyArgumentClearsWithoutError();
    void badJsonReturnsTheParseError();
    void treeLayoutOnlyWarns();
    void idsAndErrorMap();
    void oldCellsGoWithTheEventLoop();
    void followsTheViewSetDataPoint();
    void answerErrorTextDecodedAsPlatformText();
    void viewSetPayloads_data();
    void viewSetPayloads();
    void replacedLinkAndLateDeliveries();
    void gridBackColor_data();
    void gridBackColor();
    void leavingKeepsDataPointTable_data();
    void leavingKeepsDataPointTable();
    void modelHeldAgainStaysOnItsSource_data();
    void modelHeldAgainStaysOnItsSource();

private:
    // The grid and the collapsible section shown, found by their names.
    QFrame* grid(FilterStatisticsView& view) const { return view.findChild<QFrame*>(QStringLiteral("statisticsGrid")); }
    Spoiler* spoiler(FilterStatisticsView& view) const
    {
        return view.findChild<Spoiler*>(QStringLiteral("statisticsSpoiler"));
    }
    // Searches only below the grid now shown, and gives an empty list when there is none. A widget
    // in the grid that is not a FilterStatisticsWidget, such as the one taking up the stretch, is
    // not counted.
    QList<FilterStatisticsWidget*> cells(FilterStatisticsView& view) const
    {
        QFrame* shown = grid(view);
        return shown ? shown->findChildren<FilterStatisticsWidget*>() : QList<FilterStatisticsWidget*>();
    }
    QStringList cellTexts(FilterStatisticsView& view) const;

    // One log for the whole test object; messages pile up within a test until it calls clear(), so
    // expected lists hold everything logged since then.
    TestLog m_log;
};

void tst_FilterStatisticsView::init()
{
    // The runtime is a single instance shared by all tests; the reset comes first so that the
    // project below does not meet the data points of the previous test.
    SimRuntime::instance().reset();
    const QString set = gridJson({ { "FilterA", "0,0" }, { "FilterB", "0,1" } });
    QString error;
    const bool ok = SimProjectBuilder()
                        .addSystem(1, QStringLiteral("Sys1"), true)
                        .addType(QStringLiteral("MrnPellFilter"),
                            { { QStringLiteral("FilterName"), TEXT_VAR }, { QStringLiteral("FilterJSON"), TEXT_VAR } })
                        .addType(QStringLiteral("MrnPellStatisticsSet"),
                            { { QStringLiteral("SetName"), TEXT_VAR }, { QStringLiteral("ConfigDp"), TEXT_VAR },
                                { QStringLiteral("SetJSON"), TEXT_VAR } })
                        .addDp(QStringLiteral("FilterA"), QStringLiteral("MrnPellFilter"))
                        .setValue(QStringLiteral("FilterA.FilterName"), QStringLiteral("A"))
                        .setValue(QStringLiteral("FilterA.FilterJSON"), AllJson)
                        .addDp(QStringLiteral("FilterB"), QStringLiteral("MrnPellFilter"))
                        .setValue(QStringLiteral("FilterB.FilterName"), QStringLiteral("B"))
                        .setValue(QStringLiteral("FilterB.FilterJSON"), AllJson)
                        .addDp(QStringLiteral("Set1"), QStringLiteral("MrnPellStatisticsSet"))
                        .setValue(QStringLiteral("Set1.SetName"), QStringLiteral("First set"))
                        .setValue(QStringLiteral("Set1.ConfigDp"), QStringLiteral("Screen"))
                        .setValue(QStringLiteral("Set1.SetJSON"), set)
                        .addDp(QStringLiteral("Set2"), QStringLiteral("MrnPellStatisticsSet"))
                        .setValue(QStringLiteral("Set2.SetName"), QStringLiteral("Second set"))
                        .setValue(QStringLiteral("Set2.ConfigDp"), QStringLiteral("Screen"))
                        .setValue(QStringLiteral("Set2.SetJSON"), gridJson({ { "FilterB", "0,0" } }))
                        .install(&error);
    // When this fails Qt Test skips the test function itself, so no test runs on a half-built
    // project.
    QVERIFY2(ok, qPrintable(error));
    // Messages logged while the project was set up must not show up in the exact log comparisons
    // of the tests.
    m_log.clear();
}

// The view is a consumer of the shared model, which reports every system it connects to it, but it never asks for
// one: when it leaves, a table showing the alarms of some data points over that model keeps them.
void tst_FilterStatisticsView::leavingKeepsDataPointTable_data()
{
    QTest::addColumn<bool>("destroyed");
    QTest::newRow("view destroyed") << true;
    QTest::newRow("view given no model") << false;
}

void tst_FilterStatisticsView::leavingKeepsDataPointTable()
{
    QFETCH(bool, destroyed);
    QString error;
    QVERIFY2(AlarmTokens::installProject(&error), qPrintable(error));
    // Declared before the table and the view, so it is destroyed after them and the fake source is
    // still installed while they go.
    FakeAlarmSource::Install fakes;
    AlarmTokens alarms(&m_log);
    ProxyModelConfiguration config(&m_log);
    QVERIFY(config.parse({ QStringLiteral("<root>") },
        QJsonDocument::fromJson(R"({"columns": [{"id": "Text", "title": "Message"}]})").object()));
    AlarmsProxyModel table(config, nullptr);
    QAbstractItemModelTester tester(&table, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(table.connectToDps({ QStringLiteral("x"), QStringLiteral("a") }));

    const WildcardConfig wildcards(&m_log);
    QScopedPointer<FilterStatisticsView> view(new FilterStatisticsView(wildcards));
    // The view joins the very model the table already uses, so table and view are two consumers of
    // one alarm source.
    view->setModel(table.getAlarmsModel());
    FakeAlarmSource::last()->updateAlarms(QStringLiteral("Sys1"), alarms.batch(QStringLiteral("ac/n")));
    // One batch for each system gives the table one row each, hence the two rows expected below.
    FakeAlarmSource::last()->updateAlarms(QStringLiteral("Sys2"), alarms.batch(QStringLiteral("xc/n")));
    QCOMPARE(table.rowCount(), 2);

    // Forgets the calls made while connecting, so the list compared below holds only what the
    // view's leaving caused.
    FakeAlarmSource::last()->calls.clear();
    if (destroyed) {
        view.reset();
    } else {
        // An empty pointer makes the view give up the model while the view itself lives on; the
        // other row reaches the same point by destroying it.
        view->setModel(QSharedPointer<AlarmsModel>());
    }
    // No call at all may reach the source: a disconnect sent for the leaving view would also take
    // away the alarms of the table, whose row count and total are checked next.
    QCOMPARE(FakeAlarmSource::last()->calls, QStringList());
    QCOMPARE(table.rowCount(), 2);
    QCOMPARE(table.getTotalAlarmsCount(), 2);
}

// Before any cell exists the view is the model's only consumer: being handed the model it holds (again, or with a
// view-set data point) must not make it leave, which would take the model off its source for good.
void tst_FilterStatisticsView::modelHeldAgainStaysOnItsSource_data()
{
    QTest::addColumn<bool>("viaConfigDp");
    QTest::newRow("the same model again") << false;
    QTest::newRow("a view-set data point after the model") << true;
}

void tst_FilterStatisticsView::modelHeldAgainStaysOnItsSource()
{
    QFETCH(bool, viaConfigDp);
    QString error;
    QVERIFY2(AlarmTokens::installProject(&error), qPrintable(error));
    FakeAlarmSource::Install fakes;
    AlarmTokens alarms(&m_log);
    AlarmModelConfiguration config(&m_log);
    QVERIFY(config.parse({ QStringLiteral("<root>") }, QJsonObject()));
    const QSharedPointer<AlarmsModel> shared = AlarmsModel::getInstance(config, {}, Constants::Online);
    QAbstractItemModelTester tester(shared.data(), QAbstractItemModelTester::FailureReportingMode::QtTest);

    // The braces matter: with parentheses this line would declare a function taking a
    // WildcardConfig reference named m_log, not a view.
    FilterStatisticsView view { WildcardConfig(&m_log) };
    view.setModel(shared);
    if (viaConfigDp) {
        // The view already holds the model here. Manager::dispatch() is not called in this test,
        // so the set does not arrive and no cell becomes a second consumer that could hide a wrong
        // leave.
        view.setConfigDp(QStringLiteral("Set1"));
    } else {
        view.setModel(shared);
    }
    // Alarms are sent only after the second call: if the view had left in between, the model would
    // be off its source and the row count would stay 0.
    FakeAlarmSource::last()->updateAlarms(QStringLiteral("Sys1"), alarms.batch(QStringLiteral("ac/n")));
    QCOMPARE(shared->rowCount(), 1);
    QVERIFY(!m_log.texts(MsgLoggerEnums::Critical).join('\n').contains(QStringLiteral("Refusing consumer")));
}

void tst_FilterStatisticsView::cleanupTestCase()
{
    SimRuntime::instance().reset();
}

// Texts come in the order findChildren() gives the cells, which the tests expect to be the order
// of the filters in the layout.
QStringList tst_FilterStatisticsView::cellTexts(FilterStatisticsView& view) const
{
    QStringList texts;
    for (const FilterStatisticsWidget* cell : cells(view))
        texts << cell->text();
    return texts;
}

// The layout used has cells at 0,0, 0,1 and 2,0. Its last row is 2, so vertical stretch belongs in
// row 3, column 0; its last column is 1, so horizontal stretch belongs in row 0, column 2.
void tst_FilterStatisticsView::stretchFollowsTheLastRowOrColumn_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::newRow("vertical") << int(Qt::Vertical) << 3 << 0;
    QTest::newRow("horizontal") << int(Qt::Horizontal) << 0 << 2;
}

void tst_FilterStatisticsView::stretchFollowsTheLastRowOrColumn()
{
    QFETCH(int, orientation);
    QFETCH(int, row);
    QFETCH(int, column);
    FilterStatisticsView view { WildcardConfig(&m_log) };
    view.setOrientation(Qt::Orientation(orientation));
    const QString json = gridJson({ { "FilterA", "0,0" }, { "FilterB", "0,1" }, { "FilterA", "2,0" } });
    // An empty return value means the layout was accepted; otherwise newDpData() returns the error
    // text.
    QCOMPARE(view.newDpData(QStringLiteral("Set"), QStringLiteral("Screen"), json), QString());
    auto* layout = qobject_cast<QGridLayout*>(grid(view)->layout());
    QVERIFY(layout);
    QLayoutItem* item = layout->itemAtPosition(row, column);
    QVERIFY(item && item->widget());
    // The stretch place holds a plain widget, not a cell; a cell here would mean the stretch had
    // landed on a filter.
    QVERIFY(!qobject_cast<FilterStatisticsWidget*>(item->widget()));
    if (orientation == Qt::Vertical)
        QCOMPARE(layout->rowStretch(row), 10);
    else
        QCOMPARE(layout->columnStretch(column), 10);
    // FilterA stands at two places and gets a cell for each, so two filters make three cells.
    QCOMPARE(cells(view).size(), 3);
}

void tst_FilterStatisticsView::spoilerOnlyInHorizontalOrientation_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("useSpoiler");
    QTest::addColumn<bool>("spoiler");
    QTest::newRow("vertical without") << int(Qt::Vertical) << false << false;
    QTest::newRow("vertical with") << int(Qt::Vertical) << true << false;
    QTest::newRow("horizontal without") << int(Qt::Horizontal) << false << false;
    QTest::newRow("horizontal with") << int(Qt::Horizontal) << true << true;
}

void tst_FilterStatisticsView::spoilerOnlyInHorizontalOrientation()
{
    QFETCH(int, orientation);
    QFETCH(bool, useSpoiler);
    FilterStatisticsView view { WildcardConfig(&m_log) };
    // Set by property name, as a form or script would do it. An unknown name would only create a
    // dynamic property, and the last row would then miss its spoiler.
    view.setProperty("useSpoiler", useSpoiler);
    QCOMPARE(view.newDpData(QStringLiteral("My set"), QStringLiteral("Screen"), gridJson({ { "FilterA", "0,0" } })),
        QString());
    // Even with useSpoiler on there is no spoiler yet, because the orientation has not been made
    // horizontal.
    QVERIFY(!spoiler(view));

    // Changing the orientation after the layout was applied makes the view rebuild from what it
    // stored, including the set name shown as the spoiler's title.
    view.setProperty("orientation", orientation);
    QTEST(spoiler(view) != nullptr, "spoiler");
    if (spoiler(view)) {
        QCOMPARE(spoiler(view)->getTitle(), QStringLiteral("My set"));
        QVERIFY(spoiler(view)->isAncestorOf(grid(view)));
    }
    // The rebuild must leave one cell in the grid, whether or not the grid now sits inside a
    // spoiler.
    QCOMPARE(cells(view).size(), 1);
}

void tst_FilterStatisticsView::sameUseSpoilerDoesNotRebuild()
{
    FilterStatisticsView view { WildcardConfig(&m_log) };
    view.setOrientation(Qt::Horizontal);
    QCOMPARE(
        view.newDpData(QStringLiteral("Set"), QStringLiteral("Screen"), gridJson({ { "FilterA", "0,0" } })), QString());
    // The address stands for the identity of the grid: the same pointer means no rebuild. The last
    // check needs the old grid to be still in memory, since a new one at a reused address would
    // compare equal.
    const QFrame* before = grid(view);
    view.setUseSpoiler(false);
    QCOMPARE(grid(view), before);
    view.setOrientation(Qt::Horizontal);
    QCOMPARE(grid(view), before);
    view.setUseSpoiler(true);
    QVERIFY(grid(view) != before);
}

// Each row empties one of the three arguments and keeps the other two valid, so each is shown to
// clear the view by itself.
void tst_FilterStatisticsView::emptyArgumentClearsWithoutError_data()
{
    QTest::addColumn<QString>("setName");
    QTest::addColumn<QString>("basicConfigDp");
    QTest::addColumn<QString>("setJson");
    const QString json = gridJson({ { "FilterA", "0,0" } });
    QTest::newRow("set name") << ""
                              << "Screen" << json;
    QTest::newRow("basic configuration") << "Set"
                                         << "" << json;
    QTest::newRow("layout") << "Set"
                            << "Screen"
                            << "";
}

void tst_FilterStatisticsView::emptyArgumentClearsWithoutError()
{
    QFETCH(QString, setName);
    QFETCH(QString, basicConfigDp);
    QFETCH(QString, setJson);
    FilterStatisticsView view { WildcardConfig(&m_log) };
    QCOMPARE(
        view.newDpData(QStringLiteral("Set"), QStringLiteral("Screen"), gridJson({ { "FilterA", "0,0" } })), QString());
    // A QPointer turns null when its object is deleted, which is how the end of the test sees that
    // the old grid is really gone and not just hidden.
    QPointer<QFrame> old = grid(view);
    m_log.clear();
    QCOMPARE(view.newDpData(setName, basicConfigDp, setJson), QString());
    QVERIFY(!grid(view));
    QVERIFY(view.getAllIds().isEmpty());
    QCOMPARE(m_log.texts(MsgLoggerEnums::Info), QStringList());
    // No event loop runs inside a test function, so objects given to deleteLater() stay until
    // their deletion events are sent by type like this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!old);
}

void tst_FilterStatisticsView::badJsonReturnsTheParseError()
{
    FilterStatisticsView view { WildcardConfig(&m_log) };
    // A valid grid is built first, so the missing grid below proves that the error cleared it.
    QCOMPARE(
        view.newDpData(QStringLiteral("Set"), QStringLiteral("Screen"), gridJson({ { "FilterA", "0,0" } })), QString());
    const QString bad = QStringLiteral("{\"grid\": ");
    const QString error = view.newDpData(QStringLiteral("Set"), QStringLiteral("Screen"), bad);
    QVERIFY(!error.isEmpty());
    QVERIFY(!grid(view));
    // The critical message carries the set name and the very text returned to the caller; the
    // rejected input goes into a separate warning.
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Critical),
        QStringList { QStringLiteral("Error parsing JSON for filter set Set: ") + error });
    QCOMPARE(
        m_log.textsOfSeverity(MsgLoggerEnums::Warning), QStringList { QStringLiteral("input JSON text is: ") + bad });

    // A layout that reads but does not validate is logged with its own text alone.
    m_log.clear();
    const QString invalid = QStringLiteral(R"({"grid": {"filters": []}})");
    const QString validation = view.newDpData(QStringLiteral("Set"), QStringLiteral("Screen"), invalid);
    QVERIFY(!validation.isEmpty());
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Critical), QStringList { validation });

    // The orientation rebuilds from the reset layout: nothing.
    view.setOrientation(Qt::Horizontal);
    QVERIFY(!grid(view));
}

void tst_FilterStatisticsView::treeLayoutOnlyWarns()
{
    FilterStatisticsView view { WildcardConfig(&m_log) };
    const QString tree = QStringLiteral(R"({"tree": {"filters": [{"filterDp": "FilterA"}]}})");
    // A tree is not an error for the caller: the return value is empty, no grid appears and only
    // the warning tells.
    QCOMPARE(view.newDpData(QStringLiteral("Set"), QStringLiteral("Screen"), tree), QString());
    QVERIFY(!grid(view));
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Warning),
        QStringList { QStringLiteral("Filter view organized as tree is not implemented yet") });
    view.setOrientation(Qt::Horizontal); // builds the tree again: logs again
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Warning).size(), 2);
}

void tst_FilterStatisticsView::idsAndErrorMap()
{
    FilterStatisticsView view { WildcardConfig(&m_log) };
    const QString json = gridJson({ { "FilterB", "0,0" }, { "FilterA", "0,1" }, { "FilterB", "1,0" } });
    QCOMPARE(view.newDpData(QStringLiteral("Set"), QStringLiteral("Screen"), json), QString());
    // FilterB has two cells but is listed once, and the order is that of first appearance, not
    // alphabetical: B, A, B gives B, A.
    QCOMPARE(view.getAllIds(), (QStringList { "FilterB", "FilterA" }));

    const QVariantMap missing = view.getFilterStatistics(QStringLiteral("FilterC"));
    QCOMPARE(missing.keys(), QStringList { "error" });
    QCOMPARE(missing.value("error").toString(), QStringLiteral("filter with ID 'FilterC' not found"));

    // Before the filter arrives the cell is connected but has no statistics.
    QCOMPARE(view.getFilterStatistics(QStringLiteral("FilterA")).value("error").toString(),
        QStringLiteral("filter statistics is not initialized for 'FilterA' (wrong JSON format?)"));
    // The cells' signals reach the view's (its connect and disconnect hide QObject's, so calls are qualified).
    QSignalSpy contentChanged(&view, &FilterStatisticsView::statsContentChanged);
    QSignalSpy statsChanged(&view, &FilterStatisticsView::statsChanged);
    Manager::dispatch(0);
    // Signals come once for each cell, not for each filter: FilterB at two places and FilterA at
    // one make three. The second emission, at(1), therefore belongs to FilterA.
    QCOMPARE(contentChanged.count(), 3);
    QCOMPARE(statsChanged.count(), 3);
    QCOMPARE(contentChanged.at(1).at(0).toString(), QStringLiteral("FilterA"));
    const QVariantMap content = view.getFilterStatistics(QStringLiteral("FilterA"));
    QCOMPARE(content.value("%{name}").toString(), QStringLiteral("A"));
    QCOMPARE(content.value("%{total}"), QVariant(0));
    QCOMPARE(content.value("itemTextFormat").toString(), QStringLiteral("%{name}: %{total}"));
    QVERIFY(content.contains("itemToolTipTextFormat"));
    QCOMPARE(cellTexts(view), (QStringList { "B: 0", "A: 0", "B: 0" }));
}

void tst_FilterStatisticsView::oldCellsGoWithTheEventLoop()
{
    FilterStatisticsView view { WildcardConfig(&m_log) };
    QCOMPARE(
        view.newDpData(QStringLiteral("Set"), QStringLiteral("Screen"), gridJson({ { "FilterA", "0,0" } })), QString());
    QPointer<FilterStatisticsWidget> old = cells(view).first();
    QCOMPARE(
        view.newDpData(QStringLiteral("Set"), QStringLiteral("Screen"), gridJson({ { "FilterB", "0,0" } })), QString());
    // Replacing the layout only schedules the old cell for deletion, so for a while both cells
    // exist; the ids must already name the new one alone.
    QVERIFY(old); // until the event loop deletes it
    QCOMPARE(view.getAllIds(), QStringList { "FilterB" });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!old);
    Manager::dispatch(0); // the old cell's connection is closed: nothing reaches it
    QCOMPARE(cellTexts(view), QStringList { "B: 0" });
}

void tst_FilterStatisticsView::followsTheViewSetDataPoint()
{
    FilterStatisticsView view { WildcardConfig(&m_log) };
    view.setConfigDp(QStringLiteral("Set1"));
    QCOMPARE(view.getError(), QString());
    // Connecting only queues the first answer, so there is no grid until the dispatch.
    QVERIFY(!grid(view));
    Manager::dispatch(0); // the set arrives, then the cells' filters
    Manager::dispatch(0);
    QCOMPARE(view.getAllIds(), (QStringList { "FilterA", "FilterB" }));
    QCOMPARE(cellTexts(view), (QStringList { "A: 0", "B: 0" }));

    QString error;
    QVERIFY(
        SimRuntime::instance().setValue(QStringLiteral("Set1.SetJSON"), gridJson({ { "FilterB", "0,0" } }), &error));
    // A changed layout takes the same two rounds as the first one: the new set builds new cells,
    // and their own filters follow.
    Manager::dispatch(0);
    Manager::dispatch(0);
    QCOMPARE(view.getAllIds(), QStringList { "FilterB" });

    // The same name again does not reconnect: no new first answer.
    view.setConfigDp(QStringLiteral("Set1"));
    QCOMPARE(Manager::dispatch(0), 0);

    view.setConfigDp(QStringLiteral("NoSuchSet"));
    // The set name is the element the error names, and the full address with its attribute is part
    // of the text.
    QCOMPARE(
        view.getError(), QStringLiteral("Failed to find DpIdentifier for DPE 'NoSuchSet.SetName:_online.._value'"));
    // An empty name drops the connection, the grid and also the error left by the unknown set.
    view.setConfigDp(QString());
    QVERIFY(!grid(view));
    QCOMPARE(view.getError(), QString());
}

// An error of the first answer ends it; its text is decoded as every text of the platform: UTF-8, else Latin-1.
void tst_FilterStatisticsView::answerErrorTextDecodedAsPlatformText()
{
    SimAnswerFault fault;
    fault.errorGroup = SimAnswerFault::ErrorGroup::First;
    // The byte f6 cannot start a UTF-8 character, so decoding falls back to Latin-1, where it is
    // U+00F6, the character expected below. The escape ends at r, which is not a hex digit.
    fault.errorText = "Verbindung gest\xf6rt"; // Latin-1, not UTF-8
    // The fault has to be in place before setConfigDp(), which makes the connect call whose answer
    // it shapes.
    SimRuntime::instance().faults().shapeAnswers(SimCall::DpConnect, fault);
    FilterStatisticsView view { WildcardConfig(&m_log) };
    m_log.setLogUserLogThreshold(MsgLoggerEnums::Info);
    view.setConfigDp(QStringLiteral("Set1"));
    Manager::dispatch(0);
    QVERIFY(view.getAllIds().isEmpty());
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Critical),
        QStringList { QStringLiteral("[FilterConfigHotLink] Receiving DpMsgAnswer error: Verbindung gest\u00f6rt") });
}

// The link expects exactly three values: set name, basic configuration and layout. Two or four are
// logged and change nothing, while three with an empty configuration pass the count and clear the
// view silently.
void tst_FilterStatisticsView::viewSetPayloads_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("logged");
    const QString json = gridJson({ { "FilterA", "0,0" } });
    QTest::newRow("two values") << QStringList { "Set", "Screen" } << QStringList()
                                << "[FilterConfigHotLink]: list of variables contains 2, while 3 items are expected";
    QTest::newRow("three values") << QStringList { "Set", "Screen", json } << QStringList { "FilterA" } << "";
    QTest::newRow("empty basic configuration") << QStringList { "Set", "", json } << QStringList() << "";
    QTest::newRow("four values") << QStringList { "Set", "Screen", json, "x" } << QStringList()
                                 << "[FilterConfigHotLink]: list of variables contains 4, while 3 items are expected";
}

void tst_FilterStatisticsView::viewSetPayloads()
{
    QFETCH(QStringList, values);
    QFETCH(QString, logged);
    FilterStatisticsView view { WildcardConfig(&m_log) };
    // The callback is called directly on a link made here, so odd payloads can be tried without a
    // data point or a dispatch.
    FilterStatisticsView::FilterConfigHotLink link(&view);
    // All items carry the same default identifier, so only their position tells the link which
    // value is which.
    DpHLGroup group;
    for (const QString& value : values)
        group.appendItem(DpIdentifier(), new TextVar(value.toUtf8().constData()));
    link.hotLinkCallBack(group);
    QTEST(view.getAllIds(), "ids");
    QCOMPARE(m_log.texts(MsgLoggerEnums::Critical), logged.isEmpty() ? QStringList() : QStringList { logged });
}

// Callbacks belong to the manager; a replaced one, kept open by a refused dpDisconnect, changes nothing, and no
// delivery reaches a destroyed view (AddressSanitizer, LeakSanitizer).
void tst_FilterStatisticsView::replacedLinkAndLateDeliveries()
{
    {
        FilterStatisticsView view { WildcardConfig(&m_log) };
        view.setConfigDp(QStringLiteral("Set1"));
        Manager::dispatch(0);
        // Armed before the switch to Set2, because that switch is what disconnects the link to
        // Set1.
        SimRuntime::instance().faults().refuse(SimCall::DpDisconnect, QStringLiteral("*Set1*"), 1);
        view.setConfigDp(QStringLiteral("Set2"));
        QVERIFY(m_log.texts(MsgLoggerEnums::Critical)
                    .contains(QStringLiteral("Failed to disconnect in FilterStatisticsView destructor")));
        Manager::dispatch(0);
        // One dispatch is enough here: the ids come from the layout, not from the filters' own
        // answers.
        QCOMPARE(view.getAllIds(), QStringList { "FilterB" });

        QString error;
        // The link to Set1 is still open after the refusal, so this change is delivered to it; the
        // view must keep the ids of Set2.
        QVERIFY(SimRuntime::instance().setValue(QStringLiteral("Set1.SetName"), QStringLiteral("Late"), &error));
        Manager::dispatch(0);
        QCOMPARE(view.getAllIds(), QStringList { "FilterB" });

        for (int i = 0; i < 3; ++i) {
            // Goes Set1, Set2, Set1, so each step is a real change of name, and so is the switch
            // to Set2 after the loop; the same name again would not reconnect.
            view.setConfigDp(i % 2 ? QStringLiteral("Set2") : QStringLiteral("Set1"));
            Manager::dispatch(0);
        }
        // A last connection whose first answer is still queued when the view goes.
        view.setConfigDp(QStringLiteral("Set2"));
    }
    Manager::dispatch(0);
    QString error;
    // The view is gone, but the link that could not be disconnected may still get this change.
    // There is nothing left to compare: the test passes if the delivery touches no freed memory.
    QVERIFY(SimRuntime::instance().setValue(QStringLiteral("Set1.SetName"), QStringLiteral("Later"), &error));
    Manager::dispatch(0);
}

// Both "none" and an empty text leave the grid unfilled; "{10,20,30}" is read as red 10, green 20,
// blue 30.
void tst_FilterStatisticsView::gridBackColor_data()
{
    QTest::addColumn<QString>("color");
    QTest::addColumn<bool>("filled");
    QTest::newRow("none") << "none" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("colour value") << "{10,20,30}" << true;
}

void tst_FilterStatisticsView::gridBackColor()
{
    QFETCH(QString, color);
    QFETCH(bool, filled);
    FilterStatisticsView view { WildcardConfig(&m_log) };
    const QString json = QStringLiteral(
        R"({"grid": {"frameBackColor": "%1", "filters": [{"filterDp": "FilterA", "row": 0, "column": 0}]}})")
                             .arg(color);
    QCOMPARE(view.newDpData(QStringLiteral("Set"), QStringLiteral("Screen"), json), QString());
    // A plain child widget paints its palette's Window colour only with autoFillBackground on, so
    // the flag and the colour are both checked.
    QCOMPARE(grid(view)->autoFillBackground(), filled);
    if (filled)
        QCOMPARE(grid(view)->palette().color(QPalette::Window), QColor(10, 20, 30));
}

// Supplies main() with the application object that widgets need. The moc file has to be included
// because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(tst_FilterStatisticsView)
#include "tst_FilterStatisticsView.moc"
