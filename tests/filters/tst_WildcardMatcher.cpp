/*
 * Tests WildcardMatcher with QRegExp as the yardstick for validity, whole match and search. Fixed
 * rows state the expected outcome and hold both classes to it; random patterns then compare the
 * two directly, with texts derived from the patterns so that many match. Where QRegExp's
 * case-insensitive search departs from its own whole match, the search is held to fixed results or
 * to a trial of each part of the text. The syntax travels through tables and loops as int and is
 * cast back to the QRegExp enum before use.
 */
#include "WildcardMatcher.h"

#include <QRandomGenerator>
#include <QRegExp>
#include <QtTest>
#include <algorithm>

namespace {

// Plain int, so that the values fit the int column "syntax" of the data tables.
const int fixedString = QRegExp::FixedString;
const int wildcardPlain = QRegExp::Wildcard;
const int wildcardUnix = QRegExp::WildcardUnix;

QString syntaxName(QRegExp::PatternSyntax syntax)
{
    switch (syntax) {
    case QRegExp::Wildcard:
        return QStringLiteral("Wildcard");
    case QRegExp::WildcardUnix:
        return QStringLiteral("WildcardUnix");
    default:
        return QStringLiteral("FixedString");
    }
}

QString describe(const QString& pattern, QRegExp::PatternSyntax syntax, Qt::CaseSensitivity caseSensitivity)
{
    // Filling all three markers in one arg() call matters: chained calls would also replace a
    // marker that came in with the pattern.
    return QStringLiteral("%1 '%2' %3")
        .arg(syntaxName(syntax), pattern,
            caseSensitivity == Qt::CaseSensitive ? QStringLiteral("case") : QStringLiteral("any case"));
}

// A text that the pattern may well match: its characters, wildcards filled in, some changed, dropped or in the other
// case.
QString textFor(const QString& pattern, const QString& alphabet, QRandomGenerator& random)
{
    QString text;
    for (const QChar character : pattern) {
        const auto any = [&]() { return alphabet.at(random.bounded(alphabet.size())); };
        // Ten equal chances per pattern character: one drops it, one replaces it, two change its
        // case, and the other six follow the pattern. A "*" that lands in a case branch stays in
        // the text as a star, since it has no case.
        switch (random.bounded(10)) {
        case 0:
            break;
        case 1:
            text += any();
            break;
        case 2:
            text += character.toUpper();
            break;
        case 3:
            text += character.toLower();
            break;
        default:
            if (character == QLatin1Char('*')) {
                // A star becomes zero to two characters, so "a*b" can yield "ab" as well as
                // "axyb".
                for (int count = random.bounded(3); count > 0; --count) {
                    text += any();
                }
            } else if (character == QLatin1Char('?')) {
                text += any();
            } else {
                text += character;
            }
            break;
        }
    }
    return text;
}

QString randomText(const QString& alphabet, int maxLength, QRandomGenerator& random)
{
    QString text;
    // The bound of bounded() is exclusive, hence the + 1: a maxLength of 8 gives 0 to 8
    // characters, and the empty text is drawn too.
    for (int length = random.bounded(maxLength + 1); length > 0; --length) {
        text += alphabet.at(random.bounded(alphabet.size()));
    }
    return text;
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot with the suffix _data is no test of
// its own: it fills the table for the slot of the same name, which then runs once per row.
class tst_WildcardMatcher : public QObject
{
    Q_OBJECT

private slots:
    void sameAsQRegExp_data();
    void sameAsQRegExp();
    void searchFindsWhatMatches_data();
    void searchFindsWhatMatches();
    void randomPatternsAsQRegExp();
    void randomPatternsOutsideLatin1();
    void longPatterns();
    void otherSyntaxesAreInvalid();
};

// The last three columns hold the expected results. Each row is checked against both classes, so a
// new row must state what QRegExp really does, not what seems sensible.
void tst_WildcardMatcher::sameAsQRegExp_data()
{
    QTest::addColumn<int>("syntax");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<bool>("found");

    // name: syntax, case, pattern, text, valid, exact match, found in the text
    const auto row = [](const char* name, int syntax, bool matchCase, const QString& pattern, const QString& text,
                         bool valid, bool exact, bool found) {
        // The values must be streamed in the order and with the types of the columns above, as Qt
        // Test checks each against its column.
        QTest::newRow(name) << syntax << matchCase << pattern << text << valid << exact << found;
    };
    // An empty pattern matches just the empty text as a whole, but a search finds it in any text,
    // as an empty part at the start.
    row("empty pattern, empty text", wildcardUnix, true, "", "", true, true, true);
    row("empty pattern, text", wildcardUnix, true, "", "pump", true, false, true);
    row("plain", wildcardUnix, true, "pump", "pump", true, true, true);
    row("plain, part", wildcardUnix, true, "pump", "a pump 1", true, false, true);
    row("plain, case", wildcardUnix, true, "Pump", "pump", true, false, false);
    row("plain, any case", wildcardUnix, false, "PUMP", "a pump", true, false, true);
    row("non-ASCII, any case", wildcardUnix, false, "ÜBER σ", "über Σ", true, true, true);
    row("star", wildcardUnix, true, "p*p", "pump", true, true, true);
    row("star, empty", wildcardUnix, true, "p*", "p", true, true, true);
    // Anchoring is what separates the two results: the whole text starts with "a", yet the part
    // "pump" matches.
    row("star, anchored", wildcardUnix, true, "p*", "a pump", true, false, true);
    row("star at the end only", wildcardUnix, true, "*p", "pump", true, true, true);
    row("stars", wildcardUnix, true, "*u*p*", "pump", true, true, true);
    row("stars in a row", wildcardUnix, true, "a**b", "ab", true, true, true);
    // Runs between stars may not share characters. In "aba" the run "ab" takes the first two,
    // leaving "a" for "ba"; "abba" has room for both.
    row("stars, runs overlap", wildcardUnix, true, "*ab*ba*", "aba", true, false, false);
    row("stars, runs in order", wildcardUnix, true, "*ab*ba*", "abba", true, true, true);
    row("lone star", wildcardUnix, true, "*", "", true, true, true);
    row("question mark", wildcardUnix, true, "p?mp", "pump", true, true, true);
    row("question mark, one character", wildcardUnix, true, "p?mp", "pmp", true, false, false);
    row("question mark, line break", wildcardUnix, true, "a?b", "a\nb", true, true, true);
    row("star, line break", wildcardUnix, true, "a*b", "a\n\nb", true, true, true);
    row("set", wildcardUnix, true, "[pq]ump", "qump", true, true, true);
    row("set, not in it", wildcardUnix, true, "[pq]ump", "rump", true, false, false);
    row("set, range", wildcardUnix, true, "[a-c]1", "b1", true, true, true);
    // The bounds of a range may come in either order, so "c-a" holds the same characters as "a-c".
    row("set, reversed range", wildcardUnix, true, "[c-a]1", "b1", true, true, true);
    // Once "a-c" is complete, the next "-" cannot start a range from "c" and is a member itself.
    // The set holds a, b, c, "-" and e, but not d.
    row("set, range then dash", wildcardUnix, true, "[a-c-e]", "-", true, true, true);
    row("set, range then dash, not between", wildcardUnix, true, "[a-c-e]", "d", true, false, false);
    row("set, leading dash", wildcardUnix, true, "[-a]", "-", true, true, true);
    row("set, trailing dash", wildcardUnix, true, "[a-]", "-", true, true, true);
    row("set, negated", wildcardUnix, true, "[^a]", "b", true, true, true);
    row("set, negated, in it", wildcardUnix, true, "[^a]", "a", true, false, false);
    row("set, exclamation mark is a character", wildcardUnix, true, "[!a]", "!", true, true, true);
    // A "]" right after "[" or "[^" is a member and does not close the set. That is also why "[]"
    // further down is invalid: its bracket is never closed.
    row("set, leading bracket", wildcardUnix, true, "[]a]", "]", true, true, true);
    row("set, negated leading bracket", wildcardUnix, true, "[^]a]", "]", true, false, false);
    row("set, opening bracket", wildcardUnix, true, "[[]", "[", true, true, true);
    // In the pattern this is a single backslash between brackets. It does not escape the "]",
    // which still closes the set.
    row("set, backslash is a character", wildcardUnix, true, "[\\]", "\\", true, true, true);
    row("set, star is a character", wildcardUnix, true, "[*]", "x", true, false, false);
    row("set, any case", wildcardUnix, false, "[P]ump", "pump", true, true, true);
    row("set, range any case", wildcardUnix, false, "[A-C]", "b", true, true, true);
    row("set, negated any case", wildcardUnix, false, "[^P]ump", "pump", true, false, false);
    // An invalid pattern matches nothing, so both match columns are false, even where the text
    // equals the pattern, as for "a]".
    row("unclosed set", wildcardUnix, true, "[abc", "a", false, false, false);
    row("empty set", wildcardUnix, true, "[]", "]", false, false, false);
    row("negated, unclosed", wildcardUnix, true, "[^", "^", false, false, false);
    row("bracket outside a set", wildcardUnix, true, "a]", "a]", false, false, false);
    row("regular expression characters", wildcardUnix, true, "a.b+(c)|{d}$^", "a.b+(c)|{d}$^", true, true, true);
    row("dot is no wildcard", wildcardUnix, true, "a.b", "axb", true, false, false);

    // Escapes: with the Unix syntax a "\" makes a wildcard literal and stays before any other character.
    row("unix: escaped star", wildcardUnix, true, "a\\*", "a*", true, true, true);
    row("unix: escaped star, no wildcard", wildcardUnix, true, "a\\*", "ab", true, false, false);
    row("unix: escaped question mark", wildcardUnix, true, "\\?", "?", true, true, true);
    row("unix: escaped bracket", wildcardUnix, true, "\\]", "]", true, true, true);
    row("unix: escaped opening bracket", wildcardUnix, true, "\\[a\\]", "[a]", true, true, true);
    row("unix: escaped letter keeps the backslash", wildcardUnix, true, "\\a", "\\a", true, true, true);
    row("unix: escaped dot keeps the backslash", wildcardUnix, true, "\\.", "\\.", true, true, true);
    row("unix: backslash at the end", wildcardUnix, true, "a\\", "a\\", true, true, true);
    row("unix: two backslashes at the end", wildcardUnix, true, "\\\\", "\\\\", true, true, true);
    // The first backslash stands before another backslash, which is no wildcard, and stays; the
    // second makes the star literal. The pattern therefore matches a backslash followed by a star.
    row("unix: two backslashes, then a star", wildcardUnix, true, "\\\\*", "\\*", true, true, true);
    row("unix: two backslashes, then a letter", wildcardUnix, true, "\\\\a", "\\\\a", true, true, true);

    // Without escaping every "\" is a character; before a character that is no wildcard it counts twice.
    row("wildcard: backslash star", wildcardPlain, true, "a\\*", "a\\*", true, true, true);
    // The backslash stays in the text to match, but the star after it is literal all the same, so
    // a "b" in its place fails. With the Unix syntax the same pattern matches "a*" without a
    // backslash.
    row("wildcard: backslash star, no wildcard", wildcardPlain, true, "a\\*", "a\\b", true, false, false);
    row("wildcard: backslash letter", wildcardPlain, true, "\\a", "\\\\a", true, true, true);
    row("wildcard: backslash bracket", wildcardPlain, true, "\\]", "\\]", true, true, true);
    row("wildcard: backslash at the end", wildcardPlain, true, "a\\", "a\\", true, true, true);
    row("wildcard: two backslashes", wildcardPlain, true, "\\\\", "\\\\", true, true, true);
    row("wildcard: star", wildcardPlain, true, "p*", "pump", true, true, true);
    row("wildcard: set", wildcardPlain, false, "[a-c]*", "Bx", true, true, true);

    row("fixedString: wildcards are characters", fixedString, true, "a*[b]?\\", "a*[b]?\\", true, true, true);
    row("fixedString: no wildcard", fixedString, true, "a*", "ab", true, false, false);
    // As a wildcard this pattern would be invalid for its open bracket; as a fixed string it is
    // two ordinary characters.
    row("fixedString: part", fixedString, true, "*[", "x*[y", true, false, true);
    row("fixedString: any case", fixedString, false, "PUMP", "a pump", true, false, true);
}

void tst_WildcardMatcher::sameAsQRegExp()
{
    QFETCH(int, syntax);
    QFETCH(bool, matchCase);
    QFETCH(QString, pattern);
    QFETCH(QString, text);

    const Qt::CaseSensitivity caseSensitivity = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // The int from the table must be turned back into the enum by a cast, here and for QRegExp
    // below.
    const WildcardMatcher matcher(pattern, caseSensitivity, QRegExp::PatternSyntax(syntax));
    QTEST(matcher.isValid(), "valid");
    QTEST(matcher.exactMatch(text), "exact");
    QTEST(matcher.isFoundIn(text), "found");

    // The same three columns are now applied to QRegExp, which guards the table itself. QTEST
    // leaves the function at the first failure, so these lines run just for rows the matcher has
    // passed.
    QRegExp expression(pattern, caseSensitivity, QRegExp::PatternSyntax(syntax));
    QTEST(expression.isValid(), "valid");
    QTEST(expression.exactMatch(text), "exact");
    // indexIn() returns the position of the hit, or -1 for none; 0 is a hit at the start and must
    // count as found.
    QTEST(expression.indexIn(text) >= 0, "found");
}

// There is no column for the case, since each row is searched case-insensitively.
void tst_WildcardMatcher::searchFindsWhatMatches_data()
{
    QTest::addColumn<int>("syntax");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("found");

    // QRegExp's search misses these case-insensitive texts although they match the pattern as a whole: it looks for
    // the pattern's lower case (where "İ" becomes two characters) with the case folding of QString.
    QTest::newRow("dotted capital I") << fixedString << QStringLiteral("İ-1") << QStringLiteral("İ-1") << true;
    // The search has to skip the "x" first; then "İ" matches itself and "?" takes the "a".
    QTest::newRow("dotted capital I, wildcard")
        << wildcardUnix << QStringLiteral("İ?") << QStringLiteral("xİa") << true;
    // A text of characters only is searched as QString searches it: by case folding, final sigma and sigma alike.
    QTest::newRow("final sigma, characters only") << fixedString << QStringLiteral("ς") << QStringLiteral("Σ") << true;
    // The star takes this pattern off the path for characters only. The lower case of "Σ" is "σ",
    // not "ς", so comparing lower case finds nothing, while case folding turns all three into "σ".
    QTest::newRow("final sigma, wildcard") << wildcardUnix << QStringLiteral("ς*") << QStringLiteral("Σ") << false;
}

// QRegExp is left out here on purpose of the data: some of these rows expect a result its search
// does not give.
void tst_WildcardMatcher::searchFindsWhatMatches()
{
    QFETCH(int, syntax);
    QFETCH(QString, pattern);
    QFETCH(QString, text);

    const WildcardMatcher matcher(pattern, Qt::CaseInsensitive, QRegExp::PatternSyntax(syntax));
    QTEST(matcher.isFoundIn(text), "found");
}

void tst_WildcardMatcher::randomPatternsAsQRegExp()
{
    // Every character with a meaning in a wildcard or a regular expression, letters in both cases.
    const QString alphabet = QStringLiteral("ab*?[]\\^-!.A$B{}()|+:sS \näÄσΣ");
    // A fixed seed repeats the same patterns and texts in each run, so a mismatch can be
    // reproduced. Adding or removing a draw anywhere below changes everything that follows it.
    QRandomGenerator random(42);
    QStringList mismatches;
    int matching = 0;
    // The limit of ten is tested between rounds, so one round can still push the list beyond it.
    for (int round = 0; round < 4000 && mismatches.size() < 10; ++round) {
        const QString pattern = randomText(alphabet, 8, random);
        for (const int syntax : { fixedString, wildcardPlain, wildcardUnix }) {
            for (const Qt::CaseSensitivity caseSensitivity : { Qt::CaseSensitive, Qt::CaseInsensitive }) {
                const auto patternSyntax = QRegExp::PatternSyntax(syntax);
                QRegExp expression(pattern, caseSensitivity, patternSyntax);
                const WildcardMatcher matcher(pattern, caseSensitivity, patternSyntax);
                if (matcher.isValid() != expression.isValid()) {
                    mismatches << QStringLiteral("valid %1").arg(describe(pattern, patternSyntax, caseSensitivity));
                    // Once validity differs, match results would just repeat the same fault. If
                    // both call the pattern invalid, the texts are still tried, as both must then
                    // reject them.
                    continue;
                }
                for (int attempt = 0; attempt < 4; ++attempt) {
                    // The first text is unrelated to the pattern and mostly probes rejection; the
                    // other three are derived from it.
                    const QString text
                        = attempt == 0 ? randomText(alphabet, 6, random) : textFor(pattern, alphabet, random);
                    const bool exact = expression.exactMatch(text);
                    const bool found = expression.indexIn(text) >= 0;
                    // Counts whole matches of QRegExp, not of the matcher, as the measure of how
                    // telling the texts are. At most 4000 * 3 * 2 * 4 = 96,000 are tried, and more
                    // than 10,000 must match.
                    matching += exact ? 1 : 0;
                    if (matcher.exactMatch(text) != exact || matcher.isFoundIn(text) != found) {
                        // The pattern and text go in together, the two flags after them. Chaining
                        // works because neither random alphabet holds a percent sign that could
                        // form a marker.
                        mismatches << QStringLiteral("%1 on '%2': QRegExp %3 %4")
                                          .arg(describe(pattern, patternSyntax, caseSensitivity), text)
                                          .arg(exact)
                                          .arg(found);
                    }
                }
            }
        }
    }
    QCOMPARE(mismatches, QStringList());
    // The texts made from the patterns must match often, or the comparison says little.
    QVERIFY2(matching > 10000, qPrintable(QString::number(matching)));
}

void tst_WildcardMatcher::randomPatternsOutsideLatin1()
{
    // Characters whose cases QRegExp's search handles unlike its match (see searchFindsWhatMatches): the whole match
    // is compared with QRegExp, the search with a match of any part (QRegExp's exactMatch on every part of the text).
    QString alphabet = QStringLiteral("a*?[]\\^-sSkKiI");
    for (const char16_t character : { 0x17F, 0x212A, 0x3C2, 0x3A3, 0x3C3, 0x130, 0x131, 0x1C4, 0x1C5, 0x1C6, 0xDF,
             0x1E9E, 0x2126, 0x3C9, 0xD801, 0xDC00, 0xDC28 }) {
        // Each value becomes one QChar, a single UTF-16 unit, so the random draws pick and drop
        // the units one by one.
        alphabet += QChar(character);
    }
    QRandomGenerator random(7);
    QStringList mismatches;
    for (int round = 0; round < 600 && mismatches.size() < 10; ++round) {
        const QString pattern = randomText(alphabet, 6, random);
        for (const int syntax : { wildcardPlain, wildcardUnix }) {
            for (const Qt::CaseSensitivity caseSensitivity : { Qt::CaseSensitive, Qt::CaseInsensitive }) {
                const auto patternSyntax = QRegExp::PatternSyntax(syntax);
                QRegExp expression(pattern, caseSensitivity, patternSyntax);
                const WildcardMatcher matcher(pattern, caseSensitivity, patternSyntax);
                if (matcher.isValid() != expression.isValid()) {
                    mismatches << QStringLiteral("valid %1").arg(describe(pattern, patternSyntax, caseSensitivity));
                    continue;
                }
                // Characters only: searched as QString searches, see above.
                const bool charactersOnly = std::none_of(pattern.begin(), pattern.end(), [](QChar character) {
                    return character == QLatin1Char('*') || character == QLatin1Char('?')
                        || character == QLatin1Char('[');
                });
                for (int attempt = 0; attempt < 3; ++attempt) {
                    const QString text = textFor(pattern, alphabet, random);
                    const bool exact = expression.exactMatch(text);
                    bool found = false;
                    // Both bounds include text.size(), so empty parts are tried as well, which "*"
                    // needs to be found in an empty text. A text of 6 characters has up to 28
                    // pairs of bounds, each costing one exactMatch().
                    for (int from = 0; from <= text.size() && !found; ++from) {
                        for (int to = from; to <= text.size() && !found; ++to) {
                            found = expression.exactMatch(text.mid(from, to - from));
                        }
                    }
                    // The whole match is compared for each pattern, the search just for those with
                    // a wildcard character.
                    if (matcher.exactMatch(text) != exact || (!charactersOnly && matcher.isFoundIn(text) != found)) {
                        mismatches << QStringLiteral("%1 on '%2': QRegExp %3 %4")
                                          .arg(describe(pattern, patternSyntax, caseSensitivity), text)
                                          .arg(exact)
                                          .arg(found);
                    }
                }
            }
        }
    }
    QCOMPARE(mismatches, QStringList());
}

void tst_WildcardMatcher::longPatterns()
{
    // The longest stored pattern of many stars: QRegExp backtracks over them, the matcher places each run once.
    QString stars;
    // The loop stops at 4094 characters, 2,047 times "*a"; the closing star makes 4095.
    while (stars.size() < 4094) {
        stars += QStringLiteral("*a");
    }
    stars += QLatin1Char('*');
    QString text;
    // Every third character is an "a", 67 in 200. That is far short of the 2,047 needed, so the
    // pattern cannot match, and the matcher has to find that out.
    for (int index = 0; index < 200; ++index) {
        text += QLatin1Char(index % 3 == 0 ? 'a' : 'b');
    }
    QRegExp expression(stars, Qt::CaseInsensitive, QRegExp::WildcardUnix);
    const WildcardMatcher matcher(stars, Qt::CaseInsensitive, QRegExp::WildcardUnix);
    QCOMPARE(matcher.exactMatch(text), expression.exactMatch(text));

    // 2,047 "a" are needed, anywhere.
    const QString manyA = QString(2047, QLatin1Char('A')).replace(1000, 1, QStringLiteral("bAb"));
    QVERIFY(matcher.exactMatch(manyA));
    QVERIFY(matcher.isFoundIn(QStringLiteral("x") + manyA));
    // Without its first character the text has 2,046 "A", one too few for either kind of match.
    QVERIFY(!matcher.exactMatch(manyA.mid(1)));
    QVERIFY(!matcher.isFoundIn(manyA.mid(1)));
}

void tst_WildcardMatcher::otherSyntaxesAreInvalid()
{
    QVERIFY(WildcardMatcher::supports(QRegExp::Wildcard));
    QVERIFY(WildcardMatcher::supports(QRegExp::WildcardUnix));
    QVERIFY(WildcardMatcher::supports(QRegExp::FixedString));
    QVERIFY(!WildcardMatcher::supports(QRegExp::RegExp));
    QVERIFY(!WildcardMatcher::supports(QRegExp::RegExp2));

    // Constructing with an unsupported syntax is allowed; the result is an invalid matcher that
    // rejects even the text equal to its pattern.
    const WildcardMatcher matcher(QStringLiteral("a"), Qt::CaseSensitive, QRegExp::RegExp2);
    QVERIFY(!matcher.isValid());
    QVERIFY(!matcher.exactMatch(QStringLiteral("a")));
    QVERIFY(!matcher.isFoundIn(QStringLiteral("a")));

    // Built empty, it is the empty pattern.
    const WildcardMatcher empty;
    QVERIFY(empty.isValid());
    // QString() is null as well as empty, and must count as the empty text.
    QVERIFY(empty.exactMatch(QString()));
    QVERIFY(!empty.exactMatch(QStringLiteral("a")));
    QVERIFY(empty.isFoundIn(QStringLiteral("a")));
}

// Needs no GUI, as the guiless main creates just a QCoreApplication. The moc output has to be
// included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_WildcardMatcher)
#include "tst_WildcardMatcher.moc"
