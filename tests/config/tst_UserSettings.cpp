// User settings: reading from texts and from the simulated project's data points, writing back, refilling.
#include "FilterRuleContainer.h"
#include "SynchDpAccess.h"
#include "TestJson.h"
#include "TestLog.h"
#include "UserSettings.h"

#include <ErrHdl.h>
#include <Manager.h>
#include <SimProjectBuilder.h>
#include <SimRuntime.h>

#include <QtTest>

// The two types are cells of test tables, in checkfilterAction_data and fillFromDp_data, and must
// be known to the Qt meta type system for that.
Q_DECLARE_METATYPE(UserSettings::DefaultFilterAction)
Q_DECLARE_METATYPE(SimAnswerFault)

namespace {

// Asks Qt itself for the error text of a broken document. The expected texts then follow the
// wording of the Qt version in use instead of repeating it.
QString qtParseError(const QByteArray& text)
{
    QJsonParseError error;
    QJsonDocument::fromJson(text, &error);
    return error.errorString();
}

// A single path element here; the calls wrap it in a QStringList, as toJson() takes a path.
const QString Root = QStringLiteral("<root>");

// Everything a new object writes.
const char* const Defaults = R"({"GroupingConfiguration":{"columnWidth":50,"groupHeader":"","groupingRules":[]},)"
                             R"("allowSwitchPairMode":true,"autoConnectExcludes":[],"autoConnectIncludes":[],)"
                             R"("defaultFilter":{},"filterSetDp":"","overrideDefaultAutoConnectRules":false,)"
                             R"("showConnectMap":false,"showFilterView":"none","showFilterWidget":"Expanded",)"
                             R"("showFooterWidget":"Expanded","singleRowPerPair":false,"sortingOrder":[],)"
                             R"("tableFont":"","useSpoilerForFilter":false,"useSpoilerForFilterView":false,)"
                             R"("useSpoilerForStatusBar":false,"useSystemConnectDialog":false,"visibleColumns":[]})";

// Every key away from its default, written as the object writes it.
const char* const Full
    = R"({"GroupingConfiguration":{"columnWidth":90,"groupHeader":"Groups","groupingRules":[)"
      R"({"alarmPropId":"Priority","groupingRole":"edit","sortAscending":false,"textFormat":"P %1"}]},)"
      R"("allowSwitchPairMode":false,"autoConnectExcludes":["Sys9"],"autoConnectIncludes":["Sys*","Other?"],)"
      R"("defaultFilter":{"filterRulesSets":[{"filters":[{"filter":{"pattern":"pump*","source":"this",)"
      R"("valueId":"Text"}}],"include":true}],"matchCase":true},)"
      R"("filterSetDp":"FilterSet_1","overrideDefaultAutoConnectRules":true,)"
      R"("showConnectMap":true,"showFilterView":"bottom","showFilterWidget":"Collapsed",)"
      R"("showFooterWidget":"Hidden","singleRowPerPair":true,"sortingOrder":[)"
      R"({"columnTitle":"Time","sortAscending":false},{"columnTitle":"Text","sortAscending":true}],)"
      R"("tableFont":"Arial,10","useSpoilerForFilter":true,"useSpoilerForFilterView":true,)"
      R"("useSpoilerForStatusBar":true,"useSystemConnectDialog":true,"visibleColumns":[)"
      R"({"columnTitle":"Time","visible":"always","width":120},{"columnTitle":"Text","visible":"history","width":0}]})";

// The state of an object as one text: result, validity, error, action and what it writes.
QString describe(bool ok, const UserSettings& settings)
{
    // The settings come in as a const reference, and toJson() is called on a copy so that
    // describing an object leaves it alone.
    UserSettings copy(settings);
    // Error and JSON text go in last and together. The JSON may hold markers of its own, such as
    // the text format "P %1" in Full, and these must stay as they are.
    return QStringLiteral("%1 %2 action %3 error '%4' %5")
        .arg(ok ? QStringLiteral("ok") : QStringLiteral("failed"),
            settings.isValid() ? QStringLiteral("valid") : QStringLiteral("invalid"))
        .arg(settings.getDefaultFilterAction())
        .arg(settings.getError(), TestJson::toText(copy.toJson(QStringList(Root))));
}

// Settings that take an answer of the data point read as fillFromDp does after its read, also answers of a form that
// the platform never delivers.
class AnsweredSettings : public UserSettings
{
public:
    AnsweredSettings(const MsgLoggingProducer* parent, const QString& dpName, const QVariant& answer)
        : UserSettings(parent)
    {
        // Clears the object first, as a fill from a data point does, so that the answer meets the
        // same state. The answer can then be handed over directly, without a running simulation
        // having to produce it.
        reset();
        takeDpValues(dpName, answer);
    }
};

} // namespace

// init() and cleanup() run around each test function and also around each row of a table. Every
// row therefore finds freshly installed data points and an empty log, and no row can see what
// another one did to the project.
class tst_UserSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readAndWrite_data();
    void readAndWrite();
    void failures_data();
    void failures();
    void syntaxErrorLeavesEverything();
    void failedDefaultFilterKeepsNone();
    void rereadGivesWhatAFirstReadGives_data();
    void rereadGivesWhatAFirstReadGives();
    void fillFromDp_data();
    void fillFromDp();
    void fillTwiceGivesWhatOneFillGives();
    void resultsOfTheWrongForm_data();
    void resultsOfTheWrongForm();
    void checkfilterAction_data();
    void checkfilterAction();

private:
    TestLog m_log;
};

// Builds one simulated system with a settings type of two elements, the JSON text and the number
// of the filter action, and then one data point for each case that the fill tests read.
void tst_UserSettings::init()
{
    SynchDpAccess::setTimeLimit(2000);
    QString error;
    const QString settingsType = QStringLiteral("AlarmScreenUserSettings");
    SimProjectBuilder builder;
    builder.addSystem(1, QStringLiteral("Sys1"), true)
        .addType(settingsType,
            { { QStringLiteral("SettingJSON"), TEXT_VAR }, { QStringLiteral("DefaultFilter"), INTEGER_VAR } });
    // Each entry is a data point name with its JSON text and its action number. Valid numbers run
    // from 0 to 3, so 5 and -1 lie on either side of the range. The three last entries have a good
    // number, so their failure can come from the text alone.
    const QList<QPair<QString, QPair<QString, int>>> dps {
        { QStringLiteral("usFull"), { QString::fromLatin1(Full), 2 } },
        { QStringLiteral("usEmpty"), { QStringLiteral("{}"), 3 } },
        { QStringLiteral("usColumns"), { QStringLiteral(R"({"visibleColumns": [{"columnTitle": "A"}]})"), 1 } },
        { QStringLiteral("usActionHigh"), { QStringLiteral(R"({"tableFont": "Mono"})"), 5 } },
        { QStringLiteral("usActionNegative"), { QStringLiteral("{}"), -1 } },
        { QStringLiteral("usBadKey"), { QStringLiteral(R"({"tableFont": 1})"), 0 } },
        { QStringLiteral("usNoJson"), { QStringLiteral("{"), 0 } },
        { QStringLiteral("usArray"), { QStringLiteral("[]"), 0 } },
    };
    // The elements are addressed by data point name, a dot and the element name, so "usFull" gives
    // "usFull.SettingJSON" and "usFull.DefaultFilter".
    for (const auto& dp : dps) {
        builder.addDp(dp.first, settingsType)
            .setValue(dp.first + QStringLiteral(".SettingJSON"), dp.second.first)
            .setValue(dp.first + QStringLiteral(".DefaultFilter"), dp.second.second);
    }
    // If the project cannot be installed, the failed check in init() keeps Qt Test from running
    // the test function, and the builder's reason is printed.
    QVERIFY2(builder.install(&error), qPrintable(error));
    ErrHdl::clearReported();
    // Comes last so that nothing logged while the project was set up is taken for a message of the
    // code under test.
    m_log.clear();
}

void tst_UserSettings::cleanup()
{
    SimRuntime::instance().reset();
    // Work may still be queued after the reset. Dispatching until nothing is handled any more
    // keeps it from reaching the next test.
    while (Manager::dispatch(0) > 0) { }
}

// The second cell is the exact text that the object writes after reading the first. Most rows take
// the defaults and replace the one part that the document changes, so they also check that no
// other key was touched.
void tst_UserSettings::readAndWrite_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");

    QTest::newRow("empty object") << "{}" << QString::fromLatin1(Defaults);
    QTest::newRow("every key") << QString::fromLatin1(Full) << QString::fromLatin1(Full);
    const QString defaults = QString::fromLatin1(Defaults);
    // The display areas accept bools as well as names: false becomes "Hidden" and true becomes
    // "Expanded". The footer was given true, which equals its default, so just the filter widget
    // differs. QString::replace changes its object in place, hence the copy of the defaults in
    // each row.
    QTest::newRow("areas as bools") << R"({"showFilterWidget": false, "showFooterWidget": true})"
                                    << QString(defaults).replace(QStringLiteral(R"("showFilterWidget":"Expanded")"),
                                           QStringLiteral(R"("showFilterWidget":"Hidden")"));
    // The class prefix is accepted on reading and dropped on writing, so the output has the short
    // name.
    QTest::newRow("area name qualified by the class")
        << R"({"showFooterWidget": "UserSettings::Collapsed"})"
        << QString(defaults).replace(
               QStringLiteral(R"("showFooterWidget":"Expanded")"), QStringLiteral(R"("showFooterWidget":"Collapsed")"));
    // The bool true is written back as "always", and the missing width as 0. The order of the keys
    // in the output does not follow the input.
    QTest::newRow("view column visible true") << R"({"visibleColumns": [{"visible": true, "columnTitle": "A"}]})"
                                              << QString(defaults).replace(QStringLiteral(R"("visibleColumns":[])"),
                                                     QStringLiteral(R"("visibleColumns":[{"columnTitle":"A",)"
                                                                    R"("visible":"always","width":0}])"));
    // Lists that are given but empty must write the same as lists that are left out.
    QTest::newRow("empty lists") << R"({"visibleColumns": [], "sortingOrder": [], "autoConnectIncludes": []})"
                                 << defaults;
}

void tst_UserSettings::readAndWrite()
{
    QFETCH(QString, text);
    QFETCH(QString, written);

    UserSettings settings(&m_log);
    QVERIFY2(settings.parseJsonText(text), qPrintable(settings.getError()));
    QVERIFY(settings.isValid());
    // The path argument does not show in the written text; the comparison is with the bare JSON
    // object.
    QCOMPARE(TestJson::toText(settings.toJson(QStringList(Root))), written);

    // Read back, an empty default filter object becomes an empty filter document.
    UserSettings again(&m_log);
    // Second round: what the object wrote must be readable again. This guards settings that are
    // stored and loaded repeatedly against drifting.
    QVERIFY(again.parseJsonText(written));
    // Where the default filter is not empty, as in the "every key" row, the replacement finds
    // nothing and the round trip must be exact.
    QCOMPARE(TestJson::toText(again.toJson(QStringList(Root))),
        QString(written).replace(QStringLiteral(R"("defaultFilter":{})"),
            QStringLiteral(R"("defaultFilter":{"filterRulesSets":[],"matchCase":false})")));
}

// The bool tells a rule broken by well-formed data from a plain reading error. It is true for the
// grouping rule without a property; the other rows fail while a value is being read.
void tst_UserSettings::failures_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("validationFailed");

    QTest::newRow("area names are case-sensitive")
        << R"({"showFilterWidget": "expanded"})"
        << "unexpected value 'expanded' for <root>.showFilterWidget, expected values are: Expanded, Collapsed, Hidden"
        << false;
    QTest::newRow("area number") << R"({"showFooterWidget": 1})"
                                 << "the value of <root>.showFooterWidget is not string" << false;
    QTest::newRow("filter view names are lower case")
        << R"({"showFilterView": "Left"})"
        << "unexpected value Left for <root>.showFilterView, expected one of: none, left, right, top, biottom" << false;
    // The first column is fine and the second has a width of -1, so the message must say # 1,
    // counted from 0. A width of 0 is allowed, as the Full document shows.
    QTest::newRow("second view column with negative width")
        << R"({"visibleColumns": [{"columnTitle": "A"}, {"width": -1}]})"
        << "error parsing column # 1 at <root>.visibleColumns: negative width for <root>.visibleColumns.width" << false;
    QTest::newRow("view columns not an array") << R"({"visibleColumns": {}})"
                                               << "the value of <root>.visibleColumns is not array" << false;
    QTest::newRow("bad sort entry") << R"({"sortingOrder": [{"sortAscending": 1}]})"
                                    << "error parsing column # 0 for <root>.sortingOrder: the value of "
                                       "<root>.sortingOrder.sortAscending is not bool"
                                    << false;
    // The rule object is empty, which is correct JSON of the right type, so it is the later check
    // of the grouping that rejects it.
    QTest::newRow("grouping rule without property")
        << R"({"GroupingConfiguration": {"groupingRules": [{}]}})"
        << "invalid grouping item 0: missing/empty alarmPropId for <root>.GroupingConfiguration.groupingRules" << true;
    // Unlike the width of a view column, the width of the grouping column may not be 0.
    QTest::newRow("grouping width") << R"({"GroupingConfiguration": {"columnWidth": 0}})"
                                    << "width of grouping column 0 mist be positive for "
                                       "<root>.GroupingConfiguration.columnWidth"
                                    << false;
    QTest::newRow("default filter with unknown key")
        << R"({"defaultFilter": {"rules": []}})"
        << "Unexpected key rules in <root>.defaultFilter, no writer/parser for such value found" << false;
    // The index in the message points to the second entry. The good first entry does not save the
    // list.
    QTest::newRow("pattern not a string")
        << R"({"autoConnectIncludes": ["Sys1", 2]})"
        << "The value of item # 1 in <root>.autoConnectIncludes is not string" << false;
    // An empty pattern is an error and is not skipped silently.
    QTest::newRow("empty pattern") << R"({"autoConnectExcludes": [""]})"
                                   << "The value of item # 0 in <root>.autoConnectExcludes is empty string" << false;
    QTest::newRow("flag not bool") << R"({"singleRowPerPair": "yes"})"
                                   << "the value of <root>.singleRowPerPair is not bool" << false;
    QTest::newRow("font not string") << R"({"tableFont": 10})"
                                     << "the value of <root>.tableFont is not string" << false;
    QTest::newRow("unknown key") << R"({"showFilter": true})"
                                 << "Unexpected key showFilter in <root>, no writer/parser for such value found"
                                 << false;
    // An array is valid JSON, so this is refused by the settings and not by the JSON parser. The
    // wording differs from the one that a fill from a data point uses for the same case.
    QTest::newRow("array at the root") << "[]"
                                       << "the root of user settings JSON text is not object" << false;
    // The expected text is Qt's own message, passed on without a prefix.
    QTest::newRow("not JSON") << "{" << qtParseError("{") << false;
}

void tst_UserSettings::failures()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    QFETCH(bool, validationFailed);

    UserSettings settings(&m_log);
    QVERIFY(!settings.parseJsonText(text));
    QCOMPARE(settings.getError(), error);
    QCOMPARE(settings.isValidationFailed(), validationFailed);
    // A text that is no JSON object is not read at all, so the validity stays.
    const bool read = text.startsWith(QLatin1String("{\""));
    // A new object is valid. The rows "[]" and "{" do not start with an opening brace and a quote,
    // so they count as not read and must leave it valid; the other rows must make it invalid.
    QCOMPARE(settings.isValid(), !read);
}

// Tells apart two failures. A text that is not JSON is refused before anything is changed, while a
// JSON object with a bad value has already replaced the old content when it fails.
void tst_UserSettings::syntaxErrorLeavesEverything()
{
    UserSettings settings(&m_log);
    QVERIFY(settings.parseJsonText(QString::fromLatin1(Full)));
    // The text breaks off after the colon. The settings read before, the font and both columns,
    // must still be there, and just the error text is new.
    QVERIFY(!settings.parseJsonText(QStringLiteral(R"({"tableFont": )")));
    QVERIFY(settings.isValid());
    QCOMPARE(settings.getError(), qtParseError(R"({"tableFont": )"));
    QCOMPARE(settings.getTableFont(), QStringLiteral("Arial,10"));
    QCOMPARE(settings.getColumns().size(), 2);

    // The first column of a list that fails stays.
    QVERIFY(!settings.parseJsonText(QStringLiteral(R"({"visibleColumns": [{"columnTitle": "A"}, {"width": -1}]})")));
    // Full had two columns. One is left and its title is "A", so the old list was dropped first
    // and the new one filled up to the failure.
    QCOMPARE(settings.getColumns().size(), 1);
    QCOMPARE(settings.getColumns().first()->getTitle(), QStringLiteral("A"));
}

void tst_UserSettings::failedDefaultFilterKeepsNone()
{
    UserSettings settings(&m_log);
    QVERIFY(settings.parseJsonText(QString::fromLatin1(Full)));
    QVERIFY(!settings.getDefaultFilter().isNull());
    // Full defines one rule set with one filter, and it names no mode, so the source mode is the
    // online one.
    QCOMPARE(settings.getDefaultFilter().getFilterCount(), 1);
    QCOMPARE(settings.getDefaultFilter().getSourceMode(), Constants::Online);

    QVERIFY(!settings.parseJsonText(QStringLiteral(R"({"defaultFilter": {"matchCase": 1}})")));
    QCOMPARE(settings.getError(), QStringLiteral("the value of <root>.defaultFilter.matchCase is not bool"));
    // The filter from the first document must be gone as well. Keeping it would leave a filter in
    // force that the latest document does not contain.
    QVERIFY(settings.getDefaultFilter().isNull());
}

// Each row is a document that leaves something behind and a second one that would reveal it.
// Failures stand on either side, since an error must neither survive a good read nor be coloured
// by an earlier one.
void tst_UserSettings::rereadGivesWhatAFirstReadGives_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");

    QTest::newRow("same document twice") << QString::fromLatin1(Full) << QString::fromLatin1(Full);
    // The second document repeats the includes and leaves out the excludes. If lists were
    // appended, the object would end up with four includes and one exclude instead of two and
    // none.
    QTest::newRow("patterns do not pile up") << R"({"autoConnectIncludes": ["A*", "B*"], "autoConnectExcludes": ["C"]})"
                                             << R"({"autoConnectIncludes": ["A*", "B*"]})";
    QTest::newRow("every key, then none") << QString::fromLatin1(Full) << "{}";
    QTest::newRow("every key, then a failure") << QString::fromLatin1(Full) << R"({"showFilterView": "Left"})";
    QTest::newRow("failure, then a document") << R"({"GroupingConfiguration": {"groupingRules": [{}]}})"
                                              << R"({"tableFont": "Mono"})";
}

void tst_UserSettings::rereadGivesWhatAFirstReadGives()
{
    QFETCH(QString, first);
    QFETCH(QString, second);

    UserSettings fresh(&m_log);
    // The result is stored and not checked, because in one row the second document fails on
    // purpose. What counts is that both objects come out the same.
    const bool freshOk = fresh.parseJsonText(second);

    UserSettings reread(&m_log);
    // The result is ignored for the same reason: one of the first documents is a failing one.
    reread.parseJsonText(first);
    const bool rereadOk = reread.parseJsonText(second);
    QCOMPARE(describe(rereadOk, reread), describe(freshOk, fresh));
    QCOMPARE(reread.isValidationFailed(), fresh.isValidationFailed());
    // Compares the number of patterns in the filter itself, beside the written text, so that
    // patterns piling up inside it are caught too.
    QCOMPARE(reread.getAutoConnectFilter().m_includes.size(), fresh.getAutoConnectFilter().m_includes.size());
}

// Result and validity are separate cells since they can differ: an action number out of range
// still lets the fill succeed but leaves the object invalid.
void tst_UserSettings::fillFromDp_data()
{
    QTest::addColumn<QString>("dpName");
    QTest::addColumn<SimAnswerFault>("answerFault");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<UserSettings::DefaultFilterAction>("action");
    QTest::addColumn<QString>("error");

    // Left as constructed, this shapes no fault, so the simulated project answers normally.
    const SimAnswerFault none;
    SimAnswerFault errorAnswer;
    errorAnswer.errorGroup = SimAnswerFault::ErrorGroup::First;

    QTest::newRow("every key, Apply") << "usFull" << none << true << true << UserSettings::Apply << QString();
    QTest::newRow("empty document, Clear") << "usEmpty" << none << true << true << UserSettings::Clear << QString();
    // The number 5 is not a known action. It is replaced by Keep, the error is set, and the fill
    // still returns true.
    QTest::newRow("action 5") << "usActionHigh" << none << true << false << UserSettings::Keep
                              << "unexpected value 5 for DefaultFilterAction";
    QTest::newRow("action -1") << "usActionNegative" << none << true << false << UserSettings::Keep
                               << "unexpected value -1 for DefaultFilterAction";
    QTest::newRow("wrong type") << "usBadKey" << none << false << false << UserSettings::Keep
                                << "Parsing user settings from DP usBadKey failed: the value of <root>.tableFont is "
                                   "not string";
    QTest::newRow("not JSON") << "usNoJson" << none << false << false << UserSettings::Keep
                              << "Parsing user settings from DP usNoJson failed: " + qtParseError("{");
    QTest::newRow("array") << "usArray" << none << false << false << UserSettings::Keep
                           << "Parsing user settings from DP usArray failed: the root of user settings JSON "
                              "configuration is not object";
    // Without a name the fill returns true and sets no error, but the object is not valid. A
    // caller that looks at the result alone cannot tell this from a real read.
    QTest::newRow("empty name") << "" << none << true << false << UserSettings::Keep << QString();
    // The name is not among the data points that init() creates, so the read fails while the
    // element is being looked up, before any JSON is seen.
    QTest::newRow("no such data point") << "usNone" << none << false << false << UserSettings::Keep
                                        << "Failed to find DpIdentifier for DPE 'usNone.SettingJSON:_online.._value'";
    // The data point is a good one here, so the failure comes from the shaped answer alone.
    QTest::newRow("error answer") << "usFull" << errorAnswer << false << false << UserSettings::Keep
                                  << "simulated error";
}

void tst_UserSettings::fillFromDp()
{
    QFETCH(QString, dpName);
    QFETCH(SimAnswerFault, answerFault);
    QFETCH(bool, ok);
    QFETCH(bool, valid);
    QFETCH(UserSettings::DefaultFilterAction, action);
    QFETCH(QString, error);

    // The fault must be in place before the fill, since it affects the answer to the read that
    // fillFromDp makes.
    SimRuntime::instance().faults().shapeAnswers(SimCall::DpGet, answerFault);
    UserSettings settings(&m_log);
    // Whatever the object held before must not show through.
    QVERIFY(settings.parseJsonText(QString::fromLatin1(Full)));
    // Reset is an action that no row expects, so a value left over from before cannot pass for a
    // result.
    settings.setDefaultFilterAction(UserSettings::Reset);

    QCOMPARE(settings.fillFromDp(dpName), ok);
    QCOMPARE(settings.getError(), error);
    QCOMPARE(settings.isValid(), valid);
    QCOMPARE(settings.getDefaultFilterAction(), action);
    if (dpName == QLatin1String("usFull")) {
        // For the error answer the object must write the defaults and not the preloaded Full
        // document, which shows that the fill clears the object even when its read fails.
        QCOMPARE(TestJson::toText(settings.toJson(QStringList(Root))),
            ok ? QString::fromLatin1(Full) : QString::fromLatin1(Defaults));
    }
    if (dpName == QLatin1String("usActionHigh")) {
        // The JSON text is taken over although the action number beside it is out of range.
        QCOMPARE(settings.getTableFont(), QStringLiteral("Mono"));
    }
    const QStringList messages = m_log.messages();
    const QString readFailure
        = QStringLiteral("3 Reading DPE values of %1 for UserSettings failed: %2").arg(dpName, error);
    // The log line is expected when the read itself failed. Errors that begin with "Parsing" come
    // after a successful read and must not be logged as a read failure, so for "usBadKey" the line
    // has to be absent.
    QCOMPARE(messages.contains(readFailure), !ok && !error.startsWith(QLatin1String("Parsing")));
}

// Filling an object that was filled before, whether that worked or failed, must give the same as
// filling a new one.
void tst_UserSettings::fillTwiceGivesWhatOneFillGives()
{
    UserSettings once(&m_log);
    const bool onceOk = once.fillFromDp(QStringLiteral("usColumns"));

    UserSettings twice(&m_log);
    QVERIFY(twice.fillFromDp(QStringLiteral("usFull")));
    const bool twiceOk = twice.fillFromDp(QStringLiteral("usColumns"));
    QCOMPARE(describe(twiceOk, twice), describe(onceOk, once));
    // The stored number of "usColumns" is 1, which means Reset. Apply would show here if the 2 of
    // "usFull" had stayed.
    QCOMPARE(twice.getDefaultFilterAction(), UserSettings::Reset);

    // Read again after a failed fill.
    QVERIFY(!twice.fillFromDp(QStringLiteral("usBadKey")));
    QVERIFY(twice.fillFromDp(QStringLiteral("usColumns")));
    QCOMPARE(describe(true, twice), describe(onceOk, once));
}

// The answer has to be a list of exactly two values, text and action. The rows give one too few,
// one too many and a value that is no list.
void tst_UserSettings::resultsOfTheWrongForm_data()
{
    QTest::addColumn<QVariant>("result");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("logged");

    QTest::newRow("one value") << QVariant(QVariantList { QStringLiteral("{}") })
                               << "unexpected size of dpGet() result when reading user settings from 'us': 1"
                               << "3 unexpected size of dpGet() result when reading user settings from 'us': 1";
    // The first two values would do by themselves, but the whole answer is refused because of the
    // third.
    QTest::newRow("three values") << QVariant(QVariantList { QStringLiteral("{}"), 2, 3 })
                                  << "unexpected size of dpGet() result when reading user settings from 'us': 3"
                                  << "3 unexpected size of dpGet() result when reading user settings from 'us': 3";
    // An answer that is no list is taken as the error, and its own text becomes the error text.
    QTest::newRow("no list") << QVariant(QStringLiteral("strange answer")) << "strange answer"
                             << "3 dpGet() failed user settings DP 'us: strange answer";
}

void tst_UserSettings::resultsOfTheWrongForm()
{
    QFETCH(QVariant, result);
    QFETCH(QString, error);
    QFETCH(QString, logged);

    // Must come before the object is built, because the constructor already handles the answer and
    // logs about it.
    m_log.clear();
    const AnsweredSettings settings(&m_log, QStringLiteral("us"), result);
    QCOMPARE(settings.getError(), error);
    QVERIFY(!settings.isValid());
    // Debug messages of the reset that construction makes aside, the one message about the answer.
    QCOMPARE(m_log.messages().filter(QRegularExpression(QStringLiteral("^[1-9]"))), QStringList { logged });
}

// The numbers 0 to 3 map to Keep, Reset, Apply and Clear. The first and last rows lie just outside
// that range; they fall back to Keep and set an error, which is what sets the -1 row apart from
// the 0 row.
void tst_UserSettings::checkfilterAction_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<UserSettings::DefaultFilterAction>("action");
    QTest::addColumn<QString>("error");

    QTest::newRow("-1") << -1 << UserSettings::Keep << "unexpected value -1 for DefaultFilterAction";
    QTest::newRow("0") << 0 << UserSettings::Keep << QString();
    QTest::newRow("1") << 1 << UserSettings::Reset << QString();
    QTest::newRow("2") << 2 << UserSettings::Apply << QString();
    QTest::newRow("3") << 3 << UserSettings::Clear << QString();
    QTest::newRow("4") << 4 << UserSettings::Keep << "unexpected value 4 for DefaultFilterAction";
}

void tst_UserSettings::checkfilterAction()
{
    QFETCH(int, value);
    QFETCH(UserSettings::DefaultFilterAction, action);
    QFETCH(QString, error);

    // The error comes back through the second argument and must stay empty for a good number. The
    // enum value alone would not be enough, since Keep stands for both 0 and a refused number.
    QString result;
    QCOMPARE(UserSettings::checkfilterAction(value, result), action);
    QCOMPARE(result, error);
}

QTEST_GUILESS_MAIN(tst_UserSettings)
#include "tst_UserSettings.moc"
