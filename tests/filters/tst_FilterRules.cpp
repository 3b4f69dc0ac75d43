/*
 * Checks single filter rules: which values a rule matches, when it refuses a value with a message,
 * and how it describes itself as text. The data functions create the rules and hand them over as
 * pointers to the FilterRule base, so one short test body serves strings, patterns, comparisons
 * and ranges alike. All rules log to the same m_log, which is emptied before each row, so a
 * message found there belongs to the row just run.
 */
#include "FilterRuleComparable.h"
#include "FilterRulePattern.h"
#include "FilterRuleRange.h"
#include "FilterRuleString.h"
#include "TestLog.h"

#include <QPoint>
#include <QtTest>

#include <cmath>

using RulePointer = QSharedPointer<FilterRule>;
// Lets the pointer be stored in a QVariant, which is how addColumn and QFETCH carry it. It has to
// stand at global scope and before the first use as a column type.
Q_DECLARE_METATYPE(RulePointer)

namespace {

// A fixed time instead of the current one, because toString_data() expects it written out.
const QDateTime noon(QDate(2020, 1, 1), QTime(12, 0));

} // namespace

class tst_FilterRules : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every data row, not just once per test function. Without it a
    // message from one row would make the checks of later rows fail.
    void init() { m_log.clear(); }

    void match_data();
    void match();
    void rangeRefusesUnconvertibleType_data();
    void rangeRefusesUnconvertibleType();
    void toString_data();
    void toString();

private:
    // Must be a member: the rules are created in the data functions but run later, in the test
    // functions, and still write to this log then.
    TestLog m_log;
};

void tst_FilterRules::match_data()
{
    QTest::addColumn<RulePointer>("rule");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("expected");

    // The two flags are easily confused: first whether a part of the text is enough, then whether
    // case matters.
    const auto string = [this](const QString& text, bool isSubString, bool caseSensitive) {
        return RulePointer(new FilterRuleString(&m_log, text, isSubString, caseSensitive));
    };
    QTest::newRow("string whole, other case") << string("Pump", false, false) << QVariant("pump") << true;
    QTest::newRow("string whole, longer text") << string("Pump", false, false) << QVariant("pump 1") << false;
    QTest::newRow("string whole, case-sensitive") << string("Pump", false, true) << QVariant("pump") << false;
    QTest::newRow("string part") << string("mp 1", true, false) << QVariant("PUMP 12") << true;
    QTest::newRow("string part, case-sensitive") << string("mp 1", true, true) << QVariant("PUMP 12") << false;
    // The value is compared by its text form, so the number 12 equals "12".
    QTest::newRow("string of a number") << string("12", false, true) << QVariant(12) << true;
    // An invalid QVariant converts to an empty string and therefore equals the empty text.
    QTest::newRow("empty string, invalid value") << string("", false, true) << QVariant() << true;

    const auto pattern = [this](const QString& text, QRegExp::PatternSyntax syntax, Qt::CaseSensitivity cs) {
        return RulePointer(new FilterRulePattern(&m_log, QRegExp(text, cs, syntax)));
    };
    // A pattern has to cover the whole text. "p*" would find "pump" inside "a pump", but the
    // leading "a " is left over; likewise "[0-9]+" fails on "123a" because of the last letter.
    QTest::newRow("wildcard anchored at start")
        << pattern("p*", QRegExp::Wildcard, Qt::CaseInsensitive) << QVariant("a pump") << false;
    QTest::newRow("wildcard") << pattern("p*", QRegExp::Wildcard, Qt::CaseInsensitive) << QVariant("Pump") << true;
    QTest::newRow("regexp anchored at end")
        << pattern("[0-9]+", QRegExp::RegExp, Qt::CaseSensitive) << QVariant("123a") << false;
    QTest::newRow("regexp of a number") << pattern("[0-9]+", QRegExp::RegExp, Qt::CaseSensitive) << QVariant(123)
                                        << true;

    const auto number = [this](FilterRule::ComparisonMethod method, double limit) {
        return RulePointer(new FilterRuleComparable<double>(&m_log, limit, method));
    };
    QTest::newRow("double less") << number(FilterRule::Less, 5) << QVariant(4.5) << true;
    // The limit itself is outside for Less, and 5 is not less than 5.
    QTest::newRow("double less, equal value") << number(FilterRule::Less, 5) << QVariant(5) << false;
    // Shows that the text is converted first: compared as strings, "12.5" would come before "5".
    QTest::newRow("double greater, text") << number(FilterRule::Greater, 5) << QVariant("12.5") << true;
    QTest::newRow("double equal, int") << number(FilterRule::Equal, 5) << QVariant(5) << true;
    // Comparisons never refuse a value: what does not convert counts as 0.0.
    QTest::newRow("double less, text abc") << number(FilterRule::Less, 5) << QVariant("abc") << true;
    QTest::newRow("double equal 0, invalid") << number(FilterRule::Equal, 0) << QVariant() << true;
    // NaN equals nothing, not even itself, so a rule with this limit cannot match.
    QTest::newRow("double equal, NaN") << number(FilterRule::Equal, std::nan("")) << QVariant(std::nan("")) << false;
    // 7 is none of the three methods. Such a rule must match nothing, even where value and limit
    // are equal.
    QTest::newRow("double, unknown method")
        << number(static_cast<FilterRule::ComparisonMethod>(7), 5) << QVariant(5) << false;

    const auto date = [this](FilterRule::ComparisonMethod method) {
        return RulePointer(new FilterRuleComparable<QDateTime>(&m_log, noon, method));
    };
    // One millisecond is enough to tell two dates apart, in either direction.
    QTest::newRow("date less") << date(FilterRule::Less) << QVariant(noon.addMSecs(-1)) << true;
    QTest::newRow("date less, same time") << date(FilterRule::Less) << QVariant(noon) << false;
    QTest::newRow("date greater") << date(FilterRule::Greater) << QVariant(noon.addMSecs(1)) << true;
    QTest::newRow("date equal") << date(FilterRule::Equal) << QVariant(noon) << true;
    // The ISO text carries no milliseconds. It still gives the same moment, because noon has none.
    QTest::newRow("date equal, ISO text") << date(FilterRule::Equal) << QVariant(noon.toString(Qt::ISODate)) << true;

    const auto variant = [this](FilterRule::ComparisonMethod method, const QVariant& limit) {
        return RulePointer(new FilterRuleComparable<QVariant>(&m_log, limit, method));
    };
    // Comparing as QVariant converts between types, so the int 5 equals both 5.0 and the text "5".
    QTest::newRow("variant equal, int and double") << variant(FilterRule::Equal, 5) << QVariant(5.0) << true;
    QTest::newRow("variant equal, int and text") << variant(FilterRule::Equal, 5) << QVariant("5") << true;
    QTest::newRow("variant equal, other value") << variant(FilterRule::Equal, 5) << QVariant(6) << false;
    QTest::newRow("variant equal, wrapped variant")
        << variant(FilterRule::Equal, 5) << QVariant::fromValue(QVariant(5)) << true;
    QTest::newRow("variant less") << variant(FilterRule::Less, 5) << QVariant(4) << true;
    QTest::newRow("variant greater") << variant(FilterRule::Greater, 5) << QVariant(4) << false;
    QTest::newRow("variant equal, bool") << variant(FilterRule::Equal, true) << QVariant(true) << true;

    // Both bounds belong to the range, as the first two rows show with 1 and 5.
    const auto range
        = [this](double min, double max) { return RulePointer(new FilterRuleRange<double>(&m_log, min, max)); };
    QTest::newRow("range lower bound") << range(1, 5) << QVariant(1) << true;
    QTest::newRow("range upper bound") << range(1, 5) << QVariant(5.0) << true;
    QTest::newRow("range text") << range(1, 5) << QVariant("3") << true;
    QTest::newRow("range above") << range(1, 5) << QVariant(5.001) << false;
    QTest::newRow("range, text abc counts as 0") << range(1, 5) << QVariant("abc") << false;
    QTest::newRow("range with 0, text abc") << range(-1, 1) << QVariant("abc") << true;
    // Here range and comparison part ways. The text "abc" counts as 0 and lies in -1 to 1, but an
    // invalid value is rejected, where the comparison rule above took it for 0.
    QTest::newRow("range, invalid value") << range(-1, 1) << QVariant() << false;
    // Every order comparison with NaN is false, so a check for "not below min and not above max"
    // would let it through. The text "nan" in the next row must not slip in either.
    QTest::newRow("range, NaN") << range(1, 5) << QVariant(std::nan("")) << false;
    QTest::newRow("range, text nan") << range(1, 5) << QVariant("nan") << false;

    const auto dateRange = [this](const QDateTime& min, const QDateTime& max) {
        return RulePointer(new FilterRuleRange<QDateTime>(&m_log, min, max));
    };
    QTest::newRow("date range, both ends") << dateRange(noon, noon.addDays(1)) << QVariant(noon.addDays(1)) << true;
    QTest::newRow("date range, before") << dateRange(noon, noon.addDays(1)) << QVariant(noon.addMSecs(-1)) << false;
    // The caller orders the bounds; a range given backwards matches nothing.
    QTest::newRow("date range not reordered")
        << dateRange(noon.addDays(1), noon) << QVariant(noon.addSecs(60)) << false;
}

void tst_FilterRules::match()
{
    QFETCH(RulePointer, rule);
    QFETCH(QVariant, value);
    QFETCH(bool, expected);

    // The rule was built for this row by the data function; the call goes through the base class,
    // whichever rule type it is.
    QCOMPARE(rule->isMatch(value), expected);
    // Only a range refuses a value with a message, and none of these is refused that way.
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Critical), QStringList());
}

void tst_FilterRules::rangeRefusesUnconvertibleType_data()
{
    QTest::addColumn<RulePointer>("rule");
    QTest::addColumn<QVariant>("value");

    // What counts is the type, not the content: a point has no conversion to double at all, while
    // a text such as "abc" has one and merely yields 0.
    QTest::newRow("double range, point") << RulePointer(new FilterRuleRange<double>(&m_log, -10, 10))
                                         << QVariant(QPoint(1, 1));
    QTest::newRow("date range, double") << RulePointer(new FilterRuleRange<QDateTime>(&m_log, QDateTime(), noon))
                                        << QVariant(1.0);
}

void tst_FilterRules::rangeRefusesUnconvertibleType()
{
    QFETCH(RulePointer, rule);
    QFETCH(QVariant, value);

    QVERIFY(!rule->isMatch(value));
    // Expects exactly one message, so the refusal is neither silent nor reported twice.
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Critical),
        QStringList("Could not cast comparable type for FilterRuleRange"));
}

void tst_FilterRules::toString_data()
{
    QTest::addColumn<RulePointer>("rule");
    QTest::addColumn<QString>("expected");

    // The text contains "%1" on purpose. Filling in the parts one after another would replace it
    // with the next argument.
    QTest::newRow("string") << RulePointer(new FilterRuleString(&m_log, "%1 pump", true, true))
                            << "FilterRuleString: subString '%1 pump' isSubString 1 caseSensitive 1";
    // Enums appear as their numbers: WildcardUnix as 4 and CaseInsensitive as 0. Comparison
    // methods do the same below, with Less 0, Greater 1 and Equal 2.
    QTest::newRow("pattern") << RulePointer(
        new FilterRulePattern(&m_log, QRegExp("p*", Qt::CaseInsensitive, QRegExp::WildcardUnix)))
                             << "FilterRulePattern: pattern 'p*' syntax 4 caseSensitivity 0";
    // Doubles are shown with six significant digits, so 1/3 becomes 0.333333, and 2e7 in the range
    // row, having more digits than that, switches to 2e+07.
    QTest::newRow("comparable double") << RulePointer(new FilterRuleComparable<double>(&m_log, 1.0 / 3,
        FilterRule::Greater)) << "FilterRuleComparable: comparisonMethod 1 valueLimit 0.333333";
    QTest::newRow("comparable date") << RulePointer(new FilterRuleComparable<QDateTime>(&m_log, noon, FilterRule::Less))
                                     << "FilterRuleComparable: comparisonMethod 0 valueLimit 2020.01.01 "
                                        "12:00:00.000";
    QTest::newRow("comparable variant") << RulePointer(new FilterRuleComparable<QVariant>(&m_log, QVariant(true),
        FilterRule::Equal)) << "FilterRuleComparable: comparisonMethod 2 valueLimit true";
    QTest::newRow("range") << RulePointer(new FilterRuleRange<double>(&m_log, -1.5, 2e7))
                           << "FilterRuleRange: min -1.5 max 2e+07";
}

void tst_FilterRules::toString()
{
    QFETCH(RulePointer, rule);
    QFETCH(QString, expected);

    QCOMPARE(rule->toString(), expected);
}

// As the rules need no GUI, a core application is enough, and the .moc include makes the
// meta-object code of the class above part of this file.
QTEST_GUILESS_MAIN(tst_FilterRules)
#include "tst_FilterRules.moc"
