// The alarm-screen configuration read from the simulated project's "%1.ConfigJSON" elements, with its filter widget,
// mouse and EWO event parts; refilling one object.
#include "AlarmScreenConfiguration.h"
#include "SynchDpAccess.h"
#include "TestJson.h"
#include "TestLog.h"

#include <ErrHdl.h>
#include <Manager.h>
#include <SimProjectBuilder.h>
#include <SimRuntime.h>

#include <QtTest>

namespace {

// Takes the error wording from Qt itself, so that the "not JSON" row does not depend on how the Qt
// release in use phrases it. Text that parses gives Qt's "no error" wording here, not an empty
// string.
QString qtParseError(const QByteArray& text)
{
    QJsonParseError error;
    QJsonDocument::fromJson(text, &error);
    return error.errorString();
}

// Writes a column as id/source 'title' and calls itself for the columns that supply the colours.
// With the Text column of Full this gives "Text/came '' [bg AlertColor/this ''; fg -]". A null
// column becomes "-", so a colour source that is not set needs no check by the caller.
QString describeColumn(const AlarmsModelColumn* column)
{
    if (column == nullptr) {
        return QStringLiteral("-");
    }
    // The one arg() call with several strings replaces its markers in a single pass, so a title
    // that holds "%1" would come through unchanged. Chained calls would fill that marker with the
    // next argument.
    QString text = QStringLiteral("%1/%2 '%3'%4")
                       .arg(column->getId(), Constants::getValueSourceName(column->getSource()), column->getTitle(),
                           column->isHideable() ? QString() : QStringLiteral(" fixed"));
    // One colour source is enough to open the bracket. The other one then shows as "-", which
    // keeps background and foreground apart in the text.
    if (column->getBackColorSourcePtr() || column->getForeColorSourcePtr()) {
        text += QStringLiteral(" [bg %1; fg %2]")
                    .arg(describeColumn(column->getBackColorSourcePtr()),
                        describeColumn(column->getForeColorSourcePtr()));
    }
    // The mode is written as its enum number. ArchiveOracle is 2 and ArchiveValarch is 3, so the
    // AckType column, which the Oracle archive can't supply, ends in "not in 2". A column
    // available in both modes adds nothing.
    for (const Constants::SourceMode mode : { Constants::ArchiveOracle, Constants::ArchiveValarch }) {
        if (!column->isAvailableForMode(mode)) {
            text += QStringLiteral(" not in %1").arg(mode);
        }
    }
    return text;
}

// The whole configuration, one part per line.
QString describe(const AlarmScreenConfiguration& config)
{
    // The order of these lines and the blanks in them are part of the expected texts FullDescribed
    // and ResetDescribed. Whoever adds a part here has to extend both. A part left out of this
    // function goes unnoticed by the comparisons of whole configurations.
    QStringList lines;
    lines << QStringLiteral("state: %1 '%2'%3")
                 .arg(config.isValid() ? QStringLiteral("valid") : QStringLiteral("invalid"), config.getError(),
                     config.isValidationFailed() ? QStringLiteral(" validation failed") : QString());

    const ProxyModelConfiguration& proxy = config.getProxyModelConfig();
    QStringList columns;
    for (const QSharedPointer<AlarmsModelColumn>& column : proxy.getColumns()) {
        columns << describeColumn(column.data());
    }
    const AlarmModelConfiguration& model = proxy.getAlarmModelConfiguration();
    const AlarmSourceConfiguration& source = model.getSourceConfiguration();
    QStringList includes;
    // Writes the pattern as the regular expression object holds it, so the wildcard form "S*" of
    // the document shows up unchanged. Of the auto-connect filter of the source, just the includes
    // are listed.
    for (const QRegExp& pattern : source.getAutoConnectFilter().m_includes) {
        includes << pattern.pattern();
    }
    // Flags and the trigger type go through the integer overloads of arg(), so true reads as 1 and
    // "all" in Full reads as 2. The embedded filters are represented by their count alone.
    lines << QStringLiteral("model: blocking %1 keep %2 notify %3 filters %4 live %5/%6/%7/%8")
                 .arg(model.getBlockingTime())
                 .arg(model.isKeepUnmatched())
                 .arg(model.isNotifyPartner())
                 .arg(model.getEmbeddedFilters().getFilterCount())
                 .arg(model.getLiveValuesTriggerType())
                 .arg(model.getLiveDpeRefreshPeriod())
                 .arg(model.getMaxDpesInDpGetRequest())
                 .arg(model.getMaxDpGetRequests());
    lines << QStringLiteral("source: archive %1 values %2 wait %3 threads %4 oldMeta %5 includes [%6]")
                 .arg(source.getArchiveSource())
                 .arg(source.getMaxValarchValues())
                 .arg(source.getMaxWaitForDpGet())
                 .arg(source.getMaxThreadCount())
                 .arg(source.isUseOldMetaData())
                 .arg(includes.join(QLatin1Char(',')));
    // The header format must go in together with the other strings: its value in Full is "was %1",
    // and a further chained arg() call would overwrite that marker.
    lines << QStringLiteral("proxy: %1 [%2] '%3'")
                 .arg(proxy.isValid() ? QStringLiteral("valid") : QStringLiteral("invalid"),
                     columns.join(QStringLiteral("; ")), proxy.getOldColumnHeaderFormat());

    const FilterWidgetConfiguration& widget = config.getFilterWidgetConfig();
    QStringList completions;
    // Nothing is sorted here, so the text shows the order the configuration itself keeps. The
    // document lists "y", "X", "a" for key b and the expected text has "b=a,X,y": the values were
    // put in order regardless of case before they got here. An empty list stays visible as "e=".
    for (auto it = widget.getCompletions().constBegin(); it != widget.getCompletions().constEnd(); ++it) {
        completions << it.key() + QLatin1Char('=') + it.value().join(QLatin1Char(','));
    }
    QStringList options;
    for (auto it = widget.getWidgetBuilderOptions().constBegin(); it != widget.getWidgetBuilderOptions().constEnd();
         ++it) {
        options << it.key() + QLatin1Char('=') + it.value();
    }
    // The overload of arg() that takes several values accepts strings only, hence
    // QString::number() around the flag.
    lines << QStringLiteral("filter widget: builder '%1' lib '%2' master '%3' slave '%4' noUi %5 completions {%6} "
                            "options {%7}")
                 .arg(widget.getWidgetBuilder(), widget.getCompleterLib(), widget.getMasterCompleterFunc(),
                     widget.getSlaveCompleterFunc(), QString::number(widget.isNoSourceFiltersUi()),
                     completions.join(QLatin1Char(' ')), options.join(QLatin1Char(' ')));

    const MouseProcessorConfiguration& mouse = config.getMouseProcessorConfig();
    lines << QStringLiteral("mouse: byEwo %1 lib '%2' func '%3'")
                 .arg(QString::number(mouse.isProcessByEwo()), mouse.getCtrlLib(), mouse.getCtrlFunc());

    QStringList events;
    // Event parts can be fetched by name only, so the description tries the names used by the
    // documents of this file: two from Full and "x" from the short document in
    // fillTwiceIntoOneObject_data(). A test with another event name has to add it here.
    for (const QString& name : { QStringLiteral("ackAll"), QStringLiteral("rowDoubleClicked"), QStringLiteral("x") }) {
        const QSharedPointer<CtrlFunctionSpec> spec = config.getEwoEventProcessor(name);
        // A missing part and an empty one differ: an event that was not configured gives a null
        // pointer and is left out, while "rowDoubleClicked": {} gives an object with two empty
        // strings and is written as "rowDoubleClicked=/".
        if (spec) {
            events << QStringLiteral("%1=%2/%3").arg(name, spec->getCtrlLib(), spec->getCtrlFunc());
        }
    }
    lines << QStringLiteral("events: %1").arg(events.join(QLatin1Char(' ')));

    UserSettings settings = config.getUserSettings();
    // The validity of the user settings is shown apart from that of the whole configuration.
    // Without a "UserSettings" part the settings are invalid while the configuration is valid, as
    // ResetDescribed has it.
    lines << QStringLiteral("user settings: %1 %2")
                 .arg(settings.isValid() ? QStringLiteral("valid") : QStringLiteral("invalid"),
                     TestJson::toText(settings.toJson(QStringList(QStringLiteral("<root>")))));

    const WildcardConfig& wildcards = config.getWildcardConfig();
    // The first value may be a percent sign. It does no harm to the chained calls, because a blank
    // follows it and "% " is not a marker: with "%", "_" and true the line becomes "wildcards: % _
    // 1".
    lines << QStringLiteral("wildcards: %1 %2 %3")
                 .arg(wildcards.getMatchZeroOrMoreChars())
                 .arg(wildcards.getMatchSingleChar())
                 .arg(wildcards.isAlwaysShowNonEmpty());
    // A QJsonObject keeps its keys sorted, which makes this text independent of the order in the
    // document.
    lines << QStringLiteral("options: %1")
                 .arg(TestJson::toText(QJsonObject::fromVariantMap(config.getSpecificOptions().getOptions())));
    return lines.join(QLatin1Char('\n'));
}

// True while a model configuration read twice keeps options of the first document that the second leaves out.
// Every part away from its defaults.
const char* const Full = R"({
    "SpecificOptions": {"depth": 2, "names": ["a", "b"]},
    "UserSettings": {"tableFont": "Mono", "autoConnectIncludes": ["Sys*"], "GroupingConfiguration": {"columnWidth": 70}},
    "ProxyModelConfiguration": {"oldColumnHeaderFormat": "was %1",
        "AlarmModelConfiguration": {"blockingTime": 100, "keepUnmatched": true, "notifyPartner": true,
            "liveValuesTriggerType": "all", "liveDpeRefreshPeriod": 6000, "maxDpesInDpGetRequest": 10,
            "maxDpGetRequests": 4,
            "embeddedFilters": {"filterRulesSets": [{"filters": [{"filter": {"valueId": "Text", "pattern": "p*"}}]}]},
            "AlarmSourceConfiguration": {"archiveSource": "ArchiveValarch", "maxValarchValues": 50,
                "maxWaitForDpGet": 3, "maxThreadCount": 2, "useOldMetaData": true, "autoConnectIncludes": ["S*"]}},
        "columns": [
        {"id": "AckType", "title": "Ack", "hideable": false},
        {"id": "Text", "source": "came", "backColor": {"id": "AlertColor"}}]},
    "MouseProcessor": {"processByEwo": true, "ctrlLib": "mouse.ctl", "ctrlFunc": "onMouse"},
    "FilterWidget": {"widgetBuilder": "Panel1", "completerLib": "compl.ctl", "masterCompleterFunc": "master",
        "slaveCompleterFunc": "slave", "noSourceFiltersUi": true, "completions": {"b": ["y", "X", "a"], "e": []},
        "builderOptions": {"size": "big", "mode": "short"}},
    "EwoEventsProcessing": {"ackAll": {"ctrlLib": "ev.ctl", "ctrlFunc": "ack"}, "rowDoubleClicked": {}},
    "wildcards": {"matchZeroOrMoreChars": "%", "matchSingleChar": "_", "alwaysShowNonEmpty": true}
})";

// What describe() must give for Full. Values the document leaves out appear with their defaults,
// such as "this" for the source of the AckType column or "showFilterView":"none" in the user
// settings. When a default changes, this text and ResetDescribed change together.
const char* const FullDescribed = R"(state: valid ''
model: blocking 100 keep 1 notify 1 filters 1 live 2/6000/10/4
source: archive 3 values 50 wait 3 threads 2 oldMeta 1 includes [S*]
proxy: valid [AckType/this 'Ack' fixed not in 2; Text/came '' [bg AlertColor/this ''; fg -]] 'was %1'
filter widget: builder 'Panel1' lib 'compl.ctl' master 'master' slave 'slave' noUi 1 completions {b=a,X,y e=} options {mode=short size=big}
mouse: byEwo 1 lib 'mouse.ctl' func 'onMouse'
events: ackAll=ev.ctl/ack rowDoubleClicked=/
user settings: valid {"GroupingConfiguration":{"columnWidth":70,"groupHeader":"","groupingRules":[]},"allowSwitchPairMode":true,"autoConnectExcludes":[],"autoConnectIncludes":["Sys*"],"defaultFilter":{},"filterSetDp":"","overrideDefaultAutoConnectRules":false,"showConnectMap":false,"showFilterView":"none","showFilterWidget":"Expanded","showFooterWidget":"Expanded","singleRowPerPair":false,"sortingOrder":[],"tableFont":"Mono","useSpoilerForFilter":false,"useSpoilerForFilterView":false,"useSpoilerForStatusBar":false,"useSystemConnectDialog":false,"visibleColumns":[]}
wildcards: % _ 1
options: {"depth":2,"names":["a","b"]})";

// The state every fill starts from.
const char* const ResetDescribed = R"(state: valid ''
model: blocking 0 keep 0 notify 0 filters 0 live 0/5000/128/16
source: archive 2 values 1000 wait 10 threads 1 oldMeta 0 includes []
proxy: valid [] ''
filter widget: builder '' lib '' master '' slave '' noUi 0 completions {} options {}
mouse: byEwo 0 lib '' func ''
events: 
user settings: invalid {"GroupingConfiguration":{"columnWidth":50,"groupHeader":"","groupingRules":[]},"allowSwitchPairMode":true,"autoConnectExcludes":[],"autoConnectIncludes":[],"defaultFilter":{},"filterSetDp":"","overrideDefaultAutoConnectRules":false,"showConnectMap":false,"showFilterView":"none","showFilterWidget":"Expanded","showFooterWidget":"Expanded","singleRowPerPair":false,"sortingOrder":[],"tableFont":"","useSpoilerForFilter":false,"useSpoilerForFilterView":false,"useSpoilerForStatusBar":false,"useSystemConnectDialog":false,"visibleColumns":[]}
wildcards: * ? 0
options: {})";

} // namespace

// Each test stores documents with addConfig(), reads them with fillFromDp() and compares either
// the error or the text from describe(). QtTest calls a slot ending in "_data" first and then runs
// the slot of the same name once per row, with init() and cleanup() around each run.
class tst_AlarmScreenConfiguration : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fillEveryPart();
    void emptyNameGivesTheResetState();
    void emptyDocument();
    void failures_data();
    void failures();
    void failedPartKeepsWhatWasReadBefore();
    void fillTwiceIntoOneObject_data();
    void fillTwiceIntoOneObject();
    void copiesShareEventSpecs();

private:
    // Adds a configuration data point holding the text.
    void addConfig(const QString& dpName, const QString& text);

    // The configurations get the address of this log. They are locals of the test functions, so
    // the log outlives them.
    TestLog m_log;
    // Name and text of each point added in the running test. addConfig() builds a new project on
    // every call and needs the earlier points to put them in again.
    QList<QPair<QString, QString>> m_configs;
};

// Runs before every test function and every data row. Without the two clear() calls a row would
// install the points of the row before and could find its messages in the log.
void tst_AlarmScreenConfiguration::init()
{
    SynchDpAccess::setTimeLimit(2000);
    m_configs.clear();
    m_log.clear();
}

void tst_AlarmScreenConfiguration::cleanup()
{
    SimRuntime::instance().reset();
    // Keeps dispatching until a call no longer returns a positive number, so that work still
    // pending after the reset is not delivered during the next test.
    while (Manager::dispatch(0) > 0) { }
}

void tst_AlarmScreenConfiguration::addConfig(const QString& dpName, const QString& text)
{
    // The new entry has to be in the list before the project is built from it. After
    // addConfig("first") and addConfig("second") the installed project holds both points, which
    // fillTwiceIntoOneObject() relies on.
    m_configs.append({ dpName, text });
    const QString type = QStringLiteral("AlarmScreenConfig");
    SimProjectBuilder builder;
    builder.addSystem(1, QStringLiteral("Sys1"), true).addType(type, { { QStringLiteral("ConfigJSON"), TEXT_VAR } });
    for (const auto& config : qAsConst(m_configs)) {
        // The element name is the point name plus ".ConfigJSON", the same element fillFromDp()
        // asks for when it is given the point name.
        builder.addDp(config.first, type).setValue(config.first + QStringLiteral(".ConfigJSON"), config.second);
    }
    QString error;
    // A failing QVERIFY2 returns from this helper, not from the test that called it. The failure
    // is recorded, and the test goes on to its next line.
    QVERIFY2(builder.install(&error), qPrintable(error));
    // Drops what was reported up to the end of the installation, so that the following read starts
    // with nothing reported.
    ErrHdl::clearReported();
}

void tst_AlarmScreenConfiguration::fillEveryPart()
{
    addConfig(QStringLiteral("screen"), QString::fromLatin1(Full));
    AlarmScreenConfiguration config(&m_log);
    QVERIFY2(config.fillFromDp(QStringLiteral("screen")), qPrintable(config.getError()));
    QCOMPARE(describe(config), QString::fromLatin1(FullDescribed));
    // An event name that the document does not mention must give a null pointer, not a part with
    // empty strings.
    QVERIFY(config.getEwoEventProcessor(QStringLiteral("unknown")).isNull());
}

void tst_AlarmScreenConfiguration::emptyNameGivesTheResetState()
{
    addConfig(QStringLiteral("screen"), QString::fromLatin1(Full));
    AlarmScreenConfiguration config(&m_log);
    // A new object is not yet in the reset state: this flag is true after construction and 0 in
    // ResetDescribed. The check pins that difference down before the first fill.
    QVERIFY(config.getMouseProcessorConfig().isProcessByEwo());
    QVERIFY(config.fillFromDp(QStringLiteral("screen")));
    // An empty point name counts as success. It clears what the fill before it had read, although
    // no document takes part.
    QVERIFY(config.fillFromDp(QString()));
    QCOMPARE(describe(config), QString::fromLatin1(ResetDescribed));
}

void tst_AlarmScreenConfiguration::emptyDocument()
{
    addConfig(QStringLiteral("screen"), QStringLiteral("{}"));
    AlarmScreenConfiguration config(&m_log);
    QVERIFY(config.fillFromDp(QStringLiteral("screen")));
    // An empty document leads to the same state as an empty point name, so both are compared with
    // one text.
    QCOMPARE(describe(config), QString::fromLatin1(ResetDescribed));
}

void tst_AlarmScreenConfiguration::failures_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("validationFailed");

    // The point name is part of the message, so failures() has to store each text under "screen"
    // as well.
    const QString prefix = QStringLiteral("Parsing basic config from DP screen failed: ");
    QTest::newRow("not JSON") << R"({"FilterWidget": )" << prefix + qtParseError(R"({"FilterWidget": )") << false;
    QTest::newRow("array at the root") << "[]" << prefix + "the root of alarm screen JSON configuration is not object"
                                       << false;
    // Keys are matched with their case: "wildcards" is a known part, "Wildcards" is not.
    QTest::newRow("unknown top-level key")
        << R"({"Wildcards": {}})" << prefix + "Unexpected key Wildcards in <root>, no parser for such value found"
        << false;
    // Both parts of this document are faulty, since 1 is no object for the events. The expected
    // error is the one of the wildcards, which proves that they are handled first. One key is
    // enough for the clash, because "?" is already the default for a single character.
    QTest::newRow("wildcards first, though last in the text")
        << R"({"EwoEventsProcessing": 1, "wildcards": {"matchZeroOrMoreChars": "?"}})"
        << prefix
            + "wildcard chars matching 'zero or more chars' and 'single char' must be different, but they are the "
              "same '?'"
        << true;
    // Library and function of an event belong together: both given or both empty. The two rows
    // cover either half missing, and the empty object in Full covers the accepted case.
    QTest::newRow("event with library only")
        << R"({"EwoEventsProcessing": {"ackAll": {"ctrlLib": "ev.ctl"}}})"
        << prefix + "empty ctrlFunc for non-empty ctrlLib at <root>.EwoEventsProcessing.ackAll" << false;
    QTest::newRow("event with function only")
        << R"({"EwoEventsProcessing": {"ackAll": {"ctrlFunc": "ack"}}})"
        << prefix + "empty ctrlLib for non-empty ctrlFunc at <root>.EwoEventsProcessing.ackAll" << false;
    QTest::newRow("event not an object") << R"({"EwoEventsProcessing": {"ackAll": "ack"}})"
                                         << prefix + "the value of <root>.EwoEventsProcessing.ackAll is not object"
                                         << false;
    QTest::newRow("event with unknown key")
        << R"({"EwoEventsProcessing": {"ackAll": {"lib": "x"}}})"
        << prefix + "Unexpected key lib in <root>.EwoEventsProcessing.ackAll, no parser for such value found" << false;
    // The path in the message ends in the index within the array, counted from 0, so the number 3
    // in second place is reported as "b.1".
    QTest::newRow("completion that is no text")
        << R"({"FilterWidget": {"completions": {"b": ["y", 3]}}})"
        << prefix + "the value of <root>.FilterWidget.completions.b.1 is not string" << false;
    QTest::newRow("completions not an array")
        << R"({"FilterWidget": {"completions": {"b": "y"}}})"
        << prefix + "the value of <root>.FilterWidget.completions.b is not array" << false;
    QTest::newRow("builder option number")
        << R"({"FilterWidget": {"builderOptions": {"size": 3}}})"
        << prefix + "the value of <root>.FilterWidget.builderOptions.size is not string" << false;
    QTest::newRow("filter widget flag") << R"({"FilterWidget": {"noSourceFiltersUi": "yes"}})"
                                        << prefix + "the value of <root>.FilterWidget.noSourceFiltersUi is not bool"
                                        << false;
    // Flags accept JSON booleans only. The number 1 is refused just like the text "yes" in the row
    // above.
    QTest::newRow("mouse flag") << R"({"MouseProcessor": {"processByEwo": 1}})"
                                << prefix + "the value of <root>.MouseProcessor.processByEwo is not bool" << false;
    QTest::newRow("mouse unknown key") << R"({"MouseProcessor": {"func": "x"}})"
                                       << prefix
            + "Unexpected key func in <root>.MouseProcessor, no parser for such value found"
                                       << false;
    // Validation failures are documents of the right shape whose content is not acceptable, here a
    // property id nobody knows. The next row, with an unexpected source name, counts as a parse
    // error and leaves the flag false.
    QTest::newRow("unknown column property")
        << R"({"ProxyModelConfiguration": {"columns": [{"id": "Nope", "title": "N"}]}})"
        << prefix + "unknown alarm property 'Nope' for column 'N'" << true;
    QTest::newRow("bad column") << R"({"ProxyModelConfiguration": {"columns": [{"id": "Text", "source": "x"}]}})"
                                << prefix
            + "error parsing column # 0 for <root>.ProxyModelConfiguration.columns: unexpected source name 'x'"
                                << false;
    QTest::newRow("bad user settings") << R"({"UserSettings": {"showFilterView": "up"}})"
                                       << prefix
            + "unexpected value up for <root>.UserSettings.showFilterView, expected one of: none, left, right, top, "
              "biottom" << false;
    QTest::newRow("bad grouping rule") << R"({"UserSettings": {"GroupingConfiguration": {"groupingRules": [{}]}}})"
                                       << prefix
            + "invalid grouping item 0: missing/empty alarmPropId for "
              "<root>.UserSettings.GroupingConfiguration.groupingRules"
                                       << true;
    QTest::newRow("specific options not an object")
        << R"({"SpecificOptions": []})" << prefix + "the value of <root>.SpecificOptions is not object" << false;
}

void tst_AlarmScreenConfiguration::failures()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    QFETCH(bool, validationFailed);

    addConfig(QStringLiteral("screen"), text);
    AlarmScreenConfiguration config(&m_log);
    // The return value, the message and the flag are checked separately, because the flag tells
    // two kinds of failure apart that both return false.
    QVERIFY(!config.fillFromDp(QStringLiteral("screen")));
    QCOMPARE(config.getError(), error);
    QCOMPARE(config.isValidationFailed(), validationFailed);
}

void tst_AlarmScreenConfiguration::failedPartKeepsWhatWasReadBefore()
{
    AlarmScreenConfiguration config(&m_log);
    // No point has been added yet, so the read itself fails. The error then comes without the
    // "Parsing basic config" prefix, and the log gets it with a prefix of its own.
    QVERIFY(!config.fillFromDp(QStringLiteral("noSuchScreen")));
    const QString readError
        = QStringLiteral("Failed to find DpIdentifier for DPE 'noSuchScreen.ConfigJSON:_online.._value'");
    QCOMPARE(config.getError(), readError);
    QVERIFY(m_log.messages().contains(
        QStringLiteral("3 Reading DPE value for AlarmScreenConfiguration failed: ") + readError));

    // Keys in sorted order: the events and the filter widget are read, the mouse part stops the document.
    addConfig(QStringLiteral("screen"),
        QStringLiteral(R"({"UserSettings": {"tableFont": "Mono"}, "MouseProcessor": {"ctrlLib": 1},
            "FilterWidget": {"widgetBuilder": "P"}, "EwoEventsProcessing": {"ackAll": {}}})"));
    QVERIFY(!config.fillFromDp(QStringLiteral("screen")));
    QCOMPARE(config.getError(),
        QStringLiteral("Parsing basic config from DP screen failed: the value of <root>.MouseProcessor.ctrlLib is not "
                       "string"));
    // A failed fill does not roll back. The parts ahead of the failing one keep their new values,
    // while "UserSettings" sorts after "MouseProcessor" and is not reached, so the font is still
    // empty.
    QCOMPARE(config.getFilterWidgetConfig().getWidgetBuilder(), QStringLiteral("P"));
    QVERIFY(config.getEwoEventProcessor(QStringLiteral("ackAll")));
    QCOMPARE(config.getUserSettings().getTableFont(), QString());
}

void tst_AlarmScreenConfiguration::fillTwiceIntoOneObject_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");

    const QString full = QString::fromLatin1(Full);
    QTest::newRow("same document") << full << full;
    // An empty second document shows best whether something of the first one is left over, since
    // every difference from the defaults would stand out.
    QTest::newRow("every part, then none") << full << "{}";
    QTest::newRow("every part, then a few")
        << full << R"({"MouseProcessor": {"ctrlLib": "m.ctl"}, "UserSettings": {"autoConnectIncludes": ["Sys*"]},
               "ProxyModelConfiguration": {"columns": [{"id": "Priority"}]}, "EwoEventsProcessing": {"x": {}}})";
    // The first fill leaves an error and the validation flag behind. Both must be gone after the
    // second fill, as the state line of describe() shows.
    QTest::newRow("failure, then a document")
        << R"({"ProxyModelConfiguration": {"columns": [{"id": "Nope"}]}})" << full;
    // Here the second fill fails for both objects. They must agree on the error and also on the
    // parts read before it.
    QTest::newRow("document, then a failure") << full << R"({"FilterWidget": {"completions": {"b": [1]}}})";
}

void tst_AlarmScreenConfiguration::fillTwiceIntoOneObject()
{
    QFETCH(QString, first);
    QFETCH(QString, second);

    // Both points are stored before the first fill, because each call installs the project anew.
    addConfig(QStringLiteral("first"), first);
    addConfig(QStringLiteral("second"), second);

    AlarmScreenConfiguration once(&m_log);
    // The object filled once is the reference. Its result is kept instead of being verified, since
    // one row has a second document that must fail.
    const bool onceOk = once.fillFromDp(QStringLiteral("second"));

    AlarmScreenConfiguration twice(&m_log);
    // The result is ignored on purpose: in the row "failure, then a document" this fill returns
    // false.
    twice.fillFromDp(QStringLiteral("first"));
    QCOMPARE(twice.fillFromDp(QStringLiteral("second")), onceOk);
    QCOMPARE(describe(twice), describe(once));
}

void tst_AlarmScreenConfiguration::copiesShareEventSpecs()
{
    addConfig(QStringLiteral("screen"), QString::fromLatin1(Full));
    AlarmScreenConfiguration config(&m_log);
    QVERIFY(config.fillFromDp(QStringLiteral("screen")));
    const AlarmScreenConfiguration copy(config);
    QCOMPARE(describe(copy), describe(config));
    // Compares the addresses, not the contents: the copy refers to the same event object as the
    // original. Code that changes such an object in place would therefore change it for every
    // copy.
    QCOMPARE(copy.getEwoEventProcessor(QStringLiteral("ackAll")).data(),
        config.getEwoEventProcessor(QStringLiteral("ackAll")).data());

    // A refill of the original leaves the copy as it was.
    QVERIFY(config.fillFromDp(QString()));
    // The original is empty by now, so the copy is compared with the fixed text. It holds only if
    // a refill replaces the shared event objects and leaves the old ones untouched.
    QCOMPARE(describe(copy), QString::fromLatin1(FullDescribed));
}

// Runs the tests with a QCoreApplication, without any GUI. The moc file has to be included below
// because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(tst_AlarmScreenConfiguration)
#include "tst_AlarmScreenConfiguration.moc"
