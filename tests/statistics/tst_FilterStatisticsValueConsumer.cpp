/*
 * Runs FilterStatisticsValueConsumer against a simulated runtime and checks its value processors,
 * its connection to a filter data point and its current-filter mark. A small project with two
 * filter data points is installed before each test or data row, and ProbeConsumer exposes the
 * inner state that the assertions read. In the connection tests setFilterDpName opens a hot link,
 * and Manager::dispatch(0) then delivers the queued values to the consumer, so nothing arrives
 * before a dispatch. Other tests skip that path and call setDpData or the link's callback
 * directly. The last tests load the demo project and try its filters on a consumer and on single
 * alarms. One shared log collects the messages, and several tests compare its critical entries.
 */
#include "AlarmIdent.h"
#include "AlarmInstance.h"
#include "DpHLGroup.h"
#include "DpIdentifier.h"
#include "FilterRuleContainer.h"
#include "FilterStatisticsValue.h"
#include "FilterStatisticsValueColor.h"
#include "FilterStatisticsValueConsumer.h"
#include "FilterStatisticsValueCount.h"
#include "FilterStatisticsValueName.h"
#include "FilterStatisticsValueTime.h"
#include "Manager.h"
#include "PropertyId.h"
#include "SimFaults.h"
#include "SimProjectBuilder.h"
#include "SimProjectLoader.h"
#include "SimRuntime.h"
#include "SynchDpAccess.h"
#include "TestLog.h"
#include "TextVar.h"
#include "WildcardConfig.h"

#include <QPointer>
#include <QtTest>

using Source = FilterViewItemConfiguration::StatsColorSource;
using C = FilterViewItemConfiguration;

namespace {

// Has no rule sets, which makes it unequal to PumpsJson. Tests switch between the two to force a
// real change of filter.
const QString AllJson = QStringLiteral("{\"filterRulesSets\":[],\"matchCase\":false}");
// One including rule set with a single filter: the element must match "pump*".
const QString PumpsJson = QStringLiteral("{\"filterRulesSets\":[{\"filters\":[{\"filter\":{\"valueId\":\"DpElement\","
                                         "\"pattern\":\"pump*\"}}],\"include\":true}],\"matchCase\":false}");

// Opens the consumer's insides to the test and counts the calls of the current-filter hook.
class ProbeConsumer : public FilterStatisticsValueConsumer
{
public:
    explicit ProbeConsumer(const WildcardConfig& config)
        : FilterStatisticsValueConsumer(config)
    {
    }

    // Replaces the base hook, so a test can tell a real change of the mark from a comparison that
    // left it as it was.
    void matchCurrentFilterChanged() override { ++hookCalls; }

    QStringList keys() const { return processors.keys(); }
    // Looks the key up by processor pointer. A null pointer gives "-", while a processor missing
    // from the map would give an empty string, so "no source" and "dangling source" stay
    // distinguishable in a failed comparison.
    QString keyOf(FilterStatisticsValue* processor) const { return processor ? processors.key(processor) : "-"; }
    QString backKey() const { return keyOf(backColorSourceProcessor); }
    QString foreKey() const { return keyOf(foreColorSourceProcessor); }
    bool hasColorKeyInText() const { return textHasColorKey; }
    // Null until a filter has been applied. The consumer replaces the object when a new filter
    // arrives, so a test must not keep this raw pointer across such a change.
    const FilterStatistics* stats() const { return statistics; }
    QString text() const { return currentText; }
    QString toolTip() const { return currentToolTip; }
    FilterConfigHotLink* link() const { return hotLink; }
    using FilterStatisticsValueConsumer::isColorUsed;

    int hookCalls = 0;
};

// Builds the payload of a hot link callback by hand. The identifiers stay empty, so the callback
// can tell the values apart by their number and order only.
DpHLGroup groupOf(const QStringList& texts)
{
    DpHLGroup group;
    for (const QString& text : texts)
        group.appendItem(DpIdentifier(), new TextVar(text.toUtf8().constData()));
    return group;
}

} // namespace

// The non-visual half of a statistics cell: processors per template key, the filter data point connection and the
// callbacks the manager keeps.
class tst_FilterStatisticsValueConsumer : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds its hooks by name: init runs before each test function and each data row,
    // cleanupTestCase once after the last test.
    void init();
    void cleanupTestCase();

    // A slot ending in _data supplies the rows for the slot of the same name without the suffix;
    // renaming one without the other breaks the pair.
    void processorsFollowTemplatesAndSources_data();
    void processorsFollowTemplatesAndSources();
    void valueKinds_data();
    void valueKinds();
    void hotLinkPayloads_data();
    void hotLinkPayloads();
    void badJsonKeepsStatistics();
    void connectsAndFollowsTheFilterDataPoint();
    void unknownDataPointAndRefusedConnection_data();
    void unknownDataPointAndRefusedConnection();
    void emptyNameClosesTheOpenConnection();
    void replacedLinkIgnoresLateDeliveries();
    void lateDeliveryAfterDestructionIsIgnored();
    void currentFilterMark();
    void everyDemoFilterLoads();
    void demoFiltersCountWhatTheyName_data();
    void demoFiltersCountWhatTheyName();

private:
    static void installProject();
    static QString demoProjectFile();
    static void setJson(const QString& dp, const QString& json);

    // Configurations and alarms get its address, so it has to outlive them. As a member it does,
    // because they are locals of the test functions.
    TestLog m_log;
};

// Starts from an empty runtime, then installs one system and a filter type with two text elements,
// a name and a JSON definition. QVERIFY2 returns from this helper only, but a failure during init
// makes Qt Test skip the test that would follow.
void tst_FilterStatisticsValueConsumer::installProject()
{
    SimRuntime::instance().reset();
    QString error;
    const bool ok = SimProjectBuilder()
                        .addSystem(1, QStringLiteral("Sys1"), true)
                        .addType(QStringLiteral("MrnPellFilter"),
                            { { QStringLiteral("FilterName"), TEXT_VAR }, { QStringLiteral("FilterJSON"), TEXT_VAR } })
                        .addDp(QStringLiteral("FilterAll"), QStringLiteral("MrnPellFilter"))
                        .setValue(QStringLiteral("FilterAll.FilterName"), QStringLiteral("All"))
                        .setValue(QStringLiteral("FilterAll.FilterJSON"), AllJson)
                        .addDp(QStringLiteral("FilterPumps"), QStringLiteral("MrnPellFilter"))
                        .setValue(QStringLiteral("FilterPumps.FilterName"), QStringLiteral("Pumps"))
                        .setValue(QStringLiteral("FilterPumps.FilterJSON"), PumpsJson)
                        .install(&error);
    QVERIFY2(ok, qPrintable(error));
}

// Changes the definition in the runtime only; a connected consumer sees it after the next
// dispatch. A failed check leaves this helper but not the calling test, which is still marked as
// failed.
void tst_FilterStatisticsValueConsumer::setJson(const QString& dp, const QString& json)
{
    QString error;
    QVERIFY2(SimRuntime::instance().setValue(dp + QStringLiteral(".FilterJSON"), json, &error), qPrintable(error));
}

void tst_FilterStatisticsValueConsumer::init()
{
    installProject();
    // Cleared after the installation, so messages from building the project cannot show up in a
    // test's list of critical messages.
    m_log.clear();
}

void tst_FilterStatisticsValueConsumer::cleanupTestCase()
{
    SimRuntime::instance().reset();
}

// Sources are passed as int and cast back to the enum in the test, with 0 for no source. "-" in
// the last two columns means that no processor serves as that colour source.
void tst_FilterStatisticsValueConsumer::processorsFollowTemplatesAndSources_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<int>("back");
    QTest::addColumn<int>("fore");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<bool>("textHasColorKey");
    QTest::addColumn<QString>("backKey");
    QTest::addColumn<QString>("foreKey");

    // Expected in every row, even with empty templates: the name processor does not depend on a
    // template asking for it.
    const QString name = QStringLiteral("%{name}");
    QTest::newRow("empty templates, no source") << ""
                                                << "" << 0 << 0 << QStringList { name } << false << "-"
                                                << "-";
    QTest::newRow("count in the text") << "%{name}: %{total}"
                                       << "" << 0 << 0 << QStringList { name, "%{total}" } << false << "-"
                                       << "-";
    QTest::newRow("time only in the tooltip")
        << ""
        << "newest %{wentTime}" << 0 << 0 << QStringList { name, "%{wentTime}" } << false << "-"
        << "-";
    // Neither key counts as a known one. With matching case the row would also expect "%{total}";
    // as it is, just the permanent name key remains.
    QTest::newRow("keys are case-sensitive") << "%{Total} %{NAME}"
                                             << "" << 0 << 0 << QStringList { name } << false << "-"
                                             << "-";
    QTest::newRow("colour key in the text") << "%{totalBg}"
                                            << "" << 0 << 0 << QStringList { name, "%{totalBg}" } << true << "-"
                                            << "-";
    // The tooltip key gets its processor, yet the flag stays false because it describes the text
    // template alone.
    QTest::newRow("colour key only in the tooltip")
        << ""
        << "%{newFg}" << 0 << 0 << QStringList { name, "%{newFg}" } << false << "-"
        << "-";
    // A colour source brings its own processor. The text asks for "%{total}" only, but NotAckedBg
    // adds "%{notAckBg}", which makes three keys with the name.
    QTest::newRow("back source in no template")
        << "%{total}"
        << "" << int(C::NotAckedBg) << 0 << QStringList { name, "%{notAckBg}", "%{total}" } << false << "%{notAckBg}"
        << "-";
    QTest::newRow("back and fore sources apart")
        << ""
        << "" << int(C::CameBg) << int(C::WentFg) << QStringList { name, "%{cameBg}", "%{wentFg}" } << false
        << "%{cameBg}"
        << "%{wentFg}";
    // Both source pointers must end at the same entry, so the list has two keys and not three.
    QTest::newRow("one source for back and fore")
        << ""
        << "" << int(C::TotalBg) << int(C::TotalBg) << QStringList { name, "%{totalBg}" } << false << "%{totalBg}"
        << "%{totalBg}";
    QTest::newRow("source key also in the text")
        << "%{newBg}"
        << "" << int(C::NewBg) << 0 << QStringList { name, "%{newBg}" } << true << "%{newBg}"
        << "-";
    // Five groups (total, came, went, notAck, new) with four keys each give 20, plus the name 21.
    // Twelve come from the text and eight from the tooltip, so both templates must contribute to
    // one set.
    QTest::newRow("every key")
        << "%{total}%{totalBg}%{totalFg}%{totalTime}%{came}%{cameBg}%{cameFg}%{cameTime}%{went}%{wentBg}%{wentFg}"
           "%{wentTime}"
        << "%{notAck}%{notAckBg}%{notAckFg}%{notAckTime}%{new}%{newBg}%{newFg}%{newTime}" << 0 << 0
        << QStringList { name, "%{came}", "%{cameBg}", "%{cameFg}", "%{cameTime}", "%{new}", "%{newBg}", "%{newFg}",
               "%{newTime}", "%{notAck}", "%{notAckBg}", "%{notAckFg}", "%{notAckTime}", "%{total}", "%{totalBg}",
               "%{totalFg}", "%{totalTime}", "%{went}", "%{wentBg}", "%{wentFg}", "%{wentTime}" }
        << true << "-"
        << "-";
}

void tst_FilterStatisticsValueConsumer::processorsFollowTemplatesAndSources()
{
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    QFETCH(int, back);
    QFETCH(int, fore);
    ProbeConsumer consumer { WildcardConfig(&m_log) };
    consumer.setTextTemplate(text);
    consumer.setTooTipTemplate(toolTip);
    // The sources are set after the templates, so adding their processors must not drop those the
    // templates already asked for.
    consumer.setBackColorSource(Source(back));
    consumer.setForeColorSource(Source(fore));

    QFETCH(QStringList, keys);
    // The consumer's keys are compared in the order its container returns them, so the readable
    // order of the rows has to be sorted first.
    keys.sort();
    QCOMPARE(consumer.keys(), keys);
    QTEST(consumer.hasColorKeyInText(), "textHasColorKey");
    QTEST(consumer.backKey(), "backKey");
    QTEST(consumer.foreKey(), "foreKey");
}

// The value column separates an invalid variant from a valid but empty one: a count without
// statistics is invalid, a count without alarms is a valid 0. A new processor reports no change
// for 0 or an empty value, but does for the name "Pumps".
void tst_FilterStatisticsValueConsumer::valueKinds_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("withStatistics");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("changed");

    QTest::newRow("name without statistics") << "name" << false << "" << QVariant(QString()) << false;
    QTest::newRow("name") << "name" << true << "Pumps" << QVariant(QStringLiteral("Pumps")) << true;
    QTest::newRow("count without statistics") << "count" << false << "" << QVariant() << false;
    QTest::newRow("count without alarms") << "count" << true << "0" << QVariant(0) << false;
    QTest::newRow("time without statistics") << "time" << false << "" << QVariant() << false;
    QTest::newRow("time without alarms") << "time" << true << "" << QVariant(QDateTime()) << false;
    QTest::newRow("colour without statistics") << "colour" << false << "" << QVariant(QString()) << false;
    QTest::newRow("colour without alarms") << "colour" << true << "" << QVariant(QString()) << false;
}

void tst_FilterStatisticsValueConsumer::valueKinds()
{
    QFETCH(QString, kind);
    QFETCH(bool, withStatistics);
    QFETCH(QVariant, value);
    ProbeConsumer consumer { WildcardConfig(&m_log) };
    if (withStatistics)
        QVERIFY(consumer.setDpData(QStringLiteral("Pumps"), PumpsJson));
    // Stays null unless setDpData has run, which gives the processors the "without statistics"
    // case.
    const FilterStatistics* stats = consumer.stats();
    QCOMPARE(stats != nullptr, withStatistics);

    QScopedPointer<FilterStatisticsValue> processor;
    if (kind == QLatin1String("name"))
        processor.reset(new FilterStatisticsValueName);
    else if (kind == QLatin1String("count"))
        processor.reset(new FilterStatisticsValueCount(FilterStatistics::Came));
    else if (kind == QLatin1String("time"))
        processor.reset(new FilterStatisticsValueTime(FilterStatistics::Went));
    else
        processor.reset(new FilterStatisticsValueColor(FilterStatistics::NotAck, C::NotAckedFg));

    QTEST(processor->getString(stats), "text");
    const QVariant got = processor->getAsVariant(stats);
    // Comparing two QVariants may convert between types, so a number could equal its text.
    // Validity and type are therefore checked before the value.
    QCOMPARE(got.isValid(), value.isValid());
    QCOMPARE(got.userType(), value.userType());
    QCOMPARE(got, value);
    QCOMPARE(processor->isColor(), kind == QLatin1String("colour"));
    QCOMPARE(processor->getColorSource(), kind == QLatin1String("colour") ? C::NotAckedFg : C::None);
    // Asking for the change also stores the current value, so the order of these two calls
    // matters. The earlier getString and getAsVariant calls must not store it, or the "name" row
    // would report no change here.
    QTEST(processor->isChanged(stats), "changed");
    QVERIFY(!processor->isChanged(stats)); // remembered
}

// A valid payload is exactly the filter name followed by its JSON. Any other count must leave the
// name empty and log one critical message that states the count received.
void tst_FilterStatisticsValueConsumer::hotLinkPayloads_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("filterName");
    QTest::addColumn<QString>("logged");

    QTest::newRow("one value") << QStringList { "Pumps" } << ""
                               << "[FilterStatisticsValueConsumer::FilterConfigHotLink]: list of variables contains 1, "
                                  "while 2 items are expected";
    QTest::newRow("two values") << QStringList { "Pumps", PumpsJson } << "Pumps"
                                << "";
    QTest::newRow("three values") << QStringList { "Pumps", PumpsJson, "x" } << ""
                                  << "[FilterStatisticsValueConsumer::FilterConfigHotLink]: list of variables "
                                     "contains 3, while 2 items are expected";
}

void tst_FilterStatisticsValueConsumer::hotLinkPayloads()
{
    QFETCH(QStringList, values);
    QFETCH(QString, logged);
    ProbeConsumer consumer { WildcardConfig(&m_log) };
    // Built directly on the stack and never handed to the manager, so no dispatch is needed. It is
    // declared after the consumer and thus destroyed before it.
    FilterStatisticsValueConsumer::FilterConfigHotLink link(&consumer);
    DpHLGroup group = groupOf(values);
    link.hotLinkCallBack(group);
    QTEST(consumer.getFilterName(), "filterName");
    // Compares the whole list, so the valid payload must log nothing critical and a wrong one must
    // log exactly one message.
    QCOMPARE(m_log.texts(MsgLoggerEnums::Critical), logged.isEmpty() ? QStringList() : QStringList { logged });
}

void tst_FilterStatisticsValueConsumer::badJsonKeepsStatistics()
{
    ProbeConsumer consumer { WildcardConfig(&m_log) };
    QVERIFY(consumer.setDpData(QStringLiteral("Pumps"), PumpsJson));
    // Kept to show that a failed parse leaves the statistics in place instead of clearing or
    // rebuilding them.
    const FilterStatistics* before = consumer.stats();

    // The array is never closed, so parsing fails. The last good filter and its name survive,
    // while text and tooltip switch to the error display; the name "Broken" appears in the log
    // only.
    QVERIFY(!consumer.setDpData(QStringLiteral("Broken"), QStringLiteral("{\"filterRulesSets\": [")));
    QCOMPARE(consumer.stats(), before);
    QCOMPARE(consumer.getFilterName(), QStringLiteral("Pumps"));
    QCOMPARE(consumer.text(), QStringLiteral("???"));
    QVERIFY2(
        consumer.toolTip().startsWith(QStringLiteral("Error parsing filter config: ")), qPrintable(consumer.toolTip()));
    const QStringList critical = m_log.texts(MsgLoggerEnums::Critical);
    QCOMPARE(critical.size(), 1);
    QVERIFY(critical.first().startsWith(QStringLiteral("error parsing filter definition for filter Broken: ")));
}

void tst_FilterStatisticsValueConsumer::connectsAndFollowsTheFilterDataPoint()
{
    ProbeConsumer consumer { WildcardConfig(&m_log) };
    consumer.setFilterDpName(QStringLiteral("FilterPumps"));
    // Connected already, but still without data: the tooltip says so and the statistics are null
    // until the dispatch below delivers the first answer.
    QVERIFY(consumer.isConnected());
    QCOMPARE(consumer.toolTip(), QStringLiteral("Filter statistics consumer is not configured"));
    QVERIFY(!consumer.stats());
    Manager::dispatch(0);
    QCOMPARE(consumer.getFilterName(), QStringLiteral("Pumps"));

    // A guard, not the address: the replacement may be allocated where the first one was.
    const QPointer<const FilterStatistics> first = consumer.stats();
    QVERIFY(first);
    setJson(QStringLiteral("FilterPumps"), AllJson);
    Manager::dispatch(0);
    // The guard turns null when the old statistics are deleted, which proves that they were
    // replaced and not leaked or reused.
    QVERIFY(first.isNull());
    QVERIFY(consumer.stats());
    QString error;
    // Compares with a freshly parsed filter, because the filter's content counts here and not the
    // identity of the object.
    QVERIFY(consumer.getFilter().isFilterEqual(
        FilterRuleContainer::createFromJson(WildcardConfig(&m_log), AllJson, error)));
}

// The two rows fail at different steps. The unknown name already fails when
// "NoSuchFilter.FilterName:_online.._value" is resolved to an identifier; the existing one
// resolves, and then the connection itself is refused.
void tst_FilterStatisticsValueConsumer::unknownDataPointAndRefusedConnection_data()
{
    QTest::addColumn<QString>("dp");
    QTest::addColumn<bool>("refuse");
    QTest::addColumn<QString>("toolTip");
    QTest::newRow("unknown data point")
        << "NoSuchFilter" << false << "Failed to find DpIdentifier for DPE 'NoSuchFilter.FilterName:_online.._value'";
    QTest::newRow("refused connection") << "FilterPumps" << true << "Connection to DP FilterPumps failed";
}

void tst_FilterStatisticsValueConsumer::unknownDataPointAndRefusedConnection()
{
    QFETCH(QString, dp);
    QFETCH(bool, refuse);
    // Must be armed before setFilterDpName, since that call opens the connection.
    if (refuse)
        SimRuntime::instance().faults().refuse(SimCall::DpConnect);
    ProbeConsumer consumer { WildcardConfig(&m_log) };
    consumer.setFilterDpName(dp);
    QVERIFY(!consumer.isConnected());
    // The consumer may not keep a pointer to a link that it no longer owns.
    QVERIFY(!consumer.link());
    QTEST(consumer.toolTip(), "toolTip");
    QCOMPARE(consumer.text(), QStringLiteral("???"));
    Manager::dispatch(0); // the manager frees a refused link
    QVERIFY(!consumer.stats());
}

// With an empty name the old connection closes too, so its data point can no longer change the cell.
void tst_FilterStatisticsValueConsumer::emptyNameClosesTheOpenConnection()
{
    ProbeConsumer consumer { WildcardConfig(&m_log) };
    consumer.setFilterDpName(QStringLiteral("FilterPumps"));
    Manager::dispatch(0);
    QCOMPARE(consumer.getFilterName(), QStringLiteral("Pumps"));

    // Clearing the name also drops the filter name shown so far and puts the reason into the
    // tooltip.
    consumer.setFilterDpName(QString());
    QVERIFY(!consumer.isConnected());
    QCOMPARE(consumer.getFilterName(), QString());
    QCOMPARE(consumer.toolTip(), QStringLiteral("Empty filter config DP name"));

    QString error;
    // Would reach the consumer if the old connection were still open, and would then replace the
    // empty name with "Again".
    QVERIFY(SimRuntime::instance().setValue(QStringLiteral("FilterPumps.FilterName"), QStringLiteral("Again"), &error));
    Manager::dispatch(0);
    QCOMPARE(consumer.getFilterName(), QString());
    QCOMPARE(consumer.toolTip(), QStringLiteral("Empty filter config DP name"));
}

// A link the manager keeps after a refused dpDisconnect must neither apply its filter nor reach a consumer.
void tst_FilterStatisticsValueConsumer::replacedLinkIgnoresLateDeliveries()
{
    ProbeConsumer consumer { WildcardConfig(&m_log) };
    consumer.setFilterDpName(QStringLiteral("FilterPumps"));
    Manager::dispatch(0);
    FilterStatisticsValueConsumer::FilterConfigHotLink* first = consumer.link();
    QVERIFY(first);

    // Armed after the first connection is up and just before the switch, so the refused call is
    // the disconnect of the FilterPumps link.
    SimRuntime::instance().faults().refuse(SimCall::DpDisconnect, QString(), 1);
    consumer.setFilterDpName(QStringLiteral("FilterAll"));
    QVERIFY(m_log.texts(MsgLoggerEnums::Critical)
                .contains(QStringLiteral("Failed to disconnect in FilterStatisticsValueConsumer destructor")));
    // The old link can still be read here because the manager kept it after the refusal. Detached
    // means that it no longer passes values on to the consumer.
    QVERIFY(first->isDetached());
    Manager::dispatch(0);
    QCOMPARE(consumer.getFilterName(), QStringLiteral("All"));

    QString error;
    // Triggers a delivery to the link that stayed open. The name must remain "All", although the
    // old data point now says "Late".
    QVERIFY(SimRuntime::instance().setValue(QStringLiteral("FilterPumps.FilterName"), QStringLiteral("Late"), &error));
    Manager::dispatch(0);
    QCOMPARE(consumer.getFilterName(), QStringLiteral("All"));

    // Reconnecting again and again leaves every closed link to the manager, which frees it (LeakSanitizer).
    for (int i = 0; i < 3; ++i) {
        // Goes to FilterPumps, FilterAll and FilterPumps again, so the loop ends on the data point
        // whose name was changed to "Late".
        consumer.setFilterDpName(i % 2 ? QStringLiteral("FilterAll") : QStringLiteral("FilterPumps"));
        Manager::dispatch(0);
    }
    QCOMPARE(consumer.getFilterName(), QStringLiteral("Late")); // read anew by the last connection
}

void tst_FilterStatisticsValueConsumer::lateDeliveryAfterDestructionIsIgnored()
{
    {
        ProbeConsumer consumer { WildcardConfig(&m_log) };
        consumer.setFilterDpName(QStringLiteral("FilterPumps"));
        // The first answer is still queued.
    }
    // The consumer is gone while its first answer is still queued, so this dispatch must not touch
    // it.
    Manager::dispatch(0);

    // Armed before the consumer exists, because the disconnect to be refused happens in its
    // destructor at the end of the scope.
    SimRuntime::instance().faults().refuse(SimCall::DpDisconnect, QString(), 1);
    {
        ProbeConsumer consumer { WildcardConfig(&m_log) };
        consumer.setFilterDpName(QStringLiteral("FilterPumps"));
        Manager::dispatch(0);
    }
    // The connection stayed open; its delivery reaches the detached link only (AddressSanitizer).
    setJson(QStringLiteral("FilterPumps"), AllJson);
    // At least one delivery has to take place; otherwise the test would pass without having
    // reached the detached link.
    QVERIFY(Manager::dispatch(0) >= 1);
}

// The result of compareWithCurrentFilter tells whether the mark changed, not whether the filters
// match. The hook follows the same rule, so its counter goes 0, 1, 1, 2 through the steps below.
void tst_FilterStatisticsValueConsumer::currentFilterMark()
{
    ProbeConsumer consumer { WildcardConfig(&m_log) };
    QString error;
    const SourceAndFilter pumps = FilterRuleContainer::createFromJson(WildcardConfig(&m_log), PumpsJson, error);
    const SourceAndFilter all = FilterRuleContainer::createFromJson(WildcardConfig(&m_log), AllJson, error);

    // Returns false as there is nothing to compare, but the given filter is remembered. That is
    // why setDpData can set the mark below without another comparison.
    QVERIFY(!consumer.compareWithCurrentFilter(pumps)); // no filter yet
    QCOMPARE(consumer.hookCalls, 0);
    QVERIFY(consumer.setDpData(QStringLiteral("Pumps"), PumpsJson)); // matches the stored current filter
    QVERIFY(consumer.isMatchCurrentFilter());
    QCOMPARE(consumer.hookCalls, 1);
    // Still a match, so nothing changes: the result is false and the hook stays silent.
    QVERIFY(!consumer.compareWithCurrentFilter(pumps));
    QCOMPARE(consumer.hookCalls, 1);
    // The mark goes from set to unset, which counts as a change and calls the hook a second time.
    QVERIFY(consumer.compareWithCurrentFilter(all));
    QVERIFY(!consumer.isMatchCurrentFilter());
    QCOMPARE(consumer.hookCalls, 2);
}

// Every filter data point of the demo project parses and gets its statistics.
void tst_FilterStatisticsValueConsumer::everyDemoFilterLoads()
{
    QString error;
    QVERIFY2(SimProjectLoader::loadFile(demoProjectFile(), error), qPrintable(error));
    const SimProject& project = SimRuntime::instance().project();
    const SimDpType* type = project.typeByName(QStringLiteral("MrnPellFilter"));
    QVERIFY(type);
    QStringList names;
    for (const SimDp& dp : project.dps) {
        // Selects by type and not by name, so a filter data point added to the demo project later
        // is covered without a change here.
        if (dp.type == type->id())
            names << dp.name;
    }
    // Guards the loop below, which would pass without checking anything if the list were empty.
    QVERIFY(names.contains(QStringLiteral("FilterHighPrio")));

    for (const QString& name : qAsConst(names)) {
        // Cleared for each filter, so a critical message found at the end of a pass belongs to the
        // filter just loaded.
        m_log.clear();
        ProbeConsumer consumer { WildcardConfig(&m_log) };
        consumer.setFilterDpName(name);
        Manager::dispatch(0);
        // The tooltip is added to the failure text because the consumer puts its connection and
        // parse errors there.
        QVERIFY2(consumer.stats(), qPrintable(name + QStringLiteral(": ") + consumer.toolTip()));
        QVERIFY2(!consumer.getFilterName().isEmpty(), qPrintable(name));
        QCOMPARE(m_log.texts(MsgLoggerEnums::Critical), QStringList());
    }
}

QString tst_FilterStatisticsValueConsumer::demoProjectFile()
{
    // Starts from this source file, so the demo project is found wherever the test is run from. If
    // the compiler was given a relative path, absoluteDir resolves it against the working
    // directory.
    return QFileInfo(QStringLiteral(__FILE__))
        .absoluteDir()
        .absoluteFilePath(QStringLiteral("../../platform/demo/demo-project.json"));
}

// Priorities 80 and 79 sit on either side of the HighPrio limit, and the second system shows that
// the pump filter is not tied to System1. The names in the last column must keep the order in
// which the test tries the filters.
void tst_FilterStatisticsValueConsumer::demoFiltersCountWhatTheyName_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<int>("priority");
    QTest::addColumn<QString>("counted"); // the demo filters that count the alarm

    QTest::newRow("pump, priority 80") << "System1:pump1.state" << 80 << "All Pumps HighPrio";
    QTest::newRow("pump of another system, priority 79") << "System2:pump1.state" << 79 << "All Pumps";
    QTest::newRow("tank, priority 110") << "System1:tank1.level" << 110 << "All HighPrio";
    QTest::newRow("valve, priority 70") << "System1:valve1.fault" << 70 << "All";
}

// The demo's filter texts, applied to an alarm of a demo element.
void tst_FilterStatisticsValueConsumer::demoFiltersCountWhatTheyName()
{
    QFETCH(QString, element);
    QFETCH(int, priority);
    QFETCH(QString, counted);
    QString error;
    QVERIFY2(SimProjectLoader::loadFile(demoProjectFile(), error), qPrintable(error));
    DpIdentifier id;
    QVERIFY(Manager::getId(element.toLatin1().constData(), id));
    // The element's identifier is extended to its alert config and detail before it becomes part
    // of the alarm's identity.
    id.setConfig(DpIdentifier::ConfigAlertHdl);
    id.setDetail(1);
    const AlarmIdent ident(id, QDateTime(QDate(2024, 5, 1), QTime(8, 0)), 0);
    QSharedPointer<AlarmInstance> alarm(new AlarmInstance(&m_log, ident, Constants::Online));
    alarm->setProperty(PropertyId::Priority, priority, Qt::DisplayRole, false);
    alarm->setProperty(PropertyId::Direction, true, Qt::EditRole, false);

    QStringList matching;
    // This order also fixes the order of the joined result: a pump with priority 80 passes all
    // three and gives "All Pumps HighPrio", the valve with 70 gives "All".
    for (const QString& name : { QStringLiteral("All"), QStringLiteral("Pumps"), QStringLiteral("HighPrio") }) {
        QVariant json;
        SynchDpAccess reader(&m_log);
        // Read directly from the runtime without a consumer, so the value is there at once and no
        // dispatch is needed.
        QVERIFY(reader.dpGet(QStringLiteral("Filter") + name + QStringLiteral(".FilterJSON"), json));
        const SourceAndFilter filter
            = FilterRuleContainer::createFromJson(WildcardConfig(&m_log), json.toString(), error);
        // A definition that cannot be parsed gives a null filter. Checking it here shows the parse
        // error and avoids calling alarmMatches on null.
        QVERIFY2(!filter.isNull(), qPrintable(error));
        if (filter.alarmMatches(alarm))
            matching << name;
    }
    QCOMPARE(matching.join(QLatin1Char(' ')), counted);
}

// Supplies main with an application object. The test class with Q_OBJECT is defined in a source
// file, so its moc output has to be included here, after the class.
QTEST_MAIN(tst_FilterStatisticsValueConsumer)
#include "tst_FilterStatisticsValueConsumer.moc"
