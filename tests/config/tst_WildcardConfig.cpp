/*
 * Checks how wildcard patterns typed with configurable characters are rewritten into patterns with
 * the standard star and question mark, and how those characters and one flag are read from JSON.
 * Each data function fills a table, and the test function of the same name runs once per row and
 * fetches the columns by name. Configurations with custom characters come from makeConfig, which
 * goes through the JSON parser, so the conversion tests depend on parsing too. All configurations
 * get the same log object, so the test that compares log messages has to clear it first.
 */
#include "TestLog.h"
#include "WildcardConfig.h"

#include <QtTest>

namespace {

// A configuration with the given characters, read the way the alarm-screen configuration reads it.
WildcardConfig makeConfig(const MsgLoggingProducer* log, const QString& zeroOrMore, const QString& single)
{
    WildcardConfig config(log);
    // The flag alwaysShowNonEmpty is left out here and so keeps its default, false.
    const QJsonObject json { { "matchZeroOrMoreChars", zeroOrMore }, { "matchSingleChar", single } };
    // Wrong characters are a mistake in the test data, so qFatal ends the whole run instead of
    // failing one row. Each text must be exactly one character and the two must differ; "%" with
    // "%" would stop here.
    if (!config.parse({ "<root>", "wildcards" }, json)) {
        qFatal("bad wildcard characters in test data: %s", qPrintable(config.getError()));
    }
    return config;
}

} // namespace

class tst_WildcardConfig : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots as tests, except those ending in _data, which it calls first
    // to fill the table for the slot they are named after.
    void processPattern_data();
    void processPattern();
    void processPatternLogsConversion();
    void parse_data();
    void parse();
    void equalityIgnoresParseState();

private:
    // Configurations receive the address of this log, so it has to outlive them. Messages pile up
    // across tests until clear() is called.
    TestLog m_log;
};

void tst_WildcardConfig::processPattern_data()
{
    // The values streamed into each row must follow this column order and these types; a string
    // literal is accepted for a QString column.
    QTest::addColumn<QString>("zeroOrMore");
    QTest::addColumn<QString>("single");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");

    // With both standard characters the pattern comes back as typed, including the unclosed
    // bracket that the rows with a custom character drop.
    QTest::newRow("standard: unchanged") << "*"
                                         << "?"
                                         << R"(a*b?c\*[x)"
                                         << R"(a*b?c\*[x)";
    // Only a pattern made of the single zero-or-more character becomes empty. Two stars are kept,
    // as the next row shows.
    QTest::newRow("standard: lone star means no restriction") << "*"
                                                              << "?"
                                                              << "*"
                                                              << "";
    QTest::newRow("standard: two stars stay") << "*"
                                              << "?"
                                              << "**"
                                              << "**";
    QTest::newRow("percent: configured becomes star") << "%"
                                                      << "?"
                                                      << "a%b"
                                                      << "a*b";
    // Once % has taken over its role, a typed star is ordinary text. The result is read with
    // standard characters, so the star needs a backslash to stay literal.
    QTest::newRow("percent: standard star is literal") << "%"
                                                       << "?"
                                                       << "a*b"
                                                       << R"(a\*b)";
    // The backslash only protected the % from conversion. In the result % has no special meaning,
    // so the backslash is removed.
    QTest::newRow("percent: escaped configured is literal") << "%"
                                                            << "?"
                                                            << R"(a\%b)"
                                                            << "a%b";
    // The star is special in the result, so here the backslash has to stay.
    QTest::newRow("percent: escaped star stays escaped") << "%"
                                                         << "?"
                                                         << R"(a\*b)"
                                                         << R"(a\*b)";
    QTest::newRow("percent: question mark untouched") << "%"
                                                      << "?"
                                                      << "a?b"
                                                      << "a?b";
    QTest::newRow("percent: lone configured") << "%"
                                              << "?"
                                              << "%"
                                              << "";
    // Text inside brackets is copied as it is: both * and % survive there, while the % after the
    // bracket becomes a star.
    QTest::newRow("percent: bracket copied unchanged") << "%"
                                                       << "?"
                                                       << "[*%]x%"
                                                       << "[*%]x*";
    // A bracket block runs from the first [ to the last ], so the whole pattern is one block and
    // the % in the middle is not converted.
    QTest::newRow("percent: last bracket closes the first") << "%"
                                                            << "?"
                                                            << "[a]%[b]"
                                                            << "[a]%[b]";
    // The last ] is escaped and cannot close a block, so the block is just [a]. The second [ then
    // has no partner and is dropped, while the escaped ] stays.
    QTest::newRow("percent: escaped closing bracket skipped") << "%"
                                                              << "?"
                                                              << R"([a]x[b\])"
                                                              << R"([a]xb\])";
    QTest::newRow("percent: unclosed bracket dropped") << "%"
                                                       << "?"
                                                       << "[abc"
                                                       << "abc";
    // With no usable closing bracket the [ is dropped and the rest is treated as normal text, so
    // the % is converted here, unlike inside a block.
    QTest::newRow("percent: only escaped closing bracket") << "%"
                                                           << "?"
                                                           << R"([a\]%)"
                                                           << R"(a\]*)";
    QTest::newRow("percent: trailing bracket dropped") << "%"
                                                       << "?"
                                                       << "ab["
                                                       << "ab";
    QTest::newRow("percent: trailing backslash stays") << "%"
                                                       << "?"
                                                       << R"(ab\)"
                                                       << R"(ab\)";
    // The first backslash escapes the second, which leaves the % unescaped, so it becomes a star.
    QTest::newRow("percent: escaped backslash") << "%"
                                                << "?"
                                                << R"(a\\%)"
                                                << R"(a\\*)";
    // With # as the single character, # turns into ?, the typed ? is escaped, and the star keeps
    // its role because it is still configured.
    QTest::newRow("hash single") << "*"
                                 << "#"
                                 << "a#b?c*"
                                 << R"(a?b\?c*)";
    QTest::newRow("hash single: escaped") << "*"
                                          << "#"
                                          << R"(a\#b)"
                                          << "a#b";
    // Read from left to right: % gives *, _ gives ?, the typed * and ? are escaped, and \_ gives a
    // plain underscore.
    QTest::newRow("both custom") << "%"
                                 << "_"
                                 << R"(%_*?\_)"
                                 << R"(*?\*\?_)";
    QTest::newRow("swapped: both standard characters literal") << "?"
                                                               << "*"
                                                               << "a*b?c"
                                                               << R"(a\*b\?c)";
    QTest::newRow("swapped: escaped configured") << "?"
                                                 << "*"
                                                 << R"(\?\*)"
                                                 << "?*";
}

void tst_WildcardConfig::processPattern()
{
    QFETCH(QString, zeroOrMore);
    QFETCH(QString, single);
    QFETCH(QString, pattern);

    const WildcardConfig config = makeConfig(&m_log, zeroOrMore, single);
    QTEST(config.processPattern(pattern), "expected");
}

void tst_WildcardConfig::processPatternLogsConversion()
{
    // Earlier tests also convert patterns and leave messages behind, which would break the exact
    // comparison below.
    m_log.clear();
    const WildcardConfig custom = makeConfig(&m_log, "%", "?");
    custom.processPattern("a%b");
    // Built without a parse, so it uses the default characters. The conversion is logged even
    // though "x" comes back unchanged.
    const WildcardConfig standard(&m_log);
    standard.processPattern("x");
    QCOMPARE(m_log.messages(),
        QStringList({ "0 token 'a%b' is converted to pattern 'a*b'", "0 token 'x' is converted to pattern 'x'" }));
}

void tst_WildcardConfig::parse_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("validationFailed");
    // Three results are folded into one text: "%_1" means % for zero or more, _ for a single
    // character and the flag set.
    QTest::addColumn<QString>("chars"); // zero-or-more, single, alwaysShowNonEmpty after the parse

    QTest::newRow("empty object: defaults") << "{}" << true << "" << false << "*?0";
    QTest::newRow("all keys") << R"({"matchZeroOrMoreChars": "%", "matchSingleChar": "_", "alwaysShowNonEmpty": true})"
                              << true << "" << false << "%_1";
    // The character takes two bytes in UTF-8 but is one QChar, so it meets the rule of exactly one
    // character.
    QTest::newRow("non-ASCII character") << R"({"matchZeroOrMoreChars": "§"})" << true << "" << false << "§?0";
    // The characters are compared only after both have been read, so the configuration already
    // holds %% when validation fails. The other failing rows stop while reading and leave
    // validationFailed false.
    QTest::newRow("equal characters fail validation")
        << R"({"matchZeroOrMoreChars": "%", "matchSingleChar": "%"})" << false
        << "wildcard chars matching 'zero or more chars' and 'single char' must be different, but they are the "
           "same '%'"
        << true << "%%0";
    QTest::newRow("empty character")
        << R"({"matchSingleChar": ""})" << false
        << "the value '' must be exactly one character for <root>.wildcards.matchSingleChar" << false << "*?0";
    // QJsonObject keeps its keys sorted, so alwaysShowNonEmpty is read first and stays set. The
    // parse then stops at matchSingleChar, and the % is never taken over, which gives "*?1".
    QTest::newRow("two characters stop before later keys")
        << R"({"alwaysShowNonEmpty": true, "matchSingleChar": "ab", "matchZeroOrMoreChars": "%"})" << false
        << "the value 'ab' must be exactly one character for <root>.wildcards.matchSingleChar" << false << "*?1";
    QTest::newRow("character no string") << R"({"matchZeroOrMoreChars": 1})" << false
                                         << "the value of <root>.wildcards.matchZeroOrMoreChars is not string" << false
                                         << "*?0";
    QTest::newRow("flag no bool") << R"({"alwaysShowNonEmpty": "yes"})" << false
                                  << "the value of <root>.wildcards.alwaysShowNonEmpty is not bool" << false << "*?0";
    QTest::newRow("unknown key") << R"({"matchAll": "%"})" << false
                                 << "Unexpected key matchAll in <root>.wildcards, no parser for such value found"
                                 << false << "*?0";
}

void tst_WildcardConfig::parse()
{
    QFETCH(QString, json);

    // A parse starts from the defaults, whatever was read before.
    WildcardConfig config = makeConfig(&m_log, "#", "!");
    // Neither # nor ! may appear in the "chars" result, also when this parse fails early.
    QTEST(config.parse({ "<root>", "wildcards" }, QJsonDocument::fromJson(json.toUtf8()).object()), "result");
    QTEST(config.getError(), "error");
    QTEST(config.isValidationFailed(), "validationFailed");
    QTEST(QString(config.getMatchZeroOrMoreChars()) + config.getMatchSingleChar()
            + (config.isAlwaysShowNonEmpty() ? "1" : "0"),
        "chars");
    // This holds for the failing rows too, so isValid() cannot replace checking the result of
    // parse().
    QVERIFY(config.isValid());
}

void tst_WildcardConfig::equalityIgnoresParseState()
{
    const WildcardConfig standard(&m_log);
    WildcardConfig failed(&m_log);
    // The unknown key leaves an error text behind but changes no setting, so the object must still
    // equal a default one.
    QVERIFY(!failed.parse({}, QJsonObject { { "unknown", 1 } }));
    QVERIFY(failed == standard);
    QVERIFY(makeConfig(&m_log, "%", "?") != standard);

    WildcardConfig flagged(&m_log);
    // The flag counts in the comparison just as the characters do.
    QVERIFY(flagged.parse({}, QJsonObject { { "alwaysShowNonEmpty", true } }));
    QVERIFY(flagged != standard);

    // Copies keep the parse state as well.
    const WildcardConfig copy(failed);
    QCOMPARE(copy.getError(), failed.getError());
    WildcardConfig assigned(&m_log);
    // The converted pattern shows that assignment carries over both characters; with the defaults
    // kept, "%_" would not become "*?".
    assigned = makeConfig(&m_log, "%", "_");
    QCOMPARE(assigned.processPattern("%_"), QString("*?"));
}

// The class with Q_OBJECT is declared in this source file, so the generated moc file has to be
// included after it; otherwise its meta-object code would be missing at link time.
QTEST_GUILESS_MAIN(tst_WildcardConfig)
#include "tst_WildcardConfig.moc"
