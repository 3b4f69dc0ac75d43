/*
 * Tests the two filters that turn text into match rules: one built from a list of items with
 * method and negate flag, the other from a single line of wildcard patterns split at separators.
 * Filters are created directly with a wildcard configuration, filled through parse(), addItem() or
 * setFilterText(), and then checked for their rules, matches, errors and JSON output. The two
 * react differently to a change of case sensitivity: the item list applies it to items added
 * afterwards, while the pattern line builds its rules anew. Log messages are part of the expected
 * results, so the shared log is cleared before each row.
 */
#include "TestJson.h"
#include "TestLog.h"
#include "ValueFilterStringPattern.h"
#include "ValueFilterText.h"
#include "WildcardConfig.h"

#include <QJsonObject>
#include <QtTest>

namespace {

using TestJson::fromText;
using TestJson::toText;

// Stands for the place of the payload in a document; error texts show it as <root>.payload,
// followed by the item index and key where there is one.
const QStringList payloadPath { "<root>", "payload" };

} // namespace

// The text tests work on item lists and the pattern tests on pattern lines. Both take their
// configuration from wildcards(), so a row can replace the wildcard characters.
class tst_ValueFilterText : public QObject
{
    Q_OBJECT

private slots:
    // Called before each data row as well, which textParseErrors() needs: it compares the complete
    // list of info messages of one row.
    void init() { m_log.clear(); }

    void textMatch_data();
    void textMatch();
    void textParseErrors_data();
    void textParseErrors();
    void textAddItem();
    void textMatchCaseAppliesToLaterItems();
    void textEquality();
    void textWriteAndText();

    void patternTokens_data();
    void patternTokens();
    void patternMatch_data();
    void patternMatch();
    void patternWithoutTokens_data();
    void patternWithoutTokens();
    void patternMatchCaseRebuildsRules();
    void patternAboveLengthLimit();
    void patternEquality();

private:
    WildcardConfig wildcards(const QString& zeroOrMore = "*", const QString& single = "?");

    TestLog m_log;
};

// Builds a configuration through its own parser, so the characters pass the same checks as
// configured ones. A refused configuration ends the run, as the helper has no way to fail a single
// test.
WildcardConfig tst_ValueFilterText::wildcards(const QString& zeroOrMore, const QString& single)
{
    WildcardConfig config(&m_log);
    QJsonObject object { { "matchZeroOrMoreChars", zeroOrMore }, { "matchSingleChar", single } };
    if (!config.parse(QStringList(), object)) {
        qFatal("bad wildcards in test: %s", qPrintable(config.getError()));
    }
    return config;
}

// Rows for item lists. A value passes if no exclude rule matches it and either an include rule
// does or there are no include rules.
void tst_ValueFilterText::textMatch_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("expected");

    const QString exact = R"([{"text": "Pump"}])";
    QTest::newRow("exact, other case") << exact << false << QVariant("pump") << true;
    // Exact items compare without regard to case even when matchCase is true; only the wildcard
    // rows below change their result with the flag.
    QTest::newRow("exact ignores matchCase") << exact << true << QVariant("PUMP") << true;
    QTest::newRow("exact, longer text") << exact << false << QVariant("pump 1") << false;

    const QString wildcard = R"([{"method": "wildcard", "text": "pump*"}])";
    QTest::newRow("wildcard, case-insensitive") << wildcard << false << QVariant("Pump 12") << true;
    QTest::newRow("wildcard, case-sensitive") << wildcard << true << QVariant("Pump 12") << false;
    // The expression has to cover the value from its start, so 'old pump' fails although it
    // contains 'pump'.
    QTest::newRow("wildcard anchored") << wildcard << false << QVariant("old pump") << false;
    // The method name is read without regard to case, and '?' stands for exactly one character,
    // here the '1'.
    QTest::newRow("wildcard, method in capitals")
        << R"([{"method": "Wildcard", "text": "p?"}])" << false << QVariant("p1") << true;

    const QString regex = R"([{"method": "regex", "text": "[0-9]+"}])";
    QTest::newRow("regex") << regex << false << QVariant("123") << true;
    // An unanchored search would find '123' inside 'a123'; the rule must match the whole value.
    QTest::newRow("regex, whole value") << regex << false << QVariant("a123") << false;
    // The value is an int and is compared by its text form, '123'.
    QTest::newRow("regex, number value") << regex << false << QVariant(123) << true;

    // 'pump 1' meets the include rule only and passes. 'PUMP 3' meets both rules and the exclusion
    // wins. 'valve' meets neither and fails because an include rule exists.
    const QString mixed = R"([{"method": "wildcard", "text": "pump*"}, {"negate": true, "text": "pump 3"}])";
    QTest::newRow("include and exclude, included") << mixed << false << QVariant("pump 1") << true;
    QTest::newRow("include and exclude, excluded") << mixed << false << QVariant("PUMP 3") << false;
    QTest::newRow("include and exclude, neither") << mixed << false << QVariant("valve") << false;

    // With nothing but exclusions, whatever they do not hit passes: 'pump 1' is neither 'pump 3'
    // nor covered by 'v.*'.
    const QString negated
        = R"([{"negate": true, "text": "pump 3"}, {"negate": true, "method": "regex", "text": "v.*"}])";
    QTest::newRow("only excludes, other value") << negated << false << QVariant("pump 1") << true;
    QTest::newRow("only excludes, second one") << negated << false << QVariant("valve") << false;

    // An item without members falls back to an exact, not negated match of the empty text, so it
    // accepts an empty value and refuses 'x'. An empty list has no rules at all and accepts even
    // an invalid QVariant.
    QTest::newRow("empty item, empty value") << "[{}]" << false << QVariant("") << true;
    QTest::newRow("empty item, other value") << "[{}]" << false << QVariant("x") << false;
    QTest::newRow("no items, invalid value") << "[]" << false << QVariant() << true;
}

// The case setting goes in through the constructor, before parse(), because rules take it over at
// the moment their item is added.
void tst_ValueFilterText::textMatch()
{
    QFETCH(QString, payload);
    QFETCH(bool, matchCase);
    QFETCH(QVariant, value);
    QFETCH(bool, expected);

    ValueFilterText filter(wildcards(), "Comment", Constants::This, matchCase);
    QVERIFY2(filter.parse(payloadPath, fromText(payload)), qPrintable(filter.getError()));
    QCOMPARE(filter.isValueMatch(value), expected);
}

// Rows for payloads that must be refused. Parsing stops at the first bad item and keeps the ones
// before it, which itemsKept counts.
void tst_ValueFilterText::textParseErrors_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("validationFailed");
    QTest::addColumn<int>("itemsKept");
    QTest::addColumn<QStringList>("infoMessages");

    // The expression at index 1 fails after 'a' was added, so one item stays. This is the only row
    // that sets the validation flag and logs; the log line lacks the path that the error text has.
    QTest::newRow("invalid expression") << R"([{"text": "a"}, {"method": "regex", "text": "("}])"
                                        << "error Regexp pattern invalid '(' for <root>.payload.1" << true << 1
                                        << QStringList("Regexp pattern invalid '('");
    QTest::newRow("unknown method") << R"([{"method": "glob"}])"
                                    << "unexpected string 'glob' for <root>.payload.0.method" << false << 0
                                    << QStringList();
    QTest::newRow("unknown key") << R"([{"text": "a"}, {"txt": "b"}])"
                                 << "Unexpected key txt in <root>.payload.1, no "
                                    "writer/parser for such value found"
                                 << false << 1 << QStringList();
    QTest::newRow("negate not bool") << R"([{"negate": "yes"}])"
                                     << "the value of <root>.payload.0.negate is not bool" << false << 0
                                     << QStringList();
    QTest::newRow("not an array") << R"("pump")"
                                  << "the value of <root>.payload is not array" << false << 0 << QStringList();
}

// The items kept by these rows are not negated, so the number of include rules must equal the
// number of items.
void tst_ValueFilterText::textParseErrors()
{
    QFETCH(QString, payload);
    QFETCH(QString, error);
    QFETCH(bool, validationFailed);
    QFETCH(int, itemsKept);
    QFETCH(QStringList, infoMessages);

    ValueFilterText filter(wildcards(), "Comment", Constants::This, false);
    QVERIFY(!filter.parse(payloadPath, fromText(payload)));
    QCOMPARE(filter.getError(), error);
    QCOMPARE(filter.isValidationFailed(), validationFailed);
    QCOMPARE(filter.getItems().size(), itemsKept);
    QCOMPARE(filter.getIncludeRules().size(), itemsKept);
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Info), infoMessages);
}

// Adds items directly instead of through JSON, and checks that refused ones leave no item and no
// rule behind.
void tst_ValueFilterText::textAddItem()
{
    ValueFilterText filter(wildcards(), "Comment", Constants::This, false);
    QVERIFY(filter.addItem("pump*", ValueFilterTextItem::Wildcard, false));
    QVERIFY(filter.addItem("pump 3", ValueFilterTextItem::Exact, true));

    // 3 is not a known match method, so the call is refused with a warning in the log.
    QVERIFY(!filter.addItem("x", 3, false));
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Warning),
        QStringList("unexpected value for matchMethod 3for ValueFilterText::addItem()"));

    // A broken expression is reported through getError(), without a path because no JSON position
    // is involved.
    QVERIFY(!filter.addItem("(", ValueFilterTextItem::Regex, false));
    QCOMPARE(filter.getError(), QString("Regexp pattern invalid '('"));

    // Two of four calls succeeded: 'pump*' became an include rule and 'pump 3' an exclude rule.
    QCOMPARE(filter.getItems().size(), 2);
    QCOMPARE(filter.getIncludeRules().size(), 1);
    QCOMPARE(filter.getExcludeRules().size(), 1);
    QVERIFY(filter.isValueMatch("pump 1"));
    QVERIFY(!filter.isValueMatch("pump 3"));
}

// Existing rules keep the case setting they were built with. 'p*' was added while case was ignored
// and still matches 'P1'; 'q*' came after the switch and matches 'q1' but not 'Q1'.
void tst_ValueFilterText::textMatchCaseAppliesToLaterItems()
{
    ValueFilterText filter(wildcards(), "Comment", Constants::This, false);
    QVERIFY(filter.addItem("p*", ValueFilterTextItem::Wildcard, false));
    filter.setMatchCase(true);
    QVERIFY(filter.isMatchCase());
    QVERIFY(filter.addItem("q*", ValueFilterTextItem::Wildcard, false));

    QVERIFY(filter.isValueMatch("P1"));
    QVERIFY(!filter.isValueMatch("Q1"));
    QVERIFY(filter.isValueMatch("q1"));
}

// Two filters are equal if value id, case setting and the items agree, whatever the order of the
// items.
void tst_ValueFilterText::textEquality()
{
    const WildcardConfig config = wildcards();
    // Captures the configuration by reference, which holds because the lambda does not leave this
    // function.
    const auto make = [&config](const QString& payload, bool matchCase, const QString& valueId = "Comment") {
        auto filter = QSharedPointer<ValueFilterText>::create(config, valueId, Constants::Came, matchCase);
        if (!filter->parse(payloadPath, fromText(payload))) {
            qFatal("bad payload in test: %s", qPrintable(filter->getError()));
        }
        return filter;
    };
    const QString ab = R"([{"text": "a"}, {"negate": true, "text": "b"}])";
    const auto filter = make(ab, false);

    QVERIFY(filter->isEqual(make(R"([{"negate": true, "text": "b"}, {"text": "a"}])", false).data()));
    QVERIFY(!filter->isEqual(make(ab, true).data()));
    QVERIFY(!filter->isEqual(make(ab, false, "Text").data()));
    QVERIFY(!filter->isEqual(make(R"([{"text": "a"}, {"text": "b"}])", false).data()));
    // Item texts are compared with case, so 'A' and 'a' differ here although both would match the
    // same values.
    QVERIFY(!filter->isEqual(make(R"([{"text": "A"}, {"negate": true, "text": "b"}])", false).data()));
    QVERIFY(!filter->isEqual(make(R"([{"text": "a"}])", false).data()));
    // Items in place are compared first; those out of place still find their equal elsewhere.
    const auto three = make(R"([{"text": "a"}, {"text": "b"}, {"text": "c"}])", false);
    // Swapping the last two items keeps the filters equal, while an item without a counterpart,
    // 'd' in the next check, makes them differ.
    QVERIFY(three->isEqual(make(R"([{"text": "a"}, {"text": "c"}, {"text": "b"}])", false).data()));
    QVERIFY(!three->isEqual(make(R"([{"text": "a"}, {"text": "b"}, {"text": "d"}])", false).data()));
    // Rotated by one, so no item stands in its old place and each has to be found elsewhere in the
    // list.
    QVERIFY(three->isEqual(make(R"([{"text": "c"}, {"text": "a"}, {"text": "b"}])", false).data()));
    // Comparing with a null pointer is allowed and yields false.
    QVERIFY(!filter->isEqual(nullptr));
}

// toJson() writes more than parse() reads: the payload is wrapped in a 'filter' object together
// with source and value id. In the text form the match method appears as a number, 0 for exact and
// 1 for wildcard.
void tst_ValueFilterText::textWriteAndText()
{
    ValueFilterText filter(wildcards(), "Comment", Constants::Came, false);
    QVERIFY(filter.addItem("pump*", ValueFilterTextItem::Wildcard, false));
    QVERIFY(filter.addItem("pump 3", ValueFilterTextItem::Exact, true));

    QCOMPARE(toText(filter.toJson(QStringList("<root>"))),
        QString(R"({"filter":{"source":"came","textRules":[{"method":"wildcard","negate":false,"text":"pump*"},)"
                R"({"method":"exact","negate":true,"text":"pump 3"}],"valueId":"Comment"}})"));
    QCOMPARE(filter.toString(),
        QString("textRules for 'Comment' of source came: 2 filter items:\n"
                "  0: text 'pump*' matchMethod 1 negate 0\n"
                "  1: text 'pump 3' matchMethod 0 negate 1"));
}

// Rows for splitting a pattern line. Semicolon and comma separate tokens, blanks around a token
// are dropped, and empty tokens are ignored.
void tst_ValueFilterText::patternTokens_data()
{
    QTest::addColumn<QString>("zeroOrMore");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("patterns");

    QTest::newRow("two tokens") << "*"
                                << "pump*; valve?" << QStringList { "pump*", "valve?" };
    // A backslash before a separator keeps it in the token and is itself removed: the line splits
    // only at the unescaped comma, into 'a;b' and 'c,d'.
    QTest::newRow("escaped separators") << "*"
                                        << R"(a\;b, c\,d)" << QStringList { "a;b", "c,d" };
    // Before a character that is no separator the backslash is ordinary text and stays.
    QTest::newRow("other backslash stays") << "*"
                                           << R"(x\y;z)" << QStringList { R"(x\y)", "z" };
    QTest::newRow("only separators and blanks") << "*"
                                                << " ; , " << QStringList();
    // A token of just the wildcard would match anything, so it is dropped. Alone it leaves no
    // pattern; between other tokens it vanishes and 'a' and 'b' remain.
    QTest::newRow("lone wildcard") << "*"
                                   << "*" << QStringList();
    QTest::newRow("lone wildcard among others") << "*"
                                                << "a, * ,b" << QStringList { "a", "b" };
    // The stored patterns use the standard characters, so the configured '%' becomes '*'. In the
    // next row '*' is not configured as a wildcard and must be escaped to keep its literal
    // meaning.
    QTest::newRow("custom wildcard") << "%"
                                     << "p%" << QStringList { "p*" };
    QTest::newRow("standard wildcard escaped") << "%"
                                               << "p*" << QStringList { R"(p\*)" };
}

// setFilterText() reports success exactly when at least one pattern remains, and each pattern
// gives one include rule. The text is kept as typed, also when nothing could be made of it.
void tst_ValueFilterText::patternTokens()
{
    QFETCH(QString, zeroOrMore);
    QFETCH(QString, text);
    QFETCH(QStringList, patterns);

    ValueFilterStringPattern filter(wildcards(zeroOrMore), "Text", Constants::This, false);
    QCOMPARE(filter.setFilterText(text), !patterns.isEmpty());
    QCOMPARE(filter.getStringPatterns(), patterns.toVector());
    QCOMPARE(filter.getIncludeRules().size(), patterns.size());
    QCOMPARE(filter.getFilterText(), text);
}

// Rows for matching a pattern line. One matching token is enough, and a token has to cover the
// whole value.
void tst_ValueFilterText::patternMatch_data()
{
    QTest::addColumn<QString>("zeroOrMore");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("expected");

    QTest::newRow("first token") << "*"
                                 << "pump*; valve?" << false << QVariant("Pump 3") << true;
    QTest::newRow("second token") << "*"
                                  << "pump*; valve?" << false << QVariant("valve1") << true;
    // 'valve?' allows one character after 'valve', and 'valve12' has two.
    QTest::newRow("no token, one char too many") << "*"
                                                 << "pump*; valve?" << false << QVariant("valve12") << false;
    QTest::newRow("anchored") << "*"
                              << "pump*; valve?" << false << QVariant("old pump") << false;
    QTest::newRow("case-sensitive") << "*"
                                    << "pump*; valve?" << true << QVariant("Pump 3") << false;
    QTest::newRow("escaped separator") << "*"
                                       << R"(a\;b)" << false << QVariant("a;b") << true;
    QTest::newRow("character set") << "*"
                                   << "p[0-9]" << false << QVariant("p7") << true;
    QTest::newRow("custom wildcard") << "%"
                                     << "p%" << false << QVariant("pump") << true;
    // With '%' as the wildcard, 'p*' means the letter and a literal asterisk. It matches the value
    // 'p*' and, in the next row, not 'pump'.
    QTest::newRow("escaped standard wildcard, literal") << "%"
                                                        << "p*" << false << QVariant("p*") << true;
    QTest::newRow("escaped standard wildcard, other") << "%"
                                                      << "p*" << false << QVariant("pump") << false;
}

void tst_ValueFilterText::patternMatch()
{
    QFETCH(QString, zeroOrMore);
    QFETCH(QString, text);
    QFETCH(bool, matchCase);
    QFETCH(QVariant, value);
    QFETCH(bool, expected);

    ValueFilterStringPattern filter(wildcards(zeroOrMore), "Text", Constants::This, matchCase);
    QVERIFY2(filter.parse(payloadPath, QJsonValue(text)), qPrintable(filter.getError()));
    QCOMPARE(filter.isValueMatch(value), expected);
}

void tst_ValueFilterText::patternWithoutTokens_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("separators") << " ; , ";
    QTest::newRow("lone wildcard") << "*";
}

// A line without usable tokens makes parse() fail, yet the text is stored and the filter behaves
// as empty, matching any value. A caller thus has to look at the result of parse(), since matching
// gives no hint of the failure.
void tst_ValueFilterText::patternWithoutTokens()
{
    QFETCH(QString, text);

    ValueFilterStringPattern filter(wildcards(), "Text", Constants::This, false);
    QVERIFY(!filter.parse(payloadPath, QJsonValue(text)));
    QCOMPARE(filter.getError(), QString("empty/invalid filter pattern for <root>.payload"));
    QCOMPARE(filter.getFilterText(), text);
    QVERIFY(filter.isEmpty());
    QVERIFY(filter.isValueMatch("anything"));

    // Writing is refused too, and the path given to toJson() ends up in the error text.
    QVERIFY(filter.toJson(QStringList { "<root>", "filters", "0" }).isNull());
    QCOMPARE(filter.getError(),
        QString("ValueFilterStringPattern: attempt of writing to JSON "
                "empty/invalid pattern at <root>.filters.0"));

    QVERIFY(!filter.parse(payloadPath, QJsonValue(5)));
    QCOMPARE(filter.getError(), QString("the value of <root>.payload is not string"));
}

// The pattern filter stores its source text and can therefore rebuild its rules when the case
// setting changes.
void tst_ValueFilterText::patternMatchCaseRebuildsRules()
{
    ValueFilterStringPattern filter(wildcards(), "Text", Constants::This, false);
    QVERIFY(filter.setFilterText("p*"));
    QVERIFY(filter.isValueMatch("P1"));
    // Holding the old rule keeps its memory in use, so a new rule cannot get the same address and
    // the pointer comparison below is reliable.
    const QSharedPointer<FilterRule> caseInsensitiveRule = filter.getIncludeRules().value(0);

    filter.setMatchCase(true);
    QVERIFY(!filter.isValueMatch("P1"));
    QVERIFY(filter.isValueMatch("p1"));
    const QSharedPointer<FilterRule> caseSensitiveRule = filter.getIncludeRules().value(0);
    QVERIFY(caseSensitiveRule != caseInsensitiveRule);

    // Setting the value it already has must not rebuild: the rule is still the very same object.
    filter.setMatchCase(true);
    QCOMPARE(filter.getIncludeRules().value(0), caseSensitiveRule);
}

// A pattern of thousands of characters would hold the UI thread while it compiles, again on every change of case.
void tst_ValueFilterText::patternAboveLengthLimit()
{
    const int limit = ValueFilterStringPattern::MaxFilterTextLength;
    QString longest;
    while (longest.size() < limit)
        longest += QStringLiteral("p*?; ");
    // Brings the text to exactly the limit. With a limit of 12, the loop would stop at 15
    // characters, the cut would leave 11 and the 'x' makes 12. Ending in a letter also avoids a
    // blank or separator at the end.
    longest.truncate(limit - 1);
    longest += QLatin1Char('x');
    ValueFilterStringPattern filter(wildcards(), "Text", Constants::This, false);
    QVERIFY(filter.setFilterText(longest));
    // The first token 'p*?' needs a 'p' and at least one more character, which 'P1' has when case
    // is ignored.
    QVERIFY(filter.isValueMatch("P1"));

    const QString tooLong = longest + QLatin1Char('1');
    const QString error
        = QStringLiteral("filter pattern has %1 characters, more than the limit of %2").arg(limit + 1).arg(limit);
    // Only messages caused by the text that is one character too long may be counted below.
    m_log.clear();
    QVERIFY(!filter.setFilterText(tooLong));
    // The refused text is stored all the same, but the rules of the previous, accepted text must
    // be gone.
    QCOMPARE(filter.getFilterText(), tooLong);
    QVERIFY(filter.getIncludeRules().isEmpty());
    QCOMPARE(filter.getError(), error);
    QCOMPARE(m_log.texts(MsgLoggerEnums::Warning), QStringList { error });

    // A change of case builds the rules again from the stored text: refused again.
    m_log.clear();
    filter.setMatchCase(true);
    QVERIFY(filter.getIncludeRules().isEmpty());
    QCOMPARE(m_log.texts(MsgLoggerEnums::Warning), QStringList { error });

    // Through parse() the message also names the path, unlike the one from setFilterText().
    QVERIFY(!filter.parse(payloadPath, QJsonValue(tooLong)));
    QCOMPARE(filter.getError(),
        QStringLiteral("filter pattern for <root>.payload has %1 characters, more than the limit of %2")
            .arg(limit + 1)
            .arg(limit));
}

// Equality goes by the text as typed: 'p*; q' and 'p*;q' split into the same tokens and are still
// different filters.
void tst_ValueFilterText::patternEquality()
{
    const WildcardConfig config = wildcards();
    const auto make = [&config](const QString& text, bool matchCase) {
        auto filter = QSharedPointer<ValueFilterStringPattern>::create(config, "Text", Constants::This, matchCase);
        filter->setFilterText(text);
        return filter;
    };
    const auto filter = make("p*; q", false);
    QVERIFY(filter->isEqual(make("p*; q", false).data()));
    QVERIFY(!filter->isEqual(make("p*;q", false).data()));
    QVERIFY(!filter->isEqual(make("p*; q", true).data()));

    QCOMPARE(filter->toString(), QString("pattern for 'Text' of source this: filter text 'p*; q'"));
    // An empty path is enough here, as the path is needed only for error texts and this filter can
    // be written.
    QCOMPARE(toText(filter->toJson(QStringList())),
        QString(R"({"filter":{"pattern":"p*; q","source":"this","valueId":"Text"}})"));
}

// Runs without a GUI application. The include below brings in the moc output for the class defined
// in this source file.
QTEST_GUILESS_MAIN(tst_ValueFilterText)
#include "tst_ValueFilterText.moc"
