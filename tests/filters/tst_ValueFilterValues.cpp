/*
 * Tests three value filters, for dates, for one typed value and for number rules written as text,
 * from reading their input through matching to writing JSON. The data-driven tests build a fresh
 * filter for each row, feed it a JSON payload or a text, and compare the match result, the rule
 * lists or the exact error text with the row. The other tests fill filters through setters or
 * parse, then check stored state, written JSON and equality. The filters share one wildcard
 * configuration, which is tied to a log that is emptied before each run.
 */
#include "FilterRuleComparable.h"
#include "FilterRuleRange.h"
#include "JsonParser.h"
#include "TestJson.h"
#include "TestLog.h"
#include "ValueFilterDate.h"
#include "ValueFilterNumbers.h"
#include "ValueFilterSingleValue.h"
#include "WildcardConfig.h"

#include <QJsonObject>
#include <QtTest>

namespace {

using TestJson::fromText;
using TestJson::toText;

// Position handed to parse. Filters join its parts with dots in error texts, so a fault in the
// method key is expected at <root>.payload.method.
const QStringList payloadPath { "<root>", "payload" };

// Reads text in the format the filters use in JSON. Text that does not fit, including an empty
// one, gives an invalid QDateTime, so a mistyped date in a test fails no check here.
QDateTime date(const QString& text)
{
    return QDateTime::fromString(text, JsonParser::DateTimeFormat);
}

// The number filter's lists are protected; its editor widget reads them the same way.
class NumbersProbe : public ValueFilterNumbers
{
public:
    using ValueFilterNumbers::ValueFilterNumbers;
    // Holds one text for each accepted rule, in the order of the filter text, with include and
    // exclude rules mixed: "5, abc, !<3" gives two entries.
    QStringList descriptions() const { return m_ruleDescriptions; }
    // Holds one text for each rejected part; "5, abc, !<3" gives a single entry, for abc.
    QStringList errors() const { return m_ruleErrors; }
};

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data is not a test itself:
// it fills the table for the slot of the same name without the ending, which then runs once per
// row.
class tst_ValueFilterValues : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row. Without it,
    // messages from an earlier run would stay in the list that dateUnknownMethodNumberIsIgnored
    // compares as a whole.
    void init() { m_log.clear(); }

    void dateMatch_data();
    void dateMatch();
    void dateParseErrors_data();
    void dateParseErrors();
    void dateBetweenKeepsStoredOrder();
    void dateNeverSetReadsBack();
    void dateWithoutMethodCannotBeWritten();
    void dateUnknownMethodNumberIsIgnored();
    void dateEquality();

    void singleValueMatch_data();
    void singleValueMatch();
    void singleValueParseErrors_data();
    void singleValueParseErrors();
    void singleValueInvalid();

    void numberRules_data();
    void numberRules();
    void numberMatch_data();
    void numberMatch();
    void numberParseAndWrite();
    void numberEquality();

private:
    // Must stay declared before m_wildcards: members are built in declaration order and destroyed
    // in reverse, so the log outlives the configuration that holds its address.
    TestLog m_log;
    WildcardConfig m_wildcards { &m_log };
};

// The rows sit one millisecond either side of the limits, which shows that before and after leave
// out the limit itself while between includes both ends.
void tst_ValueFilterValues::dateMatch_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("expected");

    const QDateTime newYear = date("2020.01.01 00:00:00.000");
    const QString before = R"({"date1": "2020.01.01 00:00:00.000", "method": "before"})";
    QTest::newRow("before, a millisecond earlier") << before << QVariant(newYear.addMSecs(-1)) << true;
    QTest::newRow("before, same time") << before << QVariant(newYear) << false;
    // A value may also be ISO text, which is a different form from the dotted one required inside
    // the payload.
    QTest::newRow("before, as text") << before << QVariant("2019-12-31T23:59:59") << true;

    // An empty date2 is accepted as a date that was not set, as after needs just the first one.
    const QString after = R"({"date1": "2020.01.01 00:00:00.000", "date2": "", "method": "after"})";
    QTest::newRow("after, same time") << after << QVariant(newYear) << false;
    QTest::newRow("after, a millisecond later") << after << QVariant(newYear.addMSecs(1)) << true;

    // The dates are stored backwards and the method is in capitals. Both are accepted: the range
    // still runs from January 1 to January 2, and the method name is compared without regard to
    // case.
    const QString between
        = R"({"date1": "2020.01.02 00:00:00.000", "date2": "2020.01.01 00:00:00.000", "method": "BETWEEN"})";
    QTest::newRow("between, earlier end") << between << QVariant(newYear) << true;
    QTest::newRow("between, later end") << between << QVariant(newYear.addDays(1)) << true;
    QTest::newRow("between, inside") << between << QVariant(newYear.addSecs(3600)) << true;
    QTest::newRow("between, outside") << between << QVariant(newYear.addDays(1).addMSecs(1)) << false;
    QTest::newRow("between, no value") << between << QVariant() << false;

    // Without a method the filter sets no limit, so even a missing value matches, while the
    // between filter above turns a missing value down.
    const QString noMethod = R"({"date1": "2020.01.01 00:00:00.000"})";
    QTest::newRow("no method, any value") << noMethod << QVariant(newYear) << true;
    QTest::newRow("no method, no value") << noMethod << QVariant() << true;
}

void tst_ValueFilterValues::dateMatch()
{
    QFETCH(QString, payload);
    QFETCH(QVariant, value);
    QFETCH(bool, expected);

    ValueFilterDate filter(m_wildcards, "AlarmTime", Constants::This, false);
    QVERIFY2(filter.parse(payloadPath, fromText(payload)), qPrintable(filter.getError()));
    QCOMPARE(filter.isValueMatch(value), expected);
}

// Each row breaks one thing in the payload and gives the full error text. A fault in one member is
// reported with the member's own path, a payload of the wrong kind with the path of the payload.
void tst_ValueFilterValues::dateParseErrors_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QString>("error");

    QTest::newRow("unknown method") << R"({"method": "during"})"
                                    << "unexpected comparison method 'during' for <root>.payload.method";
    QTest::newRow("method not text") << R"({"method": 1})"
                                     << "the value of <root>.payload.method is not string";
    QTest::newRow("other date format") << R"({"date1": "2020-01-01 00:00:00", "method": "before"})"
                                       << "failed to convert string '2020-01-01 00:00:00' to QDateTime for "
                                          "<root>.payload.date1";
    // There is no method here, yet the date is still checked: parsing does not skip the dates when
    // no comparison would use them.
    QTest::newRow("date not text") << R"({"date2": 5})"
                                   << "the value of <root>.payload.date2 is not string";
    QTest::newRow("unknown key") << R"({"date3": ""})"
                                 << "Unexpected key date3 in <root>.payload, no "
                                    "writer/parser for such value found";
    QTest::newRow("not an object") << "[]"
                                   << "the value of <root>.payload is not object";
}

// A failed parse returns false and leaves its reason in getError, which is where callers must look
// for it.
void tst_ValueFilterValues::dateParseErrors()
{
    QFETCH(QString, payload);
    QFETCH(QString, error);

    ValueFilterDate filter(m_wildcards, "AlarmTime", Constants::This, false);
    QVERIFY(!filter.parse(payloadPath, fromText(payload)));
    QCOMPARE(filter.getError(), error);
}

// Ordering the two dates is a matter for the rule alone. The filter keeps and writes them as
// entered, so a user's input does not change by being loaded and saved.
void tst_ValueFilterValues::dateBetweenKeepsStoredOrder()
{
    // The text is compared character by character after writing, so it has no blanks and its keys
    // stand in alphabetical order, which is how QJsonObject sorts them.
    const QString payload
        = R"({"date1":"2020.01.02 00:00:00.000","date2":"2020.01.01 00:00:00.000","method":"between"})";
    ValueFilterDate filter(m_wildcards, "AlarmTime", Constants::This, false);
    QVERIFY(filter.parse(payloadPath, fromText(payload)));
    QCOMPARE(filter.getFirstDate(), date("2020.01.02 00:00:00.000"));
    QCOMPARE(filter.getsSecondDate(), date("2020.01.01 00:00:00.000"));
    // value(0) gives a null pointer when there is no rule, and the cast gives null for a rule of
    // another type, so the check below must come before range is used.
    const auto range = filter.getIncludeRules().value(0).dynamicCast<FilterRuleRange<QDateTime>>();
    QVERIFY(range);
    QCOMPARE(range->getMin(), date("2020.01.01 00:00:00.000"));

    const QJsonObject written = filter.toJson(QStringList()).toObject().value("filter").toObject();
    QCOMPARE(toText(written.value("date")), payload);
}

// Goes the whole way from setters through JSON and back, with a second date that was never given.
void tst_ValueFilterValues::dateNeverSetReadsBack()
{
    ValueFilterDate filter(m_wildcards, "AlarmTime", Constants::This, false);
    filter.setComparisonMethod(ValueFilterDate::Before);
    filter.setFirstDate(date("2020.01.01 00:00:00.000"));
    // Indexing a null or missing QJsonValue yields an undefined value instead of crashing, so a
    // failed write shows up in the comparison below.
    const QJsonValue payload = filter.toJson(QStringList("<root>"))["filter"]["date"];
    // The document keeps its form: the date never set is written as an empty text.
    QCOMPARE(toText(payload), QString(R"({"date1":"2020.01.01 00:00:00.000","date2":"","method":"before"})"));

    ValueFilterDate readBack(m_wildcards, "AlarmTime", Constants::This, false);
    QVERIFY2(readBack.parse(payloadPath, payload), qPrintable(readBack.getError()));
    QVERIFY(readBack.isEqual(&filter));
    // The empty text must come back as a null date and must not count as a conversion failure,
    // unlike other text that does not fit the format.
    QVERIFY(readBack.getsSecondDate().isNull());
    QVERIFY(readBack.isValueMatch(date("2019.12.31 23:59:59.999")));
    QVERIFY(!readBack.isValueMatch(date("2020.01.01 00:00:00.000")));
}

// Such a payload can be parsed but not written: a first date alone still leaves the filter empty,
// as the method decides whether there is a comparison.
void tst_ValueFilterValues::dateWithoutMethodCannotBeWritten()
{
    ValueFilterDate filter(m_wildcards, "AlarmTime", Constants::This, false);
    QVERIFY(filter.parse(payloadPath, fromText(R"({"date1": "2020.01.01 00:00:00.000"})")));
    QVERIFY(filter.isEmpty());
    QCOMPARE(filter.getComparisonMethod(), ValueFilterDate::Undefined);

    // A refused write gives a null value and puts the reason in getError, with the path passed to
    // toJson and not the one used for parsing.
    QVERIFY(filter.toJson(QStringList { "<root>", "filters", "0" }).isNull());
    QCOMPARE(filter.getError(),
        QString("ValueFilterDate: attempt to write empty "
                "filter for <root>.filters.0"));
}

// A number outside the known methods must leave the filter as it was, with the method and its rule
// still in place.
void tst_ValueFilterValues::dateUnknownMethodNumberIsIgnored()
{
    ValueFilterDate filter(m_wildcards, "AlarmTime", Constants::This, false);
    filter.setFirstDate(date("2020.01.01 00:00:00.000"));
    filter.setComparisonMethod(ValueFilterDate::After);
    // Holding this pointer keeps the rule alive, so a newly made rule could not take its address
    // and pass the comparison below by chance.
    const QSharedPointer<FilterRule> rule = filter.getIncludeRules().value(0);
    QVERIFY(rule);

    filter.setComparisonMethod(4);
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Critical),
        QStringList("ValueFilterDate::setComparisonMethod(): unexpected method 4"));
    QCOMPARE(filter.getComparisonMethod(), ValueFilterDate::After);
    // Shared pointers compare by address, so this proves that the rule was neither rebuilt nor
    // replaced by an equal one.
    QCOMPARE(filter.getIncludeRules(), QList<QSharedPointer<FilterRule>> { rule });
    QCOMPARE(filter.toString(),
        QString("date for 'AlarmTime' of source this: method 2, firstDate "
                "2020.01.01 00:00:00.000, secondDate "));
}

// Equality covers what affects the comparison: the method, the first date, and the second date
// when the method is between.
void tst_ValueFilterValues::dateEquality()
{
    // Sets both dates whatever the method is, so that a test can give a before filter a second
    // date that it does not use. The returned pointer owns the filter.
    const auto make = [this](int method, const QString& first, const QString& second, bool matchCase = false) {
        auto filter = QSharedPointer<ValueFilterDate>::create(m_wildcards, "AlarmTime", Constants::This, matchCase);
        filter->setComparisonMethod(method);
        filter->setFirstDate(date(first));
        filter->setSecondDate(date(second));
        return filter;
    };
    const QString day1 = "2020.01.01 00:00:00.000";
    const QString day2 = "2020.01.02 00:00:00.000";
    const QString day3 = "2020.01.03 00:00:00.000";

    // Equal although the second dates and the case flag differ, since neither plays a part in
    // before. The temporary filters live until the end of the whole statement, so the raw pointer
    // from data() stays valid during the call.
    QVERIFY(make(ValueFilterDate::Before, day1, day2)->isEqual(make(ValueFilterDate::Before, day1, day3, true).data()));
    QVERIFY(!make(ValueFilterDate::Before, day1, day2)->isEqual(make(ValueFilterDate::After, day1, day2).data()));
    QVERIFY(!make(ValueFilterDate::Before, day1, day2)->isEqual(make(ValueFilterDate::Before, day2, day2).data()));
    QVERIFY(make(ValueFilterDate::Between, day1, day2)->isEqual(make(ValueFilterDate::Between, day1, day2).data()));
    // The same difference in the second date counts here, because between uses it as a limit.
    QVERIFY(!make(ValueFilterDate::Between, day1, day2)->isEqual(make(ValueFilterDate::Between, day1, day3).data()));
}

// The key of the payload names the type and its member holds the value. The rows show which
// conversions a match allows: an int filter of 5 accepts 5.0 and the text 5.
void tst_ValueFilterValues::singleValueMatch_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("expected");

    QTest::newRow("int, same int") << R"({"int": 5})" << QVariant(5) << true;
    QTest::newRow("int, double") << R"({"int": 5})" << QVariant(5.0) << true;
    QTest::newRow("int, text") << R"({"int": 5})" << QVariant("5") << true;
    QTest::newRow("int, other") << R"({"int": 5})" << QVariant(6) << false;
    // JSON has a single number type, so 4.5 is accepted under int and rounded to 5 before it is
    // compared.
    QTest::newRow("int rounded") << R"({"int": 4.5})" << QVariant(5) << true;
    QTest::newRow("double") << R"({"double": 0.25})" << QVariant(0.25) << true;
    QTest::newRow("text") << R"({"QString": "Pump"})" << QVariant("Pump") << true;
    // The filters in this table are built with the case flag off, and text that differs in case
    // still does not match.
    QTest::newRow("text, other case") << R"({"QString": "Pump"})" << QVariant("pump") << false;
    QTest::newRow("bool") << R"({"bool": true})" << QVariant(true) << true;
    QTest::newRow("bool, false") << R"({"bool": true})" << QVariant(false) << false;
}

void tst_ValueFilterValues::singleValueMatch()
{
    QFETCH(QString, payload);
    QFETCH(QVariant, value);
    QFETCH(bool, expected);

    ValueFilterSingleValue filter(m_wildcards, "Priority", Constants::This, false);
    QVERIFY2(filter.parse(payloadPath, fromText(payload)), qPrintable(filter.getError()));
    QCOMPARE(filter.isValueMatch(value), expected);
}

// The payload must be an object with exactly one member, of a known type name and a fitting JSON
// value. Errors name the path of the payload, without the type key.
void tst_ValueFilterValues::singleValueParseErrors_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QString>("error");

    QTest::newRow("two members") << R"({"int": 5, "double": 5})"
                                 << "expecting JSON object with 1 entry for "
                                    "<root>.payload, but found 2 entries";
    QTest::newRow("unknown type") << R"({"foo": 5})"
                                  << "unknown data type foo for <root>.payload";
    // Text is not converted while parsing, even though the text 5 does match an int filter as a
    // value.
    QTest::newRow("wrong JSON type") << R"({"int": "5"})"
                                     << "value for <root>.payload is not int";
    QTest::newRow("not an object") << "5"
                                   << "the value of <root>.payload is not object";
}

void tst_ValueFilterValues::singleValueParseErrors()
{
    QFETCH(QString, payload);
    QFETCH(QString, error);

    ValueFilterSingleValue filter(m_wildcards, "Priority", Constants::This, false);
    QVERIFY(!filter.parse(payloadPath, fromText(payload)));
    QCOMPARE(filter.getError(), error);
}

// Setting a value and writing it have different limits: the setter takes values that toJson later
// refuses, so its success does not mean that the filter can be saved.
void tst_ValueFilterValues::singleValueInvalid()
{
    ValueFilterSingleValue filter(m_wildcards, "Priority", Constants::Partner, false);
    QVERIFY(filter.setFilterValue(5));
    QCOMPARE(filter.toString(), QString("singleValue for 'Priority' of source partner: value '5'"));

    // An invalid QVariant clears the filter. It then lets through both a missing value and 7, but
    // has nothing to write.
    QVERIFY(filter.setFilterValue(QVariant()));
    QVERIFY(filter.isEmpty());
    QVERIFY(filter.isValueMatch(QVariant()));
    QVERIFY(filter.isValueMatch(7));
    QVERIFY(filter.toJson(QStringList("<root>")).isNull());
    QCOMPARE(filter.getError(),
        QString("ValueFilterSingleValue: attempt to write invalid value to "
                "JSON for <root>"));

    // A date is a valid QVariant, so the setter takes it. The write fails because JSON output has
    // no form for this type.
    QVERIFY(filter.setFilterValue(QDate(2020, 1, 1)));
    QVERIFY(filter.toJson(QStringList("<root>")).isNull());
    QCOMPARE(filter.getError(),
        QString("writing to json value of QVariant's type QDate is not "
                "supoported, error at <root>"));
}

// Each row gives a filter text, the number of include and exclude rules it makes, and the exact
// texts for accepted and rejected parts. Parts are separated by commas, and a leading ! puts a
// rule among the excludes.
void tst_ValueFilterValues::numberRules_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("includeRules");
    QTest::addColumn<int>("excludeRules");
    QTest::addColumn<QStringList>("descriptions");
    QTest::addColumn<QStringList>("errors");

    // The %1 is replaced by the rejected part as it stands after blanks are removed.
    const QString noMatch = "Expression does not match pattern '[!] [<|>] "
                            "<number>' or '[!] <number> - <number>'. [%1]";

    QTest::newRow("equal") << "5" << 1 << 0 << QStringList("Values equal to 5") << QStringList();
    // Stored as an exclude rule for less than 3, not as an include rule for 3 and more. The
    // description puts the negation into words.
    QTest::newRow("not less") << "!<3" << 0 << 1 << QStringList("Values not less than 3") << QStringList();
    QTest::newRow("more, decimal") << ">2.5" << 1 << 0 << QStringList("Values more than 2.5") << QStringList();
    // The description keeps the order as typed, while the range itself still works: numberMatch
    // expects 1 to match the same text.
    QTest::newRow("range backwards") << "5-1" << 1 << 0 << QStringList("Values in range 5 to 1") << QStringList();
    // The minus sign has two roles here: the first and third belong to the numbers -5 and -1, the
    // second separates them.
    QTest::newRow("negative range, negated")
        << "!-5--1" << 0 << 1 << QStringList("Values not in range -5 to -1") << QStringList();
    QTest::newRow("blanks removed") << "1 - 5, < 10, ! 3" << 2 << 1
                                    << QStringList { "Values in range 1 to 5", "Values less than 10",
                                           "Values not equal to 3" }
                                    << QStringList();
    QTest::newRow("empty parts skipped") << "1,,2," << 2 << 0
                                         << QStringList { "Values equal to 1", "Values equal to 2" } << QStringList();
    QTest::newRow("commas only") << ",,," << 0 << 0 << QStringList() << QStringList();
    QTest::newRow("empty text") << "" << 0 << 0 << QStringList() << QStringList();

    // A range has two ends, so < or > in front of it has no meaning and the part is rejected with
    // its own message.
    QTest::newRow("operator on range") << ">1-5" << 0 << 0 << QStringList()
                                       << QStringList("Cannot apply operator to range. [>1-5]");
    QTest::newRow("not a number") << "abc" << 0 << 0 << QStringList() << QStringList(noMatch.arg("abc"));
    // The pattern lets through a run of digits and points, and the conversion to a number then
    // fails. Hence the message differs from the one for abc, which does not fit the pattern at
    // all.
    QTest::newRow("two decimal points") << "1.2.3" << 0 << 0 << QStringList()
                                        << QStringList("Could not parse '1.2.3' as number. [1.2.3]");
    QTest::newRow("bad second number") << "1-2..5" << 0 << 0 << QStringList()
                                       << QStringList("Could not parse '2..5' as number. [1-2..5]");
    QTest::newRow("equal sign") << "=5" << 0 << 0 << QStringList() << QStringList(noMatch.arg("=5"));
    QTest::newRow("greater or equal") << ">=5" << 0 << 0 << QStringList() << QStringList(noMatch.arg(">=5"));
    // A part holding just a blank is not skipped like the empty one in "1,,2,". It is reported
    // with empty brackets, while 1 and 2 still become rules.
    QTest::newRow("blank part") << "1, ,2" << 2 << 0 << QStringList { "Values equal to 1", "Values equal to 2" }
                                << QStringList(noMatch.arg(""));
    // One bad part does not discard the others, so a filter can report an error and hold working
    // rules at the same time.
    QTest::newRow("good rules stay") << "5, abc, !<3" << 1 << 1
                                     << QStringList { "Values equal to 5", "Values not less than 3" }
                                     << QStringList(noMatch.arg("abc"));
}

// Uses the probe to compare the description and error lists, which cannot be reached through the
// filter itself.
void tst_ValueFilterValues::numberRules()
{
    QFETCH(QString, text);
    QFETCH(int, includeRules);
    QFETCH(int, excludeRules);
    QFETCH(QStringList, descriptions);
    QFETCH(QStringList, errors);

    NumbersProbe filter(m_wildcards, "Priority", Constants::This, false);
    // The setter returns true exactly when no part was rejected. Text that gives no rules, such as
    // ",,,", therefore counts as success.
    QCOMPARE(filter.setFilterText(text), errors.isEmpty());
    QCOMPARE(filter.getIncludeRules().size(), includeRules);
    QCOMPARE(filter.getExcludeRules().size(), excludeRules);
    QCOMPARE(filter.descriptions(), descriptions);
    QCOMPARE(filter.errors(), errors);
    // The text is kept as typed, blanks and rejected parts included, even when the setter returned
    // false.
    QCOMPARE(filter.getFilterText(), text);
}

// A value matches when at least one include rule accepts it, or there are none, and no exclude
// rule catches it.
void tst_ValueFilterValues::numberMatch_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("expected");

    QTest::newRow("5, <10: 5") << "5, <10" << QVariant(5) << true;
    // 7 is not equal to 5 but is less than 10, and one fitting include rule is enough. 12 fits
    // neither and is turned down.
    QTest::newRow("5, <10: 7") << "5, <10" << QVariant(7) << true;
    QTest::newRow("5, <10: 12") << "5, <10" << QVariant(12) << false;
    // With no include rule at all, everything that is not excluded passes, so 4 matches. In the
    // next row 5.0 counts as equal to 5 and is excluded.
    QTest::newRow("!5: 4") << "!5" << QVariant(4) << true;
    QTest::newRow("!5: 5") << "!5" << QVariant(5.0) << false;
    QTest::newRow("1-5, !3: 1") << "1-5, !3" << QVariant(1) << true;
    QTest::newRow("1-5, !3: 2") << "1-5, !3" << QVariant(2) << true;
    // 3 lies within 1 to 5, but the exclude rule wins over the include rule. The neighbours 2 and
    // 4 still pass.
    QTest::newRow("1-5, !3: 3") << "1-5, !3" << QVariant(3) << false;
    QTest::newRow("1-5, !3: 4") << "1-5, !3" << QVariant(4) << true;
    QTest::newRow("1-5, !3: 5") << "1-5, !3" << QVariant(5) << true;
    QTest::newRow("1-5, !3: 6") << "1-5, !3" << QVariant(6) << false;
    QTest::newRow("range backwards") << "5-1" << QVariant(1) << true;
    QTest::newRow("negative range excluded") << "!-5--1" << QVariant(-3) << false;
    QTest::newRow("negative range, outside") << "!-5--1" << QVariant(0) << true;
    QTest::newRow("text value") << "<13" << QVariant("12.5") << true;
    QTest::newRow("range, text abc") << "1-5" << QVariant("abc") << false;
    // Commas alone make no rules, so there is no limit and even text that is not a number passes.
    QTest::newRow("commas only") << ",,," << QVariant("anything") << true;
}

void tst_ValueFilterValues::numberMatch()
{
    QFETCH(QString, text);
    QFETCH(QVariant, value);
    QFETCH(bool, expected);

    ValueFilterNumbers filter(m_wildcards, "Priority", Constants::This, false);
    QVERIFY2(filter.parse(payloadPath, QJsonValue(text)), qPrintable(filter.getError()));
    QCOMPARE(filter.isValueMatch(value), expected);
}

// Takes one filter through several parses in a row. The order matters, as each check relies on the
// state left by the parse before it.
void tst_ValueFilterValues::numberParseAndWrite()
{
    ValueFilterNumbers filter(m_wildcards, "Priority", Constants::Went, false);
    QVERIFY(!filter.parse(payloadPath, QJsonValue("1, abc, >1-5")));
    // The messages of all rejected parts are joined in text order by a line break and a blank,
    // after the path and the full filter text.
    QCOMPARE(filter.getError(),
        QString("invalid rules for <root>.payload [1, abc, >1-5]: "
                "Expression does not match pattern '[!] [<|>] "
                "<number>' or '[!] <number> - <number>'. [abc]\n Cannot "
                "apply operator to range. [>1-5]"));
    // The rule for 1 works although parse returned false, but toJson refuses to write while any
    // part is invalid. Its error repeats the messages with the path given to toJson.
    QVERIFY(filter.isValueMatch(1));
    QVERIFY(filter.toJson(QStringList("<root>")).isNull());
    QCOMPARE(filter.getError(),
        QString("invalid rules for <root> [1, abc, >1-5]: Expression does "
                "not match pattern '[!] [<|>] "
                "<number>' or '[!] <number> - <number>'. [abc]\n Cannot "
                "apply operator to range. [>1-5]"));

    QVERIFY(!filter.parse(payloadPath, QJsonValue(5)));
    QCOMPARE(filter.getError(), QString("the value of <root>.payload is not string"));

    // Empty text parses without error and clears the earlier faults, so the refusal to write now
    // has another reason: there is no text to store.
    QVERIFY(filter.parse(payloadPath, QJsonValue("")));
    QVERIFY(filter.toJson(QStringList("<root>")).isNull());
    QCOMPARE(filter.getError(), QString("internal: attempt to write empty ValueFilterNumbers for <root>"));

    // Makes no rules either, yet it can be written. Whether the filter is empty is judged by its
    // text, not by the number of rules.
    QVERIFY(filter.parse(payloadPath, QJsonValue(",,,")));
    QCOMPARE(toText(filter.toJson(QStringList("<root>"))),
        QString(R"({"filter":{"numbers":",,,","source":"went","valueId":"Priority"}})"));
    QCOMPARE(filter.toString(), QString("numbers for 'Priority' of source went: filter text ',,,'"));
}

// Equality compares the filter text and not its meaning: "1-5" and "1 - 5" are unequal although
// they accept the same values.
void tst_ValueFilterValues::numberEquality()
{
    const auto make = [this](const QString& text) {
        auto filter = QSharedPointer<ValueFilterNumbers>::create(m_wildcards, "Priority", Constants::This, false);
        filter->setFilterText(text);
        return filter;
    };
    const auto spaced = make("1 - 5");
    QVERIFY(make("1-5")->isEqual(make("1-5").data()));
    QVERIFY(!make("1-5")->isEqual(spaced.data()));
    // Runs from 0 to 6 to cover the range, both its ends and one value beyond each end.
    for (int value = 0; value <= 6; ++value) {
        QCOMPARE(make("1-5")->isValueMatch(value), spaced->isValueMatch(value));
    }
}

// Provides main with a QCoreApplication, so the tests need no display. The moc output has to be
// included below because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(tst_ValueFilterValues)
#include "tst_ValueFilterValues.moc"
