#pragma once

#include "AlarmModelsExport.h"

#include <QRegExp>
#include <QString>
#include <QStringMatcher>
#include <QStringView>
#include <QVector>

// A wildcard pattern compiled for matching, with the results that QRegExp gives in the syntaxes Wildcard,
// WildcardUnix and FixedString, in either case sensitivity: the same escapes (quirks included: an escaped character
// that is no wildcard keeps its "\"), "[...]" sets with "^" and ranges, case-insensitive characters compared by their
// lower case and sets tried with the lower and the upper case of a character, and the same invalid patterns (an
// unclosed set, a "]" outside a set). Texts are read as UTF-16 units, as QRegExp reads them.
//
// Cost: the pattern is split at its "*" into runs of fixed length, which are placed leftmost one after the other;
// each run is tried once at each position of the text at most, so a match costs O(n * L) for a text of n characters
// and the pattern's longest run L (at most 4,096 for the longest stored filter text): linear in the text. QRegExp
// backtracks over every "*" instead: "*a*a*a..." of 4,096 characters costs it 1.9 ms on a text of 200 characters.
//
// Immutable once built; copies share the compiled form. Every const operation may run in any thread.
class ALARMMODELS_INTERNAL_EXPORT WildcardMatcher
{
public:
    // The empty pattern: it matches the empty text only, and is found in every text.
    WildcardMatcher();
    // A syntax that supports() refuses gives an invalid matcher.
    WildcardMatcher(const QString& pattern, Qt::CaseSensitivity caseSensitivity, QRegExp::PatternSyntax syntax);

    static bool supports(QRegExp::PatternSyntax syntax);

    bool isValid() const { return m_valid; }
    // As QRegExp::exactMatch: the whole text matches. False when invalid.
    bool exactMatch(QStringView text) const;
    // As QRegExp::indexIn(text) >= 0: some part of the text matches. False when invalid.
    bool isFoundIn(QStringView text) const;

private:
    enum Kind : quint8 { Literal, AnyChar, Set };
    struct Element
    {
        Kind kind;
        int value; // the character (in lower case when case-insensitive), or the index of the set
    };
    // A part of the pattern between two "*", of fixed length.
    struct Run
    {
        int begin = 0;
        int length = 0;
        bool literalOnly = true;
    };
    struct CharSet
    {
        int firstRange = 0;
        int rangeCount = 0;
        bool negated = false;
        quint64 latin1[4] = {}; // the ranges for the first 256 characters, tested without a search
    };
    struct Range
    {
        char16_t from;
        char16_t to;
    };

    bool parseWildcard(const QString& pattern, bool escaping);
    bool parseSet(const QString& pattern, int& position);
    void addLiteral(QChar character);
    void addElement(Kind kind, int value, QChar literal);
    void addStar();

    bool inSetRanges(const CharSet& set, char16_t character) const;
    bool setAccepts(const CharSet& set, char16_t character) const;
    bool accepts(const Element& element, char16_t character) const;
    // The run's elements from `from` on match the text's characters from position + from on.
    bool runMatchesAt(const Run& run, QStringView text, int position, int from = 0) const;
    // The first position in [from, end - run length] where the run matches, or -1.
    int findRun(const Run& run, QStringView text, int from, int end) const;

    QVector<Element> m_elements;
    // The elements' characters, for the case-sensitive search of literal runs in one call.
    QString m_literals;
    // At least one; a pattern with k stars (runs of them count once) has k + 1.
    QVector<Run> m_runs;
    QVector<CharSet> m_sets;
    QVector<Range> m_ranges;
    // A pattern of characters only is searched with its skip table made once, as QRegExp searches it.
    QStringMatcher m_search;
    bool m_caseSensitive = true;
    bool m_valid = true;
};
