#include "WildcardMatcher.h"

#include <utility>

namespace {

// QRegExp compares case-insensitive characters by QChar::toLower; ASCII, by far the most frequent, without the table.
inline char16_t lowerCase(char16_t character)
{
    if (character < 0x80) {
        return (character >= u'A' && character <= u'Z') ? char16_t(character + 0x20) : character;
    }
    return QChar(character).toLower().unicode();
}

inline char16_t upperCase(char16_t character)
{
    if (character < 0x80) {
        return (character >= u'a' && character <= u'z') ? char16_t(character - 0x20) : character;
    }
    return QChar(character).toUpper().unicode();
}

} // namespace

WildcardMatcher::WildcardMatcher()
{
    m_runs.append(Run());
}

WildcardMatcher::WildcardMatcher(
    const QString& pattern, Qt::CaseSensitivity caseSensitivity, QRegExp::PatternSyntax syntax)
    : m_caseSensitive(caseSensitivity == Qt::CaseSensitive)
{
    m_runs.append(Run());
    switch (syntax) {
    case QRegExp::Wildcard:
        m_valid = parseWildcard(pattern, false);
        break;
    case QRegExp::WildcardUnix:
        m_valid = parseWildcard(pattern, true);
        break;
    case QRegExp::FixedString:
        for (const QChar character : pattern) {
            addLiteral(character);
        }
        break;
    default:
        m_valid = false;
        break;
    }
    if (m_runs.size() == 1 && m_runs.first().literalOnly) {
        m_search = QStringMatcher(m_literals, caseSensitivity);
    }
}

bool WildcardMatcher::supports(QRegExp::PatternSyntax syntax)
{
    return syntax == QRegExp::Wildcard || syntax == QRegExp::WildcardUnix || syntax == QRegExp::FixedString;
}

// Reads the pattern as QRegExp does: it translates the wildcards to a regular expression and compiles that. With
// escaping (WildcardUnix) a "\" makes "*", "?", "[" and "]" literal; before any other character it stays literal
// itself. Without escaping (Wildcard) every "\" is literal, and one before a character other than "*", "?", "[", "]"
// and "\" stands twice.
bool WildcardMatcher::parseWildcard(const QString& pattern, bool escaping)
{
    const QChar backslash(u'\\');
    bool escaped = false; // the previous character was a "\"
    int position = 0;
    while (position < pattern.size()) {
        const QChar character = pattern.at(position++);
        switch (character.unicode()) {
        case u'\\':
            if (!escaping) {
                addLiteral(backslash);
            } else {
                if (escaped) {
                    addLiteral(backslash);
                }
                if (position == pattern.size()) {
                    addLiteral(backslash);
                }
            }
            escaped = true;
            break;
        case u'*':
            if (escaped) {
                addLiteral(character);
                escaped = false;
            } else {
                addStar();
            }
            break;
        case u'?':
            if (escaped) {
                addLiteral(character);
                escaped = false;
            } else {
                addElement(AnyChar, 0, QChar());
            }
            break;
        case u'[':
            if (escaped) {
                addLiteral(character);
                escaped = false;
            } else if (!parseSet(pattern, position)) {
                return false;
            }
            break;
        case u']':
            // Outside a set only an escaped one is a character; a bare one makes the expression invalid.
            if (!escaped) {
                return false;
            }
            addLiteral(character);
            escaped = false;
            break;
        default:
            if (escaped) {
                addLiteral(backslash);
                escaped = false;
            }
            addLiteral(character);
            break;
        }
    }
    return true;
}

// position: just after the "[". The set ends at the first "]" after its first character (which may be "]"), after
// a leading "^"; inside, every character is literal, "\" too, and "-" between two characters makes a range (in
// either order). No closing "]" makes the expression invalid.
bool WildcardMatcher::parseSet(const QString& pattern, int& position)
{
    CharSet set;
    set.firstRange = m_ranges.size();
    if (position < pattern.size() && pattern.at(position) == u'^') {
        set.negated = true;
        ++position;
    }
    const int contentBegin = position;
    if (position < pattern.size()) {
        ++position;
    }
    while (position < pattern.size() && pattern.at(position) != u']') {
        ++position;
    }
    if (position >= pattern.size()) {
        return false;
    }
    const auto addRange = [&](char16_t from, char16_t to) {
        if (from > to) {
            std::swap(from, to);
        }
        m_ranges.append(Range { from, to });
        for (unsigned character = from; character <= to && character < 256; ++character) {
            set.latin1[character / 64] |= quint64(1) << (character % 64);
        }
    };
    bool charPending = false;
    bool rangePending = false;
    char16_t pending = 0;
    for (int index = contentBegin; index < position; ++index) {
        const char16_t character = pattern.at(index).unicode();
        if (character == u'-' && charPending && !rangePending) {
            rangePending = true;
            continue;
        }
        if (rangePending) {
            addRange(pending, character);
            charPending = false;
            rangePending = false;
            continue;
        }
        if (charPending) {
            addRange(pending, pending);
        }
        pending = character;
        charPending = true;
    }
    if (rangePending) {
        addRange(u'-', u'-');
    }
    if (charPending) {
        addRange(pending, pending);
    }
    ++position; // the "]"
    set.rangeCount = m_ranges.size() - set.firstRange;
    m_sets.append(set);
    addElement(Set, m_sets.size() - 1, QChar());
    return true;
}

void WildcardMatcher::addLiteral(QChar character)
{
    const char16_t value = character.unicode();
    addElement(Literal, m_caseSensitive ? value : lowerCase(value), QChar(value));
}

void WildcardMatcher::addElement(Kind kind, int value, QChar literal)
{
    m_elements.append(Element { kind, value });
    m_literals.append(literal);
    Run& run = m_runs.last();
    ++run.length;
    run.literalOnly = run.literalOnly && kind == Literal;
}

void WildcardMatcher::addStar()
{
    // "**" is one star; so is the star after an empty run that follows a star.
    if (m_runs.size() > 1 && m_runs.last().length == 0) {
        return;
    }
    Run run;
    run.begin = m_elements.size();
    m_runs.append(run);
}

bool WildcardMatcher::inSetRanges(const CharSet& set, char16_t character) const
{
    if (character < 256) {
        return (set.latin1[character / 64] >> (character % 64)) & 1;
    }
    for (int index = set.firstRange; index < set.firstRange + set.rangeCount; ++index) {
        const Range& range = m_ranges.at(index);
        if (character >= range.from && character <= range.to) {
            return true;
        }
    }
    return false;
}

bool WildcardMatcher::setAccepts(const CharSet& set, char16_t character) const
{
    const bool inside = m_caseSensitive
        ? inSetRanges(set, character)
        : inSetRanges(set, lowerCase(character)) || inSetRanges(set, upperCase(character));
    return inside != set.negated;
}

inline bool WildcardMatcher::accepts(const Element& element, char16_t character) const
{
    switch (element.kind) {
    case Literal:
        return (m_caseSensitive ? character : lowerCase(character)) == element.value;
    case AnyChar:
        return true;
    case Set:
        return setAccepts(m_sets.at(element.value), character);
    }
    return false;
}

bool WildcardMatcher::runMatchesAt(const Run& run, QStringView text, int position, int from) const
{
    const Element* element = m_elements.constData() + run.begin;
    const QChar* character = text.data() + position;
    for (int index = from; index < run.length; ++index) {
        if (!accepts(element[index], character[index].unicode())) {
            return false;
        }
    }
    return true;
}

int WildcardMatcher::findRun(const Run& run, QStringView text, int from, int end) const
{
    const int last = end - run.length;
    if (last < from) {
        return -1;
    }
    if (run.length == 0) {
        return from;
    }
    if (run.literalOnly && m_caseSensitive) {
        const int found = int(text.left(end).indexOf(QStringView(m_literals).mid(run.begin, run.length), from));
        return found <= last ? found : -1;
    }
    const Element& first = m_elements.at(run.begin);
    const QChar* character = text.data();
    for (int position = from; position <= last; ++position) {
        if (accepts(first, character[position].unicode()) && runMatchesAt(run, text, position, 1)) {
            return position;
        }
    }
    return -1;
}

bool WildcardMatcher::exactMatch(QStringView text) const
{
    if (!m_valid) {
        return false;
    }
    const int size = int(text.size());
    const Run& first = m_runs.first();
    if (m_runs.size() == 1) {
        return first.length == size && runMatchesAt(first, text, 0);
    }
    // The first run sits at the start, the last at the end; those between are placed leftmost, each after the
    // previous one: any placement further right leaves the next runs less room, never more.
    const Run& last = m_runs.last();
    if (first.length + last.length > size || !runMatchesAt(first, text, 0)
        || !runMatchesAt(last, text, size - last.length)) {
        return false;
    }
    const int end = size - last.length;
    int position = first.length;
    for (int index = 1; index < m_runs.size() - 1; ++index) {
        const Run& run = m_runs.at(index);
        const int found = findRun(run, text, position, end);
        if (found < 0) {
            return false;
        }
        position = found + run.length;
    }
    return true;
}

bool WildcardMatcher::isFoundIn(QStringView text) const
{
    if (!m_valid) {
        return false;
    }
    if (m_runs.size() == 1 && m_runs.first().literalOnly) {
        // QRegExp searches for a pattern of characters only as QString does, which compares case-insensitive
        // characters by their case folding, not by their lower case ("ς" is found in "Σ" here, but does not match it).
        return m_search.indexIn(text.data(), int(text.size())) >= 0;
    }
    // A match anywhere is a whole match of the pattern between two more stars.
    const int size = int(text.size());
    int position = 0;
    for (const Run& run : m_runs) {
        const int found = findRun(run, text, position, size);
        if (found < 0) {
            return false;
        }
        position = found + run.length;
    }
    return true;
}
