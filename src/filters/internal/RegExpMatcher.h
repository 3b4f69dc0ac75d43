#pragma once

#include "AlarmModelsExport.h"

#include <QString>
#include <QStringView>
#include <QVector>

#include <array>
#include <memory>

struct pcre2_real_code_16;

// A regular expression in QRegExp's syntax (RegExp2), matched with the results that QRegExp gives but at a bounded
// cost. QRegExp has no step limit: "(a|aa)*c" costs it 2.65 s on a text of 5,000 characters and quadratically more on
// longer ones, and the quick filter matches every visible cell on each keystroke. Its compile cannot be trusted either:
// "(a{1000}){1000}" or 30 unclosed "(?!" grow until the process runs out of memory. So the pattern is read here (which
// decides its validity as QRegExp does), rewritten once into PCRE2's syntax and matched by PCRE2 itself, with one
// budget for the whole work on one text: StepLimit steps and StepsPerCharacter more for each character (a search is
// one anchored attempt behind a lazy prefix, so the count does not restart at every position; a back reference counts
// by the length it compares), and MemoryLimitKiB
// of backtracking memory. A text that would need more answers TooComplex or TooMuchMemory. PCRE2 backtracks where
// QRegExp runs its states side by side, so a pattern of nested repetitions can reach the limit on a short text that
// QRegExp matches at once ("(a|aa)*c" on 40 "a" and "bc").
//
// The rewrite keeps QRegExp's meaning: its escapes ("\x" with up to four hex digits, "\0" octal, an unknown escape
// is the character itself), "{,m}" and "{}", "^" and "$" only at the very start and end, "." and sets that take
// line breaks, "\d", "\s", "\w" and "\b" as QChar classifies characters, unset or missing groups that a back
// reference reads as empty, and case-insensitive matching as QRegExp compares (a character by its lower case, a set
// by the lower and the upper case of the text's character). Sets are written out as ranges of characters; a repeated
// atom stays one repeated character for PCRE2, so a long text costs it no memory per character. What QRegExp refuses
// stays invalid. Where QRegExp contradicts itself, its whole match is followed: its search finds "s" in U+017F by
// case folding, its whole match does not. Known differences, none in a pattern that a quick filter needs:
// - A character outside the Basic Multilingual Plane is one character here where QRegExp reads two halves ("."
//   takes it whole); a pattern that names a half alone, or repeats the second half of a pair, cannot be written for
//   PCRE2 and is refused (isSupported()). A half alone in a text is read as U+FFFD.
// - QRegExp runs a lookahead on the rest of the text alone, so "\b", "\B" and "^" inside one see no text before it.
// - A back reference inside the group it names: QRegExp reads the group's text so far ("(b\1)" takes "bb"), and
//   repeats on after an empty round; PCRE2 reads the group's last complete round.
// - A back reference and a lookahead: QRegExp reads, inside a lookahead, a group from before it as empty
//   ("(pump|valve) (?!\1)" finds nothing in "pump valve" in QRegExp, "pump " here), and after one a group captured
//   inside it otherwise than PCRE2 ("(?=(b))\1" is a whole match of "b" here, not in QRegExp).
// - A repeated group whose last round took nothing: QRegExp reads the round before it, PCRE2 the empty one
//   ("(a|)*\1b" is a whole match of "ab" here, not in QRegExp).
// - A case-insensitive back reference compares characters by PCRE2's case folding, not by QRegExp's lower case:
//   "(.)\1" takes "S" and U+017F here, not in QRegExp.
// - PCRE2 refuses what passes its own limits: groups nested more than 250 deep, patterns that compile to more than
//   64K code units ("((a{2}){1000}){1000}", about 100 quantified "\w"), and about 1,100 "\b"; isSupported() is
//   false for them.
// - QRegExp refuses patterns beyond its own size of an expression ("a{1000}" 585 times): they are matched here.
//
// Before PCRE2 runs, the characters that every match holds in order (the single characters and small sets outside
// groups, per alternative) are taken from the pattern, and a text without them is answered without PCRE2.
//
// Immutable once built; copies share the compiled expressions. Every const operation may run in any thread.
class ALARMMODELS_INTERNAL_EXPORT RegExpMatcher
{
public:
    enum Result { NoMatch, Match, TooComplex, TooMuchMemory };

    // The steps of PCRE2 one text may take, beyond StepsPerCharacter for each of its characters: a few milliseconds.
    static constexpr int StepLimit = 250000;
    // A search takes a step per character to move its start; the rest is left for backtracking.
    static constexpr int StepsPerCharacter = 2;
    // A back reference is one step for PCRE2 however long: it counts a step more per this many characters.
    static constexpr int CharactersPerStep = 8;
    // The memory one text's backtracking may take, per thread: PCRE2's heap frames or its JIT stack.
    static constexpr int MemoryLimitKiB = 16 * 1024;
    // The steps allowed on a text of `length` characters.
    static quint64 stepLimit(qsizetype length);

    RegExpMatcher(const QString& pattern, Qt::CaseSensitivity caseSensitivity);

    // As QRegExp::isValid in the syntax RegExp2.
    bool isValid() const { return m_valid; }
    // Valid and written for PCRE2; false for the patterns of surrogate halves described above.
    bool isSupported() const { return m_supported; }
    // Why a valid pattern is not supported; empty otherwise.
    const QString& unsupportedReason() const { return m_unsupportedReason; }
    // As QRegExp::exactMatch: the whole text matches.
    Result exactMatch(const QString& text) const;
    // As QRegExp::indexIn(text) >= 0: some part of the text matches.
    Result isFoundIn(const QString& text) const;

    // The expression given to PCRE2 for a search, for tests and error messages.
    const QString& translatedPattern() const { return m_translated; }

    // One character that a match needs: up to Ranges ranges of characters. Made by the translation of the pattern.
    struct RequiredChar
    {
        static constexpr int Ranges = 4;
        char16_t first[Ranges];
        char16_t span[Ranges]; // last - first; unused places repeat the first range

        bool holds(char16_t character) const
        {
            bool held = false;
            for (int index = 0; index < Ranges; ++index) {
                held |= char16_t(character - first[index]) <= span[index];
            }
            return held;
        }
    };

private:
    Result match(const pcre2_real_code_16* expression, const QString& text) const;
    // False when the text lacks the characters of every alternative.
    bool mayMatch(QStringView text) const;
    static bool hasSurrogate(QStringView text);

    // The search: a lazy prefix before the pattern, matched anchored, so that one attempt covers every start.
    std::shared_ptr<pcre2_real_code_16> m_search;
    std::shared_ptr<pcre2_real_code_16> m_exact;
    QString m_translated;
    // The characters that every match of one alternative of the whole pattern holds, in this order.
    struct RequiredSequence
    {
        static constexpr int MostChars = 64; // a bit each in `ascii`
        QVector<RequiredChar> chars;
        // Per ASCII character, bit i: chars[i] holds it. Most characters of a text are tested here alone.
        std::array<quint64, 128> ascii {};
    };
    // Empty when some alternative needs no character.
    QVector<RequiredSequence> m_required;
    QString m_unsupportedReason;
    bool m_valid = false;
    bool m_supported = false;
};
