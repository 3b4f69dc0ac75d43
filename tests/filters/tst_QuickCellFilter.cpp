/*
 * Checks how a cell filter answers in its three modes, fixed string, wildcard and regular
 * expression, and how it treats text it cannot use, equality, copying and assignment. The
 * table-driven tests come in pairs: a _data slot fills the rows, and Qt Test runs the slot of the
 * same name once per row. Filters are set up through their setters, and the tests then ask both
 * for a match and for validity, because an unusable expression answers false instead of raising an
 * error. One log is shared by the whole test object, so a test that compares logged messages
 * clears it before the calls it wants to observe.
 */
#include "QuickCellFilter.h"
#include "RegExpMatcher.h"
#include "TestLog.h"
#include "ValueFilterStringPattern.h"

#include <QtTest>

namespace {

// Builds the configuration by parsing JSON, so the test characters pass the parser's own checks. A
// rejected pair ends the process through qFatal(), because QVERIFY contains a plain return and
// cannot be used in a function that returns a value. The log given here matters later: a filter
// that receives the configuration through its setter reports that log as its own.
WildcardConfig makeWildcards(const MsgLoggingProducer* log, const QString& zeroOrMore, const QString& single)
{
    WildcardConfig config(log);
    const QJsonObject json { { "matchZeroOrMoreChars", zeroOrMore }, { "matchSingleChar", single } };
    if (!config.parse({ "<root>" }, json)) {
        qFatal("bad wildcard characters in test data: %s", qPrintable(config.getError()));
    }
    return config;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, all on one object. A slot
// whose name ends in _data is not a test itself; it fills the table for its partner, so the two
// names must stay in step.
class tst_QuickCellFilter : public QObject
{
    Q_OBJECT

private slots:
    void matches_data();
    void matches();
    void emptyFilter();
    void invalidExpression();
    void regExpStepLimit();
    void regExpSurrogateHalf();
    void regExpBound_data();
    void regExpBound();
    void regExpLongCells_data();
    void regExpLongCells();
    void regExpPatternsQRegExpCannotCompile_data();
    void regExpPatternsQRegExpCannotCompile();
    void textAboveTheLimit_data();
    void textAboveTheLimit();
    void equality_data();
    void equality();
    void rebuildsOnlyOnChange();
    void copyAndAssignment();

private:
    // Messages of earlier tests and rows remain in here until someone calls clear(). The filters
    // are locals of the test functions, so the log outlives them.
    TestLog m_log;
};

// Many rows form pairs that differ in one input and expect opposite answers, so a filter that
// ignored this input would fail one of the two.
void tst_QuickCellFilter::matches_data()
{
    // The mode travels as int, which Qt Test can store without any registration of the enum;
    // matches() casts it back.
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("matchFullColumn");
    QTest::addColumn<QString>("wildcards"); // zero-or-more and single character
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");

    // Qt Test compares the type of a streamed value with the type of its column, so the enum
    // values are turned into int here once.
    const int fixed = QuickCellFilter::FixedString;
    const int wildcard = QuickCellFilter::Wildcard;
    const int regExp = QuickCellFilter::RegularExpression;

    QTest::newRow("fixed: part, any case") << fixed << false << false << "*?"
                                           << "PUMP"
                                           << "Pump 1 failed" << true;
    QTest::newRow("fixed: case") << fixed << true << false << "*?"
                                 << "PUMP"
                                 << "Pump 1 failed" << false;
    // The text contains the three characters "a*b" from index 1 on. The next row replaces the star
    // with "xx", which only a wildcard reading could accept.
    QTest::newRow("fixed: wildcard is literal") << fixed << false << false << "*?"
                                                << "a*b"
                                                << "xa*by" << true;
    QTest::newRow("fixed: no wildcard meaning") << fixed << false << false << "*?"
                                                << "a*b"
                                                << "axxb" << false;
    // "Pump" covers four of the six characters of "Pump 1", so it is found in the cell but is not
    // the full column.
    QTest::newRow("fixed: full column") << fixed << false << true << "*?"
                                        << "Pump"
                                        << "Pump 1" << false;
    QTest::newRow("fixed: full column, any case") << fixed << false << true << "*?"
                                                  << "pump 1"
                                                  << "Pump 1" << true;
    // Folding must reach beyond ASCII: "Ü" has to equal "ü". Qt Test converts the literals from
    // UTF-8, so the source file has to keep that encoding.
    QTest::newRow("fixed: non-ASCII, any case") << fixed << false << false << "*?"
                                                << "ÜBER"
                                                << "Temp über 50 °C" << true;

    QTest::newRow("wildcard: part") << wildcard << false << false << "*?"
                                    << "p?mp"
                                    << "Main pump 1" << true;
    // Without the full column setting the pattern may start anywhere: "p*" is found from index 2
    // of "a pump". The row "full column, whole text" below uses the same filter and text and
    // expects false.
    QTest::newRow("wildcard: part anywhere") << wildcard << false << false << "*?"
                                             << "p*"
                                             << "a pump" << true;
    QTest::newRow("wildcard: full column") << wildcard << false << true << "*?"
                                           << "p*1"
                                           << "pump 1" << true;
    QTest::newRow("wildcard: full column, whole text") << wildcard << false << true << "*?"
                                                       << "p*"
                                                       << "a pump" << false;
    QTest::newRow("wildcard: case") << wildcard << true << false << "*?"
                                    << "P*"
                                    << "pump" << false;
    QTest::newRow("wildcard: case, same case") << wildcard << true << true << "*?"
                                               << "P*"
                                               << "Pump" << true;
    QTest::newRow("wildcard: lone star, full column") << wildcard << false << true << "*?"
                                                      << "*"
                                                      << "any text" << true;
    // A backslash in front of a wildcard character makes it literal. This row shows that the star
    // still matches itself, the next one that it no longer stands for "b".
    QTest::newRow("wildcard: escaped star is literal") << wildcard << false << true << "*?"
                                                       << R"(a\*c)"
                                                       << "a*c" << true;
    QTest::newRow("wildcard: escaped star no wildcard") << wildcard << false << true << "*?"
                                                        << R"(a\*c)"
                                                        << "abc" << false;
    // A backslash before any other character, here the "t", is an ordinary character, so Windows
    // paths can be typed as they are. The final star takes the remaining "\x".
    QTest::newRow("wildcard: backslash before letter") << wildcard << false << true << "*?"
                                                       << R"(C:\temp*)"
                                                       << R"(C:\temp\x)" << true;
    QTest::newRow("custom: configured character") << wildcard << false << true << "%?"
                                                  << "a%c"
                                                  << "abbc" << true;
    QTest::newRow("custom: lone character, full column") << wildcard << false << true << "%?"
                                                         << "%"
                                                         << "abc" << true;
    // Once "%" is the configured character, the star loses its special meaning. The conversion has
    // to neutralize it, or the next row's "abc" would match.
    QTest::newRow("custom: star literal") << wildcard << false << true << "%?"
                                          << "a*c"
                                          << "a*c" << true;
    QTest::newRow("custom: star no wildcard") << wildcard << false << true << "%?"
                                              << "a*c"
                                              << "abc" << false;
    // The neutralized star must not bring a visible backslash with it: the filter stands for three
    // characters, while this text has four.
    QTest::newRow("custom: star needs no backslash") << wildcard << false << true << "%?"
                                                     << "a*c"
                                                     << R"(a\*c)" << false;
    // The escape follows the configuration: here it is "\%" that means a plain percent sign. The
    // next row makes sure that it does not take the "0" of "500".
    QTest::newRow("custom: escaped configured literal") << wildcard << false << true << "%?"
                                                        << R"(50\%)"
                                                        << "50%" << true;
    QTest::newRow("custom: escaped configured no wildcard") << wildcard << false << true << "%?"
                                                            << R"(50\%)"
                                                            << "500" << false;
    // This row alone would also pass if "?" still took any single character. The next row tells
    // the two readings apart, because then "?" would take the "!".
    QTest::newRow("custom single: question mark literal") << wildcard << false << false << "*#"
                                                          << "ok?"
                                                          << "ok?" << true;
    QTest::newRow("custom single: question mark no wildcard") << wildcard << false << false << "*#"
                                                              << "ok?"
                                                              << "ok!" << false;
    QTest::newRow("custom single: configured") << wildcard << false << true << "*#"
                                               << "ok#"
                                               << "ok!" << true;

    QTest::newRow("regexp: part") << regExp << false << false << "*?"
                                  << R"(pu.p \d)"
                                  << "Main Pump 1" << true;
    // The expression has to cover the whole cell: "Pu" leaves "mp" over. In the next row "\w+"
    // takes these two characters and the answer turns to true.
    QTest::newRow("regexp: full column") << regExp << false << true << "*?"
                                         << "Pu"
                                         << "Pump" << false;
    QTest::newRow("regexp: full column, whole") << regExp << false << true << "*?"
                                                << R"(Pu\w+)"
                                                << "Pump" << true;
    QTest::newRow("regexp: case") << regExp << true << false << "*?"
                                  << "pump"
                                  << "Pump" << false;
}

// Asks two filters the same question: one that was edited through the setters and one that
// received the result by assignment.
void tst_QuickCellFilter::matches()
{
    QFETCH(int, mode);
    QFETCH(bool, matchCase);
    QFETCH(bool, matchFullColumn);
    QFETCH(QString, wildcards);
    QFETCH(QString, filter);
    QFETCH(QString, text);

    QuickCellFilter edited(&m_log);
    // The column holds both characters in one string: "%?" gives "%" for zero or more and "?" for
    // a single one.
    edited.setWildCardConfig(makeWildcards(&m_log, wildcards.left(1), wildcards.mid(1)));
    edited.setMode(QuickCellFilter::Mode(mode));
    edited.setMatchCase(matchCase);
    edited.setMatchFullColumn(matchFullColumn);
    edited.setString(filter);
    QVERIFY(edited.isValid());
    QTEST(edited.matches(text), "expected");

    // The proxy model takes the filter over by assignment, in any order of the edits.
    QuickCellFilter applied(&m_log);
    // The text is set before the assignment, so the target already holds an equal text, possibly
    // under other settings. An assignment that compared only the texts would keep an expression
    // built for the wrong mode or case.
    applied.setString(filter);
    applied = edited;
    QTEST(applied.matches(text), "expected");
}

// A filter without text lets every cell through, whatever the other settings are; a new filter
// starts in this state and in wildcard mode.
void tst_QuickCellFilter::emptyFilter()
{
    QuickCellFilter filter(&m_log);
    QVERIFY(filter.isEmpty());
    QVERIFY(filter.isValid());
    QCOMPARE(filter.getMode(), QuickCellFilter::Wildcard);
    QVERIFY(filter.matches("anything"));
    // A null string is accepted like any other cell text.
    QVERIFY(filter.matches(QString()));

    // Empty answers true without consulting the expression, in every mode.
    filter.setMatchFullColumn(true);
    // An empty regular expression compared with the full column would take only an empty cell, so
    // the answer below can be true only if the empty filter is handled first.
    filter.setMode(QuickCellFilter::RegularExpression);
    QVERIFY(filter.matches("anything"));
}

// An expression that does not compile leaves a filter that is not empty, not valid, and matches
// nothing. It must not behave like an empty filter, which would show every row.
void tst_QuickCellFilter::invalidExpression()
{
    QuickCellFilter filter(&m_log);
    filter.setMode(QuickCellFilter::RegularExpression);
    filter.setString("(");
    QVERIFY(!filter.isEmpty());
    QVERIFY(!filter.isValid());
    QVERIFY(!filter.matches("("));
    // The unusable text is kept as typed; the mode switch below depends on it.
    QCOMPARE(filter.getString(), QString("("));

    // No text is set again: the change of mode alone rebuilds the filter from the kept "(", which
    // a fixed string search finds at index 1 of "a(b".
    filter.setMode(QuickCellFilter::FixedString);
    QVERIFY(filter.isValid());
    QVERIFY(filter.matches("a(b"));
}

// Follows one expression through its states: usable, stopped by a costly cell, refused from then
// on, and usable again after a rebuild. The order of the calls matters, since each block starts
// from the state that the one before has left.
void tst_QuickCellFilter::regExpStepLimit()
{
    QuickCellFilter filter(&m_log);
    filter.setMode(QuickCellFilter::RegularExpression);
    filter.setMatchFullColumn(true);
    // A run of a's can be split into ones and twos in many ways: five of them already in 8. When
    // the "c" does not follow, backtracking tries one split after the other.
    filter.setString("(a|aa)*c");
    QVERIFY(filter.isValid());
    QVERIFY(filter.matches("aac"));

    // QRegExp takes 2.65 s for this cell; the limit stops the match and the expression matches nothing from then on.
    m_log.clear();
    // The "b" keeps the "c" away from the a's, so no split succeeds. The "c" is still needed,
    // because a cell without it could be refused without any search. The length, 5000 + 2, is the
    // 5002 in the expected warning.
    const QString cell = QString(5000, QLatin1Char('a')) + "bc";
    QVERIFY(!filter.matches(cell));
    QVERIFY(!filter.isValid());
    // The same text matched before the costly cell, so this false comes from the refused
    // expression and not from the text.
    QVERIFY(!filter.matches("aac"));
    // This switch does not build a new expression. If it did, the cell below would reach the limit
    // a second time and the log would hold two warnings, not one.
    filter.setMatchFullColumn(false);
    QVERIFY(!filter.matches(cell));
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Warning),
        QStringList { QStringLiteral("regular expression '(a|aa)*c' needs more than %1 steps on a text of 5002 "
                                     "characters; it matches nothing")
                          .arg(RegExpMatcher::stepLimit(5002)) });

    // A copy shares the state; an assignment rebuilds the expression, which matches again until it meets the cell.
    const QuickCellFilter copy(filter);
    QVERIFY(!copy.matches("aac"));
    QuickCellFilter applied(&m_log);
    applied = filter;
    QVERIFY(applied.isValid());
    // The assignment also took over the search in part of the cell, set just before the log check,
    // hence the "x" on either side.
    QVERIFY(applied.matches("xaacx"));

    filter.setString("(a|aa)*d");
    QVERIFY(filter.isValid());
    QVERIFY(filter.matches("xaadx"));
    // The count since clear() is still 1: neither the copy, nor the assignment, nor the new text
    // has added a warning.
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Warning).size(), 1);
}

void tst_QuickCellFilter::regExpSurrogateHalf()
{
    // QRegExp takes half of a surrogate pair for a character; the bounded matcher cannot name one.
    m_log.clear();
    QuickCellFilter filter(&m_log);
    filter.setMode(QuickCellFilter::RegularExpression);
    // The doubled backslash is C++ notation; the expression receives "\xd83d". That is the first
    // half of U+1F600, which is stored as D83D DE00, so the text below does contain "a" followed
    // by this unit.
    filter.setString("a\\xd83d");
    // The refusal shows before any cell is matched, unlike the step limit, which only a concrete
    // text can reach.
    QVERIFY(!filter.isValid());
    QVERIFY(!filter.matches(QString::fromUtf8("a\U0001F600")));
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Warning),
        QStringList { "regular expression 'a\\xd83d' cannot be matched (it names half of a surrogate pair alone); it "
                      "matches nothing" });
}

// The rows exceed either the steps or the memory. The second and third filter would even match at
// the last character of their cell, with an empty group or with zero rounds, but the starts before
// it use up the steps first.
void tst_QuickCellFilter::regExpBound_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("warning");

    // The placeholder stays open, since the number of steps depends on the length of the cell. The
    // memory limit is one constant and is filled in right here.
    const QString steps = QStringLiteral("%1 steps");
    const QString memory = QStringLiteral("%1 KiB of memory").arg(RegExpMatcher::MemoryLimitKiB);
    const QString manyA(5000, QLatin1Char('a'));
    // The cell has no digit. From its first character "\w+" can take 5000 characters and give them
    // back one by one, from the next 4999, and so on: about 12.5 million positions over all
    // starts.
    QTest::newRow("search of word then digit") << "\\w+\\d" << QString(5000, QChar(0x6F22)) << steps;
    QTest::newRow("back reference, any case") << "(a*)\\1[xy]" << manyA + "bx" << steps;
    QTest::newRow("bounded alternatives") << "(a|aa){0,14}c" << manyA + "bc" << steps;
    QTest::newRow("group repeated a million times") << "(ab)*x" << QString("ab").repeated(1000000) + "x" << memory;
}

// The first costly cell invalidates the filter and logs once; the second call with the same cell
// must answer false without another message.
void tst_QuickCellFilter::regExpBound()
{
    QFETCH(QString, filter);
    QFETCH(QString, cell);
    QFETCH(QString, warning);

    // Part of the cell, as the quick filter searches by default.
    QuickCellFilter quick(&m_log);
    quick.setMode(QuickCellFilter::RegularExpression);
    quick.setString(filter);
    QVERIFY(quick.isValid());
    m_log.clear();
    QVERIFY(!quick.matches(cell));
    QVERIFY(!quick.isValid());
    QVERIFY(!quick.matches(cell));
    // Only the steps text has a placeholder left. The memory text is complete, and arg() on a
    // string without a placeholder would make Qt print a warning.
    const QString need
        = warning.contains(QLatin1String("steps")) ? warning.arg(RegExpMatcher::stepLimit(cell.size())) : warning;
    // The two-argument arg() fills %1 and %2 in one pass, which leaves %3 as the lowest
    // placeholder for the length.
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Warning),
        QStringList { QStringLiteral("regular expression '%1' needs more than %2 on a text of %3 characters; it "
                                     "matches nothing")
                          .arg(filter, need)
                          .arg(cell.size()) });
}

// The counterpart of regExpBound_data(): long cells with simple expressions, which must not come
// near the limits. The longest has 3 × 100,000 + 9 = 300,009 characters.
void tst_QuickCellFilter::regExpLongCells_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("cell");

    const QString filler(100000, QLatin1Char(' '));
    QTest::newRow("any") << ".*" << filler;
    QTest::newRow("word characters") << "\\w+" << filler + QLatin1Char('x');
    QTest::newRow("words apart") << "pump.*fault" << filler + "pump" + filler + "fault" + filler;
}

void tst_QuickCellFilter::regExpLongCells()
{
    QFETCH(QString, filter);
    QFETCH(QString, cell);

    m_log.clear();
    QuickCellFilter quick(&m_log);
    quick.setMode(QuickCellFilter::RegularExpression);
    quick.setString(filter);
    QVERIFY(quick.matches(cell));
    QVERIFY(quick.isValid());
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Warning), QStringList());
}

// Written out, the first expression has a million a's, so the three of the test cannot match
// although it is valid. The second leaves 30 groups open and is invalid.
void tst_QuickCellFilter::regExpPatternsQRegExpCannotCompile_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("valid");

    // Each ended the process once: QRegExp's compile ran out of memory.
    QTest::newRow("repeated repetition") << "(a{1000}){1000}" << true;
    QTest::newRow("30 unclosed lookaheads") << QString("(?!").repeated(30) << false;
}

// A match is refused in both rows, for different reasons, so isValid() is what tells them apart.
// The verdict must survive each way to rebuild: a setter and an assignment.
void tst_QuickCellFilter::regExpPatternsQRegExpCannotCompile()
{
    QFETCH(QString, filter);
    QFETCH(bool, valid);

    QuickCellFilter quick(&m_log);
    quick.setMode(QuickCellFilter::RegularExpression);
    quick.setString(filter);
    QCOMPARE(quick.isValid(), valid);
    QCOMPARE(quick.matches(QStringLiteral("aaa")), false);
    // The editor's other settings rebuild the expression too.
    quick.setMatchCase(true);
    QCOMPARE(quick.isValid(), valid);
    QuickCellFilter applied(&m_log);
    applied = quick;
    QCOMPARE(applied.isValid(), valid);
}

void tst_QuickCellFilter::textAboveTheLimit_data()
{
    QTest::addColumn<int>("mode");

    QTest::newRow("fixed string") << int(QuickCellFilter::FixedString);
    QTest::newRow("wildcard") << int(QuickCellFilter::Wildcard);
    QTest::newRow("regular expression") << int(QuickCellFilter::RegularExpression);
}

// Tests both sides of the limit: exactly the maximum length works, one character more is refused,
// and a shorter text makes the same filter usable again.
void tst_QuickCellFilter::textAboveTheLimit()
{
    QFETCH(int, mode);

    // The quick filter takes texts up to the length of a stored pattern.
    const int limit = ValueFilterStringPattern::MaxFilterTextLength;
    // A plain letter means the same in all three modes, so one text serves every row.
    const QString longest(limit, QLatin1Char('a'));
    QuickCellFilter filter(&m_log);
    filter.setMode(QuickCellFilter::Mode(mode));
    filter.setString(longest);
    QVERIFY(filter.isValid());
    QVERIFY(filter.matches(longest));

    m_log.clear();
    const QString tooLong = longest + QLatin1Char('a');
    filter.setString(tooLong);
    // The refused text is still returned and the filter is not empty. Were it dropped, the filter
    // would count as empty and accept every cell.
    QCOMPARE(filter.getString(), tooLong);
    QVERIFY(!filter.isEmpty());
    QVERIFY(!filter.isValid());
    QVERIFY(!filter.matches(tooLong));
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Warning),
        QStringList {
            QStringLiteral("filter pattern has %1 characters, more than the limit of %2").arg(limit + 1).arg(limit) });

    // Taken over by assignment, the text is refused too.
    QuickCellFilter applied(&m_log);
    applied = filter;
    QVERIFY(!applied.isValid());
    QVERIFY(!applied.matches(tooLong));

    filter.setString(longest);
    QVERIFY(filter.isValid());
    QVERIFY(filter.matches(longest));
}

// The left filter keeps its default mode, column setting and wildcard characters; these columns
// vary only the right one. The row "same" therefore also shows that "*" and "?" are the default
// characters.
void tst_QuickCellFilter::equality_data()
{
    QTest::addColumn<QString>("leftText");
    QTest::addColumn<QString>("rightText");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<int>("rightMode");
    QTest::addColumn<bool>("rightFullColumn");
    QTest::addColumn<QString>("rightWildcards");
    QTest::addColumn<bool>("equal");

    const int wildcard = QuickCellFilter::Wildcard;
    QTest::newRow("same") << "pump"
                          << "pump" << false << wildcard << false << "*?" << true;
    // Equality follows the case setting: while case is ignored, "pump" and "PUMP" accept the same
    // cells and count as equal.
    QTest::newRow("case differs, any case") << "pump"
                                            << "PUMP" << false << wildcard << false << "*?" << true;
    QTest::newRow("case differs, match case") << "pump"
                                              << "PUMP" << true << wildcard << false << "*?" << false;
    QTest::newRow("mode differs") << "pump"
                                  << "pump" << false << int(QuickCellFilter::FixedString) << false << "*?" << false;
    QTest::newRow("full column differs") << "pump"
                                         << "pump" << false << wildcard << true << "*?" << false;
    // The configurations are compared even though "pump" contains no wildcard character.
    QTest::newRow("wildcards differ") << "pump"
                                      << "pump" << false << wildcard << false << "%?" << false;
}

void tst_QuickCellFilter::equality()
{
    QFETCH(QString, leftText);
    QFETCH(QString, rightText);
    QFETCH(bool, matchCase);
    QFETCH(int, rightMode);
    QFETCH(bool, rightFullColumn);
    QFETCH(QString, rightWildcards);

    QuickCellFilter left(&m_log);
    left.setString(leftText);
    left.setMatchCase(matchCase);
    QuickCellFilter right(&m_log);
    right.setString(rightText);
    right.setMatchCase(matchCase);
    right.setMode(QuickCellFilter::Mode(rightMode));
    right.setMatchFullColumn(rightFullColumn);
    right.setWildCardConfig(makeWildcards(&m_log, rightWildcards.left(1), rightWildcards.mid(1)));
    QTEST(left == right, "equal");
    // The comparison has to give the same answer from either side.
    QTEST(right == left, "equal");
}

void tst_QuickCellFilter::rebuildsOnlyOnChange()
{
    // In wildcard mode every rebuild converts the pattern, which logs one Debug message.
    QuickCellFilter filter(&m_log);
    // Clears what the construction may have logged, so the messages counted below come from the
    // setters alone.
    m_log.clear();
    filter.setString("pump*");
    QCOMPARE(m_log.messages().size(), 1);
    // The same text and the mode that is already set must leave the count at 1.
    filter.setString("pump*");
    filter.setMode(QuickCellFilter::Wildcard);
    QCOMPARE(m_log.messages().size(), 1);
    filter.setString("Pump*"); // the comparison is case-sensitive
    QCOMPARE(m_log.messages(),
        QStringList(
            { "0 token 'pump*' is converted to pattern 'pump*'", "0 token 'Pump*' is converted to pattern 'Pump*'" }));
}

// A copy uses the log of its source, while an assignment keeps the target's own log and takes over
// only the settings.
void tst_QuickCellFilter::copyAndAssignment()
{
    // Declared before the filters, so it is destroyed after them.
    TestLog otherLog;
    QuickCellFilter source(&otherLog);
    source.setWildCardConfig(makeWildcards(&otherLog, "%", "?"));
    source.setString("a%");
    source.setMatchFullColumn(true);

    const QuickCellFilter copy(source);
    QCOMPARE(copy.getLogBuffer(), otherLog.getLogBuffer());
    // The configured "%" has become the "*" that QRegExp understands in its wildcard syntax.
    QCOMPARE(copy.getRegExp().pattern(), QString("a*"));
    QVERIFY(copy == source);

    QuickCellFilter assigned(&m_log);
    assigned = source;
    QCOMPARE(assigned.getLogBuffer(), m_log.getLogBuffer()); // the own buffer stays
    // After the assignment the filter and its configuration belong to different logs: the
    // configuration came from the source together with its log.
    QCOMPARE(assigned.getWildcardConfig().getLogBuffer(), otherLog.getLogBuffer());
    QVERIFY(assigned == source);
    QVERIFY(assigned.matches("abc"));
    // The full column setting came along too: "a%" would otherwise be found from index 1.
    QVERIFY(!assigned.matches("xabc"));

    // A new configuration brings its log buffer along.
    QuickCellFilter configured(&m_log);
    configured.setWildCardConfig(makeWildcards(&otherLog, "%", "?"));
    QCOMPARE(configured.getLogBuffer(), otherLog.getLogBuffer());
}

// Creates a main() with QCoreApplication, so the test runs without a display. The .moc include
// after it is needed because a class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(tst_QuickCellFilter)
#include "tst_QuickCellFilter.moc"
