/*
 * Compares a regular expression matcher, which runs PCRE2 within limits, with QRegExp, whose
 * syntax and answers it has to reproduce. A table, a sweep over single characters and seeded
 * random patterns run both engines side by side, and a further table pins the cases where their
 * answers differ. The remaining tests run the matcher alone, mainly on input that is too costly
 * for QRegExp, and check that it stops at a step or memory limit without punishing simple patterns
 * on long texts. Throughout, a valid pattern may still be unsupported, and a match has four
 * outcomes, not two: match, no match, too complex, too much memory.
 */
#include "RegExpMatcher.h"

#include <QRandomGenerator>
#include <QRegExp>
#include <QtTest>

namespace {

// Plain int constants, so that they fit the int columns of the tables; the tests cast them back to
// Qt::CaseSensitivity.
const int caseSensitive = Qt::CaseSensitive;
const int anyCase = Qt::CaseInsensitive;

// Comparing with a full result instead of a bool keeps the limits visible: TooComplex is not equal
// to NoMatch, so a search that was cut short cannot pass for an honest "no".
RegExpMatcher::Result resultOf(bool matched)
{
    return matched ? RegExpMatcher::Match : RegExpMatcher::NoMatch;
}

QString describeRegExp(const QString& pattern, Qt::CaseSensitivity caseSensitivity)
{
    return QStringLiteral("'%1' %2").arg(pattern, caseSensitivity == Qt::CaseSensitive ? "case" : "any case");
}

// Where QRegExp and PCRE2 differ, both in patterns no quick filter needs:
// - QRegExp runs a lookahead on the rest of the text alone, so "\b", "\B" and "^" inside one take the lookahead's
//   start for the start of the text; PCRE2 sees the whole text.
// - A back reference inside the group it names, in a repetition that may take the group empty: QRegExp goes on
//   repeating after an empty round, PCRE2 stops.
bool knownDifference(const QString& pattern)
{
    // Used as a stack: "(a(?:b(?=c" leaves 1, 0, -1 in it. Looking for -1 in the whole vector
    // finds an enclosing lookahead at any depth.
    QVector<int> open; // per open group: its number, 0 for no capture, -1 for a lookahead
    int groups = 0;
    for (int index = 0; index < pattern.size(); ++index) {
        const QChar character = pattern.at(index);
        // An escape takes its next character along, so "\(" opens no group. A backslash at the
        // very end has no partner and passes through all branches without effect.
        if (character == QLatin1Char('\\') && index + 1 < pattern.size()) {
            const QChar next = pattern.at(++index);
            if ((next == QLatin1Char('b') || next == QLatin1Char('B')) && open.contains(-1)) {
                return true;
            }
            // True only while the named group is still open: in "(a\1)" the vector holds 1, in
            // "(a)\1" it is empty again. "\0" is left out because it starts an octal number, and
            // because 0 marks a group without capture in the vector.
            if (next.isDigit() && next != QLatin1Char('0') && open.contains(next.digitValue())) {
                return true;
            }
        } else if (character == QLatin1Char('^') && open.contains(-1)) {
            return true;
        } else if (character == QLatin1Char('[')) {
            // A set ends at the first "]" after its first character.
            index += pattern.midRef(index + 1, 1) == QLatin1String("^") ? 2 : 1;
            // Skips the set, since brackets and carets in it have no meaning outside. In "[^]a]"
            // the index starts at 0, jumps to the "]" at 2, which is a member, moves to the "a" at
            // 3 and stops before the "]" at 4.
            while (index + 1 < pattern.size() && pattern.at(index + 1) != QLatin1Char(']')) {
                index += pattern.at(index + 1) == QLatin1Char('\\') ? 2 : 1;
            }
            // Steps onto the closing bracket. If the set is never closed, the index passes the end
            // and the outer loop finishes.
            ++index;
        } else if (character == QLatin1Char('(')) {
            // Near the end of the pattern this holds fewer than three characters, equals none of
            // the special openings and counts as a plain group.
            const QStringRef kind = pattern.midRef(index, 3);
            if (kind == QLatin1String("(?=") || kind == QLatin1String("(?!")) {
                open.append(-1);
            } else {
                // Only a capturing group raises the counter, so the numbers agree with those that
                // back references use.
                open.append(kind == QLatin1String("(?:") ? 0 : ++groups);
            }
        } else if (character == QLatin1Char(')') && !open.isEmpty()) {
            // Random patterns may close more groups than they open, and removeLast() must not be
            // called on an empty vector.
            open.removeLast();
        }
    }
    return false;
}

} // namespace

// The class has no fields: each test or row builds its own matcher, and none depends on an earlier
// one. Only the _data slots and their partners belong together by name.
class tst_RegExpMatcher : public QObject
{
    Q_OBJECT

private slots:
    void asQRegExp_data();
    void asQRegExp();
    void invalidAsQRegExp_data();
    void invalidAsQRegExp();
    void classesOverEveryCharacter_data();
    void classesOverEveryCharacter();
    void randomPatternsAsQRegExp();
    void stepLimit_data();
    void stepLimit();
    void surrogates();
    void differences_data();
    void differences();
    void oneBudgetPerText_data();
    void oneBudgetPerText();
    void longTexts_data();
    void longTexts();
    void patternsQRegExpCannotCompile_data();
    void patternsQRegExpCannotCompile();
};

// "exact" tells whether the pattern covers the whole text, "found" whether it matches somewhere in
// it. The first rows cover syntax that QRegExp and PCRE2 read differently; the rows on needed
// characters cover the check that runs before PCRE2, which may answer "no" only if no match is
// possible.
void tst_RegExpMatcher::asQRegExp_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("caseSensitivity");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<bool>("found");

    QTest::newRow("plain") << "pu.p" << caseSensitive << "Main pump 1" << false << true;
    QTest::newRow("any case") << "PU.P" << anyCase << "pump" << true << true;
    QTest::newRow("case") << "PU.P" << caseSensitive << "pump" << false << false;
    QTest::newRow("alternatives") << "valve|pump" << caseSensitive << "pump" << true << true;
    QTest::newRow("group, repeated") << "(ab)+c" << caseSensitive << "xababcx" << false << true;
    QTest::newRow("dot takes a line break") << "a.b" << caseSensitive << "a\nb" << true << true;
    // By default PCRE2 also lets "$" match before a line break at the end of the text, which must
    // not happen here.
    QTest::newRow("dollar only at the very end") << "a$" << caseSensitive << "a\n" << false << false;
    QTest::newRow("caret only at the start") << "b^" << caseSensitive << "ab" << false << false;
    QTest::newRow("caret repeated") << "^*a" << caseSensitive << "a" << true << true;
    QTest::newRow("lookahead repeated") << "(?=a)*b" << caseSensitive << "b" << true << true;
    QTest::newRow("negative lookahead") << "a(?!b)" << caseSensitive << "abac" << false << true;
    // A missing lower bound counts as 0. The text "aa" is covered in full; in the next row two of
    // the three a's can be taken, so the pattern is found but not exact.
    QTest::newRow("up to m") << "a{,2}" << caseSensitive << "aa" << true << true;
    QTest::newRow("up to m, more") << "a{,2}" << caseSensitive << "aaa" << false << true;
    // Zero repetitions leave an empty pattern, which is found in any text but does not cover the
    // "a".
    QTest::newRow("empty braces repeat none") << "a{}" << caseSensitive << "a" << false << true;
    QTest::newRow("comma alone repeats any") << "a{,}" << caseSensitive << "aaa" << true << true;
    // PCRE2 reads at most two digits after "\x" and would see a null character followed by "41",
    // so the escape has to be translated.
    QTest::newRow("hex of four digits") << "\\x0041" << caseSensitive << "A" << true << true;
    QTest::newRow("hex of two digits") << "\\x41" << caseSensitive << "A" << true << true;
    QTest::newRow("hex takes no braces") << "\\x{41}" << caseSensitive << "A" << false << false;
    // Octal 101 is 64 + 1 = 65, the letter "A". PCRE2 would end the number after "\010" and take
    // the last "1" as a character of its own.
    QTest::newRow("octal") << "\\0101" << caseSensitive << "A" << true << true;
    // PCRE2 refuses an unknown "\q" and reads "\e" as the escape control character; here both are
    // plain letters.
    QTest::newRow("unknown escape is the character") << "\\q\\e" << caseSensitive << "qe" << true << true;
    QTest::newRow("u is no escape") << "\\u0041" << caseSensitive << "u0041" << true << true;
    QTest::newRow("control escapes") << "\\t\\n\\r\\f\\v\\a" << caseSensitive << "\t\n\r\f\v\a" << true << true;
    // The text consists of Arabic-Indic digits, so "\d" must go by Unicode and not by ASCII.
    QTest::newRow("digit") << "\\d+" << caseSensitive << QString::fromUtf8("١٢") << true << true;
    QTest::newRow("word takes marks and underscore")
        << "\\w+" << caseSensitive << QString::fromUtf8("a\u0301_1") << true << true;
    QTest::newRow("non-word is no underscore") << "\\W" << caseSensitive << "_" << false << false;
    QTest::newRow("space") << "\\s" << caseSensitive << QString::fromUtf8("\u0085") << true << true;
    QTest::newRow("word boundary") << "\\bpump\\b" << caseSensitive << "a pump." << false << true;
    // The combining accent counts as a word character, so there is no boundary between the "a" and
    // the accent.
    QTest::newRow("word boundary, mark is word")
        << "a\\b" << caseSensitive << QString::fromUtf8("a\u0301") << false << false;
    QTest::newRow("no word boundary") << "p\\B" << caseSensitive << "pump" << false << true;
    // A closing bracket directly after the opening one is a member of the set, and the set goes on
    // to the next bracket.
    QTest::newRow("set, bracket first") << "[]a]+" << caseSensitive << "]a]" << true << true;
    QTest::newRow("set, negated bracket first") << "[^]a]" << caseSensitive << "b" << true << true;
    QTest::newRow("set, escaped dash") << "[a\\-z]" << caseSensitive << "b" << false << false;
    QTest::newRow("set, dash last") << "[a-]" << caseSensitive << "-" << true << true;
    // PCRE2 refuses a range in descending order, while QRegExp accepts it and finds "m" in it.
    QTest::newRow("set, reversed range") << "[z-a]" << caseSensitive << "m" << true << true;
    // After a class a dash cannot form a range and stands for itself, so the set holds the digits,
    // "-" and "z". The next row has the class on the other side of the dash.
    QTest::newRow("set, class then dash") << "[\\d-z]+" << caseSensitive << "1-z" << true << true;
    QTest::newRow("set, range to a class") << "[a-\\d]+" << caseSensitive << "a-5" << true << true;
    QTest::newRow("set, negated class") << "[^\\W]" << caseSensitive << "_" << true << true;
    QTest::newRow("set, any case") << "[a-c]" << anyCase << "B" << true << true;
    QTest::newRow("negated set, any case") << "[^a]" << anyCase << "A" << false << false;
    // U+212A, the Kelvin sign, has "k" as its lower case, so the two are equal when case is
    // ignored.
    QTest::newRow("any case by lower case") << "k" << anyCase << QString::fromUtf8("\u212A") << true << true;
    QTest::newRow("any case, non-ASCII") << QString::fromUtf8("über") << anyCase << QString::fromUtf8("ÜBER") << true
                                         << true;
    QTest::newRow("back reference") << "(a+)b\\1" << caseSensitive << "aabaa" << true << true;
    QTest::newRow("back reference, any case") << "(a)\\1" << anyCase << "aA" << true << true;
    // PCRE2 would refuse to compile a reference to a group that does not exist; here it has to
    // match the empty text.
    QTest::newRow("back reference, missing group is empty") << "(a)\\2" << caseSensitive << "a" << true << true;
    // Group 1 takes no part in the second alternative. By default PCRE2 fails on such a reference,
    // while QRegExp takes it as empty.
    QTest::newRow("back reference, unset group is empty") << "(a)|\\1b" << caseSensitive << "b" << true << true;
    QTest::newRow("back reference, before its group") << "\\1(a)" << caseSensitive << "a" << true << true;
    // With ten groups present, "\10" means the tenth, which holds "j", and not the first followed
    // by a "0".
    QTest::newRow("back reference of two digits")
        << "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)\\10" << caseSensitive << "abcdefghijj" << true << true;
    QTest::newRow("empty alternative") << "a|" << caseSensitive << "" << true << true;
    QTest::newRow("empty pattern") << "" << caseSensitive << "abc" << false << true;

    // A text without the characters that every match holds in order is answered before PCRE2 runs.
    QTest::newRow("needed characters, any case") << "pump.pnl" << anyCase << "PUMP.PNL" << true << true;
    // All letters of the pattern occur, but after p, u, m and p have been found in order, nothing
    // is left of the text for the second half.
    QTest::newRow("needed characters, other order") << "pump.pnl" << anyCase << "pnl.pump" << false << false;
    QTest::newRow("needed characters, one missing") << "pump.pnl" << anyCase << "pump.pn" << false << false;
    // The one "a" of the text must not be counted for both a's of the pattern.
    QTest::newRow("needed characters, each once") << "aa" << caseSensitive << "ba" << false << false;
    // U+01C5 is the title case form of U+01C6 and differs from both its lower and its upper case
    // form. A check that looked only for these two would miss it and answer "no" wrongly.
    QTest::newRow("needed characters, any case of a title case")
        << QString::fromUtf8("\u01c6x") << anyCase << QString::fromUtf8("\u01c5X") << true << true;
    QTest::newRow("needed characters, Kelvin sign") << "ok" << anyCase << QString::fromUtf8("O\u212A") << true << true;
    QTest::newRow("needed characters, non-ASCII")
        << QString::fromUtf8("\u00e9t\u00e9") << anyCase << QString::fromUtf8("\u00c9T\u00c9") << true << true;
    QTest::newRow("needed set") << "[0-9]\\.[0-9]" << caseSensitive << "v3.5" << false << true;
    QTest::newRow("needed set, missing") << "[0-9]\\.[0-9]" << caseSensitive << "v3,5" << false << false;
    QTest::newRow("needed set, any case") << "[a-c]x" << anyCase << "BX" << true << true;
    QTest::newRow("set of many ranges needs nothing") << "[acegi]x" << caseSensitive << "ix" << true << true;
    // No character is both outside "\d" and outside "\D", so the first alternative can never
    // match. It must not spoil the second.
    QTest::newRow("set of nothing") << "[^\\d\\D]a|b" << caseSensitive << "b" << true << true;
    QTest::newRow("class escape needs nothing") << "\\dx" << caseSensitive << "7x" << true << true;
    // In this and the next rows the "b" may be absent, so it must not count as needed; the text
    // "ac" has none.
    QTest::newRow("star needs none") << "ab*c" << caseSensitive << "ac" << true << true;
    QTest::newRow("question mark needs none") << "ab?c" << caseSensitive << "ac" << true << true;
    QTest::newRow("repetition from 0 needs none") << "ab{0,2}c" << caseSensitive << "ac" << true << true;
    QTest::newRow("repetition up to m needs none") << "ab{,2}c" << caseSensitive << "ac" << true << true;
    QTest::newRow("empty braces need none") << "ab{}c" << caseSensitive << "ac" << true << true;
    // The opposite case: "+" asks for at least one "b", so "ac" is correctly refused.
    QTest::newRow("plus needs one") << "ab+c" << caseSensitive << "ac" << false << false;
    QTest::newRow("repetition from 2 needs one") << "ab{2,}c" << caseSensitive << "abbc" << true << true;
    QTest::newRow("optional group needs none") << "a(bc)?d" << caseSensitive << "ad" << true << true;
    QTest::newRow("character after a group") << "(b|c)?d" << caseSensitive << "xd" << false << true;
    QTest::newRow("alternatives, each its own") << "xy|pump" << caseSensitive << "pump" << true << true;
    // The text has the letters of both alternatives, but "y" stands before "x" and "m" before "u",
    // so neither order fits.
    QTest::newRow("alternatives, none") << "xy|pump" << caseSensitive << "yx pmup" << false << false;
    QTest::newRow("alternative in a group") << "a(x|y)b" << caseSensitive << "ayb" << true << true;
    QTest::newRow("many alternatives") << "a|b|c|d|e|f|g|h|i|j" << caseSensitive << "j" << true << true;
    // The "x" is what must not follow; counting it as needed would refuse the very texts that
    // match.
    QTest::newRow("after a lookahead") << "(?!x)ab" << caseSensitive << "ab" << true << true;
    QTest::newRow("escaped character") << "\\*" << caseSensitive << "a*" << false << true;
    // PCRE2 10.42's checks before a match would miss this one.
    QTest::newRow("optional after a lookahead") << "(?=a)b?a" << caseSensitive << "a" << true << true;
    QTest::newRow("quantified set stays a set") << "x[a-c]+y" << caseSensitive << "xabcy" << true << true;
    QTest::newRow("quantified letter, any case") << "xA{2}y" << anyCase << "XaAY" << true << true;
}

// QRegExp is asked first and has to confirm the table, so a wrong row fails there and is not
// blamed on the matcher.
void tst_RegExpMatcher::asQRegExp()
{
    QFETCH(QString, pattern);
    QFETCH(int, caseSensitivity);
    QFETCH(QString, text);
    QFETCH(bool, exact);
    QFETCH(bool, found);

    const auto sensitivity = Qt::CaseSensitivity(caseSensitivity);
    // The table holds QRegExp's answers.
    QRegExp expression(pattern, sensitivity, QRegExp::RegExp2);
    QVERIFY(expression.isValid());
    QCOMPARE(expression.exactMatch(text), exact);
    QCOMPARE(expression.indexIn(text) >= 0, found);

    const RegExpMatcher matcher(pattern, sensitivity);
    QVERIFY(matcher.isValid());
    // A pattern can be valid by QRegExp's rules and still impossible to hand to PCRE2; none in
    // this table may be such a case.
    QVERIFY2(matcher.isSupported(), qPrintable(matcher.unsupportedReason()));
    QCOMPARE(matcher.exactMatch(text), resultOf(exact));
    QCOMPARE(matcher.isFoundIn(text), resultOf(found));
}

// Some rows, such as the lazy and possessive quantifiers, lookbehind and the inline option, are
// good PCRE2 syntax. The matcher must refuse them all the same, since QRegExp does.
void tst_RegExpMatcher::invalidAsQRegExp_data()
{
    QTest::addColumn<QString>("pattern");

    QTest::newRow("open group") << "(a";
    QTest::newRow("close group") << "a)";
    QTest::newRow("open set") << "[a";
    QTest::newRow("repeated quantifier") << "a**";
    QTest::newRow("lazy quantifier") << "a*?";
    QTest::newRow("possessive quantifier") << "a*+";
    QTest::newRow("quantifier first") << "*a";
    // Just above the highest accepted count; a bound of 1000 is valid elsewhere in these tests.
    QTest::newRow("too many repetitions") << "a{1025}";
    QTest::newRow("range reversed") << "a{3,1}";
    QTest::newRow("open brace") << "a{1";
    QTest::newRow("lookbehind") << "(?<=a)b";
    QTest::newRow("inline option") << "(?i)a";
    QTest::newRow("word boundary in a set") << "[\\b]";
    QTest::newRow("trailing backslash") << "a\\";
    // Octal 777 is 511, while QRegExp's octal escapes end at 0377, which is 255.
    QTest::newRow("octal too large") << "\\0777";
    QTest::newRow("closing bracket alone") << "a]";
    QTest::newRow("closing brace alone") << "a}";
    QTest::newRow("back reference from 15") << "\\15";
    QTest::newRow("repetition up to 1025") << "a{,1025}";
    // QRegExp's compile grows exponentially here before it finds the group unclosed.
    QTest::newRow("30 unclosed lookaheads") << QString("(?!").repeated(30);
}

void tst_RegExpMatcher::invalidAsQRegExp()
{
    QFETCH(QString, pattern);

    // Only the row with 30 lookaheads has 20 characters or more, namely 90. QRegExp must not
    // compile it, so the matcher alone is tested there.
    if (pattern.size() < 20) {
        QVERIFY(!QRegExp(pattern, Qt::CaseSensitive, QRegExp::RegExp2).isValid());
    }
    const RegExpMatcher matcher(pattern, Qt::CaseSensitive);
    QVERIFY(!matcher.isValid());
    // An invalid pattern is never reported as supported, and matching with it answers NoMatch,
    // even for a text equal to the pattern.
    QVERIFY(!matcher.isSupported());
    QCOMPARE(matcher.isFoundIn(pattern), RegExpMatcher::NoMatch);
    QCOMPARE(matcher.exactMatch(pattern), RegExpMatcher::NoMatch);
}

void tst_RegExpMatcher::classesOverEveryCharacter_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("caseSensitivity");

    // "K", "s", "i" and the micro sign have case relatives in other blocks of Unicode, such as
    // U+212A for "K" and U+017F for "s". The sweep in the partner slot shows whether both engines
    // accept the same ones.
    for (const char* pattern : { "\\d", "\\D", "\\s", "\\S", "\\w", "\\W", "[a-z]", "[^a-z\\d]", "[\\W_]", "K", "i",
             "s", "\\x00b5", "[^\\x0130]" }) {
        QTest::addRow("%s, case", pattern) << pattern << caseSensitive;
        QTest::addRow("%s, any case", pattern) << pattern << anyCase;
    }
}

// Sweeps 65,536 values less 2,048 surrogate halves, which makes 63,488 one-character texts per
// row.
void tst_RegExpMatcher::classesOverEveryCharacter()
{
    QFETCH(QString, pattern);
    QFETCH(int, caseSensitivity);

    // Every character of the Basic Multilingual Plane but the surrogate halves, as QRegExp classifies it.
    const auto sensitivity = Qt::CaseSensitivity(caseSensitivity);
    QRegExp expression(pattern, sensitivity, QRegExp::RegExp2);
    const RegExpMatcher matcher(pattern, sensitivity);
    QStringList mismatches;
    // Ends after ten mismatches: a wrong class could otherwise list thousands of characters.
    for (int value = 0; value < 0x10000 && mismatches.size() < 10; ++value) {
        // A half alone is no character for PCRE2; surrogates() tests how the matcher treats it.
        if (QChar::isSurrogate(uint(value))) {
            continue;
        }
        const QString text = QChar(ushort(value));
        if (matcher.exactMatch(text) != resultOf(expression.exactMatch(text))) {
            mismatches << QString::number(value, 16);
        }
    }
    QCOMPARE(mismatches, QStringList());
}

// Each round builds a pattern, skips it if the engines are known to differ on it, and then
// compares, for both case settings, first the validity and then the answers on six texts. The two
// counters at the end guard against a run that passes only because it has compared too little.
void tst_RegExpMatcher::randomPatternsAsQRegExp()
{
    // Patterns made of the pieces users write and of QRegExp's quirks; texts of the characters they name.
    const QStringList pieces { "a", "b", "A", "B", "_", "-", " ", "1", "é", "É", "ß", "(", "(", ")", ")",
        "(?:", "(?=", "(?!", "|", "*", "+", "?", "{1}", "{,2}", "{1,}", "{0,1}", "{}", "^", "$", ".", "[", "]", "[^",
        "\\", "\\d", "\\w", "\\s", "\\b", "\\B", "\\1", "\\2", "\\x41", "\\W", "\\D", "\\S", "\\n", "\\0101", "a-b",
        "[a-c]", "[^a]", "[a-]", "[]a]", "[\\w-]", "[^\\W]", "\\.", "\\*", "\\q" };
    const QString alphabet = QString::fromUtf8("aAbB_- 1éÉßſK\n.*");
    // A fixed seed yields the same patterns on each run, so a mismatch can be reproduced. Any
    // change to the pieces, the alphabet or the order of the draws changes all patterns that
    // follow.
    QRandomGenerator random(49);
    QStringList mismatches;
    int compared = 0;
    int matching = 0;
    for (int round = 0; round < 2000 && mismatches.size() < 10; ++round) {
        QString pattern;
        // The upper bound is exclusive, so a pattern has one to six pieces. Many come out invalid,
        // which is wanted, since the refusals are compared as well.
        for (int count = random.bounded(1, 7); count > 0; --count) {
            pattern += pieces.at(random.bounded(pieces.size()));
        }
        if (knownDifference(pattern)) {
            continue;
        }
        for (const Qt::CaseSensitivity sensitivity : { Qt::CaseSensitive, Qt::CaseInsensitive }) {
            QRegExp expression(pattern, sensitivity, QRegExp::RegExp2);
            const RegExpMatcher matcher(pattern, sensitivity);
            // Validity has to agree before anything else makes sense; a pattern that both engines
            // refuse is done after this.
            if (matcher.isValid() != expression.isValid()) {
                mismatches << QStringLiteral("valid %1").arg(describeRegExp(pattern, sensitivity));
                continue;
            }
            if (!expression.isValid()) {
                continue;
            }
            // None of the pieces can name half of a surrogate pair, so a valid pattern that is not
            // supported counts as a mismatch here.
            if (!matcher.isSupported()) {
                mismatches << QStringLiteral("unsupported %1: %2")
                                  .arg(describeRegExp(pattern, sensitivity), matcher.unsupportedReason());
                continue;
            }
            for (int attempt = 0; attempt < 6; ++attempt) {
                QString text;
                // Lengths run from 0 to 6, so the empty text takes part too.
                for (int length = random.bounded(7); length > 0; --length) {
                    text += alphabet.at(random.bounded(alphabet.size()));
                }
                const bool exact = expression.exactMatch(text);
                const bool found = expression.indexIn(text) >= 0;
                ++compared;
                matching += exact ? 1 : 0;
                if (matcher.exactMatch(text) != resultOf(exact) || matcher.isFoundIn(text) != resultOf(found)) {
                    mismatches << QStringLiteral("%1 on '%2': QRegExp %3 %4")
                                      .arg(describeRegExp(pattern, sensitivity), text)
                                      .arg(exact)
                                      .arg(found);
                }
            }
        }
    }
    QCOMPARE(mismatches, QStringList());
    // At most 2000 × 2 × 6 = 24,000 comparisons are possible. Skipped and invalid patterns reduce
    // this number, and the test fails if 10,000 or fewer remain.
    QVERIFY2(compared > 10000, qPrintable(QString::number(compared)));
    // Whole matches must be frequent enough for the comparison to say something.
    QVERIFY2(matching > 300, qPrintable(QString::number(matching)));
}

// Separates patterns that must be stopped from those that only look costly. A case moved to the
// wrong side would either hang a search or refuse an ordinary filter.
void tst_RegExpMatcher::stepLimit_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("exact");
    QTest::addColumn<int>("found");

    const int tooComplex = RegExpMatcher::TooComplex;
    const int match = RegExpMatcher::Match;
    const int noMatch = RegExpMatcher::NoMatch;
    const QString manyA(5000, QLatin1Char('a'));
    // Where QRegExp takes 2.65 s, backtracking would never end: both stop at the limit.
    QTest::newRow("nested alternatives, 5,000") << "(a|aa)*c" << manyA + "bc" << tooComplex << tooComplex;
    // Forty a's can be split into ones and twos in 165,580,141 ways, so even a short text reaches
    // the limit.
    QTest::newRow("nested alternatives, 40") << "(a|aa)*c" << manyA.left(40) + "bc" << tooComplex << tooComplex;
    // Forty letters can be cut into runs in 2^39 ways, and the "!" makes each of them fail at the
    // "$".
    QTest::newRow("nested repetition") << "(\\w+\\s?)+$" << manyA.left(40) + "!" << tooComplex << tooComplex;
    // A missing character is seen before any backtracking.
    QTest::newRow("nested alternatives, no c") << "(a|aa)*c" << manyA << noMatch << noMatch;
    // PCRE2 alone would find the "x" and backtrack to the limit; a text without "c" before "x" cannot match.
    QTest::newRow("nested alternatives, no c before x") << "(a|aa)*c.x" << manyA + "bx" << noMatch << noMatch;
    // The match begins at the last "p" of the run, at index 99,999. It cannot cover the whole
    // text, because the second character is not a "u".
    QTest::newRow("ordinary, 100,000") << "pump.*fault" << QString(100000, QLatin1Char('p')) + "ump fault" << noMatch
                                       << match;
    // The text has no "x", so the search needs none of its 100,000 starts.
    QTest::newRow("ordinary, none in 100,000") << "\\d{3}x" << QString(100000, QLatin1Char('1')) << noMatch << noMatch;
}

// The results are compared as int because the columns are; this keeps TooComplex apart from
// NoMatch.
void tst_RegExpMatcher::stepLimit()
{
    QFETCH(QString, pattern);
    QFETCH(QString, text);

    const RegExpMatcher matcher(pattern, Qt::CaseInsensitive);
    QVERIFY(matcher.isSupported());
    QTEST(int(matcher.exactMatch(text)), "exact");
    QTEST(int(matcher.isFoundIn(text)), "found");
}

// A QString stores a character above U+FFFF as two units, and QRegExp works on the units while
// PCRE2 works on whole characters. The test covers halves in the pattern first and halves in the
// text after that.
void tst_RegExpMatcher::surrogates()
{
    const QString face = QString::fromUtf8("\U0001F600");
    // A pair written in the pattern is one character.
    const RegExpMatcher pair(QStringLiteral("a") + face + QStringLiteral("b"), Qt::CaseInsensitive);
    QVERIFY(pair.isSupported());
    QCOMPARE(pair.exactMatch(QStringLiteral("A") + face + QStringLiteral("B")), RegExpMatcher::Match);

    // A half alone, or the second half repeated, cannot be written for PCRE2.
    for (const QString& pattern : { QStringLiteral("\\xd83d"), face + QLatin1Char('+'), QString(face.at(0)) }) {
        // The three patterns are an escape that names the first half, a pair whose "+" applies to
        // its second half alone, and a bare first half.
        const RegExpMatcher half(pattern, Qt::CaseSensitive);
        // Valid but not supported: the syntax is fine, only the translation is impossible. The
        // caller gets a reason and, for any text, NoMatch, even though this text contains the
        // half.
        QVERIFY2(half.isValid(), qPrintable(pattern));
        QVERIFY2(!half.isSupported(), qPrintable(pattern));
        QVERIFY(!half.unsupportedReason().isEmpty());
        QCOMPARE(half.isFoundIn(face), RegExpMatcher::NoMatch);
    }

    // A text with a half alone is matched, not refused (PCRE2 would answer with an error).
    const RegExpMatcher any(QStringLiteral("a.b"), Qt::CaseSensitive);
    const QString broken = QStringLiteral("xa") + QChar(0xD800) + QStringLiteral("b");
    // The dot takes the lone half between "a" and "b", from index 1 on. The exact match below
    // fails because of the leading "x" and not because of the half.
    QCOMPARE(any.isFoundIn(broken), RegExpMatcher::Match);
    QCOMPARE(any.exactMatch(broken), RegExpMatcher::NoMatch);
    // A negated set takes any character outside the plane, as it takes any half.
    const RegExpMatcher negated(QStringLiteral("x[^a]"), Qt::CaseSensitive);
    QCOMPARE(negated.isFoundIn(QStringLiteral("x") + face), RegExpMatcher::Match);
    // The half stands for the replacement character, which the pattern needs.
    const RegExpMatcher replacement(QStringLiteral("a\\xfffdb"), Qt::CaseSensitive);
    // The check for needed characters has to see the text after the replacement as well; in the
    // original text it would find no U+FFFD and answer "no".
    QCOMPARE(replacement.isFoundIn(broken), RegExpMatcher::Match);
    QCOMPARE(replacement.isFoundIn(QStringLiteral("xab")), RegExpMatcher::NoMatch);
    // A pair between needed characters is no half.
    const RegExpMatcher needed(QStringLiteral("a.b"), Qt::CaseSensitive);
    QCOMPARE(needed.exactMatch(QStringLiteral("a") + face + QStringLiteral("b")), RegExpMatcher::Match);
    // The text has both needed characters, but the "b" comes first. The pair in front must not
    // disturb the check of their order.
    QCOMPARE(needed.isFoundIn(face + QStringLiteral("ba")), RegExpMatcher::NoMatch);
}

// Each row has two pairs of answers, QRegExp's and the matcher's, and at least one value differs
// between them. An entry that becomes equal on both sides is no longer a difference and belongs in
// asQRegExp_data().
void tst_RegExpMatcher::differences_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("caseSensitivity");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("qRegExpExact");
    QTest::addColumn<bool>("qRegExpFound");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<bool>("found");

    // One row per difference that the class comment lists.
    QTest::newRow("pair is one character")
        << "^.$" << caseSensitive << QString::fromUtf8("\U0001F600") << false << false << true << true;
    // QRegExp starts the lookahead's own text at the "b" and sees a boundary there. PCRE2 still
    // sees the "a" before it, two word characters side by side, and finds none.
    QTest::newRow("word boundary inside a lookahead")
        << "a(?=\\bb)b" << caseSensitive << "ab" << true << true << false << false;
    // While its own group is still open, the reference is empty for the matcher, so the group
    // takes a single "b": found, but not the whole "bb".
    QTest::newRow("reference inside its group") << "(b\\1)" << caseSensitive << "bb" << true << true << false << true;
    // After "pump " the matcher compares the reference "pump" with "valve"; they differ, so the
    // negative lookahead lets the match through.
    QTest::newRow("reference inside a lookahead")
        << "(pump|valve) (?!\\1)" << caseSensitive << "pump valve" << false << false << false << true;
    // For the matcher the group keeps the "b" it captured in the lookahead, and the reference then
    // consumes it, which covers the whole text.
    QTest::newRow("group captured inside a lookahead")
        << "(?=(b))\\1" << caseSensitive << "b" << false << true << true << true;
    // The matcher takes "a" in one round and nothing in the last, so the group ends up empty and
    // the "b" can follow directly.
    QTest::newRow("empty last round") << "(a|)*\\1b" << caseSensitive << "ab" << false << true << true << true;
    // U+017F, the long s, folds to "s" but is already a lower case letter. Folding makes the two
    // characters equal, a comparison of lower case forms does not.
    QTest::newRow("reference by case folding")
        << "(.)\\1" << anyCase << QString::fromUtf8("S\u017F") << false << false << true << true;
}

// Pins QRegExp's answers as well, so a row stays in the table only as long as the difference is
// real.
void tst_RegExpMatcher::differences()
{
    QFETCH(QString, pattern);
    QFETCH(int, caseSensitivity);
    QFETCH(QString, text);

    const auto sensitivity = Qt::CaseSensitivity(caseSensitivity);
    QRegExp expression(pattern, sensitivity, QRegExp::RegExp2);
    QVERIFY(expression.isValid());
    QTEST(expression.exactMatch(text), "qRegExpExact");
    QTEST(expression.indexIn(text) >= 0, "qRegExpFound");
    const RegExpMatcher matcher(pattern, sensitivity);
    QVERIFY(matcher.isSupported());
    QTEST(matcher.exactMatch(text) == RegExpMatcher::Match, "exact");
    QTEST(matcher.isFoundIn(text) == RegExpMatcher::Match, "found");
}

// A limit that began anew at each start would be multiplied by the length of the text. These rows
// therefore have long texts with thousands of starts, where one call as a whole must stay within
// the limit.
void tst_RegExpMatcher::oneBudgetPerText_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("caseSensitivity");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("found");

    const int tooComplex = RegExpMatcher::TooComplex;
    const QString manyA(5000, QLatin1Char('a'));
    // Each would take the step limit again at every start of a search: seconds per text.
    QTest::newRow("word then digit, CJK") << "\\w+\\d" << anyCase << QString(5000, QChar(0x6F22)) << tooComplex;
    // The "x" satisfies the check for needed characters, so the search really runs. It cannot
    // succeed, because "\w+" needs a character in front of the set and the "x" is the first one.
    QTest::newRow("word then set, full-width")
        << "\\w+[xy]" << anyCase << QLatin1Char('x') + QString(5000, QChar(0xFF21)) << tooComplex;
    QTest::newRow("bounded alternatives") << "(a|aa){0,14}c" << anyCase << manyA + "bc" << tooComplex;
    // A back reference compares thousands of characters in one step of PCRE2's.
    QTest::newRow("reference, any case") << "(a*)\\1[xy]" << anyCase << manyA + "bx" << tooComplex;
    // A match exists from index 2 on: 4,998 a's are three times 1,666, followed by the "x". The
    // starts at 0 and 1 use up the budget before the search gets there.
    QTest::newRow("reference, twice") << "(.*)\\1\\1x" << caseSensitive << manyA + "x" << tooComplex;
    // Up to 1,000 lengths at each of 100,000 starts make about 100 million attempts, and there is
    // no digit to end them.
    QTest::newRow("bounded word, 100,000")
        << "\\w{1,1000}\\d" << anyCase << QString(100000, QLatin1Char('a')) << tooComplex;
    // The text ends in "a", so the set before "$" cannot match, while each start has to pass 2,000
    // empty groups again.
    QTest::newRow("many groups") << QString("()").repeated(2000) + ".*[xy]$" << anyCase << "x" + manyA << tooComplex;
    // A group costs memory for every round it may give back.
    QTest::newRow("group repeated a million times")
        << "(ab)*x" << anyCase << QString("ab").repeated(1000000) + "x" << int(RegExpMatcher::TooMuchMemory);
}

void tst_RegExpMatcher::oneBudgetPerText()
{
    QFETCH(QString, pattern);
    QFETCH(int, caseSensitivity);
    QFETCH(QString, text);

    const RegExpMatcher matcher(pattern, Qt::CaseSensitivity(caseSensitivity));
    QVERIFY(matcher.isSupported());
    QTEST(int(matcher.isFoundIn(text)), "found");
}

// The counterpart of the rows that run out of memory: a million characters, but a repeated single
// atom instead of a repeated group.
void tst_RegExpMatcher::longTexts_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");

    // A quantified atom is one repeated character for PCRE2: no memory per character, whatever the length.
    const int length = 1000000;
    QTest::newRow("any") << ".*" << QString(length, QLatin1Char('q'));
    QTest::newRow("any between") << "a.*b" << QLatin1Char('a') + QString(length, QLatin1Char('q')) + QLatin1Char('b');
    QTest::newRow("set") << "^[a-z]*$" << QString(length, QLatin1Char('q'));
    QTest::newRow("words apart") << "pump.*fault"
                                 << "pump" + QString(length, QLatin1Char(' ')) + "fault";
    QTest::newRow("word characters") << "^\\w+$" << QString(length, QChar(0x6F22));
    QTest::newRow("digits") << "^\\d+$" << QString(length, QLatin1Char('7'));
    QTest::newRow("needle at the end") << "pump" << QString(length, QLatin1Char('p')) + "ump";
}

// Matches each text twice, the second time with an exclamation mark at the end.
void tst_RegExpMatcher::longTexts()
{
    QFETCH(QString, pattern);
    QFETCH(QString, text);

    const RegExpMatcher matcher(pattern, Qt::CaseInsensitive);
    QVERIFY(matcher.isSupported());
    QCOMPARE(matcher.isFoundIn(text), RegExpMatcher::Match);
    // The mark belongs to none of the repeated classes, so the patterns that end in "$" lose their
    // match. The others do not care about what follows.
    QCOMPARE(matcher.isFoundIn(text + QLatin1Char('!')),
        pattern.endsWith(QLatin1Char('$')) ? RegExpMatcher::NoMatch : RegExpMatcher::Match);
}

// The flag tells whether the syntax is correct, not whether the pattern can be used. The nested
// repetitions are valid although they stand for a million characters and more, while the unclosed
// groups are invalid at any count.
void tst_RegExpMatcher::patternsQRegExpCannotCompile_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("valid");

    // QRegExp's compile throws std::bad_alloc on each after seconds and gigabytes: read here without it.
    QTest::newRow("repeated repetition") << "(a{1000}){1000}" << true;
    QTest::newRow("repeated bounded repetition") << "(a{1,1000}){1,1000}" << true;
    // Written out, this has 2 × 1000 × 1000 = two million a's.
    QTest::newRow("three repetitions") << "((a{2}){1000}){1000}" << true;
    QTest::newRow("repeated word repetition") << "(\\w{1000}){1000}" << true;
    QTest::newRow("30 unclosed negative lookaheads") << QString("(?!").repeated(30) << false;
    QTest::newRow("24 unclosed lookaheads") << QString("(?=").repeated(24) << false;
    QTest::newRow("24 unclosed lookaheads after a") << QString("a(?=").repeated(24) << false;
    QTest::newRow("24 unclosed alternatives") << QString("(?!a|").repeated(24) << false;
    // At the length limit of a filter text.
    QTest::newRow("2,048 word characters") << QString("\\w").repeated(2048) << true;
    // These are 4,096 characters, like the row before; the next one has 1,365 × 3 = 4,095.
    QTest::newRow("2,048 any") << QString(".*").repeated(2048) << true;
    QTest::newRow("1,365 repeated words") << QString("\\w*").repeated(1365) << true;
    // Starts with a quantifier that has nothing to repeat, and is therefore invalid.
    QTest::newRow("2,048 bad groups") << QString("?:").repeated(2048) << false;
    // QRegExp refuses this one after 12 s, for its own size of an expression.
    QTest::newRow("585 repetitions") << QString("a{1000}").repeated(585) << true;
}

// QRegExp is not constructed here at all. The test fixes the validity but leaves open whether a
// valid pattern is supported, as that depends on what PCRE2 can compile.
void tst_RegExpMatcher::patternsQRegExpCannotCompile()
{
    QFETCH(QString, pattern);
    QFETCH(bool, valid);

    const RegExpMatcher matcher(pattern, Qt::CaseInsensitive);
    QCOMPARE(matcher.isValid(), valid);
    // If a valid pattern cannot be used, a reason must be given, so that a user can be told why
    // the filter finds nothing.
    QVERIFY(!valid || matcher.isSupported() || !matcher.unsupportedReason().isEmpty());
    // Refused, or matched within the bound.
    const RegExpMatcher::Result result = matcher.isFoundIn(QString(5000, QLatin1Char('a')));
    // A supported pattern may give any result here, a limit included; what counts is that the call
    // returns. An unsupported one has to answer NoMatch.
    QVERIFY(matcher.isSupported() || result == RegExpMatcher::NoMatch);
}

// No window system is needed for this test, so a QCoreApplication is enough. The .moc include has
// to follow the class it belongs to.
QTEST_GUILESS_MAIN(tst_RegExpMatcher)
#include "tst_RegExpMatcher.moc"
