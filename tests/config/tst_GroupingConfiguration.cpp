// The layout parts of the user settings: view columns, sort entries, grouping configuration and grouping rules.
#include "AlarmProp.h"
#include "AlarmViewColumn.h"
#include "AlarmsGroupRule.h"
#include "AlarmsModelColumn.h"
#include "GroupingConfiguration.h"
#include "PropertyId.h"
#include "SortingColumn.h"
#include "TestJson.h"
#include "TestLog.h"

#include <QtTest>

namespace {

// Path handed to each parse and toJson call here. Nested keys are appended to it, so expected
// error texts read like "<root>.visible" or "<root>.groupingRules".
const QStringList Root { QStringLiteral("<root>") };

// The outcome of reading texts one after the other into one object of a kind.
struct Outcome
{
    // Result of the last read; the results of earlier texts are overwritten, so a failing first
    // text does not show here.
    bool ok = false;
    QString error;
    // Tells content that was read but failed a check, such as a rule with an empty alarmPropId,
    // from content that could not be read.
    bool validationFailed = false;
    QString written; // the object written back after the last read
};

// Reads into one and the same object without recreating it, so anything a former read leaves
// behind shows up in the outcome. The three-argument overload below picks the type and then lands
// here with two arguments.
template <class T> Outcome readAll(T& object, const QStringList& texts)
{
    Outcome outcome;
    for (const QString& text : texts) {
        outcome.ok = object.parse(Root, TestJson::fromText(text));
    }
    outcome.error = object.getError();
    outcome.validationFailed = object.isValidationFailed();
    // Written after a failed read as well, so that the state a failure leaves behind can be
    // compared too.
    outcome.written = TestJson::toText(object.toJson(Root));
    return outcome;
}

// kind: "view", "sort", "group" or "rule".
Outcome readAll(const MsgLoggingProducer* log, const QString& kind, const QStringList& texts)
{
    if (kind == QLatin1String("view")) {
        AlarmViewColumn column(log);
        return readAll(column, texts);
    }
    if (kind == QLatin1String("sort")) {
        SortingColumn sort(log);
        return readAll(sort, texts);
    }
    if (kind == QLatin1String("group")) {
        GroupingConfiguration grouping(log, QStringLiteral("Group"));
        return readAll(grouping, texts);
    }
    // Any kind other than the three above ends up here, so a mistyped kind in a data row is read
    // as a rule instead of being reported.
    AlarmsGroupRule rule(log);
    return readAll(rule, texts);
}

} // namespace

class tst_GroupingConfiguration : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the slot ending in _data first and then runs the slot of the same name once
    // per row, so each pair must keep matching names.
    void readAndWrite_data();
    void readAndWrite();
    void failures_data();
    void failures();
    void rereadGivesWhatAFirstReadGives_data();
    void rereadGivesWhatAFirstReadGives();
    void failedRuleKeepsTheRulesBeforeIt();
    void rereadForgetsTheResolvedColumn();
    void validateAgainstModelColumns_data();
    void validateAgainstModelColumns();
    void equalityBySharedRules();

private:
    // Passed by pointer as the log of the objects under test. As a member it outlives the objects,
    // which are local to the test functions.
    TestLog m_log;
};

// Expected texts are compact and have their keys in alphabetical order, whatever the order in the
// input, because QJsonObject keeps its keys sorted. Members missing from the input are written
// with their defaults.
void tst_GroupingConfiguration::readAndWrite_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");

    QTest::newRow("view defaults") << "view"
                                   << "{}"
                                   << R"({"columnTitle":"","visible":"always","width":0})";
    // Visibility may be given as a bool: false stands for "never" and true for "always". Writing
    // uses the name, so a bool does not come back as a bool.
    QTest::newRow("view visible false") << "view"
                                        << R"({"visible": false})"
                                        << R"({"columnTitle":"","visible":"never","width":0})";
    QTest::newRow("view visible true is written by name") << "view"
                                                          << R"({"columnTitle": "Text", "visible": true, "width": 120})"
                                                          << R"({"columnTitle":"Text","visible":"always","width":120})";
    // Width 0 is accepted for a view column and is also its default. A grouping column refuses 0,
    // see failures_data().
    QTest::newRow("view oldmeta, width 0") << "view"
                                           << R"({"visible": "oldmeta", "width": 0})"
                                           << R"({"columnTitle":"","visible":"oldmeta","width":0})";
    QTest::newRow("sort defaults") << "sort"
                                   << "{}"
                                   << R"({"columnTitle":"","sortAscending":true})";
    QTest::newRow("sort descending") << "sort"
                                     << R"({"sortAscending": false, "columnTitle": "Time"})"
                                     << R"({"columnTitle":"Time","sortAscending":false})";
    // The default width is 50. It has to be positive, or the written default could not be read
    // back.
    QTest::newRow("group defaults") << "group"
                                    << "{}"
                                    << R"({"columnWidth":50,"groupHeader":"","groupingRules":[]})";
    // The rules keep their order and each gets its own defaults: the first gains an empty
    // textFormat, the second the role "display" and an ascending sort.
    QTest::newRow("group with two rules")
        << "group"
        << R"({"groupHeader": "By", "columnWidth": 75, "groupingRules": [
              {"alarmPropId": "Priority", "groupingRole": "edit", "sortAscending": false},
              {"alarmPropId": "SystemName", "textFormat": "sys %1"}]})"
        << R"({"columnWidth":75,"groupHeader":"By","groupingRules":[)"
           R"({"alarmPropId":"Priority","groupingRole":"edit","sortAscending":false,"textFormat":""},)"
           R"({"alarmPropId":"SystemName","groupingRole":"display","sortAscending":true,"textFormat":"sys %1"}]})";
    QTest::newRow("rule") << "rule"
                          << R"({"alarmPropId": "Text", "groupingRole": "display"})"
                          << R"({"alarmPropId":"Text","groupingRole":"display","sortAscending":true,"textFormat":""})";
}

void tst_GroupingConfiguration::readAndWrite()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QString, written);

    const Outcome outcome = readAll(&m_log, kind, { text });
    // On failure the parse error is printed, which tells more than a bare false.
    QVERIFY2(outcome.ok, qPrintable(outcome.error));
    QCOMPARE(outcome.written, written);

    // What is written reads back to the same object.
    QCOMPARE(readAll(&m_log, kind, { written }).written, written);
}

// The last column is true in just two rows, both with a missing or empty alarmPropId. In the other
// rows reading itself fails, on a wrong type, an unknown key or a refused value.
void tst_GroupingConfiguration::failures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("validationFailed");

    QTest::newRow("view: visibility names are case-sensitive")
        << "view"
        << R"({"visible": "Online"})"
        << "unexpected visibility value Online for <root>.visible" << false;
    // A number is neither of the two accepted forms, bool and name. The error then asks for a
    // string.
    QTest::newRow("view: visibility number") << "view"
                                             << R"({"visible": 2})"
                                             << "the value of <root>.visible is not string" << false;
    QTest::newRow("view: negative width") << "view"
                                          << R"({"width": -1})"
                                          << "negative width for <root>.width" << false;
    QTest::newRow("view: width text") << "view"
                                      << R"({"width": "9"})"
                                      << "the value of <root>.width is not number" << false;
    // Classes that also write JSON report "no writer/parser". The Recorder in tst_JsonParser.cpp,
    // which just parses, gets "no parser" for the same mistake.
    QTest::newRow("view: unknown key") << "view"
                                       << R"({"colour": 1})"
                                       << "Unexpected key colour in <root>, no writer/parser for such value found"
                                       << false;
    QTest::newRow("sort: direction text") << "sort"
                                          << R"({"sortAscending": "yes"})"
                                          << "the value of <root>.sortAscending is not bool" << false;
    QTest::newRow("sort: title number") << "sort"
                                        << R"({"columnTitle": 3})"
                                        << "the value of <root>.columnTitle is not string" << false;
    // Unlike a view column, a grouping column needs a width of at least 1. The refused number
    // becomes part of the error text, as the next row shows with -3.
    QTest::newRow("group: width 0") << "group"
                                    << R"({"columnWidth": 0})"
                                    << "width of grouping column 0 mist be positive for <root>.columnWidth" << false;
    QTest::newRow("group: negative width")
        << "group"
        << R"({"columnWidth": -3})"
        << "width of grouping column -3 mist be positive for <root>.columnWidth" << false;
    QTest::newRow("group: rules not an array") << "group"
                                               << R"({"groupingRules": {}})"
                                               << "the value of <root>.groupingRules is not array" << false;
    // Items count from 0, so the empty second rule is item 1. A rule that fails its check is
    // reported as "invalid grouping item", and the validation flag passes from the rule to the
    // grouping.
    QTest::newRow("group: rule without property")
        << "group"
        << R"({"groupingRules": [{"alarmPropId": "Text"}, {}]})"
        << "invalid grouping item 1: missing/empty alarmPropId for <root>.groupingRules" << true;
    // A rule that cannot be read gets the other prefix, "error parsing grouping item", and leaves
    // the flag false. The path inside the rule carries no index, so the item number stands in the
    // prefix alone.
    QTest::newRow("group: role names are case-sensitive")
        << "group"
        << R"({"groupingRules": [{"alarmPropId": "Text", "groupingRole": "Edit"}]})"
        << "error parsing grouping item 0 of <root>.groupingRules: unexpected value 'Edit' for "
           "<root>.groupingRules.groupingRole"
        << false;
    QTest::newRow("group: unknown key in a rule")
        << "group"
        << R"({"groupingRules": [{"alarmPropId": "Text", "role": "edit"}]})"
        << "error parsing grouping item 0 of <root>.groupingRules: Unexpected key role in <root>.groupingRules, no "
           "writer/parser for such value found"
        << false;
    // An empty property is treated like a missing one: both give the same text, here without the
    // item prefix because the rule is read on its own.
    QTest::newRow("rule: empty property") << "rule"
                                          << R"({"alarmPropId": ""})"
                                          << "missing/empty alarmPropId for <root>" << true;
    QTest::newRow("rule: format number") << "rule"
                                         << R"({"alarmPropId": "Text", "textFormat": 1})"
                                         << "the value of <root>.textFormat is not string" << false;
}

void tst_GroupingConfiguration::failures()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QString, error);
    QFETCH(bool, validationFailed);

    const Outcome outcome = readAll(&m_log, kind, { text });
    QVERIFY(!outcome.ok);
    QCOMPARE(outcome.error, error);
    QCOMPARE(outcome.validationFailed, validationFailed);
}

// The first text sets members, or causes an error, that the second text does not mention. A parse
// that did not start from the defaults would therefore give a different outcome.
void tst_GroupingConfiguration::rereadGivesWhatAFirstReadGives_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");

    QTest::newRow("view") << "view"
                          << R"({"columnTitle": "A", "visible": "never", "width": 9})"
                          << "{}";
    // The error of the first read must be gone after the second, successful one.
    QTest::newRow("view after a failure") << "view"
                                          << R"({"visible": "Online"})"
                                          << R"({"width": 3})";
    QTest::newRow("sort") << "sort"
                          << R"({"columnTitle": "A", "sortAscending": false})"
                          << "{}";
    // After the second read the header is empty and the width is 50 again, and Priority is the
    // sole rule. Rules that were appended to the old list would leave Text in front of it.
    QTest::newRow("group: width and rules")
        << "group"
        << R"({"groupHeader": "H", "columnWidth": 80, "groupingRules": [{"alarmPropId": "Text"}]})"
        << R"({"groupingRules": [{"alarmPropId": "Priority"}]})";
    // This failure also sets the validation flag, so the row shows that the flag is cleared along
    // with the error text.
    QTest::newRow("group after a failed rule") << "group"
                                               << R"({"groupingRules": [{}]})"
                                               << "{}";
    QTest::newRow("rule") << "rule"
                          << R"({"alarmPropId": "A", "groupingRole": "edit", "textFormat": "f"})"
                          << R"({"alarmPropId": "B"})";
}

void tst_GroupingConfiguration::rereadGivesWhatAFirstReadGives()
{
    QFETCH(QString, kind);
    QFETCH(QString, first);
    QFETCH(QString, second);

    // The expected outcome comes from a new object that reads just the second text, so the rows
    // need no expected values of their own.
    const Outcome fresh = readAll(&m_log, kind, { second });
    const Outcome reread = readAll(&m_log, kind, { first, second });
    QCOMPARE(reread.ok, fresh.ok);
    QCOMPARE(reread.error, fresh.error);
    QCOMPARE(reread.validationFailed, fresh.validationFailed);
    QCOMPARE(reread.written, fresh.written);
}

void tst_GroupingConfiguration::failedRuleKeepsTheRulesBeforeIt()
{
    GroupingConfiguration grouping(&m_log, QStringLiteral("Group"));
    // The first rule is complete and the second lacks its property, so reading breaks off after
    // one rule has been stored.
    QVERIFY(!grouping.parse(
        Root, TestJson::fromText(R"({"columnWidth": 70, "groupingRules": [{"alarmPropId": "Text"}, {}]})")));
    QVERIFY(!grouping.isValid());
    // Rules are stored one by one and are not rolled back. A caller that ignores the failed result
    // would work with an incomplete list.
    QCOMPARE(grouping.getRules().size(), 1);
    QCOMPARE(grouping.getRules().first()->getAlarmPropId(), PropertyId::Text);

    // A fresh object keeps its width when the document fails on the width.
    GroupingConfiguration fresh(&m_log, QStringLiteral("Group"));
    // The refused 0 does not replace the default of 50, so the getter still gives a usable width
    // after the failure.
    QVERIFY(!fresh.parse(Root, TestJson::fromText(R"({"columnWidth": 0})")));
    QCOMPARE(fresh.getColumnWidth(), 50);
}

void tst_GroupingConfiguration::rereadForgetsTheResolvedColumn()
{
    SortingColumn sort(&m_log, QStringLiteral("Text"), true);
    // The column's content does not matter here; the test just needs a non-null pointer that the
    // later parse has to drop.
    sort.setModelColumn(QSharedPointer<AlarmsModelColumn>(new AlarmsModelColumn(&m_log, false)));
    // The call flips the order from ascending to descending and returns the new state, false. The
    // next line confirms it through the getter.
    QVERIFY(!sort.flipSortOrder());
    QVERIFY(!sort.isAscending());
    QVERIFY(sort.getModelColumn());

    // The text names another title and no direction. The old column must go, since it was set for
    // the title "Text", and the direction returns to its default, undoing the flip.
    QVERIFY(sort.parse(Root, TestJson::fromText(R"({"columnTitle": "Priority"})")));
    QVERIFY(sort.getModelColumn().isNull());
    QVERIFY(sort.isAscending());
}

// The first column holds just the array of rules, which the test puts into a full document.
// withCatalogue chooses between the full property list and an empty one.
void tst_GroupingConfiguration::validateAgainstModelColumns_data()
{
    QTest::addColumn<QString>("rules");
    QTest::addColumn<bool>("withCatalogue");
    QTest::addColumn<QString>("error");

    QTest::newRow("no rules") << "[]" << true << QString();
    // Without rules there is nothing to look up, so even an empty column list passes.
    QTest::newRow("no rules, no columns") << "[]" << false << QString();
    QTest::newRow("known properties") << R"([{"alarmPropId": "Text"}, {"alarmPropId": "Priority"}])" << true
                                      << QString();
    // "priority" differs from the known "Priority" in case alone and is still refused.
    QTest::newRow("ids compare exactly") << R"([{"alarmPropId": "Text"}, {"alarmPropId": "priority"}])" << true
                                         << "unknown alarm property ID 'priority' in grouping rules";
    // Both IDs are unknown, but checking stops at the first, so B is not mentioned.
    QTest::newRow("first failing rule reports") << R"([{"alarmPropId": "A"}, {"alarmPropId": "B"}])" << true
                                                << "unknown alarm property ID 'A' in grouping rules";
    QTest::newRow("model without that column")
        << R"([{"alarmPropId": "Text"}])" << false << "unknown alarm property ID 'Text' in grouping rules";
}

void tst_GroupingConfiguration::validateAgainstModelColumns()
{
    QFETCH(QString, rules);
    QFETCH(bool, withCatalogue);
    QFETCH(QString, error);

    GroupingConfiguration grouping(&m_log, QString());
    // Parsing has to succeed in each row, also for unknown IDs such as "A": parse() just demands a
    // non-empty ID, and validate() compares it with the model.
    QVERIFY(grouping.parse(Root, TestJson::fromText(QStringLiteral(R"({"groupingRules": %1})").arg(rules))));
    QString result;
    const QVector<AlarmProp> columns = withCatalogue ? AlarmProp::getAll() : QVector<AlarmProp>();
    // A row without an expected error expects success, so no separate result column is needed. On
    // success the error text has to stay empty.
    QCOMPARE(grouping.validate(columns, result), error.isEmpty());
    QCOMPARE(result, error);

    QString nullModelError;
    // A null model is refused in each row, including those without rules, so this check does not
    // depend on there being a rule to look up.
    QVERIFY(!grouping.validate(nullptr, nullModelError));
    QCOMPARE(nullModelError, QStringLiteral("internal: null alarms model passed to GroupingConfiguration::validate()"));
}

void tst_GroupingConfiguration::equalityBySharedRules()
{
    const QJsonValue document
        = TestJson::fromText(R"({"groupHeader": "H", "groupingRules": [{"alarmPropId": "Text"}]})");
    GroupingConfiguration first(&m_log, QString());
    GroupingConfiguration second(&m_log, QString());
    QVERIFY(first.parse(Root, document));
    QVERIFY(second.parse(Root, document));
    // Both groupings read the same document, so their rules are equal in content but are separate
    // objects.
    QVERIFY(*first.getRules().first() == *second.getRules().first());
    // Groupings compare their rules by identity and not by content, so two that were read
    // separately differ.
    QVERIFY(first != second);

    GroupingConfiguration copy(first);
    copy.setColumnWidth(99);
    // The copy now has width 99 and the original 50, yet they are equal: the column width does not
    // take part in the comparison.
    QVERIFY(copy == first);
    // Copying a grouping copies the pointers to the rules, not the rules. This sharing is what
    // makes the copy equal to its source.
    QCOMPARE(copy.getRules().first().data(), first.getRules().first().data());
}

// Creates a main() with a QCoreApplication, so the test needs no display. The moc file is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_GroupingConfiguration)
#include "tst_GroupingConfiguration.moc"
