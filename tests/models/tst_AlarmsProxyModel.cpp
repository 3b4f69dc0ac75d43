/*
 * Tests AlarmsProxyModel, the view that filters, sorts and arranges the alarms of a shared
 * AlarmsModel. A typical test makes a view with proxy(), applies settings, systems and filters,
 * sends alarms written as short tokens into the shared model with deliver(), and compares the
 * view, turned into text by rowsText() or titles(), with the expected text. Views of equal
 * configuration share one model, and with it the filter-match flag in each alarm, so the view that
 * filtered last determines that flag. Views and their model testers are kept in two lists that
 * grow in step until releaseModels() empties them.
 */
#include "AlarmTokensTest.h"
#include "AlarmViewColumn.h"
#include "AlarmsModel.h"
#include "AlarmsProxyModel.h"
#include "ColorUsageCounter.h"
#include "FakeAlarmSource.h"
#include "FilterRuleContainer.h"
#include "FilterStatistics.h"
#include "ModelRowSelection.h"
#include "PropertyId.h"
#include "ProxyModelConfiguration.h"
#include "SortingColumn.h"
#include "TestLog.h"
#include "UserSettings.h"
#include "WildcardConfig.h"

#include <QAbstractItemModelTester>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// QTest::addColumn() and QFETCH need a registered metatype: without such a declaration an enum
// like Constants::SourceMode could not be a column of test data.
Q_DECLARE_METATYPE(Constants::ColumnVisibility)
Q_DECLARE_METATYPE(Constants::SourceMode)

using ProxyPtr = std::shared_ptr<AlarmsProxyModel>;
using SortSteps = QList<QPair<int, bool>>; // modifySort(column, add) calls

namespace {

// Passes alarms whose text starts with "pump". In the tokens below the flag v gives the text
// "valve", which this filter hides; an alarm without it reads "pump".
const QString pumpFilter
    = QStringLiteral(R"({"filterRulesSets": [{"filters": [{"filter": {"valueId": "Text", "pattern": "pump*"}}]}]})");

// Columns A (Text "Message"), B (Priority "Prio"), C (SystemName "System"), D (Text of the partner "Partner text")
// and E (Sum "Sum", missing in the Oracle archive); Message shows AlertColor behind and AlertForeColor as text.
const QString standardColumns = QStringLiteral(R"({"columns": [
    {"id": "Text", "title": "Message", "backColor": {"id": "AlertColor"}, "foreColor": {"id": "AlertForeColor"}},
    {"id": "Priority", "title": "Prio"},
    {"id": "SystemName", "title": "System"},
    {"id": "Text", "title": "Partner text", "source": "partner"},
    {"id": "Sum", "title": "Sum"}]})");

} // namespace

// What is used here without being declared in the class, such as deliverTokens(), m_alarms and
// m_log, is inherited from AlarmTokensTest.
class tst_AlarmsProxyModel : public AlarmTokensTest
{
    Q_OBJECT

public:
    // The low threshold keeps detailed lines in the log, which logged() searches. The test with
    // random batches raises it for its own run.
    tst_AlarmsProxyModel()
        : AlarmTokensTest(MsgLoggerEnums::Debug)
    {
    }

private slots:
    // QtTest calls a slot once for each row of the slot with the same name and the ending _data,
    // and once without data where there is none. Both therefore have to be renamed together.
    void filterOrder_data();
    void filterOrder();
    void countsAgainstTotal_data();
    void countsAgainstTotal();
    void equalFilterAndClearing();
    void modeSwitchKeepsColoursAndSystems();
    void modeWithoutModelKeepsTheView();
    void disconnectWhileAnotherViewKeepsTheSystem();
    void filterFlagsHoldTheLastViewsDecisions();
    void dataPointMode();
    void statisticsLeavingKeepsDataPointView_data();
    void statisticsLeavingKeepsDataPointView();
    void columnOrder_data();
    void columnOrder();
    void visibility_data();
    void visibility();
    void headerTexts_data();
    void headerTexts();
    void sortStability_data();
    void sortStability();
    void timeSortFollowsTheShownText();
    void cellData();
    void indexMapping();
    void acknowledgement_data();
    void acknowledgement();
    void acknowledgementOrderWithInvalidTimes();
    void allRowsData();
    void userSettingsValidation_data();
    void userSettingsValidation();
    void randomBatchesMatchFreshViews_data();
    void randomBatchesMatchFreshViews();
    void viewMadeWhileRowsLeave();
    void inheritedCallsOverTheSharedModel_data();
    void inheritedCallsOverTheSharedModel();
    void mappingAHiddenRowNotesNoDecision();

private:
    void releaseModels() override
    {
        // The testers watch the views, so they go first and none is left attached to a view that
        // is being destroyed.
        m_testers.clear();
        m_views.clear();
    }
    ProxyModelConfiguration config(const QString& json = standardColumns);
    ProxyPtr proxy(const QString& json = standardColumns);
    // "Message:always:80 Prio:never" in order; sort keys "Prio+ Message-".
    UserSettings settings(const QString& columns, const QString& sort = QString(), bool singleRowPerPair = false);
    // Each token to the system of its letter, in one batch per system.
    void deliver(const QString& tokens);
    QString rowsText(const AlarmsProxyModel& view) const;
    // A view of both systems showing five alarms of two texts and priorities, sorted by `sort`; error says why the
    // settings were refused.
    ProxyPtr fiveSortedAlarms(const QString& sort, QString& error);
    QString titles(const AlarmsProxyModel& view) const;
    // Looks through everything logged since the last m_log.clear(). A test that expects a line to
    // be absent has to clear the log right before the call in question, or an earlier line would
    // be found.
    bool logged(const QString& text) const { return m_log.messages().join(QLatin1Char('\n')).contains(text); }

    // Runs parallel to m_views: proxy() appends one entry to each, so the last entries of both
    // belong to the view made last. The test with random batches relies on this when it drops its
    // comparison views.
    QList<QSharedPointer<QAbstractItemModelTester>> m_testers;
    QList<ProxyPtr> m_views;
};

ProxyModelConfiguration tst_AlarmsProxyModel::config(const QString& json)
{
    return configuration<ProxyModelConfiguration>(json);
}

// The alarms are delivered before the settings are applied, so the sort has to rearrange rows that
// are already there. Both systems are connected first, otherwise the view would not show their
// alarms.
ProxyPtr tst_AlarmsProxyModel::fiveSortedAlarms(const QString& sort, QString& error)
{
    const ProxyPtr view = proxy();
    view->connectToSystem(QStringLiteral("Sys1"));
    view->connectToSystem(QStringLiteral("Sys2"));
    deliver(QStringLiteral("ac/n:2 bc/nv:1 cc/nv:2 dc/n:1 xc/n:2"));
    // The fallback text is set just when the settings are refused without a reason, so callers can
    // test error.isEmpty() alone.
    if (!view->applyUserSettings(settings(QStringLiteral("Message Prio System"), sort), error) && error.isEmpty()) {
        error = QStringLiteral("settings refused");
    }
    return view;
}

ProxyPtr tst_AlarmsProxyModel::proxy(const QString& json)
{
    // Made without a parent, so that the shared pointers are the sole owners and the view ends
    // with the last of them.
    const ProxyPtr made = std::make_shared<AlarmsProxyModel>(config(json), nullptr);
    m_views << made;
    // From here on each change of the view is checked against the rules for item models, and a
    // violation fails the running test even where the test itself compares nothing.
    m_testers << QSharedPointer<QAbstractItemModelTester>::create(
        made.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    return made;
}

UserSettings tst_AlarmsProxyModel::settings(const QString& columns, const QString& sort, bool singleRowPerPair)
{
    UserSettings made(&m_log);
    for (const QString& column : columns.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Missing parts get defaults: "Partner_text" becomes the title "Partner text", always
        // visible and 60 wide, while "Message:always:80" sets all three. The underscore stands for
        // a blank because blanks separate the columns.
        const QStringList parts = column.split(QLatin1Char(':'));
        const Constants::ColumnVisibility visibility
            = Constants::getColumnVisibilityNameRules().value(parts.value(1, QStringLiteral("always")));
        made.addColumn(QSharedPointer<AlarmViewColumn>::create(&m_log,
            QString(parts.at(0)).replace(QLatin1Char('_'), QLatin1Char(' ')), parts.value(2, "60").toInt(),
            visibility));
    }
    for (const QString& key : sort.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The last character is the direction and the rest the title: "Message-" sorts by Message
        // descending. Any ending other than + means descending, so a key written without a sign
        // would lose its last letter.
        made.addSort(QSharedPointer<SortingColumn>::create(
            &m_log, key.left(key.size() - 1).replace(QLatin1Char('_'), QLatin1Char(' ')), key.endsWith('+')));
    }
    made.setSingleRowPerPair(singleRowPerPair);
    return made;
}

void tst_AlarmsProxyModel::deliver(const QString& tokens)
{
    deliverTokens(tokens);
}

// Lists the alarms in the order of the view, not of the shared model. An empty view gives an empty
// string, which is what tests for hidden rows compare with.
QString tst_AlarmsProxyModel::rowsText(const AlarmsProxyModel& view) const
{
    QStringList names;
    for (int row = 0; row < view.rowCount(); ++row) {
        names << m_alarms->name(view.getAlarmAtRow(view.index(row, 0)));
    }
    return names.join(QLatin1Char(' '));
}

// Reads the header as it is displayed, so a sorted column carries its arrow here: a descending
// Prio column appears with a down arrow before its title.
QString tst_AlarmsProxyModel::titles(const AlarmsProxyModel& view) const
{
    QStringList texts;
    for (int column = 0; column < view.columnCount(); ++column) {
        texts << view.headerData(column, Qt::Horizontal).toString();
    }
    return texts.join(QLatin1Char(','));
}

// ---- filtering ----

// Each filter step on its own; the quick filter looks only at visible columns.
void tst_AlarmsProxyModel::filterOrder_data()
{
    // The rows are expected from the tokens "ac/pn aw/pn bc/nv xc/n": the coming and going half of
    // a pump alarm and a valve alarm in Sys1, and a pump alarm in Sys2.
    QTest::addColumn<QString>("columns");
    QTest::addColumn<bool>("singleRowPerPair");
    QTest::addColumn<QStringList>("systems");
    QTest::addColumn<QString>("structured");
    QTest::addColumn<QString>("quick");
    QTest::addColumn<QString>("rows");

    // Most cases wish both systems, so that a missing row is due to the filter step under test and
    // not to an unconnected system.
    const QStringList both { "Sys1", "Sys2" };
    const QString visible = QStringLiteral("Message Prio System");
    QTest::newRow("everything of the wished systems") << visible << false << both << ""
                                                      << ""
                                                      << "ac aw bc xc";
    QTest::newRow("single row per pair hides the coming half") << visible << true << both << ""
                                                               << ""
                                                               << "aw bc xc";
    QTest::newRow("only the wished systems") << visible << false << QStringList { "Sys2" } << ""
                                             << ""
                                             << "xc";
    QTest::newRow("no system wished: nothing") << visible << false << QStringList() << ""
                                               << ""
                                               << "";
    QTest::newRow("structured filter") << visible << false << both << pumpFilter << ""
                                       << "ac aw xc";
    QTest::newRow("quick filter over a visible column") << visible << false << both << ""
                                                        << "valve"
                                                        << "bc";
    QTest::newRow("quick filter on a visible system column") << visible << false << both << ""
                                                             << "Sys2"
                                                             << "xc";
    QTest::newRow("quick filter on a hidden column finds nothing") << "Message Prio System:never" << false << both << ""
                                                                   << "Sys2"
                                                                   << "";
    // The System column is set to show in history mode, but the view is online. The column is thus
    // hidden and its text "Sys2" cannot be found, just as with "never" above.
    QTest::newRow("quick filter on a column of the other mode finds nothing")
        << "Message Prio System:history" << false << both << ""
        << "Sys2"
        << "";
    // Each step takes away something else: one row per pair hides ac, the structured filter hides
    // the valve bc, and the quick filter "pump" keeps the remaining aw and xc.
    QTest::newRow("all steps together") << visible << true << both << pumpFilter << "pump"
                                        << "aw xc";
}

void tst_AlarmsProxyModel::filterOrder()
{
    QFETCH(QString, columns);
    QFETCH(bool, singleRowPerPair);
    QFETCH(QStringList, systems);
    QFETCH(QString, structured);
    QFETCH(QString, quick);
    QFETCH(QString, rows);

    const ProxyPtr view = proxy();
    QString error;
    // Settings, systems and both filters are in place before the alarms are delivered, so this
    // test covers the filtering of rows as they arrive. Filtering rows that are already there is
    // covered by countsAgainstTotal().
    QVERIFY2(view->applyUserSettings(settings(columns, QString(), singleRowPerPair), error), qPrintable(error));
    for (const QString& system : systems) {
        QVERIFY(view->connectToSystem(system));
    }
    if (!structured.isEmpty()) {
        QCOMPARE(view->applyFilters(filter(structured), true), QStringList());
    }
    QuickCellFilter quickFilter(&m_log);
    quickFilter.setString(quick);
    view->setQuickFilter(quickFilter);
    deliver(QStringLiteral("ac/pn aw/pn bc/nv xc/n"));

    QCOMPARE(rowsText(*view), rows);
    // The last decision of the view is written into each shared alarm.
    const AlarmMap held = view->getAlarmMap();
    for (auto it = held.cbegin(); it != held.cend(); ++it) {
        // The expected text is split so that whole names are compared. For an empty text the split
        // gives one empty string, which matches no alarm, so every flag is then expected to be
        // false.
        QCOMPARE(it.value()->isMatchFilter(), rows.split(QLatin1Char(' ')).contains(m_alarms->name(it.key())));
    }
}

// Of the four alarms ac, aw, bc and xc, the total leaves out what the wished systems and the
// single row per pair exclude, but not what the filters hide. The structured filter therefore
// gives 3 of 4, whereas one system gives 3 of 3 and pairs shown once also give 3 of 3.
void tst_AlarmsProxyModel::countsAgainstTotal_data()
{
    QTest::addColumn<QString>("quick");
    QTest::addColumn<bool>("structured");
    QTest::addColumn<bool>("singleRowPerPair");
    QTest::addColumn<QStringList>("systems");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("total");

    const QStringList both { "Sys1", "Sys2" };
    QTest::newRow("no filter") << "" << false << false << both << 4 << 4;
    QTest::newRow("quick filter hiding every row") << "nothing like it" << false << false << both << 0 << 4;
    QTest::newRow("structured filter") << "" << true << false << both << 3 << 4;
    QTest::newRow("one system") << "" << false << false << QStringList { "Sys1" } << 3 << 3;
    QTest::newRow("pairs once") << "" << false << true << both << 3 << 3;
}

void tst_AlarmsProxyModel::countsAgainstTotal()
{
    QFETCH(QString, quick);
    QFETCH(bool, structured);
    QFETCH(bool, singleRowPerPair);
    QFETCH(QStringList, systems);
    QFETCH(int, shown);
    QFETCH(int, total);

    const ProxyPtr view = proxy();
    QString error;
    QVERIFY(view->applyUserSettings(settings(QStringLiteral("Message"), QString(), singleRowPerPair), error));
    for (const QString& system : systems) {
        view->connectToSystem(system);
    }
    // Started before the delivery, so it records the changes made by the new rows and by both
    // filters.
    QSignalSpy shownCounts(view.get(), &AlarmsProxyModel::filteredRowCountChanged);
    deliver(QStringLiteral("ac/pn aw/pn bc/nv xc/n"));
    if (structured) {
        view->applyFilters(filter(pumpFilter), true);
    }
    QuickCellFilter quickFilter(&m_log);
    quickFilter.setString(quick);
    view->setQuickFilter(quickFilter);

    QCOMPARE(view->getAlarmsCount(), shown);
    QCOMPARE(view->getTotalAlarmsCount(), total);
    QVERIFY(!shownCounts.isEmpty());
    // The signal may come several times on the way; what counts is that the last one announced the
    // final number, since a listener keeps showing that one.
    QCOMPARE(shownCounts.last().first().toInt(), shown);
}

void tst_AlarmsProxyModel::equalFilterAndClearing()
{
    const ProxyPtr view = proxy();
    view->connectToSystem(QStringLiteral("Sys1"));
    deliver(QStringLiteral("ac/n bc/nv"));
    QCOMPARE(view->applyFilters(filter(pumpFilter), true), QStringList());
    QCOMPARE(rowsText(*view), QStringLiteral("ac"));

    // In Online mode an equal filter is only stored: the rows are not filtered again.
    const QSharedPointer<AlarmInstance> valve = view->getAlarmsModel()->getAlarmAtRow(1);
    // Row 1 of the shared model is the valve bc, which stays in the model although the view hides
    // it. That is why the alarm is fetched from the model and not from the view.
    QVERIFY(!valve->isMatchFilter());
    valve->setMatchesFilter(true); // a mark that only a new filter run would overwrite
    QCOMPARE(view->applyFilters(filter(pumpFilter), false), QStringList());
    QVERIFY(valve->isMatchFilter());
    QCOMPARE(rowsText(*view), QStringLiteral("ac"));

    // Clearing has to filter again, unlike the equal filter above: the valve comes back and the
    // stored filter is null.
    view->clearFilters();
    QVERIFY(view->getStructuredFilter().isNull());
    QCOMPARE(rowsText(*view), QStringLiteral("ac bc"));
}

void tst_AlarmsProxyModel::modeSwitchKeepsColoursAndSystems()
{
    const ProxyPtr view = proxy();
    const QSharedPointer<AlarmsModel> online = view->getAlarmsModel();
    // Set on the online model alone. The check on the archive model below shows that the view
    // hands the same engine on when it changes models.
    const auto engine = QSharedPointer<ColorUsageCounter>::create(&m_log);
    online->setColorEngine(engine);
    view->connectToSystem(QStringLiteral("Sys1"));
    view->connectToSystem(QStringLiteral("Sys2"));
    QString error;
    QVERIFY(view->applyUserSettings(settings(QStringLiteral("Prio Message"), QStringLiteral("Prio-")), error));

    // The source mode is part of the filter, so applying a filter for another mode makes the view
    // leave its model and take the one for that mode.
    QCOMPARE(view->applyFilters(filter(QString(), Constants::ArchiveValarch), true), QStringList());
    const QSharedPointer<AlarmsModel> archive = view->getAlarmsModel();
    QVERIFY(archive != online);
    QCOMPARE(view->getSourceMode(), Constants::ArchiveValarch);
    QCOMPARE(archive->getColorEngine(), engine);
    // The archive model's source was made last. It must first be told the systems, in one call,
    // and then get the filter; the exact list also rules out further calls.
    QCOMPARE(FakeAlarmSource::last()->calls, (QStringList { "connectAll Sys1 Sys2", "applyFilter" }));
    QCOMPARE(view->getConnectedSystems(), (QStringList { "Sys1", "Sys2" }));
    // The user's columns and sort survive the switch.
    QCOMPARE(titles(*view), QString::fromUtf8("\u2193 Prio,Message,System,Partner text,Sum"));
    // The view left the online model: registering again is accepted without complaint.
    m_log.clear();
    // Registering a consumer twice is logged, which makes this call a probe: no complaint means
    // that the view had been taken off the online model's list.
    online->addConsumer(view.get());
    QVERIFY(!logged(QStringLiteral("Adding already registered consumer")));
    // Takes the probing registration back, since the view now belongs to the archive model and
    // must not remain a consumer of this one.
    online->removeConsumer(view.get());
}

// A filter whose mode has no model does not leave the view without one.
void tst_AlarmsProxyModel::modeWithoutModelKeepsTheView()
{
    const ProxyPtr view = proxy();
    view->connectToSystem(QStringLiteral("Sys1"));
    deliver(QStringLiteral("ac/n bc/n"));
    const QSharedPointer<AlarmsModel> online = view->getAlarmsModel();

    // The return value is not looked at; the test is about the state afterwards. Model, mode and
    // rows have to be the earlier ones, and the log has to tell why.
    view->applyFilters(filter(QString(), Constants::None), true);
    QCOMPARE(view->getAlarmsModel(), online);
    QCOMPARE(view->getSourceMode(), Constants::Online);
    QCOMPARE(rowsText(*view), QStringLiteral("ac bc"));
    QVERIFY(logged(QStringLiteral("no alarm model for source mode 0")));
}

void tst_AlarmsProxyModel::disconnectWhileAnotherViewKeepsTheSystem()
{
    const ProxyPtr first = proxy();
    const ProxyPtr second = proxy();
    // Equal configurations lead to the same shared model. The rest of the test depends on it,
    // because the two views would otherwise not keep systems for each other.
    QCOMPARE(first->getAlarmsModel(), second->getAlarmsModel());
    first->connectToSystem(QStringLiteral("Sys1"));
    first->connectToSystem(QStringLiteral("Sys2"));
    second->connectToSystem(QStringLiteral("Sys2"));
    deliver(QStringLiteral("ac/n xc/n"));
    QCOMPARE(rowsText(*first), QStringLiteral("ac xc"));

    m_log.clear();
    // The second view still wishes Sys2, so xc stays in the shared model. The first view therefore
    // has to hide it by filtering again, which the log line proves.
    first->disconnectFromSystem(QStringLiteral("Sys2"));
    QCOMPARE(rowsText(*first), QStringLiteral("ac"));
    QCOMPARE(rowsText(*second), QStringLiteral("xc"));
    QVERIFY(logged(QStringLiteral("invalidating filter because of system disconnect")));

    m_log.clear();
    first->disconnectFromSystem(QStringLiteral("Sys1")); // nobody else keeps it: its rows go with it
    QCOMPARE(rowsText(*first), QString());
    QVERIFY(!logged(QStringLiteral("invalidating filter because of system disconnect")));
    QCOMPARE(first->getTotalAlarmsCount(), 0);
    // Sys1 was wished by the first view alone and has left the model, but xc of Sys2 is still
    // there for the second view, so its total remains 1.
    QCOMPARE(second->getTotalAlarmsCount(), 1);
}

// Each re-filter leaves every alarm's flag with the decision of the view that filtered last, also where that view's
// decision did not change since its own previous run.
void tst_AlarmsProxyModel::filterFlagsHoldTheLastViewsDecisions()
{
    const ProxyPtr pumps = proxy();
    const ProxyPtr all = proxy();
    QString error;
    // Both views wish the same system and share the model, so each of their filter runs writes
    // into the same two alarms.
    for (const ProxyPtr& view : { pumps, all }) {
        QVERIFY2(view->applyUserSettings(settings(QStringLiteral("Message")), error), qPrintable(error));
        view->connectToSystem(QStringLiteral("Sys1"));
    }
    QCOMPARE(pumps->applyFilters(filter(pumpFilter), true), QStringList());
    deliver(QStringLiteral("ac/n bc/nv"));
    QCOMPARE(rowsText(*pumps), QStringLiteral("ac"));
    QCOMPARE(rowsText(*all), QStringLiteral("ac bc"));
    const QSharedPointer<AlarmInstance> pump
        = pumps->getAlarmByIdent(m_alarms->alarm(QStringLiteral("ac"))->getIdent());
    const QSharedPointer<AlarmInstance> valve
        = pumps->getAlarmByIdent(m_alarms->alarm(QStringLiteral("bc"))->getIdent());
    QVERIFY(pump && valve);

    const auto quickFilter = [this](const QString& text) {
        QuickCellFilter made(&m_log);
        made.setString(text);
        return made;
    };
    // This view now shows bc alone, and its run marks the pump as not matching, although the other
    // view still shows that alarm. The flag therefore says nothing about what a particular view
    // displays.
    all->setQuickFilter(quickFilter(QStringLiteral("valve")));
    QCOMPARE(rowsText(*all), QStringLiteral("bc"));
    QVERIFY(!pump->isMatchFilter());
    QVERIFY(valve->isMatchFilter());

    // The same rows as before for this view: its decisions are written again all the same.
    pumps->setQuickFilter(quickFilter(QStringLiteral("pump")));
    QCOMPARE(rowsText(*pumps), QStringLiteral("ac"));
    QVERIFY(pump->isMatchFilter());
    QVERIFY(!valve->isMatchFilter());

    // An empty quick filter lets both alarms pass in this view, so both flags become true, also
    // the valve's, which the other view rejects.
    all->setQuickFilter(quickFilter(QString()));
    QVERIFY(pump->isMatchFilter());
    QVERIFY(valve->isMatchFilter());
    // A new alarm filtered by the other view only: the next re-filter of this one writes every flag again.
    deliver(QStringLiteral("cc/n"));
    pumps->setQuickFilter(quickFilter(QStringLiteral("p")));
    QCOMPARE(rowsText(*pumps), QStringLiteral("ac cc"));
    QVERIFY(pump->isMatchFilter());
    QVERIFY(!valve->isMatchFilter());
    // The structured filter is still set in this view and rejects the valve even without a quick
    // filter, so the flag must be false after this run too.
    pumps->setQuickFilter(quickFilter(QString()));
    QVERIFY(!valve->isMatchFilter());
}

// Goes from system mode to data points and back. While single data points are connected, the
// wished systems do not limit the rows, which is why xc shows although Sys2 was never asked for
// until the end.
void tst_AlarmsProxyModel::dataPointMode()
{
    const ProxyPtr view = proxy();
    view->connectToSystem(QStringLiteral("Sys1"));
    deliver(QStringLiteral("ac/n xc/n"));
    QCOMPARE(rowsText(*view), QStringLiteral("ac"));
    QCOMPARE(view->getTotalAlarmsCount(), 1);

    // A refused connection must leave the view as it was: still in system mode and with the rows
    // it had.
    FakeAlarmSource::last()->refuseConnections = true;
    QVERIFY(!view->connectToDps({ "x" }));
    QVERIFY(!view->isConnectedToDps());
    QCOMPARE(rowsText(*view), QStringLiteral("ac"));

    FakeAlarmSource::last()->refuseConnections = false;
    QVERIFY(view->connectToDps({ "x", "a" }));
    QVERIFY(view->isConnectedToDps());
    // The names are kept in the view's own filter, in the order in which they were given.
    QCOMPARE(view->getStructuredFilter().getDpNames(), (QStringList { "x", "a" }));
    QVERIFY(view->getStructuredFilter().isUseDpList());
    QCOMPARE(rowsText(*view), QStringLiteral("ac xc"));
    QCOMPARE(view->getTotalAlarmsCount(), 2);

    // Asking for a system again leaves data-point mode first.
    FakeAlarmSource::last()->calls.clear();
    QVERIFY(view->connectToSystem(QStringLiteral("Sys2")));
    QVERIFY(!view->isConnectedToDps());
    // On a list, startsWith() compares the first entry: the data points have to be disconnected
    // before any other call reaches the source.
    QVERIFY(FakeAlarmSource::last()->calls.startsWith(QStringLiteral("disconnectDps")));
    // Leaving data-point mode empties the shared model; of what arrives next only the asked system shows.
    deliver(QStringLiteral("ac/n xc/n"));
    QCOMPARE(rowsText(*view), QStringLiteral("xc"));
    QCOMPARE(view->getTotalAlarmsCount(), 1);
}

// A statistics hears of every system the shared model connects, as every consumer does, but never asks for one:
// when it leaves, a view showing the alarms of some data points (which no view wishes as systems) keeps them.
void tst_AlarmsProxyModel::statisticsLeavingKeepsDataPointView_data()
{
    QTest::addColumn<bool>("destroyed");
    QTest::newRow("statistics destroyed") << true;
    QTest::newRow("statistics given no model") << false;
}

void tst_AlarmsProxyModel::statisticsLeavingKeepsDataPointView()
{
    QFETCH(bool, destroyed);
    const ProxyPtr view = proxy();
    QVERIFY(view->connectToDps({ "x", "a" }));
    QScopedPointer<FilterStatistics> statistics(
        new FilterStatistics(&m_log, QStringLiteral("all"), filter(QString()), false));
    // From here on the statistics is a second consumer of the view's model and counts its alarms,
    // without having connected anything itself.
    statistics->setModel(view->getAlarmsModel());
    deliver(QStringLiteral("ac/n xc/n"));
    QCOMPARE(rowsText(*view), QStringLiteral("ac xc"));
    QCOMPARE(statistics->getAlarmCount(FilterStatistics::Total), 2);

    // Emptied so that the list below holds just what the leaving statistics causes. A disconnect
    // at that point would take the data points away from the view.
    FakeAlarmSource::last()->calls.clear();
    if (destroyed) {
        statistics.reset();
    } else {
        statistics->setModel(QSharedPointer<AlarmsModel>());
    }
    QCOMPARE(FakeAlarmSource::last()->calls, QStringList());
    QCOMPARE(rowsText(*view), QStringLiteral("ac xc"));
    QCOMPARE(view->getTotalAlarmsCount(), 2);
    QVERIFY(view->isConnectedToDps());
    // A further alarm shows that the view is still being served and has not merely kept its old
    // rows: ac, xc and now bc.
    deliver(QStringLiteral("bc/n"));
    QCOMPARE(view->rowCount(), 3);
}

// ---- columns ----

void tst_AlarmsProxyModel::columnOrder_data()
{
    // The expected orders can be read as each named column moving behind the one named before it,
    // while unnamed columns keep their order. System then Message takes Message from the front and
    // puts it behind System: Prio, System, Message, Partner text, Sum. A single named column thus
    // moves nothing. Unnamed columns stay 50 wide, and named ones without a width get the 60 of
    // settings().
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("titles");
    QTest::addColumn<QString>("widths");

    // Configuration order: Message, Prio, System, Partner text, Sum.
    QTest::newRow("no user columns") << ""
                                     << "Message,Prio,System,Partner text,Sum"
                                     << "50,50,50,50,50";
    QTest::newRow("C then A gives B, C, A") << "System:always:70 Message:always:90"
                                            << "Prio,System,Message,Partner text,Sum"
                                            << "50,70,90,50,50";
    QTest::newRow("unknown user title changes nothing") << "Nowhere:always:99"
                                                        << "Message,Prio,System,Partner text,Sum"
                                                        << "50,50,50,50,50";
    QTest::newRow("full reversal") << "Sum Partner_text System Prio Message"
                                   << "Sum,Partner text,System,Prio,Message"
                                   << "60,60,60,60,60";
    QTest::newRow("one column named") << "Prio:always:77"
                                      << "Message,Prio,System,Partner text,Sum"
                                      << "50,77,50,50,50";
    QTest::newRow("B then A") << "Prio Message"
                              << "Prio,Message,System,Partner text,Sum"
                              << "60,60,50,50,50";
}

void tst_AlarmsProxyModel::columnOrder()
{
    QFETCH(QString, user);
    QFETCH(QString, titles);
    QFETCH(QString, widths);

    const ProxyPtr view = proxy();
    QString error;
    // The row with the unknown title is expected to be refused, so it is let through here and its
    // message is checked below.
    QVERIFY2(view->applyUserSettings(settings(user), error) || user.contains("Nowhere"), qPrintable(error));
    if (user.contains("Nowhere")) {
        // Titles the configuration does not know are refused; a column built without them keeps its order.
        QCOMPARE(error,
            QStringLiteral("title in visible column # 0 is not valid: title 'Nowhere' is not known to "
                           "proxy model"));
    }
    QCOMPARE(this->titles(*view), titles);
    QStringList texts;
    // The columns come in the order of the view, so the widths line up with the titles: for System
    // then Message they read 50, 70, 90, 50, 50.
    for (const QSharedPointer<AlarmsModelColumn>& column : view->getColumnsDefinition(true)) {
        texts << QString::number(column->getWidth());
    }
    QCOMPARE(texts.join(QLatin1Char(',')), widths);

    // What the view collects back is what it shows.
    UserSettings collected(&m_log);
    // Starts from empty settings, so the titles found there come from the view. They must include
    // the columns that the user did not name, at the places where they are shown.
    view->collectUserSettings(collected);
    QStringList collectedTitles;
    for (const QSharedPointer<AlarmViewColumn>& column : collected.getColumns()) {
        collectedTitles << column->getTitle();
    }
    QCOMPARE(collectedTitles.join(QLatin1Char(',')), titles);
}

void tst_AlarmsProxyModel::visibility_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("visibility");
    // The same setting is tried in several modes: "online" shows the column online and hides it in
    // the value archive, "history" does the reverse and also shows it in Oracle. A missing
    // property hides Sum in an archive even with "always".
    QTest::addColumn<Constants::SourceMode>("mode");
    QTest::addColumn<bool>("visible");

    QTest::newRow("always, online") << "Prio"
                                    << "always" << Constants::Online << true;
    QTest::newRow("never") << "Prio"
                           << "never" << Constants::Online << false;
    QTest::newRow("online, online") << "Prio"
                                    << "online" << Constants::Online << true;
    QTest::newRow("online, value archive") << "Prio"
                                           << "online" << Constants::ArchiveValarch << false;
    QTest::newRow("history, online") << "Prio"
                                     << "history" << Constants::Online << false;
    QTest::newRow("history, value archive") << "Prio"
                                            << "history" << Constants::ArchiveValarch << true;
    QTest::newRow("history, Oracle") << "Prio"
                                     << "history" << Constants::ArchiveOracle << true;
    QTest::newRow("oldmeta without old data shown") << "Prio"
                                                    << "oldmeta" << Constants::ArchiveOracle << false;
    QTest::newRow("always, but the property is missing in Oracle") << "Sum"
                                                                   << "always" << Constants::ArchiveOracle << false;
    QTest::newRow("always, but missing in the configured archive: online only")
        << "Sum"
        << "always" << Constants::ArchiveValarch << false;
    QTest::newRow("always, missing in the configured archive, online") << "Sum"
                                                                       << "always" << Constants::Online << true;
}

void tst_AlarmsProxyModel::visibility()
{
    QFETCH(QString, title);
    QFETCH(QString, visibility);
    QFETCH(Constants::SourceMode, mode);
    QFETCH(bool, visible);

    const ProxyPtr view = proxy();
    QString error;
    // Names a single column, with the visibility from the data row. The settings are applied while
    // the view is still online, so in the archive cases they also have to survive the change of
    // mode.
    QVERIFY(view->applyUserSettings(settings(title + ":" + visibility), error));
    if (mode != Constants::Online) {
        view->applyFilters(filter(QString(), mode), true);
    }
    QCOMPARE(view->getSourceMode(), mode);
    // isColumnVisible() takes the column itself, so it is looked up by title first. The return
    // ends the test at the match; reaching the failure below means that no column bears the title.
    for (const QSharedPointer<AlarmsModelColumn>& column : view->getColumnsDefinition(false)) {
        if (column->getTitle() == title) {
            QCOMPARE(view->isColumnVisible(*column), visible);
            return;
        }
    }
    QFAIL("column not found");
}

void tst_AlarmsProxyModel::headerTexts_data()
{
    QTest::addColumn<QString>("sort"); // user settings' keys
    // This type needs no declaration of its own, because Qt derives the metatype of lists and
    // pairs from their element types.
    QTest::addColumn<SortSteps>("modifications");
    QTest::addColumn<QString>("titles");

    using Steps = SortSteps;
    QTest::newRow("no sort") << "" << Steps() << "Message,Prio,System";
    QTest::newRow("one ascending key has no number")
        << "Prio+" << Steps() << QString::fromUtf8("Message,\u2191 Prio,System");
    QTest::newRow("second key carries its number")
        << "Prio+ Message-" << Steps() << QString::fromUtf8("\u21932 Message,\u2191 Prio,System");
    QTest::newRow("a key of an unknown column is dropped")
        << "Prio+" << Steps { { 7, false } } << QString::fromUtf8("Message,\u2191 Prio,System");
    QTest::newRow("clicking flips the key")
        << "Prio+" << Steps { { 1, false } } << QString::fromUtf8("Message,\u2193 Prio,System");
    QTest::newRow("clicking another column makes it the only key")
        << "Prio+" << Steps { { 2, false } } << QString::fromUtf8("Message,Prio,\u2191 System");
    QTest::newRow("adding a column appends a key")
        << "Prio+" << Steps { { 2, true } } << QString::fromUtf8("Message,\u2191 Prio,\u21912 System");
    // Both keys are ascending at first. The click on System without add drops Prio, and System,
    // now the sole key, turns to descending and loses its number.
    QTest::newRow("clicking a key of several without add keeps only it, flipped")
        << "Prio+ System+" << Steps { { 2, false } } << QString::fromUtf8("Message,Prio,\u2193 System");
}

void tst_AlarmsProxyModel::headerTexts()
{
    QFETCH(QString, sort);
    QFETCH(SortSteps, modifications);
    QFETCH(QString, titles);

    const ProxyPtr view = proxy();
    QString error;
    QVERIFY2(view->applyUserSettings(settings(QStringLiteral("Message Prio System"), sort), error), qPrintable(error));
    // Steps are carried out one after the other on the same view, as a user's clicks would be. The
    // column number counts the shown columns: 0 is Message, 1 Prio and 2 System.
    for (const QPair<int, bool>& step : modifications) {
        view->modifySort(step.first, step.second);
    }
    // The view also has the columns Partner text and Sum at the end, which the settings do not
    // name; the comparison covers the first three titles.
    QCOMPARE(this->titles(*view).section(QLatin1Char(','), 0, 2), titles);
}

// Rows whose sort values are equal keep their source order, whatever the directions of the keys.
void tst_AlarmsProxyModel::sortStability_data()
{
    // Equal rows must keep their source order in both directions, so a descending sort is not the
    // ascending one read backwards: for Prio- the ties give ac cc xc, whereas a reversed list
    // would give xc cc ac.
    QTest::addColumn<QString>("sort");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("afterInsert"); // e: priority 1, pump, last source row

    // Source order: a b c d x; priorities 2 1 2 1 2; texts pump valve valve pump pump.
    QTest::newRow("unsorted: source order") << ""
                                            << "ac bc cc dc xc"
                                            << "ac bc cc dc xc ec";
    QTest::newRow("priority ascending, ties in source order") << "Prio+"
                                                              << "bc dc ac cc xc"
                                                              << "bc dc ec ac cc xc";
    QTest::newRow("priority descending, ties still in source order") << "Prio-"
                                                                     << "ac cc xc bc dc"
                                                                     << "ac cc xc bc dc ec";
    // Priority 2 comes first: the valve cc, then the pumps ac and xc in source order. Priority 1
    // follows with the valve bc and the pump dc. The new pump ec has priority 1 as well and comes
    // after dc, its equal.
    QTest::newRow("two keys") << "Prio- Message-"
                              << "cc ac xc bc dc"
                              << "cc ac xc bc dc ec";
    QTest::newRow("two keys, second ascending") << "Prio- Message+"
                                                << "ac xc cc dc bc"
                                                << "ac xc cc dc ec bc";
    QTest::newRow("system descending") << "System-"
                                       << "xc ac bc cc dc"
                                       << "xc ac bc cc dc ec";
}

void tst_AlarmsProxyModel::sortStability()
{
    QFETCH(QString, sort);
    QFETCH(QString, rows);
    QFETCH(QString, afterInsert);

    QString error;
    // The view has to be made before the error is examined, because fiveSortedAlarms() fills it on
    // the way.
    const ProxyPtr view = fiveSortedAlarms(sort, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(rowsText(*view), rows);

    // Dynamic sorting places new rows by the same keys.
    deliver(QStringLiteral("ec/n:1"));
    QCOMPARE(rowsText(*view), afterInsert);
}

// Times sort as their shown text does, invalid ones (an empty text) first, ties in source order.
void tst_AlarmsProxyModel::timeSortFollowsTheShownText()
{
    const ProxyPtr view = proxy(QStringLiteral(R"({"columns": [{"id": "AlarmTime", "title": "Time"},
        {"id": "Text", "title": "Message"}]})"));
    view->connectToSystem(QStringLiteral("Sys1"));
    // The numbers are out of order and two alarms have the flag i for an invalid time, so neither
    // the order of the tokens nor that of the names gives the sorted order away.
    deliver(QStringLiteral("a3c b1c/i c2c a1c d0c/i b2c"));
    // Works out the expected order independently of the view: it takes the shown times in the
    // order of the shared model and sorts them with a stable sort.
    auto byText = [this, &view](bool ascending) {
        const QSharedPointer<AlarmsModel> model = view->getAlarmsModel();
        QVector<QPair<QString, QString>> rows; // shown time, name
        for (int row = 0; row < model->rowCount(); ++row) {
            const QSharedPointer<AlarmInstance> alarm = model->getAlarmAtRow(row);
            rows.append({ alarm->getProperty(PropertyId::AlarmTime, Qt::DisplayRole, false).toString(),
                m_alarms->name(alarm) });
        }
        std::stable_sort(rows.begin(), rows.end(), [ascending](const auto& left, const auto& right) {
            // For descending order the operands are swapped instead of the result being reversed,
            // so that equal times keep their source order. An empty text is less than any other
            // and thus comes first when ascending and last when descending.
            return ascending ? left.first < right.first : right.first < left.first;
        });
        QStringList names;
        for (const auto& row : qAsConst(rows)) {
            names << row.second;
        }
        return names.join(QLatin1Char(' '));
    };
    // Ends with the descending order, which is then still set when more alarms are delivered. That
    // is why the last comparison asks for byText(false).
    for (const bool ascending : { true, false }) {
        QString error;
        QVERIFY(view->applyUserSettings(
            settings(QStringLiteral("Time Message"), ascending ? QStringLiteral("Time+") : QStringLiteral("Time-")),
            error));
        QCOMPARE(rowsText(*view), byText(ascending));
    }
    deliver(QStringLiteral("c1c e5c/i a2c"));
    QCOMPARE(rowsText(*view), byText(false));
}

void tst_AlarmsProxyModel::cellData()
{
    const ProxyPtr view = proxy();
    view->connectToSystem(QStringLiteral("Sys1"));
    deliver(QStringLiteral("ac/pn=yellow,blue aw/pnv=grey,white"));
    QString error;
    // Puts the partner column right behind Message, so in the checks below column 0 is the alarm's
    // own text, column 1 the partner's and column 2 the priority.
    QVERIFY(view->applyUserSettings(settings(QStringLiteral("Message Partner_text Prio System Sum")), error));
    QCOMPARE(rowsText(*view), QStringLiteral("ac aw"));

    const QModelIndex went = view->index(1, 0);
    QCOMPARE(went.data().toString(), QStringLiteral("valve"));
    QCOMPARE(went.data(Qt::BackgroundRole).toString(), QStringLiteral("grey"));
    QCOMPARE(went.data(Qt::ForegroundRole).toString(), QStringLiteral("white"));
    // The partner column shows the CAME partner's text on the WENT row.
    QCOMPARE(view->index(1, 1).data().toString(), QStringLiteral("pump"));
    // A column without colour sources gives the shared model's colour data (none).
    QVERIFY(!view->index(1, 2).data(Qt::BackgroundRole).isValid());
    QCOMPARE(view->flags(went), Qt::ItemIsSelectable | Qt::ItemIsEnabled);

    const QSharedPointer<AlarmInstance> alarm = view->getAlarmAtRow(went);
    // The same cells are asked for by alarm and column number, without an index. A column number
    // beyond the last column gives an invalid value instead of reaching outside the list.
    QCOMPARE(view->data(alarm, 0, Qt::BackgroundRole).toString(), QStringLiteral("grey"));
    QCOMPARE(view->data(alarm, 1, Qt::DisplayRole).toString(), QStringLiteral("pump"));
    QVERIFY(!view->data(alarm, 9, Qt::DisplayRole).isValid());

    // The list returned is a temporary, so the reference relies on the view holding the column as
    // well.
    const AlarmsModelColumn& message = *view->getColumnsDefinition(false).first();
    // Background and text colour both count as used: white is the text colour of aw, yellow the
    // background of ac. Yellow does not occur in the row of aw, so the answer depends on the row
    // and not just on the column.
    QVERIFY(view->colorUsedByCell(went, message, QStringLiteral("white")));
    QVERIFY(view->colorUsedByCell(view->index(0, 0), message, QStringLiteral("yellow")));
    QVERIFY(!view->colorUsedByCell(went, message, QStringLiteral("yellow")));
    // Message is the one column that the configuration gives colour sources, and the user settings
    // left it at position 0.
    QCOMPARE(view->getColoredColumns().keys(), QList<int> { 0 });
}

void tst_AlarmsProxyModel::indexMapping()
{
    const ProxyPtr view = proxy();
    view->connectToSystem(QStringLiteral("Sys1"));
    deliver(QStringLiteral("ac/n bc/n"));
    const QSharedPointer<AlarmsModel> shared = view->getAlarmsModel();
    // The columns of the shared model follow this catalogue and not the view's configuration. The
    // test therefore searches for the expected numbers by property instead of writing them down.
    const QVector<AlarmProp> catalogue = shared->getAlarmProperties();
    int priorityColumn = -1;
    int ackStateColumn = -1;
    for (int c = 0; c < catalogue.size(); ++c) {
        if (catalogue.at(c).getPropertyId() == PropertyId::Priority) {
            priorityColumn = c;
        }
        if (catalogue.at(c).getPropertyId() == PropertyId::AckState) {
            ackStateColumn = c;
        }
    }
    // Both start at -1, which would make the comparisons below meaningless if the catalogue lacked
    // one of the properties.
    QVERIFY(priorityColumn >= 0 && ackStateColumn >= 0);

    const QModelIndex source = view->mapToSource(view->index(1, 1));
    QCOMPARE(source.row(), 1);
    QCOMPARE(source.column(), priorityColumn);
    // The way back has to end at the very index it started from, in row as well as in column.
    QCOMPARE(view->mapFromSource(source), view->index(1, 1));
    // The partner column reaches the Text column with the partner as value source.
    const QModelIndex partner = view->mapToSource(view->index(0, 3));
    // The alarm's own text and the partner's text are the same property and thus the same source
    // column. The internal id tells them apart, and without it both would look like one column.
    QCOMPARE(partner.internalId(), quintptr(Constants::Partner));
    // A column of the shared model that no proxy column shows maps to nothing.
    QVERIFY(!view->mapFromSource(shared->index(0, ackStateColumn)).isValid());
}

// ---- rows for acknowledgement and export ----

void tst_AlarmsProxyModel::acknowledgement_data()
{
    QTest::addColumn<QString>("tokens");
    QTest::addColumn<QString>("selected"); // names; empty: every row
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("result"); // name, then + for ThisToAck and ! for NoPartnerData

    // Kinds 0 and 1 take each alarm by itself. The flag 0 in a token makes an alarm suitable; bc
    // lacks it and is left out.
    QTest::newRow("each suitable alarm alone") << "ac/pn0 aw/pn0 bc/n"
                                               << "" << 0 << "ac+ aw+";
    QTest::newRow("kind 1 alike") << "ac/pn0 aw/pn0 bc/n"
                                  << "" << 1 << "ac+ aw+";
    // Kind 2 works with pairs: ac would come in as itself and again as the partner of aw, but is
    // listed once.
    QTest::newRow("both halves of a pair selected: each once") << "ac/pn0 aw/pn0"
                                                               << "ac aw" << 2 << "ac+ aw+";
    QTest::newRow("WENT half brings its CAME partner") << "ac/pn0 aw/pn0"
                                                       << "aw" << 2 << "ac+ aw+";
    QTest::newRow("coming alarm without partner yields nothing") << "bc/n0"
                                                                 << "bc" << 2 << "";
    // Without ac in the model, the partner's data cannot be supplied. The WENT alarm is still
    // returned, as "aw+!": to be acknowledged, and marked as lacking its partner.
    QTest::newRow("partner gone: the alarm is marked") << "aw/pn0"
                                                       << "aw" << 2 << "aw+!";
    QTest::newRow("partner gone, alarm not suitable: still listed, not to acknowledge") << "aw/pn"
                                                                                        << "aw" << 2 << "aw!";
    QTest::newRow("oldest first, whatever the rows") << "xc/n0 ac/n0 cc/n0"
                                                     << "" << 0 << "ac+ cc+ xc+";
    QTest::newRow("only selected rows") << "ac/n0 bc/n0 cc/n0"
                                        << "cc ac" << 0 << "ac+ cc+";
}

void tst_AlarmsProxyModel::acknowledgement()
{
    QFETCH(QString, tokens);
    QFETCH(QString, selected);
    QFETCH(int, kind);
    QFETCH(QString, result);

    const ProxyPtr view = proxy();
    view->connectToSystem(QStringLiteral("Sys1"));
    view->connectToSystem(QStringLiteral("Sys2"));
    QString error;
    // Sorting by system in descending order puts the alarms of Sys2 on top. The rows are then not
    // in order of age, so the case that expects the oldest first cannot pass by simply copying the
    // row order.
    QVERIFY(view->applyUserSettings(settings(QStringLiteral("Message"), QStringLiteral("System-")), error));
    deliver(tokens);

    QList<QModelIndex> indices;
    for (const QString& name : selected.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The row of a name depends on the sort, so it is searched for. A name that the view does
        // not show adds no index.
        for (int row = 0; row < view->rowCount(); ++row) {
            if (m_alarms->name(view->getAlarmAtRow(view->index(row, 0))) == name) {
                indices << view->index(row, 0);
            }
        }
    }
    ModelRowSelection selection;
    // With no names the selection is left as constructed, which stands for every row.
    if (!indices.isEmpty()) {
        selection.init(indices);
    }
    QStringList texts;
    for (const QVariant& row : view->getForAcknowledgement(AlarmsProxyModel::SelectionForAck(kind), &selection)) {
        const QVariantMap map = row.toMap();
        QString text = QStringLiteral("?");
        // The returned maps hold properties and no token names, so the alarm is found again by its
        // time and index. If none matches, the question mark stays in the text and the comparison
        // fails readably.
        for (const QSharedPointer<AlarmInstance>& alarm : view->getAlarmMap()) {
            if (alarm->getProperty(PropertyId::AlarmTime, Qt::EditRole, false) == map.value(PropertyId::AlarmTime)
                && alarm->getProperty(PropertyId::Index, Qt::EditRole, false) == map.value(PropertyId::Index)) {
                text = m_alarms->name(alarm);
            }
        }
        texts << text + (map.value(PropertyId::ThisToAck).toBool() ? "+" : "")
                + (map.value(PropertyId::NoPartnerData).toBool() ? "!" : "");
    }
    QCOMPARE(texts.join(QLatin1Char(' ')), result);
}

// Alarms with invalid times among valid ones: one consistent order (invalid first, by index), every alarm once.
void tst_AlarmsProxyModel::acknowledgementOrderWithInvalidTimes()
{
    const ProxyPtr view = proxy();
    view->connectToSystem(QStringLiteral("Sys1"));
    view->connectToSystem(QStringLiteral("Sys2"));
    // A fixed seed gives the same alarms in each run, so a failure can be repeated.
    QRandomGenerator random(4711);
    QStringList tokens;
    const QString letters = QStringLiteral("abcdefghxyz");
    for (int i = 0; i < 60; ++i) {
        const QChar letter = letters.at(i % letters.size());
        const bool invalid = random.bounded(3) == 0;
        // The running number i makes every token a different alarm, 60 in all, while about one in
        // three gets an invalid time. The number after # is random and may occur twice. The first
        // token has the form a0c#N/n0, with an i added when its time is invalid.
        tokens << QStringLiteral("%1%2c#%3/n0%4").arg(letter).arg(i).arg(random.bounded(1000)).arg(invalid ? "i" : "");
    }
    deliver(tokens.join(QLatin1Char(' ')));
    QCOMPARE(view->rowCount(), 60);
    ModelRowSelection everything;
    const QList<QVariant> rows = view->getForAcknowledgement(AlarmsProxyModel::SingleAlarms, &everything);
    // Together with the order checked below, this shows that no alarm is dropped or added when
    // valid and invalid times are sorted together.
    QCOMPARE(rows.size(), 60);
    for (int i = 1; i < rows.size(); ++i) {
        const QVariantMap before = rows.at(i - 1).toMap();
        const QVariantMap after = rows.at(i).toMap();
        const QDateTime t1 = before.value(PropertyId::AlarmTime).toDateTime();
        const QDateTime t2 = after.value(PropertyId::AlarmTime).toDateTime();
        const int i1 = before.value(PropertyId::Index).toInt();
        const int i2 = after.value(PropertyId::Index).toInt();
        const QString context = QStringLiteral("row %1").arg(i);
        // Compares truth values: the check fails just for a valid time followed by an invalid one.
        // Neighbours are enough, because a single step back from valid to invalid would show up in
        // some pair.
        QVERIFY2(t1.isValid() <= t2.isValid(), qPrintable(context)); // invalid times first
        if (t1.isValid() && t2.isValid()) {
            // Equal times are ordered by index, so the order does not depend on how the rows
            // happened to stand.
            QVERIFY2(t1 < t2 || (t1 == t2 && i1 <= i2), qPrintable(context));
        } else if (!t1.isValid() && !t2.isValid()) {
            QVERIFY2(i1 <= i2, qPrintable(context));
        }
    }
}

void tst_AlarmsProxyModel::allRowsData()
{
    const ProxyPtr view = proxy();
    view->connectToSystem(QStringLiteral("Sys1"));
    deliver(QStringLiteral("ac/n bc/nv"));

    ModelRowSelection everything;
    // Role 1 is Qt::DecorationRole. It gives no rows and a line in the log, while the display and
    // edit roles used below do give data.
    QVERIFY(view->getAllRowsData(1, &everything).isEmpty());
    QVERIFY(logged(QStringLiteral("unexpected role value 1 for request of all rows data")));

    const QList<QVariant> rows = view->getAllRowsData(Qt::DisplayRole, &everything);
    QCOMPARE(rows.size(), 2);
    const QVariantMap second = rows.at(1).toMap();
    // The row number is handed over as a list, even for a single row.
    QCOMPARE(second.value(QStringLiteral("row")).toList(), QList<QVariant> { 1 });
    QCOMPARE(second.value(PropertyId::Text).toString(), QStringLiteral("valve"));
    // This key belongs to the rows for acknowledgement and must not slip into an export, where its
    // value would have no meaning.
    QVERIFY(!second.contains(PropertyId::ThisToAck));
    QVERIFY(!second.contains(QStringLiteral("Sum_old")));

    ModelRowSelection onlyFirst;
    // The selection is made from a view index in column 0, yet the data returned covers the alarm,
    // as the text read below shows.
    onlyFirst.init({ view->index(0, 0) });
    const QList<QVariant> one = view->getAllRowsData(Qt::EditRole, &onlyFirst);
    QCOMPARE(one.size(), 1);
    QCOMPARE(one.first().toMap().value(PropertyId::Text).toString(), QStringLiteral("pump"));
}

void tst_AlarmsProxyModel::userSettingsValidation_data()
{
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QString>("sort");
    QTest::addColumn<QString>("error");

    QTest::newRow("known titles") << "Message Prio"
                                  << "Prio+"
                                  << "";
    // Positions count from 0, so the second title is reported as # 1.
    QTest::newRow("unknown column title") << "Message Nowhere"
                                          << ""
                                          << "title in visible column # 1 is not valid: title 'Nowhere' is not "
                                             "known to proxy model";
    QTest::newRow("unknown sort title") << "Message"
                                        << "Nowhere+"
                                        << "title in sorting column # 0 is not valid: title 'Nowhere' is not known "
                                           "to proxy model";
}

void tst_AlarmsProxyModel::userSettingsValidation()
{
    QFETCH(QString, columns);
    QFETCH(QString, sort);
    QFETCH(QString, error);

    const ProxyPtr view = proxy();
    const QString before = titles(*view);
    QString message;
    // The call must succeed exactly when no message is expected.
    QCOMPARE(view->applyUserSettings(settings(columns, sort), message), error.isEmpty());
    QCOMPARE(message, error);
    if (!error.isEmpty()) {
        // The titles also carry the sort arrows, so this covers refused columns as well as a
        // refused sort key. The settings are taken as a whole or not at all.
        QCOMPARE(titles(*view), before); // nothing changed
    }
}

void tst_AlarmsProxyModel::randomBatchesMatchFreshViews_data()
{
    QTest::addColumn<int>("rounds");
    QTest::addColumn<int>("maxTokens");
    QTest::addColumn<int>("numbers"); // alarms per element
    QTest::addColumn<int>("obsoleteOneIn");
    QTest::addColumn<int>("oldestLeaving"); // alarms of the model's lowest rows made obsolete in each batch
    // With five letters, four numbers and two directions there are 40 possible alarms. The same
    // names therefore return often, which turns many tokens into changes or removals of rows that
    // are already there. With 30 numbers there are 300, and more of the tokens are new alarms.
    QTest::newRow("small batches") << 120 << 6 << 4 << 10 << 0;
    // Many alarms per batch, a quarter of them leaving: removals in many scattered ranges of the model and of the
    // views, insertions between the rows of a sorted view, changes that move rows.
    QTest::newRow("large batches, scattered removals") << 25 << 50 << 30 << 4 << 0;
    // A flood: each batch also takes the oldest alarms, at the model's lowest rows, with new and changed ones.
    QTest::newRow("flood, the oldest leave") << 60 << 30 << 30 << 8 << 3;
    // Batches that take the model's rows and the views' arrays past several of their growth points, the views' slots
    // also past re-centring.
    QTest::newRow("flood past the growth points") << 10 << 120 << 200 << 8 << 10;
}

// Random inserts, removals and changes into views with different settings: after each batch every view shows
// exactly what a view built afresh over the same model shows, and counts what it counts.
void tst_AlarmsProxyModel::randomBatchesMatchFreshViews()
{
    QFETCH(int, rounds);
    QFETCH(int, maxTokens);
    QFETCH(int, numbers);
    QFETCH(int, obsoleteOneIn);
    QFETCH(int, oldestLeaving);
    m_log.setLogUserLogThreshold(MsgLoggerEnums::Warning); // thousands of batches: keep the debug lines out
    // One set of settings for a view. It is stored as data so that the lasting view and each
    // comparison view are built from the same values.
    struct Setup
    {
        QString columns;
        QString sort;
        bool single;
        QStringList systems;
        QString structured;
        QString quick;
        bool descending;
    };
    // The three differ so that a batch meets different kinds of updates: two sort keys with a
    // structured filter, one system with one row per pair and a quick filter, and a descending
    // sort without any filter.
    const QList<Setup> setups {
        { "Message Prio System", "Prio- Message+", false, { "Sys1", "Sys2" }, pumpFilter, "", false },
        { "Message System", "System+", true, { "Sys2" }, "", "pump v2", false },
        { "Prio Message", "Prio+", false, { "Sys1", "Sys2" }, "", "", true },
    };
    // Used for the lasting views over a model that is still empty and later for the comparison
    // views over a filled one. A difference between them then comes from the updates in between
    // and not from the settings.
    auto build = [this](const Setup& setup) {
        const ProxyPtr view = proxy();
        QString error;
        view->applyUserSettings(settings(setup.columns, setup.sort, setup.single), error);
        if (setup.descending) {
            // Reverses the order that the sort keys give, ties included, which is a different path
            // from a descending key such as "Prio-".
            view->sort(view->sortColumn(), Qt::DescendingOrder);
        }
        for (const QString& system : setup.systems) {
            view->connectToSystem(system);
        }
        if (!setup.structured.isEmpty()) {
            view->applyFilters(filter(setup.structured), true);
        }
        QuickCellFilter quick(&m_log);
        quick.setString(setup.quick);
        view->setQuickFilter(quick);
        return view;
    };
    QList<ProxyPtr> views;
    for (const Setup& setup : setups) {
        views << build(setup);
    }

    QRandomGenerator random(1217);
    const QString letters = QStringLiteral("abcxy");
    for (int round = 0; round < rounds; ++round) {
        QStringList tokens;
        // The upper bound is exclusive, hence the + 1: with 6 tokens at most, 1 to 6 are drawn and
        // a batch is never empty.
        for (int i = random.bounded(1, maxTokens + 1); i > 0; --i) {
            const bool came = random.bounded(3) != 0;
            QString flags = QStringLiteral("p");
            for (const char flag : { 'n', 'k', 'v', '+', 'o' }) {
                // Each flag is drawn on its own with a chance of one in three, except o, whose
                // chance is set by the data row: 10 means one token in ten is obsolete.
                if (random.bounded(flag == 'o' ? obsoleteOneIn : 3) == 0) {
                    flags += QLatin1Char(flag);
                }
            }
            tokens << QStringLiteral("%1%2%3/%4:%5")
                          .arg(letters.at(random.bounded(letters.size())))
                          .arg(random.bounded(numbers))
                          .arg(came ? 'c' : 'w')
                          .arg(flags)
                          .arg(random.bounded(3));
        }
        // The three views share one model, so the source of the first one serves for all of them.
        const auto* model = qobject_cast<const AlarmsModel*>(views.first()->sourceModel());
        QVERIFY(model);
        QStringList gone;
        for (int row = 0; row < qMin(oldestLeaving, model->rowCount()); ++row) {
            const QString name = m_alarms->name(model->getAlarmAtRow(row));
            // Alarms that the random tokens already name are passed over, so that a batch does not
            // also contain them a second time as obsolete.
            if (!tokens.join(QLatin1Char(' ')).contains(name)) {
                gone << name + QStringLiteral("/po");
            }
        }
        tokens += gone;
        // Every shown row held: afterwards each index still valid shows its alarm, and an alarm no longer shown
        // holds none.
        QVector<QList<QPersistentModelIndex>> held(views.size());
        QVector<QStringList> heldNames(views.size());
        for (int v = 0; v < views.size(); ++v) {
            for (int row = 0; row < views.at(v)->rowCount(); ++row) {
                // The column changes with the row, so indexes are held in all columns: with five
                // columns, row 7 holds column 2. The checks after the batch work the column out in
                // the same way from the position in the list.
                held[v] << QPersistentModelIndex(views.at(v)->index(row, row % views.at(v)->columnCount()));
                // Remembered by name, because after the batch the row number no longer tells which
                // alarm the index was made for.
                heldNames[v] << m_alarms->name(views.at(v)->getAlarmAtRow(views.at(v)->index(row, 0)));
            }
        }
        deliver(tokens.join(QLatin1Char(' ')));
        for (int v = 0; v < views.size(); ++v) {
            const QStringList shown = rowsText(*views.at(v)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            for (int i = 0; i < held.at(v).size(); ++i) {
                const QPersistentModelIndex& index = held.at(v).at(i);
                const QString context = QStringLiteral("round %1 view %2: %3 held at row %4")
                                            .arg(round)
                                            .arg(v)
                                            .arg(heldNames.at(v).at(i))
                                            .arg(i);
                if (index.isValid()) {
                    QVERIFY2(index.column() == i % views.at(v)->columnCount(), qPrintable(context));
                    // The alarm is read through column 0 of the index's present row. A persistent
                    // index that was moved wrongly would point to a different name here.
                    QVERIFY2(m_alarms->name(views.at(v)->getAlarmAtRow(index.sibling(index.row(), 0)))
                            == heldNames.at(v).at(i),
                        qPrintable(context + " now at " + QString::number(index.row())));
                } else {
                    // An index may become invalid when its alarm leaves the view, but not while
                    // the alarm is still shown. Otherwise a selection or a current row in a table
                    // would vanish during an update.
                    QVERIFY2(!shown.contains(heldNames.at(v).at(i)) || heldNames.at(v).at(i) == QLatin1String("?"),
                        qPrintable(context + ": lost while shown"));
                }
            }
        }
        for (int v = 0; v < views.size(); ++v) {
            // Connects and filters with the whole batch already in the model, so nothing in it
            // results from a step-by-step update.
            const ProxyPtr fresh = build(setups.at(v));
            const QString context = QStringLiteral("round %1 view %2: %3").arg(round).arg(v).arg(tokens.join(' '));
            QVERIFY2(rowsText(*views.at(v)) == rowsText(*fresh),
                qPrintable(context + "\n" + rowsText(*views.at(v)) + "\n" + rowsText(*fresh)));
            QVERIFY2(views.at(v)->getAlarmsCount() == fresh->getAlarmsCount(), qPrintable(context));
            QVERIFY2(views.at(v)->getTotalAlarmsCount() == fresh->getTotalAlarmsCount(), qPrintable(context));
            // proxy() has added the comparison view and its tester at the ends of both lists. Left
            // there, 120 rounds with three views would pile up 360 views that each later batch has
            // to update. The tester goes first, and the view is destroyed when fresh goes out of
            // scope.
            m_testers.removeLast();
            m_views.removeLast();
        }
    }
}

// A view made while the shared model announces a removal never saw the rows leave: once the model is done, it shows
// what the model and the other views show.
void tst_AlarmsProxyModel::viewMadeWhileRowsLeave()
{
    // The first view makes the shared model hold the system and is the standard that the late view
    // is compared with.
    const ProxyPtr first = proxy();
    first->connectToSystem(QStringLiteral("Sys1"));
    deliver(QStringLiteral("a0c a1c a2c a3c a4c a5c a6c a7c a8c a9c"));
    QCOMPARE(first->rowCount(), 10);
    ProxyPtr late;
    // The signal is sent before the rows leave, so the new view reads a model that still contains
    // a4c. The check for an existing view keeps it to one, even if further removals are announced.
    const QMetaObject::Connection making
        = connect(first->getAlarmsModel().data(), &QAbstractItemModel::rowsAboutToBeRemoved, this, [this, &late] {
              if (!late) {
                  late = proxy();
                  late->connectToSystem(QStringLiteral("Sys1"));
              }
          });

    deliver(QStringLiteral("a4c/o"));
    // Ends the making of views before the second delivery, which removes rows again.
    disconnect(making);
    QVERIFY(late);
    const QString shown = QStringLiteral("a0c a1c a2c a3c a5c a6c a7c a8c a9c");
    QCOMPARE(first->getAlarmsModel()->rowCount(), 9);
    QCOMPARE(rowsText(*first), shown);
    QCOMPARE(rowsText(*late), shown);
    // The count is checked besides the rows, because a stale entry for a4c could show there as a
    // tenth.
    QCOMPARE(late->getAlarmsCount(), 9);

    // And it follows the next batch as any other view.
    deliver(QStringLiteral("a2c/o a7c/o"));
    // Two alarms in separate places leave at once, a2c and a7c, so seven of the nine are left. A
    // wrong row mapping from the first removal would take out other names here.
    QCOMPARE(rowsText(*late), QStringLiteral("a0c a1c a3c a5c a6c a8c a9c"));
    QCOMPARE(rowsText(*late), rowsText(*first));
}

// ---- calls inherited from QSortFilterProxyModel ----

// Over the shared model the proxy keeps its own row order, so the base class's filter and sort settings reach no row:
// each call, then the rows, then the rows once a new alarm arrived. The header says what to call instead.
void tst_AlarmsProxyModel::inheritedCallsOverTheSharedModel_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("afterInsert"); // e: priority 1, pump, last source row

    // Sorted by priority ascending; source order a b c d x, priorities 2 1 2 1 2, texts pump valve valve pump pump.
    const QString sorted = QStringLiteral("bc dc ac cc xc");
    const QString sortedWithE = QStringLiteral("bc dc ec ac cc xc");
    QTest::newRow("nothing") << "" << sorted << sortedWithE;
    // In a plain QSortFilterProxyModel this pattern, which no row contains, would empty the view.
    // Here the rows have to be the same as for "nothing", before and after the new alarm.
    QTest::newRow("setFilterFixedString hides nothing") << "setFilterFixedString" << sorted << sortedWithE;
    QTest::newRow("setFilterRegExp hides nothing") << "setFilterRegExp" << sorted << sortedWithE;
    QTest::newRow("setFilterRegularExpression hides nothing") << "setFilterRegularExpression" << sorted << sortedWithE;
    QTest::newRow("setFilterWildcard hides nothing") << "setFilterWildcard" << sorted << sortedWithE;
    QTest::newRow("setFilterKeyColumn hides nothing") << "setFilterKeyColumn" << sorted << sortedWithE;
    QTest::newRow("setFilterRole hides nothing") << "setFilterRole" << sorted << sortedWithE;
    QTest::newRow("setFilterCaseSensitivity hides nothing") << "setFilterCaseSensitivity" << sorted << sortedWithE;
    QTest::newRow("setRecursiveFilteringEnabled hides nothing")
        << "setRecursiveFilteringEnabled" << sorted << sortedWithE;
    QTest::newRow("invalidate changes no row") << "invalidate" << sorted << sortedWithE;
    QTest::newRow("setDynamicSortFilter(false): new rows are still placed")
        << "setDynamicSortFilter" << sorted << sortedWithE;
    QTest::newRow("setSortCaseSensitivity changes no order") << "setSortCaseSensitivity" << sorted << sortedWithE;
    QTest::newRow("setSortLocaleAware changes no order") << "setSortLocaleAware" << sorted << sortedWithE;
    // A role without alarm data makes every row equal: only a new sort shows it. Until then a new row is placed by its
    // value in that role (none, so first) against the values the others had.
    QTest::newRow("setSortRole sorts nothing again") << "setSortRole" << sorted << "ec bc dc ac cc xc";
    // Setting the keys again sorts with the new role. All rows compare equal in it, so the source
    // order is what remains, and ec joins at the end.
    QTest::newRow("setSortRole, then setSort: source order") << "setSortRole setSort"
                                                             << "ac bc cc dc xc"
                                                             << "ac bc cc dc xc ec";
    // sort() triggers the keys: the column does not choose them; -1 leaves the source order.
    QTest::newRow("sort by another column ascending: the keys decide") << "sort 2" << sorted << sortedWithE;
    // The ascending order bc dc ac cc xc is turned round completely, so ties come in reverse
    // source order, unlike with the key "Prio-". The new ec is last in the source and thus stands
    // before dc and bc, the others of priority 1.
    QTest::newRow("sort descending reverses the keys and the ties") << "sort 0 descending"
                                                                    << "xc cc ac dc bc"
                                                                    << "xc cc ac ec dc bc";
    QTest::newRow("sort -1: source order") << "sort -1"
                                           << "ac bc cc dc xc"
                                           << "ac bc cc dc xc ec";
}

void tst_AlarmsProxyModel::inheritedCallsOverTheSharedModel()
{
    QFETCH(QString, call);
    QFETCH(QString, rows);
    QFETCH(QString, afterInsert);

    QString error;
    const ProxyPtr view = fiveSortedAlarms(QStringLiteral("Prio+"), error);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    const QString noSuchText = QStringLiteral("no such text");
    // The lambdas refer to the local view and text, so they must be called within this function.
    // The names are the keys that the data rows use.
    const QMap<QString, std::function<void()>> calls {
        { "", [] {} },
        { "setFilterFixedString", [&] { view->setFilterFixedString(noSuchText); } },
        { "setFilterRegExp", [&] { view->setFilterRegExp(QRegExp(noSuchText)); } },
        { "setFilterRegularExpression", [&] { view->setFilterRegularExpression(noSuchText); } },
        { "setFilterWildcard", [&] { view->setFilterWildcard(noSuchText + QLatin1Char('*')); } },
        { "setFilterKeyColumn",
            [&] {
                // Without a pattern the base class would let every row pass, and the key column
                // would have nothing to act on. The pattern set first makes the second call one
                // that could hide rows.
                view->setFilterFixedString(noSuchText);
                view->setFilterKeyColumn(1);
            } },
        { "setFilterRole",
            [&] {
                view->setFilterFixedString(noSuchText);
                view->setFilterRole(Qt::EditRole);
            } },
        { "setFilterCaseSensitivity",
            [&] {
                view->setFilterFixedString(noSuchText);
                view->setFilterCaseSensitivity(Qt::CaseInsensitive);
            } },
        { "setRecursiveFilteringEnabled",
            [&] {
                view->setFilterFixedString(noSuchText);
                view->setRecursiveFilteringEnabled(true);
            } },
        { "invalidate", [&] { view->invalidate(); } },
        { "setDynamicSortFilter", [&] { view->setDynamicSortFilter(false); } },
        { "setSortCaseSensitivity", [&] { view->setSortCaseSensitivity(Qt::CaseInsensitive); } },
        { "setSortLocaleAware", [&] { view->setSortLocaleAware(true); } },
        { "setSortRole", [&] { view->setSortRole(Qt::UserRole + 1); } },
        { "setSortRole setSort",
            [&] {
                view->setSortRole(Qt::UserRole + 1);
                // The keys stay the same; they are handed over again because setting them is what
                // starts a new sort.
                view->setSort(view->getSort());
            } },
        { "sort 2", [&] { view->sort(2); } },
        { "sort 0 descending", [&] { view->sort(0, Qt::DescendingOrder); } },
        { "sort -1", [&] { view->sort(-1); } },
    };
    // For an unknown name the map would return an empty function, and calling that throws an
    // exception. The check gives the name of the call instead.
    QVERIFY2(calls.contains(call), qPrintable(call));
    calls.value(call)();
    // Compared twice: here for the immediate effect of the call, and below for its effect on the
    // placing of an alarm that arrives afterwards.
    QCOMPARE(rowsText(*view), rows);
    deliver(QStringLiteral("ec/n:1"));
    QCOMPARE(rowsText(*view), afterInsert);
}

// Can stand before the last test, since it needs just the class declaration; the slots are found
// through the meta-object code included at the end.
QTEST_MAIN(tst_AlarmsProxyModel)
// Mapping a row the view does not show asks whether it would pass only to say why it is missing: that question writes
// no decision into the alarm, whose filter-match flag holds the decision of the view that filtered last.
void tst_AlarmsProxyModel::mappingAHiddenRowNotesNoDecision()
{
    // The view wishes Sys2 alone, so a0c of Sys1 is in the shared model but not in the view.
    const ProxyPtr view = proxy();
    view->connectToSystem(QStringLiteral("Sys2"));
    deliver(QStringLiteral("a0c x0c"));
    QCOMPARE(rowsText(*view), QStringLiteral("x0c"));
    const QSharedPointer<AlarmsModel> model = view->getAlarmsModel();
    // Taken from the shared model, as the view has no row for it. The name is checked next, so
    // that the test cannot pass with the wrong alarm.
    const QSharedPointer<AlarmInstance> hidden = model->getAlarmAtRow(0);
    QCOMPARE(m_alarms->name(hidden), QStringLiteral("a0c"));
    hidden->setMatchesFilter(true); // as another view, which shows it, decided last

    // The view itself would decide against this alarm. Had the mapping written its answer into the
    // alarm, the flag set to true above would now be false.
    QVERIFY(!view->mapFromSource(model->index(0, 0)).isValid());
    QVERIFY(hidden->isMatchFilter());
}

#include "tst_AlarmsProxyModel.moc"
