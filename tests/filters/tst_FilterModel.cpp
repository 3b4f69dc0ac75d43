/*
 * Checks alarm filter documents on their whole way: read from JSON, matched against alarms,
 * compared with each other and written back. Small helpers assemble documents and alarms from
 * short strings, so that a data row shows only what its case turns on. Most tests parse through
 * FilterRuleContainer::createFromJson and question the resulting SourceAndFilter; the others put
 * rule sets and filters together in code, to reach states such as an exclude set without filters.
 * The class has no data members, and each test creates its own log and config, so the tests do not
 * depend on their order.
 */
#include "AlarmInstance.h"
#include "FilterRuleContainer.h"
#include "FilterRuleSet.h"
#include "SourceAndFilter.h"
#include "TestLog.h"
#include "ValueFilterNumbers.h"
#include "ValueFilterStringPattern.h"

#include <QtTest>

namespace {

// "Text=pump 1;Priority=50;old Priority=7": current and old display values of one alarm.
QSharedPointer<AlarmInstance> makeAlarm(
    const MsgLoggingProducer* log, const QString& properties, Constants::SourceMode mode = Constants::Online)
{
    // The mode is set when the alarm is created. The archive modes are what makes a filter fall
    // back on an old value; with the default, Online, only current values count.
    QSharedPointer<AlarmInstance> alarm(new AlarmInstance(log, mode));
    // Skipping empty parts lets a doubled or trailing semicolon pass without setting a property
    // under an empty key. There is no escaping, so a value cannot contain a semicolon.
    for (const QString& entry : properties.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        QString key = entry.section(QLatin1Char('='), 0, 0);
        // Without an end index the section runs to the end of the entry, so a value may itself
        // contain "=". "Priority=5" is split into "Priority" and "5".
        const QString value = entry.section(QLatin1Char('='), 1);
        const bool old = key.startsWith(QLatin1String("old "));
        // The prefix is four characters long, blank included. "old Priority=7" thus ends up under
        // the key "Priority" with the old flag set, which is how a filter on Priority can find
        // both values.
        if (old)
            key = key.mid(4);
        // Values are stored as display strings, so a numbers filter gets "50" as text and has to
        // convert it.
        alarm->setProperty(key, value, Qt::DisplayRole, old);
    }
    return alarm;
}

// Rule sets in a compact form: "+" or "-" (include or exclude) and the filter elements of the set.
QString document(const QStringList& sets, const QString& extra = QString())
{
    // The first character of each entry is read as the sign and then cut off in any case, so an
    // entry without a sign would lose the start of its JSON. Anything but "-" makes an include
    // set, and a lone "+" gives one with an empty filter list.
    QStringList objects;
    for (const QString& set : sets) {
        objects << QStringLiteral(R"({"include": %1, "filters": [%2]})")
                       .arg(set.startsWith(QLatin1Char('-')) ? QStringLiteral("false") : QStringLiteral("true"),
                           set.mid(1));
    }
    // The extra text lands behind the closing bracket of the sets but inside the root object, so
    // it must bring its own leading comma. Both values go into one arg() call, which replaces them
    // in a single pass: a "%2" inside a filter text is not taken for a placeholder.
    return QStringLiteral(R"({"filterRulesSets": [%1]%2})").arg(objects.join(QLatin1String(", ")), extra);
}

// The arguments go into the JSON unescaped, so a quote or backslash in them would break the
// document. No source is named, which leaves the reader's default in force; writtenForm() shows
// that it is "this".
QString pattern(const QString& valueId, const QString& text)
{
    return QStringLiteral(R"({"filter": {"valueId": "%1", "pattern": "%2"}})").arg(valueId, text);
}

// Same form as pattern(), but for a numeric condition such as ">80", "!5" or a list like "1-5,
// >80, !90".
QString numbers(const QString& valueId, const QString& text)
{
    return QStringLiteral(R"({"filter": {"valueId": "%1", "numbers": "%2"}})").arg(valueId, text);
}

} // namespace

// Reading, writing, matching and comparing filter documents.
class tst_FilterModel : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with its data function by name: matching_data() fills the table once,
    // then matching() runs once per row. Rename both together, and keep the column names equal to
    // the QFETCH names, or the fetch fails at run time.
    void matching_data();
    void matching();
    void matchCaseReachesEveryFilter_data();
    void matchCaseReachesEveryFilter();
    void setsBuiltByTheEditor();
    void archiveAlarmsRetryOnOldValue_data();
    void archiveAlarmsRetryOnOldValue();
    void partnerModeSwitchedOff();
    void readErrors_data();
    void readErrors();
    void roundTrips_data();
    void roundTrips();
    void writtenForm();
    void unwritableRuleSetFailsWriting();
    void filterEquality_data();
    void filterEquality();
    void emptiness();
    void embeddedFilterKeepsPath();
};

// The rows pin down how sets combine. Filters within a set are joined by "and", include sets by
// "or", and a matching exclude set beats them all. Where there is no include set, whatever is not
// excluded passes.
void tst_FilterModel::matching_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("alarm");
    QTest::addColumn<bool>("passes");

    const QString pumps = pattern(QStringLiteral("Text"), QStringLiteral("pump*"));
    const QString urgent = numbers(QStringLiteral("Priority"), QStringLiteral(">80"));
    const QString valves = pattern(QStringLiteral("Text"), QStringLiteral("valve*"));

    QTest::newRow("no rule set") << document({}) << "Text=pump 1" << true;
    // The helper turns "+" into a set with "filters": []. Were such a set kept as an include set
    // that matches nothing, it would block every alarm.
    QTest::newRow("set with no filters is dropped") << document({ "+" }) << "Text=pump 1" << true;
    QTest::newRow("include matches") << document({ "+" + pumps }) << "Text=pump 1" << true;
    QTest::newRow("include does not match") << document({ "+" + pumps }) << "Text=valve 1" << false;
    // The text matches, but 50 is not above 80. One failing filter fails its set, and there is no
    // second include set to let the alarm in.
    QTest::newRow("all filters of a set must match")
        << document({ "+" + pumps + "," + urgent }) << "Text=pump 1;Priority=50" << false;
    QTest::newRow("all filters of a set match")
        << document({ "+" + pumps + "," + urgent }) << "Text=pump 1;Priority=90" << true;
    // "pump 1" satisfies the include set and 90 > 80 the exclude set, so the alarm is held back.
    QTest::newRow("include and exclude both match: exclude wins")
        << document({ "+" + pumps, "-" + urgent }) << "Text=pump 1;Priority=90" << false;
    QTest::newRow("include only") << document({ "+" + pumps, "-" + urgent }) << "Text=pump 1;Priority=10" << true;
    QTest::newRow("neither") << document({ "+" + pumps, "-" + urgent }) << "Text=valve;Priority=10" << false;
    // The same two sets in reverse order: the verdict must not depend on which set is looked at
    // first.
    QTest::newRow("exclude first, include later")
        << document({ "-" + urgent, "+" + pumps }) << "Text=pump 1;Priority=90" << false;
    QTest::newRow("two includes, second matches") << document({ "+" + pumps, "+" + valves }) << "Text=valve 3" << true;
    QTest::newRow("two includes, none matches") << document({ "+" + pumps, "+" + valves }) << "Text=motor" << false;
    QTest::newRow("only an exclude set, matching") << document({ "-" + urgent }) << "Priority=99" << false;
    // 9 is not above 80, so the exclude set does not match, and without include sets that is
    // enough to pass.
    QTest::newRow("only an exclude set, not matching") << document({ "-" + urgent }) << "Priority=9" << true;
    // The alarm has no Text at all. The missing value must not count as a match for "pump*", so
    // the only include set fails.
    QTest::newRow("missing property reads as invalid") << document({ "+" + pumps }) << "Priority=9" << false;
}

void tst_FilterModel::matching()
{
    QFETCH(QString, filter);
    QFETCH(QString, alarm);
    QFETCH(bool, passes);

    TestLog log;
    WildcardConfig config(&log);
    QString error;
    const SourceAndFilter definition = FilterRuleContainer::createFromJson(config, filter, error);
    // This check has to come first. A null definition passes every alarm, so a row expecting true
    // would succeed even if its document could not be read.
    QVERIFY2(!definition.isNull(), qPrintable(error));
    QCOMPARE(error, QString());
    // The question is put once to the wrapper and once to the container behind it, and both must
    // agree. Each call gets a new alarm, so nothing the first evaluation leaves on an alarm can
    // influence the second.
    QCOMPARE(definition.alarmMatches(makeAlarm(&log, alarm)), passes);
    QCOMPARE(definition->alarmMatches(makeAlarm(&log, alarm)), passes);
}

// matchCase is given once per document but has to take effect in each pattern below it. The
// patterns start with a capital P and most rows offer "pump 1", so the verdict turns on case
// alone.
void tst_FilterModel::matchCaseReachesEveryFilter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("passes");

    const QString pumps = pattern(QStringLiteral("Text"), QStringLiteral("Pump*"));
    const QString wildcardItem
        = QStringLiteral(R"({"filter": {"valueId": "Text", "textRules": [{"method": "wildcard", "text": "Pump*"}]}})");
    const QString exactItem
        = QStringLiteral(R"({"filter": {"valueId": "Text", "textRules": [{"method": "exact", "text": "Pump 1"}]}})");

    QTest::newRow("pattern, case ignored") << document({ "+" + pumps }) << "pump 1" << true;
    QTest::newRow("pattern, matchCase after the sets")
        << document({ "+" + pumps }, QStringLiteral(", \"matchCase\": true")) << "pump 1" << false;
    // The helper can only append the flag behind the sets, so this document is written by hand to
    // put it in front. It also leaves out "include", and the expected false shows that such a set
    // counts as an include set: an exclude set that does not match would let the alarm pass.
    QTest::newRow("pattern, matchCase before the sets")
        << QStringLiteral(R"({"matchCase": true, "filterRulesSets": [{"filters": [%1]}]})").arg(pumps) << "pump 1"
        << false;
    // Counter-check for the rows above: the flag must reject other spellings only, not matching as
    // such.
    QTest::newRow("pattern, matchCase, same case")
        << document({ "+" + pumps }, QStringLiteral(", \"matchCase\": true")) << "Pump 1" << true;
    QTest::newRow("wildcard item, matchCase")
        << document({ "+" + wildcardItem }, QStringLiteral(", \"matchCase\": true")) << "pump 1" << false;
    // An exact text rule does not follow the flag. "Pump 1" still matches "pump 1" here, while the
    // wildcard rule of the row before is refused under the same flag.
    QTest::newRow("exact item ignores case always")
        << document({ "+" + exactItem }, QStringLiteral(", \"matchCase\": true")) << "pump 1" << true;
}

void tst_FilterModel::matchCaseReachesEveryFilter()
{
    QFETCH(QString, filter);
    QFETCH(QString, text);
    QFETCH(bool, passes);

    TestLog log;
    WildcardConfig config(&log);
    QString error;
    const SourceAndFilter definition = FilterRuleContainer::createFromJson(config, filter, error);
    QVERIFY2(!definition.isNull(), qPrintable(error));
    QCOMPARE(definition.alarmMatches(makeAlarm(&log, QStringLiteral("Text=") + text)), passes);
}

// Builds the sets in code instead of parsing them, which also reaches combinations that differ
// from what the JSON reader is fed above.
void tst_FilterModel::setsBuiltByTheEditor()
{
    TestLog log;
    WildcardConfig config(&log);
    const QSharedPointer<AlarmInstance> alarm = makeAlarm(&log, QStringLiteral("Text=pump"));

    FilterRuleContainer noSets(config, {}, false);
    QVERIFY(noSets.isEmpty());
    QVERIFY(noSets.alarmMatches(alarm));

    // The second argument of FilterRuleSet chooses include (true) or exclude (false). An include
    // set without filters restricts nothing, so the container still counts as empty and passes the
    // alarm.
    FilterRuleContainer emptyInclude(config, { FilterRuleSet(config, true, false) }, false);
    QVERIFY(emptyInclude.isEmpty());
    QVERIFY(emptyInclude.alarmMatches(alarm));

    // An exclude set without filters excludes everything.
    FilterRuleContainer emptyExclude(config, { FilterRuleSet(config, false, false) }, false);
    // A filter count of 0 does not mean that everything passes. This container holds no filter and
    // yet rejects the alarm, so isEmpty() is the question to ask, not getFilterCount().
    QVERIFY(!emptyExclude.isEmpty());
    QVERIFY(!emptyExclude.alarmMatches(alarm));
    QCOMPARE(emptyExclude.getFilterCount(), 0);

    FilterRuleSet set(config, true, false);
    QSharedPointer<ValueFilterStringPattern> filter(
        new ValueFilterStringPattern(config, QStringLiteral("Text"), Constants::This, false));
    // The text is accepted or refused through the return value. It is checked here because the
    // match results below mean nothing if the filter has no pattern.
    QVERIFY(filter->setFilterText(QStringLiteral("Pump")));
    set.addValueFilter(filter);
    // The container gets two copies of the set, and both refer to the one filter object through
    // the shared pointer. The count is per set, hence 2.
    FilterRuleContainer container(config, { set, set }, false);
    QCOMPARE(container.getFilterCount(), 2);
    QVERIFY(container.alarmMatches(alarm));
    // The flag travels from the container through its sets down to the filter, where the test's
    // own pointer can see it. "Pump" against "pump" passed before the call and fails after it.
    container.setMatchCase(true);
    QVERIFY(container.isMatchCase());
    QVERIFY(filter->isMatchCase());
    QVERIFY(!container.alarmMatches(alarm));
}

// Alarms from an archive can carry an old value beside the current one. A filter that fails on the
// current value gets a second try with the old one, and the rows show when this retry applies and
// where it ends.
void tst_FilterModel::archiveAlarmsRetryOnOldValue_data()
{
    QTest::addColumn<Constants::SourceMode>("mode");
    QTest::addColumn<QString>("filters");
    QTest::addColumn<QString>("alarm");
    QTest::addColumn<bool>("passes");

    const QString notFive = numbers(QStringLiteral("Priority"), QStringLiteral("!5"));
    const QString belowTen = numbers(QStringLiteral("Priority"), QStringLiteral("<10"));
    const QString pumps = pattern(QStringLiteral("Text"), QStringLiteral("pump*"));

    // The current 5 fails "!5". The old 7 would pass, but an online alarm is judged by its current
    // value only.
    QTest::newRow("online: old value not tried")
        << Constants::Online << notFive << "Priority=5;old Priority=7" << false;
    QTest::newRow("value archive: old value matches")
        << Constants::ArchiveValarch << notFive << "Priority=5;old Priority=7" << true;
    // 50 is not below 10, but the old 7 is, so the filter passes on its second try.
    QTest::newRow("oracle archive: old value matches")
        << Constants::ArchiveOracle << belowTen << "Priority=50;old Priority=7" << true;
    // Neither 50 nor 12 is below 10: the retry applies the same condition and is no free pass.
    QTest::newRow("old value fails too") << Constants::ArchiveOracle << belowTen << "Priority=50;old Priority=12"
                                         << false;
    // The old 7 rescues the Priority filter only. "valve" still fails "pump*", so a successful
    // retry must not end the check of the set.
    QTest::newRow("later filters still checked")
        << Constants::ArchiveOracle << belowTen + "," + pumps << "Priority=50;old Priority=7;Text=valve" << false;
    QTest::newRow("later filters pass") << Constants::ArchiveOracle << belowTen + "," + pumps
                                        << "Priority=50;old Priority=7;Text=pump" << true;
    // Without an old value, or with one equal to the current, there is nothing to retry with.
    QTest::newRow("no old value: exclude rule") << Constants::ArchiveOracle << notFive << "Priority=5" << false;
    // A missing old value must not be tried as a number: converted to 0 it would lie below 10 and
    // let the alarm pass.
    QTest::newRow("no old value: below") << Constants::ArchiveValarch << belowTen << "Priority=50" << false;
    QTest::newRow("old equal to current")
        << Constants::ArchiveOracle << notFive << "Priority=5;old Priority=5" << false;
    // The same trap with dates. 1 May is not before 1 March, and an absent old date must not count
    // as an earlier one.
    QTest::newRow("no old value: before")
        << Constants::ArchiveOracle
        << QStringLiteral(R"({"filter": {"valueId": "AckTime", "date": {"method": "before", )"
                          R"("date1": "2024.03.01 00:00:00.000", "date2": "2024.03.01 00:00:00.000"}}})")
        << "AckTime=2024.05.01 00:00:00" << false;
}

void tst_FilterModel::archiveAlarmsRetryOnOldValue()
{
    QFETCH(Constants::SourceMode, mode);
    QFETCH(QString, filters);
    QFETCH(QString, alarm);
    QFETCH(bool, passes);

    TestLog log;
    WildcardConfig config(&log);
    QString error;
    // The row gives only the filter elements, joined by commas where there are several. They all
    // go into one include set, so each of them has to pass.
    const SourceAndFilter definition
        = FilterRuleContainer::createFromJson(config, document({ QStringLiteral("+") + filters }), error);
    QVERIFY2(!definition.isNull(), qPrintable(error));
    QCOMPARE(definition.alarmMatches(makeAlarm(&log, alarm, mode)), passes);
}

// Matching must not leave the alarm in a changed state with regard to partner data.
void tst_FilterModel::partnerModeSwitchedOff()
{
    TestLog log;
    WildcardConfig config(&log);
    QString error;
    const SourceAndFilter definition = FilterRuleContainer::createFromJson(
        config, document({ "+" + pattern(QStringLiteral("Text"), QStringLiteral("pump*")) }), error);
    const QSharedPointer<AlarmInstance> alarm = makeAlarm(&log, QStringLiteral("Text=pump"));
    QVERIFY(definition.alarmMatches(alarm));
    // Has to follow alarmMatches(): the expected false concerns the alarm after a filter has run
    // on it.
    QCOMPARE(alarm->setKeepPartnerData(false), false);
}

// Each row expects the complete message, path included, since that path is what leads a user to
// the faulty place. Indexes of sets and filters count from zero.
void tst_FilterModel::readErrors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");

    QJsonParseError parseError;
    // This wording belongs to Qt, so the expected text is taken from Qt's own parser and stays
    // right if another Qt version phrases it differently.
    QJsonDocument::fromJson("{\"filterRulesSets\": [", &parseError);
    QTest::newRow("not JSON") << "{\"filterRulesSets\": [" << parseError.errorString();
    QTest::newRow("array at the root") << "[]"
                                       << "Error parsing filter JSON string: the value of <root> is not object";
    // The content is a valid document, only wrapped in an array. The root has to be the object
    // itself.
    QTest::newRow("array of sets at the root")
        << QStringLiteral("[%1]").arg(document({ "-" + numbers("Priority", "1") }))
        << "Error parsing filter JSON string: the value of <root> is not object";
    // The key lacks one "s". If unknown keys were skipped, this would read as a document without
    // sets, and a filter with a typing error would pass every alarm.
    QTest::newRow("unknown top-level key")
        << R"({"filterRuleSets": []})"
        << "Error parsing filter JSON string: Unexpected key filterRuleSets in <root>, no writer/parser for such value "
           "found";
    // The document has two faults, an unknown filter element and a numeric matchCase. The message
    // names matchCase, so the flag is checked before the filters are reported on.
    QTest::newRow("matchCase is no bool")
        << R"({"filterRulesSets": [{"filters": [{"bad": 1}]}], "matchCase": 1})"
        << "Error parsing filter JSON string: the value of <root>.matchCase is not bool";
    QTest::newRow("sets are no array")
        << R"({"filterRulesSets": {}})"
        << "Error parsing filter JSON string: the value of <root>.filterRulesSets is not "
           "array";
    QTest::newRow("include is no bool")
        << QStringLiteral(R"({"filterRulesSets": [{"filters": [%1], "include": "no"}]})").arg(numbers("Priority", "1"))
        << "Error parsing filter JSON string: the value of <root>.filterRulesSets.0.include is not bool";
    // The first set is an empty object and raises no complaint, so both keys of a set are
    // optional. The message points at set 1, the one with the unknown key.
    QTest::newRow("unknown key of a set")
        << R"({"filterRulesSets": [{}, {"exclude": true}]})"
        << "Error parsing filter JSON string: Unexpected key exclude in <root>.filterRulesSets.1, no writer/parser for "
           "such value found";
    // The first filter is good, so the message must name #1. It is nested: the container adds the
    // position in front of the reason found for the element.
    QTest::newRow("second element misspelt")
        << QStringLiteral(R"({"filterRulesSets": [{"filters": [%1, {"fixedFiltr": {}}]}]})")
               .arg(numbers("Priority", "1"))
        << "Error parsing filter JSON string: error parsing filter #1 at <root>.filterRulesSets.0.filters: unexpected "
           "key 'fixedFiltr' for filter element for <root>.filterRulesSets.0.filters";
}

void tst_FilterModel::readErrors()
{
    QFETCH(QString, text);
    QFETCH(QString, error);

    TestLog log;
    WildcardConfig config(&log);
    // Starts with a text of its own, so that an error which is not set, or is appended to an old
    // one, shows up in the comparison.
    QString readError = QStringLiteral("untouched");
    const SourceAndFilter definition = FilterRuleContainer::createFromJson(config, text, readError);
    QCOMPARE(readError, error);
    // The caller decides from the error: the definition itself has no filter and passes everything.
    QVERIFY(definition.isNull());
    // These calls go to the wrapper itself, which must be able to answer without a container
    // behind it.
    QVERIFY(definition.isEmpty());
    QVERIFY(definition.alarmMatches(makeAlarm(&log, QStringLiteral("Priority=1"))));
}

// No expected output is given. A row is just a document, and the test compares what was read from
// it with what is read after writing it.
void tst_FilterModel::roundTrips_data()
{
    QTest::addColumn<QString>("text");

    // Covers "negate" as false, absent and true, the three text methods, a mixed number list, and
    // the sources "came" and "partner" beside the default.
    QTest::newRow("text rules and numbers") << QStringLiteral(R"({"matchCase": false, "filterRulesSets": [
        {"include": true, "filters": [
            {"filter": {"valueId": "Text", "source": "came", "textRules": [
                {"method": "wildcard", "text": "pump*", "negate": false},
                {"method": "regex", "text": "^valve [0-9]+$"},
                {"method": "exact", "text": "Motor 1", "negate": true}]}},
            {"filter": {"valueId": "Priority", "numbers": "1-5, >80, !90"}}]},
        {"include": false, "filters": [{"filter": {"valueId": "Comment", "source": "partner", "pattern": "test*; dummy?"}}]}
    ]})");
    // Here the set leaves out "include", the "before" date has no date2, and the single values
    // differ in type, so that defaults and types must survive the writing too.
    QTest::newRow("dates and single values") << QStringLiteral(R"({"filterRulesSets": [{"filters": [
        {"filter": {"valueId": "AckTime", "date": {"method": "between", "date1": "2024.03.01 00:00:00.000",
            "date2": "2024.03.31 23:59:59.999"}}},
        {"filter": {"valueId": "AlarmTime", "date": {"method": "before", "date1": "2024.03.01 00:00:00.000"}}},
        {"filter": {"valueId": "Sum", "singleValue": {"bool": true}}},
        {"filter": {"valueId": "Value", "source": "went", "singleValue": {"double": 2.5}}},
        {"filter": {"valueId": "Abbreviation", "singleValue": {"QString": "W"}}}]}], "matchCase": true})");
    // Fixed filters occur alone and grouped, each time with "include" both stated and left to its
    // default.
    QTest::newRow("fixed and multi fixed filters") << QStringLiteral(R"({"filterRulesSets": [{"filters": [
        {"fixedFilter": {"kind": "acknowledged", "include": false,
            "filter": {"valueId": "AckState", "singleValue": {"int": 2}}}},
        {"fixedMultiFilter": [
            {"fixedFilter": {"kind": "alert", "filter": {"valueId": "Priority", "numbers": ">59"}}},
            {"fixedFilter": {"kind": "warning", "include": false, "filter": {"valueId": "Priority", "numbers": "30-59"}}}
        ]}]}]})");
    // Reading no sets is a success: the definition must be empty but not null, in contrast to a
    // failed read.
    QTest::newRow("no sets") << QStringLiteral(R"({"filterRulesSets": []})");
}

void tst_FilterModel::roundTrips()
{
    QFETCH(QString, text);

    TestLog log;
    WildcardConfig config(&log);
    QString error;
    const SourceAndFilter first = FilterRuleContainer::createFromJson(config, text, error);
    QVERIFY2(!first.isNull(), qPrintable(error));

    const QJsonValue written = first->toJson({ QStringLiteral("<root>") });
    // A failed write does not yield an object. Without this check toObject() would turn the
    // failure into an empty object, hiding the real error text.
    QVERIFY2(written.isObject(), qPrintable(first->getError()));
    const QString writtenText = QString::fromUtf8(QJsonDocument(written.toObject()).toJson(QJsonDocument::Compact));
    const SourceAndFilter second = FilterRuleContainer::createFromJson(config, writtenText, error);
    QVERIFY2(!second.isNull(), qPrintable(error));

    // Asked in both directions because the comparison is not symmetric; emptiness() shows a pair
    // where the answers differ.
    QVERIFY(first.isFilterEqual(second));
    QVERIFY(second.isFilterEqual(first));
    // The flag and the count need checks of their own. Equality disregards the flag when there are
    // no sets, and it accepts a repeated set against a single one, so it would miss either being
    // lost.
    QCOMPARE(second->isMatchCase(), first->isMatchCase());
    QCOMPARE(second.getFilterCount(), first.getFilterCount());
    // Writing is stable: the second copy writes the same text.
    QCOMPARE(QString::fromUtf8(
                 QJsonDocument(second->toJson({ QStringLiteral("<root>") }).toObject()).toJson(QJsonDocument::Compact)),
        writtenText);
}

void tst_FilterModel::writtenForm()
{
    TestLog log;
    WildcardConfig config(&log);
    QString error;
    const SourceAndFilter definition = FilterRuleContainer::createFromJson(config,
        document({ "-" + numbers(QStringLiteral("Priority"), QStringLiteral("<10")) },
            QStringLiteral(", \"matchCase\": true")),
        error);
    QVERIFY2(!definition.isNull(), qPrintable(error));
    QCOMPARE(QJsonDocument(definition->toJson({ QStringLiteral("<root>") }).toObject()).toJson(QJsonDocument::Compact),
        QByteArray(R"({"filterRulesSets":[{"filters":[{"filter":{"numbers":"<10","source":"this","valueId":)"
                   R"("Priority"}}],"include":false}],"matchCase":true})"));
}

void tst_FilterModel::unwritableRuleSetFailsWriting()
{
    TestLog log;
    WildcardConfig config(&log);
    FilterRuleSet writable(config, true, false);
    QSharedPointer<ValueFilterNumbers> priority(
        new ValueFilterNumbers(config, QStringLiteral("Priority"), Constants::This, false));
    QVERIFY(priority->setFilterText(QStringLiteral(">5")));
    writable.addValueFilter(priority);

    // A lone "*" leaves the pattern filter without patterns, which cannot be written.
    FilterRuleSet unwritable(config, false, false);
    QSharedPointer<ValueFilterStringPattern> anything(
        new ValueFilterStringPattern(config, QStringLiteral("Text"), Constants::This, false));
    // The result is not checked, unlike that of the numbers filter above, because the test only
    // needs the state this call leaves behind.
    anything->setFilterText(QStringLiteral("*"));
    unwritable.addValueFilter(anything);

    // The set that cannot be written stands between two good ones. A writer that skipped it, or
    // returned what it had so far, would still deliver a plausible array.
    FilterRuleContainer container(config, { writable, unwritable, writable }, false);
    const QJsonValue written = container.toJson({ QStringLiteral("<root>") });
    // Leaving the exclude set out would store a wider filter than the one in use.
    QVERIFY(written.isNull());
    // Each level puts its own context in front of the cause: rule set, filter, then the filter
    // class. The set is identified by "#1" at the start.
    QCOMPARE(container.getError(),
        QStringLiteral("error writing rule set #1 for <root>.filterRulesSets: error writing filter for "
                       "<root>.filterRulesSets.filters: ValueFilterStringPattern: attempt of writing to JSON "
                       "empty/invalid pattern at <root>.filterRulesSets.filters"));

    // Counter-check: the same good set is written without trouble, so the failure above came from
    // the middle set.
    FilterRuleContainer good(config, { writable, writable }, false);
    QVERIFY(good.toJson({ QStringLiteral("<root>") }).isObject());
}

// Two documents are equal if each set finds an equal one on the other side. Order and repetition
// do not count, whereas include or exclude, source, pattern and additional conditions do.
void tst_FilterModel::filterEquality_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("equal");

    const QString pumps = pattern(QStringLiteral("Text"), QStringLiteral("pump*"));
    const QString valves = pattern(QStringLiteral("Text"), QStringLiteral("valve*"));
    const QString urgent = numbers(QStringLiteral("Priority"), QStringLiteral(">80"));
    // Differs from the filter above only in its source, "came" instead of the default, so it
    // isolates that one property.
    const QString urgentCame
        = QStringLiteral(R"({"filter": {"valueId": "Priority", "source": "came", "numbers": ">80"}})");

    QTest::newRow("same") << document({ "+" + pumps, "-" + urgent }) << document({ "+" + pumps, "-" + urgent }) << true;
    QTest::newRow("sets in other order") << document({ "+" + pumps, "-" + urgent })
                                         << document({ "-" + urgent, "+" + pumps }) << true;
    QTest::newRow("filters in other order")
        << document({ "+" + pumps + "," + urgent }) << document({ "+" + urgent + "," + pumps }) << true;
    // Sets and filters at the same place are compared first: those out of place still find their equal elsewhere.
    QTest::newRow("first set in place, the others swapped")
        << document({ "+" + pumps, "+" + valves, "-" + urgent })
        << document({ "+" + pumps, "-" + urgent, "+" + valves }) << true;
    QTest::newRow("first filter in place, the others swapped")
        << document({ "+" + pumps + "," + valves + "," + urgent })
        << document({ "+" + pumps + "," + urgent + "," + valves }) << true;
    // Three sets against two. The second copy of the pump set may find the same partner as the
    // first, since partners are not used up.
    QTest::newRow("a set twice against each once")
        << document({ "+" + pumps, "+" + pumps, "-" + urgent }) << document({ "+" + pumps, "-" + urgent }) << true;
    // Two of three sets agree in place. The valve set has no partner, and the last set on the
    // right is an include set, which the exclude set with the same filter does not equal.
    QTest::newRow("sets in place but the last") << document({ "+" + pumps, "-" + urgent, "+" + valves })
                                                << document({ "+" + pumps, "-" + urgent, "+" + urgent }) << false;
    QTest::newRow("filters in place but the last")
        << document({ "+" + pumps + "," + valves }) << document({ "+" + pumps + "," + urgent }) << false;
    QTest::newRow("include against exclude") << document({ "+" + pumps }) << document({ "-" + pumps }) << false;
    QTest::newRow("other pattern") << document({ "+" + pumps }) << document({ "+" + valves }) << false;
    QTest::newRow("other source") << document({ "+" + urgent }) << document({ "+" + urgentCame }) << false;
    // The shorter side finds all its partners in the longer one. Only a look from the other side
    // reveals the extra filter, and the next row does the same for sets.
    QTest::newRow("extra filter") << document({ "+" + pumps }) << document({ "+" + pumps + "," + urgent }) << false;
    QTest::newRow("extra set") << document({ "+" + pumps }) << document({ "+" + pumps, "-" + urgent }) << false;
    QTest::newRow("other case flag") << document({ "+" + pumps })
                                     << document({ "+" + pumps }, QStringLiteral(", \"matchCase\": true")) << false;
    // With no patterns to act on, the case flag changes nothing, so it is left out of the
    // comparison.
    QTest::newRow("no sets, case flags differ")
        << document({}) << document({}, QStringLiteral(", \"matchCase\": true")) << true;
}

void tst_FilterModel::filterEquality()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, equal);

    TestLog log;
    WildcardConfig config(&log);
    QString error;
    const SourceAndFilter first = FilterRuleContainer::createFromJson(config, a, error);
    const SourceAndFilter second = FilterRuleContainer::createFromJson(config, b, error);
    QVERIFY2(!first.isNull() && !second.isNull(), qPrintable(error));
    // Each row is asked both ways round and once more through the wrapper, so a check that looks
    // from one side only is caught.
    QCOMPARE(first->isFilterEqual(*second), equal);
    QCOMPARE(second->isFilterEqual(*first), equal);
    QCOMPARE(first.isFilterEqual(second), equal);
}

void tst_FilterModel::emptiness()
{
    TestLog log;
    WildcardConfig config(&log);
    FilterRuleContainer noSets(config, {}, false);
    FilterRuleContainer emptyInclude(config, { FilterRuleSet(config, true, false) }, false);
    FilterRuleContainer emptyExclude(config, { FilterRuleSet(config, false, false) }, false);

    // A container without sets equals every empty one; the other way round the sets are compared.
    QVERIFY(noSets.isFilterEqual(emptyInclude));
    QVERIFY(!emptyInclude.isFilterEqual(noSets));
    // Having no filters is not enough to be equal: the exclude set rejects every alarm, while the
    // container without sets passes them all.
    QVERIFY(!noSets.isFilterEqual(emptyExclude));
    // The third constructor argument has no part in the equality of sets without filters, while
    // the include flag, changed in the next line, does.
    QVERIFY(FilterRuleSet(config, true, false) == FilterRuleSet(config, true, true));
    QVERIFY(FilterRuleSet(config, true, false) != FilterRuleSet(config, false, false));
}

void tst_FilterModel::embeddedFilterKeepsPath()
{
    TestLog log;
    WildcardConfig config(&log);
    FilterRuleContainer container(config, {}, false);
    const QJsonObject object
        = QJsonDocument::fromJson(R"({"filterRulesSets": [{"filters": [{"filter": {}}]}]})").object();
    // The caller hands in the path at which the filter sits in its own, larger document. The
    // message must start there instead of at "<root>", or it would point to the wrong place.
    QVERIFY(!container.parse({ QStringLiteral("defaultFilter") }, object));
    QCOMPARE(container.getError(),
        QStringLiteral("error parsing filter #0 at defaultFilter.filterRulesSets.0.filters: key 'valueId' is missing "
                       "for defaultFilter.filterRulesSets.0.filters.filter"));

    // A failed parse leaves no sets from the document read before.
    QVERIFY(
        container.parse({}, QJsonDocument::fromJson(document({ "-" + numbers("Priority", "1") }).toUtf8()).object()));
    // Makes sure that a set was there. Otherwise the size 0 after the failing parse would prove
    // nothing.
    QCOMPARE(container.getRuleSets().size(), 1);
    QVERIFY(!container.parse({}, QJsonDocument::fromJson(R"({"filterRulesSets": 1})").object()));
    QCOMPARE(container.getRuleSets().size(), 0);
    QVERIFY(container.isEmpty());
}

// The tests need no GUI, so a core application is enough. The .moc include below is required
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(tst_FilterModel)
#include "tst_FilterModel.moc"
