/*
 * Tests how filter elements in JSON become filter objects and come back out, with most of the
 * weight on the fixed filter and the multi fixed filter that groups several of them. JSON text
 * built by small helpers goes through readElement(), or straight into parse() where a failure is
 * expected, and the result is then matched, compared, printed or written again. Table functions
 * ending in _data supply the rows for the test function of the same name. The tests share one log
 * and one wildcard configuration, and the log has to be emptied before each row because some tests
 * compare its entire content for a severity.
 */
#include "TestJson.h"
#include "TestLog.h"
#include "ValueFilterDate.h"
#include "ValueFilterFixed.h"
#include "ValueFilterFixedMulti.h"
#include "ValueFilterStringPattern.h"
#include "WildcardConfig.h"

#include <QJsonObject>
#include <QtTest>

namespace {

using TestJson::fromText;
using TestJson::toText;

// Serves as the start of the path in error texts: readElement() appends the element key, and the
// path segments show up joined by dots, as in <root>.fixedFilter.
const QStringList rootPath { "<root>" };

// The text goes into the JSON string as it is, so a quote or backslash in it must already be
// escaped for JSON. The three values are replaced in one arg() call, which keeps a percent sign
// inside one value from being taken for the next placeholder.
QString pattern(const QString& valueId, const QString& text, const QString& source = "this")
{
    return QStringLiteral(R"({"pattern": "%1", "source": "%2", "valueId": "%3"})").arg(text, source, valueId);
}

// The definition is inserted without quotes because it is itself a JSON object, usually the result
// of pattern(), while kind is inserted as a string.
QString fixed(const QString& kind, const QString& definition, bool include = true)
{
    return QStringLiteral(R"({"fixedFilter": {"filter": %1, "include": %2, "kind": "%3"}})")
        .arg(definition, include ? "true" : "false", kind);
}

} // namespace

// Qt Test runs the private slots on a single object, so members keep their state from one test
// function to the next unless init() resets them.
class tst_ValueFilterElements : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and again before each data row. Without it, messages of an
    // earlier row would turn up in the comparisons of a later one.
    void init() { m_log.clear(); }

    void definitionErrors_data();
    void definitionErrors();
    void elementErrors_data();
    void elementErrors();
    void definitionAccepted_data();
    void definitionAccepted();
    void roundTrip_data();
    void roundTrip();
    void writeFailures();

    void fixedMatch_data();
    void fixedMatch();
    void fixedWithoutFilter();
    void fixedEquality();
    void multiMatch_data();
    void multiMatch();
    void multiEqualityAndCompatibility_data();
    void multiEqualityAndCompatibility();
    void matchCaseIsPassedOn();
    void multiCopyHasOwnMembers();
    void texts();

private:
    // Reads an element the way a rule set does: a "filter" element is read through a fixed filter around it.
    QSharedPointer<ValueFilter> readElement(const QJsonValue& element, QString& error);
    QSharedPointer<ValueFilterFixed> readFixed(const QString& element);
    QSharedPointer<ValueFilterFixedMulti> readMulti(const QString& members);

    // Has to stay declared before m_wildcards: members are constructed in declaration order, and
    // the configuration gets the address of this log in its initializer.
    TestLog m_log;
    // No configuration is parsed into it, so the expectations here rest on its defaults, under
    // which 'pump*' matches 'pump 1' and a lone '*' counts as no pattern.
    WildcardConfig m_wildcards { &m_log };
};

// Picks the parser by the first key of the element. On failure it returns a null pointer and fills
// error; on success error is left as it was. The element must be an object with at least one
// member, since the first key is read without checking for the end. A key other than 'filter' and
// 'fixedFilter' is handed to the multi fixed filter.
QSharedPointer<ValueFilter> tst_ValueFilterElements::readElement(const QJsonValue& element, QString& error)
{
    const QJsonObject object = element.toObject();
    const QString key = object.begin().key();
    const QStringList path = QStringList(rootPath) << key;
    if (key == "filter") {
        ValueFilterFixed wrapper(m_wildcards, false);
        // Only the 'filter' member is passed on. Kind and include may be missing for the fixed
        // filter, so the wrapper needs no made-up values for them.
        QJsonObject wrapped { { "filter", object.value(key) } };
        if (!wrapper.parse(path, wrapped)) {
            error = wrapper.getError();
            return QSharedPointer<ValueFilter>();
        }
        // The wrapper dies at the end of this block; the inner filter lives on because the
        // returned shared pointer holds it.
        return wrapper.getFilter();
    }
    QSharedPointer<ValueFilter> filter;
    if (key == "fixedFilter") {
        filter = QSharedPointer<ValueFilterFixed>::create(m_wildcards, false);
    } else {
        filter = QSharedPointer<ValueFilterFixedMulti>::create(m_wildcards, false);
    }
    if (!filter->parse(path, object.value(key))) {
        error = filter->getError();
        return QSharedPointer<ValueFilter>();
    }
    return filter;
}

// Ends the whole run on a bad element, because QVERIFY contains a plain return and cannot be used
// in a function that returns a value. The cast also yields null when the element is of another
// filter type, and then the message carries no reason since error is still empty.
QSharedPointer<ValueFilterFixed> tst_ValueFilterElements::readFixed(const QString& element)
{
    QString error;
    const auto filter = readElement(fromText(element), error).dynamicCast<ValueFilterFixed>();
    if (!filter) {
        qFatal("bad fixed filter in test: %s", qPrintable(error));
    }
    return filter;
}

// Takes the members as a comma-separated list without brackets. An empty string becomes an empty
// array, which is a valid filter without members, and multiMatch() relies on that.
QSharedPointer<ValueFilterFixedMulti> tst_ValueFilterElements::readMulti(const QString& members)
{
    QString error;
    const auto filter = readElement(fromText(QStringLiteral(R"({"fixedMultiFilter": [%1]})").arg(members)), error)
                            .dynamicCast<ValueFilterFixedMulti>();
    if (!filter) {
        qFatal("bad multi fixed filter in test: %s", qPrintable(error));
    }
    return filter;
}

// Rows for definitions that must be refused. The last column tells a structural error from a rule
// that was well formed but could not be built: it is true just for the broken regular expression.
void tst_ValueFilterElements::definitionErrors_data()
{
    QTest::addColumn<QString>("definition");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("validationFailed");

    // The test parses at <root>.fixedFilter, and the fixed filter adds its own 'filter' segment
    // before it reads the definition.
    const QString at = "<root>.fixedFilter.filter";
    QTest::newRow("no valueId") << R"({"pattern": "p*", "source": "this"})"
                                << "key 'valueId' is missing for " + at << false;
    QTest::newRow("valueId not text") << R"({"pattern": "p*", "valueId": 5})"
                                      << "the value of 'valueId' is not a string for " + at << false;
    QTest::newRow("empty valueId") << R"({"pattern": "p*", "valueId": ""})"
                                   << "empty value of 'valueId' for " + at << false;
    QTest::newRow("source with capital") << R"({"pattern": "p*", "source": "Came", "valueId": "Text"})"
                                         << "unexpected source name 'Came' for " + at << false;
    QTest::newRow("empty source") << R"({"pattern": "p*", "source": "", "valueId": "Text"})"
                                  << "empty value of 'source' for " + at << false;
    QTest::newRow("source not text") << R"({"pattern": "p*", "source": 2, "valueId": "Text"})"
                                     << "the value of 'source' is not a string for " + at << false;
    // A definition has a valueId, one member named after the filter type and an optional source,
    // hence two or three members. This row has two type members, which makes four.
    QTest::newRow("four members") << R"({"numbers": "1", "pattern": "p*", "source": "this", "valueId": "Text"})"
                                  << "JSON object with filter definition must contain 2 or 3 values, but "
                                     "it contain 4 for "
            + at << false;
    QTest::newRow("valueId alone") << R"({"valueId": "Text"})"
                                   << "JSON object with filter definition must "
                                      "contain 2 or 3 values, but it contain "
                                      "1 for "
            + at << false;
    // Passes the count check with two members, but both are known keys, so nothing is left that
    // could name the type.
    QTest::newRow("no type member") << R"({"source": "this", "valueId": "Text"})"
                                    << "filter type name is not found in " + at << false;
    // QJsonObject keeps its keys sorted, so 'other' is met before 'pattern' and is taken as a
    // failed type name. A stray key that sorts after the type gets a different outcome, see
    // definitionAccepted_data().
    QTest::newRow("member before the type")
        << R"({"other": 1, "pattern": "p*", "valueId": "Text"})"
        << "unexpected key 'other' while expecting filter type name for " + at << false;
    QTest::newRow("misspelt type") << R"({"patern": "p*", "valueId": "Text"})"
                                   << "unexpected key 'patern' while expecting filter type name for " + at << false;
    QTest::newRow("payload of wrong type") << R"({"pattern": 5, "valueId": "Text"})"
                                           << "the value of " + at + ".pattern is not string" << false;
    // The payload has the right JSON type and still fails: it holds nothing but separators, so no
    // rule comes out of it.
    QTest::newRow("payload without rules") << R"({"numbers": ",,,", "valueId": "Priority"})"
                                           << "parsed filter 'numbers' is empty for " + at << false;
    QTest::newRow("invalid expression") << R"({"textRules": [{"method": "regex", "text": "("}], "valueId": "Text"})"
                                        << "error Regexp pattern invalid '(' for " + at + ".textRules.0" << true;
    QTest::newRow("definition not an object") << "5"
                                              << "the value of " + at + " is not object" << false;
}

// Besides the message and the flag, this checks that a failed parse leaves no half-built inner
// filter behind.
void tst_ValueFilterElements::definitionErrors()
{
    QFETCH(QString, definition);
    QFETCH(QString, error);
    QFETCH(bool, validationFailed);

    ValueFilterFixed filter(m_wildcards, false);
    const QJsonValue value = fromText(QStringLiteral(R"({"filter": %1, "kind": "k"})").arg(definition));
    QVERIFY(!filter.parse(QStringList { "<root>", "fixedFilter" }, value));
    QCOMPARE(filter.getError(), error);
    QCOMPARE(filter.isValidationFailed(), validationFailed);
    QVERIFY(filter.getFilter().isNull());
}

// Rows for arrays the multi fixed filter must refuse. There are two stages with different
// messages: an element that cannot be parsed is reported with the 'error parsing filter' prefix
// and its index, while one that parses but does not fit is reported by the step that adds it.
void tst_ValueFilterElements::elementErrors_data()
{
    QTest::addColumn<QString>("members");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("validationFailed");

    const QString at = "<root>.fixedMultiFilter";
    const QString parsing = "error parsing filter #%1 at " + at + ": ";
    // A valid first member, put in front of a bad one so that the reported index is 1 and not 0.
    const QString good = fixed("a", pattern("Text", "p*"));

    // The number of keys is checked first, so the empty 'fixedFilter' object next to the valid
    // filter is not what the error is about.
    QTest::newRow("two keys") << QStringLiteral(R"({"filter": %1, "fixedFilter": {}})").arg(pattern("Text", "p*"))
                              << parsing.arg(0)
            + "JSON object with filter element must contain 1 value, but it "
              "contain 2 for "
            + at << false;
    QTest::newRow("misspelt key") << good + R"(, {"fixedFiltre": {}})"
                                  << parsing.arg(1) + "unexpected key 'fixedFiltre' for filter element for " + at
                                  << false;
    QTest::newRow("element not an object") << "5" << parsing.arg(0) + "the value of " + at + " is not object" << false;
    QTest::newRow("empty kind") << R"({"fixedFilter": {"kind": ""}})"
                                << parsing.arg(0) + "empty kind of fixed filter at " + at + ".fixedFilter.kind"
                                << false;
    QTest::newRow("unknown key in fixed filter")
        << R"({"fixedFilter": {"kinds": "a"}})"
        << parsing.arg(0) + "Unexpected key kinds in " + at + ".fixedFilter, no writer/parser for such value found"
        << false;
    // A plain filter is a readable element, so parsing succeeds and the refusal comes from adding
    // it: members have to be fixed filters.
    QTest::newRow("plain filter") << QStringLiteral(R"({"filter": %1})").arg(pattern("Text", "p*"))
                                  << "error at " + at
            + ": unexpected filter type pattern of filter #0 to add, "
              "expecting fixed" << false;
    // Members must agree on the value id, and in the next row on the source. Both elements are
    // valid on their own, so the conflict shows only when the second one is added.
    QTest::newRow("other valueId") << good + ", " + fixed("b", pattern("Comment", "p*"))
                                   << "error at " + at
            + ": can't add filter #1 for valueID Text: already have "
              "filter for Comment" << false;
    QTest::newRow("other source") << good + ", " + fixed("b", pattern("Text", "p*", "went"))
                                  << "error at " + at + ": can't add filter #1 for source 0: already have filter for 3"
                                  << false;
    // The validation flag of the innermost rule has to travel up through the fixed filter to the
    // multi fixed filter, and the message gets a prefix that differs from the one for structural
    // errors.
    QTest::newRow("invalid member") << good + ", "
            + fixed("b", R"({"textRules": [{"method": "regex", "text": "("}], "valueId": "Text"})")
                                    << "invalid filter #1: error Regexp pattern invalid '(' for " + at
            + ".fixedFilter.filter.textRules.0"
                                    << true;
}

void tst_ValueFilterElements::elementErrors()
{
    QFETCH(QString, members);
    QFETCH(QString, error);
    QFETCH(bool, validationFailed);

    ValueFilterFixedMulti filter(m_wildcards, false);
    QVERIFY(!filter.parse(QStringList { "<root>", "fixedMultiFilter" }, fromText("[" + members + "]")));
    QCOMPARE(filter.getError(), error);
    QCOMPARE(filter.isValidationFailed(), validationFailed);
}

// Rows for definitions that must be read. The source column is an int because addColumn() needs a
// type known to the meta-object system, and the cast avoids registering the enum.
void tst_ValueFilterElements::definitionAccepted_data()
{
    QTest::addColumn<QString>("definition");
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<int>("source");

    QTest::newRow("no source means this") << R"({"numbers": "5", "valueId": "Priority"})"
                                          << "numbers" << int(Constants::This);
    QTest::newRow("went") << R"({"numbers": "5", "source": "went", "valueId": "Priority"})"
                          << "numbers" << int(Constants::Went);
    // The keys sort as date, valueId, zzz. The type is found at 'date' and the search stops there,
    // and three members are within the allowed count, so 'zzz' goes unnoticed.
    QTest::newRow("member after the type is not looked at")
        << R"({"date": {"date1": "2020.01.01 00:00:00.000", "method": "after"}, "valueId": "AlarmTime", "zzz": 1})"
        << "date" << int(Constants::This);
    QTest::newRow("single value") << R"({"singleValue": {"bool": true}, "source": "partner", "valueId": "Ackable"})"
                                  << "singleValue" << int(Constants::Partner);
    QTest::newRow("text rules") << R"({"source": "came", "textRules": [{}], "valueId": "Text"})"
                                << "textRules" << int(Constants::Came);
}

// readElement() takes the inner filter out of its wrapper, so the type name checked here is that
// of the payload and not 'fixedFilter'.
void tst_ValueFilterElements::definitionAccepted()
{
    QFETCH(QString, definition);
    QFETCH(QString, typeName);
    QFETCH(int, source);

    QString error;
    const auto filter = readElement(fromText(QStringLiteral(R"({"filter": %1})").arg(definition)), error);
    QVERIFY2(filter, qPrintable(error));
    QCOMPARE(filter->getJsonTypeName(), typeName);
    QCOMPARE(int(filter->getSource()), source);
}

// The written text is compared literally, so each row must be in the form the writer produces:
// keys sorted, no blanks between tokens, and optional members such as source, negate and include
// spelled out.
void tst_ValueFilterElements::roundTrip_data()
{
    QTest::addColumn<QString>("element");

    QTest::newRow("text rules")
        << R"({"filter":{"source":"came","textRules":[{"method":"wildcard","negate":false,)"
           R"("text":"p*"},{"method":"regex","negate":true,"text":"[0-9]+"}],"valueId":"Text"}})";
    // The doubled backslash is JSON escaping for a single one. The filter text is thus 'pump*;
    // valve\;1', and its escaped separator has to survive unchanged.
    QTest::newRow("pattern") << R"({"filter":{"pattern":"pump*; valve\\;1","source":"this","valueId":"Text"}})";
    // A date that is not set is written as an empty string rather than left out, and reading must
    // accept that empty string again.
    QTest::newRow("date before, second date never set")
        << R"({"filter":{"date":{"date1":"2020.01.01 00:00:00.000","date2":"","method":"before"},)"
           R"("source":"partner","valueId":"AlarmTime"}})";
    QTest::newRow("date after, no date set")
        << R"({"filter":{"date":{"date1":"","date2":"","method":"after"},"source":"this","valueId":"AlarmTime"}})";
    // The first date is later than the second on purpose of the row: March 2020 before January
    // 2020 in the text, and the pair must not be swapped on the way.
    QTest::newRow("date between")
        << R"({"filter":{"date":{"date1":"2020.03.01 12:30:00.250","date2":)"
           R"("2020.01.01 00:00:00.000","method":"between"},"source":"went","valueId":"AckTime"}})";
    QTest::newRow("single int") << R"({"filter":{"singleValue":{"int":5},"source":"this","valueId":"Priority"}})";
    QTest::newRow("single double")
        << R"({"filter":{"singleValue":{"double":2.5},"source":"this","valueId":"Priority"}})";
    QTest::newRow("single text") << R"({"filter":{"singleValue":{"QString":"Pump"},"source":"this","valueId":"Text"}})";
    QTest::newRow("single bool") << R"({"filter":{"singleValue":{"bool":false},"source":"this","valueId":"Ackable"}})";
    QTest::newRow("numbers") << R"({"filter":{"numbers":"1 - 5, !3","source":"this","valueId":"Priority"}})";
    QTest::newRow("fixed") << R"({"fixedFilter":{"filter":{"numbers":"<10","source":"this","valueId":"Priority"},)"
                              R"("include":false,"kind":"low"}})";
    QTest::newRow("multi fixed")
        << R"({"fixedMultiFilter":[{"fixedFilter":{"filter":{"numbers":"<10","source":"came","valueId":"Priority"},)"
           R"("include":true,"kind":"low"}},{"fixedFilter":{"filter":{"numbers":">9","source":"came",)"
           R"("valueId":"Priority"},"include":false,"kind":"high"}}]})";
    // An empty multi fixed filter can be written, as an empty array. A fixed filter without its
    // inner filter cannot, see fixedWithoutFilter().
    QTest::newRow("multi fixed without members") << R"({"fixedMultiFilter":[]})";
}

// Checks the text first and then the objects: the written value is read again and must equal the
// first filter. Equality is asked from both sides, since each filter runs its own comparison.
void tst_ValueFilterElements::roundTrip()
{
    QFETCH(QString, element);

    QString error;
    const auto filter = readElement(fromText(element), error);
    QVERIFY2(filter, qPrintable(error));
    const QJsonValue written = filter->toJson(rootPath);
    QCOMPARE(toText(written), element);

    const auto readBack = readElement(written, error);
    QVERIFY2(readBack, qPrintable(error));
    QVERIFY(readBack->isEqual(filter.data()));
    QVERIFY(filter->isEqual(readBack.data()));
}

// Follows a write failure upwards. The pattern filter cannot be written, so the fixed filter
// returns null and logs the reason, and the multi fixed filter around it returns null and logs a
// line of its own.
void tst_ValueFilterElements::writeFailures()
{
    auto unwritable = QSharedPointer<ValueFilterStringPattern>::create(m_wildcards, "Text", Constants::This, false);
    // A lone '*' yields no pattern, so this call reports failure. The filter object stays usable
    // and setFilter() takes it, which is what lets the error surface only on writing.
    unwritable->setFilterText("*");
    auto fixedFilter = QSharedPointer<ValueFilterFixed>::create(m_wildcards, false);
    fixedFilter->setKind("all");
    fixedFilter->setFilter(unwritable);

    QVERIFY(fixedFilter->toJson(rootPath).isNull());
    const QString reason = "ValueFilterStringPattern: attempt of writing to JSON "
                           "empty/invalid pattern at <root>";
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Critical),
        QStringList("ValueFilterFixed::toJson(): toJson() of filter "
                    "returned not JsonObject: "
            + reason));

    // The same fixed filter is written a second time below, so its first message has to go or it
    // would be counted twice.
    m_log.clear();
    ValueFilterFixedMulti multi(m_wildcards, false);
    QVERIFY(multi.addFilter(fixedFilter));
    QVERIFY(multi.toJson(rootPath).isNull());
    // The order is from the inside out: the fixed filter logs before the multi fixed filter. Only
    // the inner message names the reason; the outer one ends after its colon.
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Critical),
        (QStringList { "ValueFilterFixed::toJson(): toJson() of filter "
                       "returned not JsonObject: "
                + reason,
            "ValueFilterFixedMulti::toJson(): toJson() of filter "
            "returned not JsonObject: " }));
}

// Rows for a single fixed filter. A value passes if the inner filter matches and the include flag
// is set.
void tst_ValueFilterElements::fixedMatch_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("expected");

    const QString pumps = pattern("Text", "pump*");
    QTest::newRow("included, match") << fixed("pumps", pumps) << QVariant("pump 1") << true;
    QTest::newRow("included, no match") << fixed("pumps", pumps) << QVariant("valve") << false;
    QTest::newRow("excluded, match") << fixed("pumps", pumps, false) << QVariant("pump 1") << false;
    // Excluding does not invert the inner filter: 'valve' fails here just as it does with the flag
    // set.
    QTest::newRow("excluded, no match") << fixed("pumps", pumps, false) << QVariant("valve") << false;
    QTest::newRow("include by default") << QStringLiteral(R"({"fixedFilter": {"filter": %1}})").arg(pumps)
                                        << QVariant("pump 1") << true;
    // Without an inner filter any value passes, even though include is false, so the flag counts
    // only when there is something to match.
    QTest::newRow("no filter") << R"({"fixedFilter": {"include": false, "kind": "all"}})" << QVariant("valve") << true;
}

void tst_ValueFilterElements::fixedMatch()
{
    QFETCH(QString, element);
    QFETCH(QVariant, value);
    QFETCH(bool, expected);

    QCOMPARE(readFixed(element)->isValueMatch(value), expected);
}

// A fixed filter may be read without an inner filter. The getters that normally ask the inner
// filter then fall back to an empty value id and source This, while writing is refused with a
// critical message.
void tst_ValueFilterElements::fixedWithoutFilter()
{
    const auto filter = readFixed(R"({"fixedFilter": {"kind": "all"}})");
    QVERIFY(filter->isEmpty());
    QCOMPARE(filter->getValueId(), QString());
    QCOMPARE(filter->getSource(), Constants::This);
    QCOMPARE(filter->getKind(), QString("all"));

    QVERIFY(filter->toJson(rootPath).isNull());
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Critical), QStringList("ValueFilterFixed::toJson(): null filter:"));
}

// Changes one property at a time against the same reference: kind, include flag, pattern text and
// value id. The temporary filters live until the end of the full expression, so the raw pointers
// from data() are valid during the comparison.
void tst_ValueFilterElements::fixedEquality()
{
    const QString pumps = pattern("Text", "pump*");
    const auto filter = readFixed(fixed("pumps", pumps));
    QVERIFY(filter->isEqual(readFixed(fixed("pumps", pumps)).data()));
    QVERIFY(!filter->isEqual(readFixed(fixed("valves", pumps)).data()));
    QVERIFY(!filter->isEqual(readFixed(fixed("pumps", pumps, false)).data()));
    QVERIFY(!filter->isEqual(readFixed(fixed("pumps", pattern("Text", "pump?"))).data()));
    QVERIFY(!filter->isEqual(readFixed(fixed("pumps", pattern("Comment", "pump*"))).data()));

    // Two fixed filters without an inner filter are equal if the rest agrees. Against one that has
    // a filter, the comparison must come out false without touching the null pointer.
    const auto empty = readFixed(R"({"fixedFilter": {"kind": "pumps"}})");
    QVERIFY(empty->isEqual(readFixed(R"({"fixedFilter": {"kind": "pumps"}})").data()));
    QVERIFY(!empty->isEqual(filter.data()));
}

// Rows for several members combined. A value passes if an included member matches it, and a multi
// fixed filter without members lets it through.
void tst_ValueFilterElements::multiMatch_data()
{
    QTest::addColumn<QString>("members");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("expected");

    const QString pumpsOn = fixed("pumps", pattern("Text", "pump*"));
    const QString valvesOff = fixed("valves", pattern("Text", "valve*"), false);
    const QString valvesOn = fixed("valves", pattern("Text", "valve*"));
    QTest::newRow("no members") << "" << QVariant("anything") << true;
    QTest::newRow("included member matches") << pumpsOn + "," + valvesOff << QVariant("pump 1") << true;
    // 'valve 1' misses the included 'pump*' and hits only the excluded member, so nothing admits
    // it.
    QTest::newRow("excluded member matches") << pumpsOn + "," + valvesOff << QVariant("valve 1") << false;
    QTest::newRow("none matches") << pumpsOn + "," + valvesOn << QVariant("motor") << false;
    QTest::newRow("second member matches") << pumpsOn + "," + valvesOn << QVariant("valve 1") << true;
}

// Also checks what the multi fixed filter derives from its members: it is empty, and has no value
// id, exactly when the list is empty.
void tst_ValueFilterElements::multiMatch()
{
    QFETCH(QString, members);
    QFETCH(QVariant, value);
    QFETCH(bool, expected);

    const auto filter = readMulti(members);
    QCOMPARE(filter->isValueMatch(value), expected);
    QCOMPARE(filter->isEmpty(), members.isEmpty());
    QCOMPARE(filter->getValueId(), members.isEmpty() ? QString() : QString("Text"));
}

// Rows that set two relations apart. Equality ignores the order of members but not their include
// flags; compatibility ignores the flags too and still demands the same set of members.
void tst_ValueFilterElements::multiEqualityAndCompatibility_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("equal");
    QTest::addColumn<bool>("compatible");

    const QString a = fixed("A", pattern("Text", "a*"));
    const QString aOff = fixed("A", pattern("Text", "a*"), false);
    const QString b = fixed("B", pattern("Text", "b*"));
    const QString c = fixed("C", pattern("Text", "b*"));
    QTest::newRow("same") << a + "," + b << a + "," + b << true << true;
    QTest::newRow("other order") << a + "," + b << b + "," + a << true << true;
    QTest::newRow("other include flag") << a + "," + b << aOff + "," + b << false << true;
    // Both second members use the pattern 'b*', so the kind alone, B against C, makes the filters
    // incompatible.
    QTest::newRow("other kind") << a + "," + b << a + "," + c << false << false;
    QTest::newRow("fewer members") << a + "," + b << a << false << false;
}

// Compatibility is asked in both directions, so a filter with fewer members must be refused as
// well as refuse.
void tst_ValueFilterElements::multiEqualityAndCompatibility()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, equal);
    QFETCH(bool, compatible);

    const auto firstFilter = readMulti(first);
    const auto secondFilter = readMulti(second);
    QCOMPARE(firstFilter->isEqual(secondFilter.data()), equal);
    QCOMPARE(firstFilter->isCompatible(*secondFilter), compatible);
    QCOMPARE(secondFilter->isCompatible(*firstFilter), compatible);
}

// A fixed filter hands the case setting to its inner filter and keeps its own flag unchanged,
// whereas the multi fixed filter stores the flag and also passes it down.
void tst_ValueFilterElements::matchCaseIsPassedOn()
{
    const auto multi = readMulti(fixed("pumps", pattern("Text", "pump*")));
    const QSharedPointer<ValueFilterFixed> member = multi->getFilters().value(0);
    QVERIFY(member->isValueMatch("PUMP"));

    member->setMatchCase(true);
    QVERIFY(!member->isMatchCase());
    QVERIFY(member->getFilter()->isMatchCase());
    QVERIFY(!member->isValueMatch("PUMP"));

    // The multi fixed filter already has the flag false, but its member was switched to true
    // directly. The call must therefore reach the members even when its own flag does not change,
    // otherwise 'PUMP' would still fail.
    multi->setMatchCase(false);
    QVERIFY(!multi->isMatchCase());
    QVERIFY(multi->isValueMatch("PUMP"));
    multi->setMatchCase(true);
    QVERIFY(multi->isMatchCase());
    QVERIFY(!multi->isValueMatch("PUMP"));
}

// Copying makes new fixed filters but lets them point to the same inner filters. Kind and include
// flag are thus separate for each copy, while a change made to an inner filter is seen through
// both.
void tst_ValueFilterElements::multiCopyHasOwnMembers()
{
    const auto multi = readMulti(fixed("pumps", pattern("Text", "pump*")));
    ValueFilterFixedMulti copy(*multi);
    const QSharedPointer<ValueFilterFixed> member = multi->getFilters().value(0);
    const QSharedPointer<ValueFilterFixed> copiedMember = copy.getFilters().value(0);
    QVERIFY(member != copiedMember);
    QCOMPARE(copiedMember->getFilter(), member->getFilter());

    // The editor toggles members in place; a copy keeps its own flags.
    member->setInclude(false);
    // The flag was cleared on the original's member alone, so the same value now fails there and
    // still passes in the copy.
    QVERIFY(!multi->isValueMatch("pump"));
    QVERIFY(copy.isValueMatch("pump"));
}

// Fixes the exact text form: the include flag appears as 1 or 0, members are listed on indented
// lines, and a missing inner filter prints as null.
void tst_ValueFilterElements::texts()
{
    const auto multi
        = readMulti(fixed("pumps", pattern("Text", "pump*")) + "," + fixed("valves", pattern("Text", "valve*"), false));
    QCOMPARE(multi->toString(),
        QString("Multi fixed filter, 2 filters: "
                "\n    Fixed filter, kind 'pumps', include '1', filter: "
                "pattern for 'Text' of source this: filter text "
                "'pump*'"
                "\n    Fixed filter, kind 'valves', include '0', filter: "
                "pattern for 'Text' of source this: filter text "
                "'valve*'"));
    QCOMPARE(readFixed(R"({"fixedFilter": {"kind": "all"}})")->toString(),
        QString("Fixed filter, kind 'all', include '1', filter: null"));
}

// Starts the tests with a QCoreApplication, so no display is needed. The moc file has to be
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_ValueFilterElements)
#include "tst_ValueFilterElements.moc"
