#pragma once

#include "AlarmModelsExport.h"

#include <QRegularExpression>
#include <QString>
#include <QStringView>
#include <QVector>

#include <array>

// A regular expression in QRegExp's syntax (RegExp2), matched with the results that QRegExp gives but at a bounded
// cost. QRegExp has no step limit: "(a|aa)*c" costs it 2.65 s on a text of 5,000 characters and quadratically more on
// longer ones, and the quick filter matches every visible cell on each keystroke. Here the expression is rewritten
// once into PCRE2's syntax and matched by QRegularExpression with PCRE2's match limit (StepLimit), so no match costs
// more than a few milliseconds; one that would need more answers TooComplex. PCRE2 backtracks where QRegExp runs its
// states side by side, so a pattern of nested repetitions can reach the limit on a short text that QRegExp matches
// at once ("(a|aa)*c" on 40 "a" and "bc").
//
// The rewrite keeps QRegExp's meaning: its escapes ("\x" with up to four hex digits, "\0" octal, an unknown escape
// is the character itself), "{,m}" and "{}", "^" and "$" only at the very start and end, "." and sets that take
// line breaks, "\d", "\s", "\w" and "\b" as QChar classifies characters, unset or missing groups that a back
// reference reads as empty, and case-insensitive matching as QRegExp compares (a character by its lower case, a set
// by the lower and the upper case of the text's character). Sets are written out as ranges of characters. What
// QRegExp refuses stays invalid. Where QRegExp contradicts itself, its whole match is followed: its search finds "s"
// in U+017F by case folding, its whole match does not. Known differences, none in a pattern that a quick filter needs:
// - A character outside the Basic Multilingual Plane is one character here where QRegExp reads two halves ("."
//   takes it whole); a pattern that names a half alone, or repeats the second half of a pair, cannot be written for
//   PCRE2 and is refused (isSupported()). A half alone in a text is read as U+FFFD.
// - QRegExp runs a lookahead on the rest of the text alone, so "\b", "\B" and "^" inside one see no text before it.
// - A back reference inside the group it names, repeated after an empty round: QRegExp repeats on, PCRE2 stops.
//
// A call of QRegularExpression::match costs more than PCRE2's search on a short cell (a match object, a lock, PCRE2's
// match data), and the quick filter asks for every cell. So the characters that every match holds in order (the
// single characters and small sets outside groups, per alternative) are taken from the pattern, and a text without
// them is answered without PCRE2.
//
// Immutable once built; copies share the compiled expressions. Every const operation may run in any thread.
class ALARMMODELS_INTERNAL_EXPORT RegExpMatcher
{
public:
    enum Result { NoMatch, Match, TooComplex };

    // PCRE2's match limit for one match: a few milliseconds of backtracking.
    static constexpr int StepLimit = 250000;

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
    QString translatedPattern() const { return m_search.pattern(); }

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
    Result match(const QRegularExpression& expression, const QString& text) const;
    // False when the text lacks the characters of every alternative.
    bool mayMatch(QStringView text) const;
    static bool hasSurrogate(QStringView text);

    QRegularExpression m_search;
    QRegularExpression m_exact;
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
