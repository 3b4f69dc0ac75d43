/*
 * Checks how free-form plugin options are read from JSON into a variant map, and how such an
 * object behaves when it is read again, compared, copied and moved. Most checks turn the stored
 * map into a compact text that shows the type of each value, because a number stored with the
 * wrong type could still look right as plain text. Reading merges into what is already there, and
 * an error stays until reset(), so the order of parse() and reset() calls decides the outcome.
 */
#include "SpecificOptions.h"
#include "TestJson.h"
#include "TestLog.h"

#include <QtTest>

namespace {

// A compact text of a variant tree that shows the stored types: d(5) for a double, s(x), b(1), [..], {k: ..},
// and "invalid" for a variant without value.
QString describe(const QVariant& value)
{
    // The switch works on the stored type and not on what the variant could be converted to, so
    // the number 5 and the text "5" give d(5) and s(5).
    switch (value.type()) {
    case QVariant::Invalid:
        return "invalid";
    case QVariant::Double:
        return "d(" + value.toString() + ")";
    case QVariant::String:
        return "s(" + value.toString() + ")";
    case QVariant::Bool:
        return value.toBool() ? "b(1)" : "b(0)";
    case QVariant::List: {
        QStringList items;
        for (const QVariant& item : value.toList()) {
            items << describe(item);
        }
        return "[" + items.join(", ") + "]";
    }
    // QVariantMap is sorted by key, so the text does not depend on the order in the document: keys
    // s, t, n come out as n, s, t.
    case QVariant::Map: {
        QStringList items;
        const QVariantMap map = value.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            items << it.key() + ": " + describe(it.value());
        }
        return "{" + items.join(", ") + "}";
    }
    // An unforeseen type becomes part of the text, so it fails the comparison with its name shown.
    default:
        return QString("unexpected ") + value.typeName();
    }
}

} // namespace

class tst_SpecificOptions : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void parseMergesWithoutReset();
    void equalityIgnoresParseState();
    void moveLeavesEmptyMap();

private:
    TestLog m_log;
};

void tst_SpecificOptions::parse_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("error");

    QTest::newRow("empty object") << "{}" << true << "{}"
                                  << "";
    QTest::newRow("integral number is double") << R"({"a": 5})" << true << "{a: d(5)}"
                                               << "";
    QTest::newRow("scalars") << R"({"s": "Störung °C", "t": true, "n": -1.5})" << true
                             << "{n: d(-1.5), s: s(Störung °C), t: b(1)}"
                             << "";
    // Inside arrays and nested objects a null is stored as a variant without value. At the top
    // level a null is an error, as a later row shows.
    QTest::newRow("nested nulls are kept as invalid")
        << R"({"a": [1, null, {"x": null}]})" << true << "{a: [d(1), invalid, {x: invalid}]}"
        << "";
    QTest::newRow("deep nesting") << R"({"p": {"q": [[{"r": ["z"]}]]}})" << true << "{p: {q: [[{r: [s(z)]}]]}}"
                                  << "";
    // The members are taken in key order: "a" is stored, "b" fails and "c" is not reached. That is
    // why "a" is kept although it stands after the null in the text.
    QTest::newRow("null member stops after earlier keys") << R"({"b": null, "a": 1, "c": 2})" << false << "{a: d(1)}"
                                                          << "<root>.plugins.0.options: unexpected value type 0";
    QTest::newRow("no object") << "[1]" << false << "{}"
                               << "the value of <root>.plugins.0.options is not object";
}

void tst_SpecificOptions::parse()
{
    QFETCH(QString, json);

    SpecificOptions options(&m_log);
    QTEST(options.parse({ "<root>", "plugins", "0", "options" }, TestJson::fromText(json)), "result");
    QTEST(describe(options.getOptions()), "options");
    QTEST(options.getError(), "error");
    // Holds for the failing rows too: isValid() does not tell whether parse() worked, so callers
    // need its result or the error text.
    QVERIFY(options.isValid());
    QVERIFY(!options.getOption("missing").isValid());
}

// A second parse() adds to the map: "b" is replaced, "c" is new and "a" stays from the first call.
// A caller that wants just the new document must call reset() first.
void tst_SpecificOptions::parseMergesWithoutReset()
{
    SpecificOptions options(&m_log);
    QVERIFY(options.parse({}, TestJson::fromText(R"({"a": 1, "b": "x"})")));
    QVERIFY(options.parse({}, TestJson::fromText(R"({"b": "y", "c": false})")));
    QCOMPARE(describe(options.getOptions()), QString("{a: d(1), b: s(y), c: b(0)}"));
    QCOMPARE(options.getOption("b"), QVariant("y"));

    // After a failure the error stands until reset.
    QVERIFY(!options.parse({ "o" }, TestJson::fromText(R"({"n": null})")));
    // This document is fine by itself, but the earlier error makes the call fail too.
    QVERIFY(!options.parse({ "o" }, TestJson::fromText(R"({"d": 1})")));
    QCOMPARE(options.getError(), QString("o: unexpected value type 0"));

    options.reset();
    QCOMPARE(options.getError(), QString());
    QVERIFY(options.getOptions().isEmpty());
    QVERIFY(options.parse({}, TestJson::fromText(R"({"d": 1})")));
}

void tst_SpecificOptions::equalityIgnoresParseState()
{
    const QString text = R"({"list": [1, "two", {"x": null}], "flag": true})";
    SpecificOptions first(&m_log);
    SpecificOptions second(&m_log);
    QVERIFY(first.parse({}, TestJson::fromText(text)));
    QVERIFY(second.parse({}, TestJson::fromText(text)));
    QVERIFY(first == second);

    QVERIFY(!second.parse({}, TestJson::fromText("3")));
    QVERIFY(first == second); // the error text takes no part

    // The difference sits two levels down, null against 0, so the comparison has to go through
    // nested values.
    SpecificOptions other(&m_log);
    QVERIFY(other.parse({}, TestJson::fromText(R"({"list": [1, "two", {"x": 0}], "flag": true})")));
    QVERIFY(first != other);
}

void tst_SpecificOptions::moveLeavesEmptyMap()
{
    SpecificOptions source(&m_log);
    QVERIFY(source.parse({}, TestJson::fromText(R"({"a": 1})")));

    SpecificOptions moved(std::move(source));
    // The number was written as 1 and is stored as a double, hence 1.0.
    QCOMPARE(moved.getOption("a"), QVariant(1.0));
    QVERIFY(source.getOptions().isEmpty());

    SpecificOptions assigned(&m_log);
    assigned = std::move(moved);
    QCOMPARE(assigned.getOption("a"), QVariant(1.0));
    // Both move construction and move assignment must leave the source with an empty map, which is
    // why the object is passed on twice.
    QVERIFY(moved.getOptions().isEmpty());

    const SpecificOptions copy(assigned);
    QVERIFY(copy == assigned);
    // The copy goes on logging to the same buffer as the object it was made from.
    QCOMPARE(copy.getLogBuffer(), m_log.getLogBuffer());
}

QTEST_GUILESS_MAIN(tst_SpecificOptions)
#include "tst_SpecificOptions.moc"
