#include "RegExpMatcher.h"

#include <QBitArray>
#include <QHash>
#include <QStringView>
#include <QVector>

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace {

constexpr int regExpCharCount = 0x10000;
// Sets written out longer than this are defined once at the end of the expression and called by name, so that a
// pattern of many "\w" does not grow by kilobytes for each.
constexpr int regExpInlineSetLength = 200;
// QRegExp refuses back references from 15 and repetitions from 1025.
constexpr uint regExpBackReferenceLimit = 15;
constexpr int regExpRepetitionLimit = 1025;
// Beyond this the rewrite cannot compile within PCRE2's size of an expression anyway: stop before it costs more.
constexpr int regExpMostTranslatedLength = 1 << 20;

bool regExpIsWord(QChar character)
{
    return character.isLetterOrNumber() || character.isMark() || character == QLatin1Char('_');
}

bool regExpIsSpace(QChar character)
{
    // QChar::isSpace, which QRegExp's "\s" follows.
    const QChar::Category category = character.category();
    const char16_t value = character.unicode();
    return category == QChar::Separator_Space || category == QChar::Separator_Line
        || category == QChar::Separator_Paragraph || (value >= 0x09 && value <= 0x0d) || value == 0x85;
}

bool regExpInEscapeSet(char16_t escape, QChar character)
{
    switch (escape) {
    case u'd':
        return character.category() == QChar::Number_DecimalDigit;
    case u'D':
        return character.category() != QChar::Number_DecimalDigit;
    case u's':
        return regExpIsSpace(character);
    case u'S':
        return !regExpIsSpace(character);
    case u'w':
        return regExpIsWord(character);
    case u'W':
        return !regExpIsWord(character);
    }
    return false;
}

// What QRegExp consults for every character, made once: the lower and the upper cases, the characters that share
// a lower case with another, and the class escapes.
struct RegExpCharTables
{
    std::vector<char16_t> lower;
    std::vector<char16_t> upper;
    // (lower case, character) for every character whose lower case differs from itself, sorted.
    std::vector<std::pair<char16_t, char16_t>> byLower;
    // The characters with a lower or an upper case other than themselves: the only ones a case rule changes.
    std::vector<char16_t> cased;
    QHash<char16_t, QBitArray> escapes; // by the escape's letter

    static const RegExpCharTables& instance()
    {
        static const RegExpCharTables tables;
        return tables;
    }

private:
    RegExpCharTables()
        : lower(regExpCharCount)
        , upper(regExpCharCount)
    {
        for (int value = 0; value < regExpCharCount; ++value) {
            lower[value] = QChar(value).toLower().unicode();
            upper[value] = QChar(value).toUpper().unicode();
            if (lower[value] != value) {
                byLower.emplace_back(lower[value], char16_t(value));
            }
            if (lower[value] != value || upper[value] != value) {
                cased.push_back(char16_t(value));
            }
        }
        std::sort(byLower.begin(), byLower.end());
        for (const char16_t letter : { u'd', u'D', u's', u'S', u'w', u'W' }) {
            QBitArray members(regExpCharCount);
            for (int value = 0; value < regExpCharCount; ++value) {
                if (regExpInEscapeSet(letter, QChar(value))) {
                    members.setBit(value);
                }
            }
            escapes.insert(letter, members);
        }
    }
};

// The first position in [from, end) whose bit is `value`, or end; whole bytes are skipped at once.
int regExpNextBit(const QBitArray& bits, int from, bool value, int end)
{
    const auto* bytes = reinterpret_cast<const uchar*>(bits.bits());
    const uchar skipped = value ? 0x00 : 0xFF;
    int position = from;
    while (position < end) {
        if (position % 8 == 0 && position + 8 <= end && bytes[position / 8] == skipped) {
            position += 8;
        } else if (bits.testBit(position) == value) {
            return position;
        } else {
            ++position;
        }
    }
    return end;
}

QString regExpHex(uint value)
{
    return QStringLiteral("\\x{%1}").arg(value, 0, 16);
}

// A character set as QRegExp reads "[...]" or a class escape: ranges, class escapes and negation.
struct RegExpSet
{
    QVector<std::pair<char16_t, char16_t>> ranges;
    QString escapes; // the letters of "\d", "\W", ...
    bool negative = false;

    // The characters the set holds, before QRegExp's case rule.
    QBitArray members() const
    {
        const RegExpCharTables& tables = RegExpCharTables::instance();
        QBitArray result(regExpCharCount);
        for (const auto& range : ranges) {
            result.fill(true, range.first, range.second + 1);
        }
        for (const QChar letter : escapes) {
            result |= tables.escapes.value(letter.unicode());
        }
        return negative ? ~result : result;
    }

    // The characters the set takes, with QRegExp's case rule.
    QBitArray members(bool caseSensitive) const
    {
        if (caseSensitive) {
            return members();
        }
        // A set takes a character when it holds its lower or its upper case; a negated one when it holds both as
        // negated (QRegExp's rule). Only characters with another case can change.
        const RegExpCharTables& tables = RegExpCharTables::instance();
        const QBitArray held = members();
        QBitArray result = held;
        for (const char16_t value : tables.cased) {
            const bool inLower = held.testBit(tables.lower[value]);
            const bool inUpper = held.testBit(tables.upper[value]);
            result.setBit(value, negative ? inLower && inUpper : inLower || inUpper);
        }
        return result;
    }

    void addRange(char16_t from, char16_t to)
    {
        if (from > to) {
            std::swap(from, to);
        }
        ranges.append({ from, to });
    }
};

// Rewrites a pattern that QRegExp accepts (syntax RegExp2) into PCRE2's syntax with the same matches.
class RegExpTranslator
{
public:
    // groupCount < 0: only count the groups, and write no sets.
    RegExpTranslator(const QString& pattern, bool caseSensitive, int groupCount)
        : m_pattern(pattern)
        , m_caseSensitive(caseSensitive)
        , m_groupCount(groupCount)
    {
    }

    // False when QRegExp refuses the pattern. A pattern that cannot be written for PCRE2 is read to its end, and
    // unsupportedReason() says why.
    bool translate();
    const QString& unsupportedReason() const { return m_unsupportedReason; }
    QString result() const;
    int groupsSeen() const { return m_groupsSeen; }
    // The characters every match holds in order, per alternative of the whole pattern; empty when some alternative
    // needs none that can be told cheaply.
    QVector<QVector<RegExpMatcher::RequiredChar>> requiredChars() const;

private:
    enum EscapeKind { EscapedChar, EscapedSet, WordBoundary, NonWordBoundary, BackReference };
    struct Escape
    {
        EscapeKind kind;
        uint value; // the character, the set's letter or the group number
    };

    bool readEscape(Escape& escape);
    bool readSet(RegExpSet& set);
    bool readRepetition(QString& quantifier, int& minimum);
    bool addLiteral();
    void addAtom(const QString& text);
    // An atom of one character that a quantifier takes as it stands.
    void addSingleAtom(const QString& text);
    // A set as setText() writes it: in place when short or quantified, else called by name.
    void addSetText(const QString& text);
    void addSetAtom(const RegExpSet& set);
    void unsupported(const QString& reason);
    static QString halfReason() { return QStringLiteral("it names half of a surrogate pair alone"); }
    bool quantify(const QString& quantifier, int minimum);
    QString setText(const RegExpSet& set) { return setText(set, m_caseSensitive); }
    QString setText(const RegExpSet& set, bool caseSensitive);
    QString writeSet(const RegExpSet& set, bool caseSensitive);
    QString wordSet();

    const QString& m_pattern;
    const bool m_caseSensitive;
    const int m_groupCount;
    int m_position = 0;
    int m_groupsSeen = 0;
    QString m_out;
    int m_lastAtom = -1; // where the last atom that a quantifier may follow begins in m_out
    int m_quantifierAt = -1; // where a quantifier of the last atom goes when it needs no group, else -1
    QVector<int> m_openGroups;
    QHash<QString, QString> m_setNames; // written-out set -> name of its definition
    QHash<QString, QString> m_setTexts; // set, as setKey() -> written-out set
    QString m_definitions;
    QString m_wordSet;
    // Per alternative outside any group: the sets of single characters that it needs, in order.
    QVector<QVector<RegExpMatcher::RequiredChar>> m_required = { QVector<RegExpMatcher::RequiredChar>() };
    bool m_lastRequired = false; // the last atom is the last of m_required, which a quantifier of none removes
    QString m_unsupportedReason;
};

bool RegExpTranslator::translate()
{
    while (m_position < m_pattern.size()) {
        const QChar character = m_pattern.at(m_position);
        switch (character.unicode()) {
        case u'(':
            if (m_position + 1 < m_pattern.size() && m_pattern.at(m_position + 1) == QLatin1Char('?')) {
                if (m_position + 2 >= m_pattern.size()) {
                    return false;
                }
                const QChar kind = m_pattern.at(m_position + 2);
                if (kind != QLatin1Char(':') && kind != QLatin1Char('=') && kind != QLatin1Char('!')) {
                    return false;
                }
                m_openGroups.append(m_out.size());
                m_out += QStringLiteral("(?") + kind;
                m_position += 3;
            } else {
                m_openGroups.append(m_out.size());
                m_out += QLatin1Char('(');
                ++m_groupsSeen;
                ++m_position;
            }
            m_lastAtom = -1;
            m_quantifierAt = -1;
            break;
        case u')':
            if (m_openGroups.isEmpty()) {
                return false;
            }
            m_out += QLatin1Char(')');
            m_lastAtom = m_openGroups.takeLast();
            m_quantifierAt = -1;
            m_lastRequired = false;
            ++m_position;
            break;
        case u'|':
            m_out += QLatin1Char('|');
            m_lastAtom = -1;
            m_quantifierAt = -1;
            m_lastRequired = false;
            if (m_openGroups.isEmpty()) {
                m_required.append(QVector<RegExpMatcher::RequiredChar>());
            }
            ++m_position;
            break;
        case u'*':
        case u'+':
        case u'?':
            ++m_position;
            if (!quantify(character, character == QLatin1Char('+') ? 1 : 0)) {
                return false;
            }
            break;
        case u'{': {
            QString quantifier;
            int minimum = 0;
            if (!readRepetition(quantifier, minimum) || !quantify(quantifier, minimum)) {
                return false;
            }
            break;
        }
        case u']':
        case u'}':
            return false; // QRegExp takes them for closers without an opener
        case u'^':
            addAtom(QStringLiteral("\\A"));
            ++m_position;
            break;
        case u'$':
            addAtom(QStringLiteral("\\z"));
            ++m_position;
            break;
        case u'.':
            addSingleAtom(QStringLiteral("."));
            ++m_position;
            break;
        case u'[': {
            RegExpSet set;
            if (!readSet(set)) {
                return false;
            }
            const QString text = setText(set);
            if (text.isEmpty()) {
                unsupported(halfReason());
                addSingleAtom(QStringLiteral("(?!)"));
            } else {
                addSetText(text);
            }
            addSetAtom(set);
            break;
        }
        case u'\\': {
            ++m_position;
            Escape escape;
            if (!readEscape(escape)) {
                return false;
            }
            switch (escape.kind) {
            case EscapedChar: {
                if (QChar::isSurrogate(escape.value)) {
                    unsupported(halfReason());
                    addSingleAtom(QStringLiteral("(?!)"));
                    break;
                }
                RegExpSet set;
                set.addRange(char16_t(escape.value), char16_t(escape.value));
                addSetText(setText(set));
                addSetAtom(set);
                break;
            }
            case EscapedSet: {
                RegExpSet set;
                set.escapes += QChar(escape.value);
                addSetText(setText(set));
                addSetAtom(set);
                break;
            }
            case WordBoundary:
                addAtom(QStringLiteral("(?:(?<=%1)(?!%1)|(?<!%1)(?=%1))").arg(wordSet()));
                break;
            case NonWordBoundary:
                addAtom(QStringLiteral("(?:(?<=%1)(?=%1)|(?<!%1)(?!%1))").arg(wordSet()));
                break;
            case BackReference:
                if (escape.value >= regExpBackReferenceLimit) {
                    return false; // QRegExp's internal limit
                }
                // QRegExp reads a group that is missing or did not take part as empty; PCRE2 would fail instead.
                if (int(escape.value) > m_groupCount) {
                    addAtom(QString());
                } else {
                    // The callout counts the characters the reference compares, which PCRE2 counts as one step.
                    const QString reference = m_caseSensitive ? QStringLiteral("(?(%1)(?C%1)\\g{%1})")
                                                              : QStringLiteral("(?(%1)(?C%1)(?i:\\g{%1}))");
                    addAtom(reference.arg(escape.value));
                }
                break;
            }
            break;
        }
        default:
            if (!addLiteral()) {
                return false;
            }
            break;
        }
    }
    return m_openGroups.isEmpty();
}

QString RegExpTranslator::result() const
{
    if (m_definitions.isEmpty()) {
        return m_out;
    }
    return m_out + QStringLiteral("(?(DEFINE)") + m_definitions + QLatin1Char(')');
}

// m_position: just after the "\". As QRegExp reads escapes.
bool RegExpTranslator::readEscape(Escape& escape)
{
    if (m_position >= m_pattern.size()) {
        return false;
    }
    const char16_t character = m_pattern.at(m_position++).unicode();
    const auto next
        = [this]() { return m_position < m_pattern.size() ? m_pattern.at(m_position).unicode() : char16_t(0); };
    escape.kind = EscapedChar;
    // "\a", "\f", "\n", "\r", "\t" and "\v"; "\b" is the word boundary.
    const int control = QStringLiteral("afnrtv").indexOf(QChar(character));
    if (control >= 0) {
        escape.value = uchar("\a\f\n\r\t\v"[control]);
        return true;
    }
    switch (character) {
    case u'0':
        escape.value = 0;
        for (int digit = 0; digit < 3 && next() >= u'0' && next() <= u'7'; ++digit) {
            escape.value = escape.value * 8 + (next() - u'0');
            ++m_position;
        }
        return escape.value <= 0377;
    case u'b':
        escape.kind = WordBoundary;
        return true;
    case u'B':
        escape.kind = NonWordBoundary;
        return true;
    case u'd':
    case u'D':
    case u's':
    case u'S':
    case u'w':
    case u'W':
        escape.kind = EscapedSet;
        escape.value = character;
        return true;
    case u'x':
        escape.value = 0;
        for (int digit = 0; digit < 4; ++digit) {
            const char16_t lower = QChar(next()).toLower().unicode();
            if (lower >= u'0' && lower <= u'9') {
                escape.value = escape.value * 16 + (lower - u'0');
            } else if (lower >= u'a' && lower <= u'f') {
                escape.value = escape.value * 16 + (lower - u'a' + 10);
            } else {
                break;
            }
            ++m_position;
        }
        return true;
    default:
        if (character >= u'1' && character <= u'9') {
            escape.kind = BackReference;
            escape.value = character - u'0';
            while (next() >= u'0' && next() <= u'9') {
                escape.value = std::min(escape.value * 10 + (next() - u'0'), 1000000u);
                ++m_position;
            }
            return true;
        }
        escape.value = character;
        return true;
    }
}

// m_position: at the "[". As QRegExp reads a set: the first element is taken whatever it is (so "[]a]" holds "]"),
// "-" after a character makes a range unless a class escape follows, and a class escape adds its characters.
bool RegExpTranslator::readSet(RegExpSet& set)
{
    ++m_position;
    if (m_position < m_pattern.size() && m_pattern.at(m_position) == QLatin1Char('^')) {
        set.negative = true;
        ++m_position;
    }
    bool charPending = false;
    bool rangePending = false;
    char16_t pending = 0;
    do {
        if (m_position >= m_pattern.size()) {
            return false;
        }
        const char16_t character = m_pattern.at(m_position).unicode();
        if (character == u'-' && charPending && !rangePending) {
            rangePending = true;
            ++m_position;
            continue;
        }
        if (charPending && !rangePending) {
            set.addRange(pending, pending);
            charPending = false;
        }
        Escape escape { EscapedChar, character };
        if (character == u'\\') {
            ++m_position;
            if (!readEscape(escape)) {
                return false;
            }
        } else {
            ++m_position;
        }
        if (escape.kind == EscapedSet) {
            set.escapes += QChar(escape.value);
            if (rangePending) {
                set.addRange(u'-', u'-');
                set.addRange(pending, pending);
                charPending = false;
                rangePending = false;
            }
        } else if (escape.kind == EscapedChar) {
            if (rangePending) {
                set.addRange(pending, char16_t(escape.value));
                charPending = false;
                rangePending = false;
            } else {
                pending = char16_t(escape.value);
                charPending = true;
            }
        } else {
            return false; // QRegExp refuses "\b", "\B" and back references in a set
        }
    } while (m_position < m_pattern.size() && m_pattern.at(m_position) != QLatin1Char(']'));
    if (rangePending) {
        set.addRange(u'-', u'-');
    }
    if (charPending) {
        set.addRange(pending, pending);
    }
    if (m_position >= m_pattern.size()) {
        return false;
    }
    ++m_position; // the "]"
    return true;
}

// m_position: at the "{". QRegExp takes "{n}", "{n,}", "{,m}", "{n,m}", "{,}" and "{}" (which is "{0}").
bool RegExpTranslator::readRepetition(QString& quantifier, int& minimum)
{
    ++m_position;
    const auto readNumber = [this](int& number) {
        bool any = false;
        number = 0;
        while (m_position < m_pattern.size() && m_pattern.at(m_position) >= QLatin1Char('0')
            && m_pattern.at(m_position) <= QLatin1Char('9')) {
            number = std::min(number * 10 + (m_pattern.at(m_position).unicode() - u'0'), regExpRepetitionLimit);
            ++m_position;
            any = true;
        }
        return any;
    };
    minimum = 0;
    readNumber(minimum);
    int maximum = minimum;
    bool unbounded = false;
    if (m_position < m_pattern.size() && m_pattern.at(m_position) == QLatin1Char(',')) {
        ++m_position;
        unbounded = !readNumber(maximum);
    }
    if (m_position >= m_pattern.size() || m_pattern.at(m_position) != QLatin1Char('}')) {
        return false;
    }
    ++m_position;
    if (minimum >= regExpRepetitionLimit || maximum >= regExpRepetitionLimit || (!unbounded && maximum < minimum)) {
        return false;
    }
    quantifier = unbounded ? QStringLiteral("{%1,}").arg(minimum) : QStringLiteral("{%1,%2}").arg(minimum).arg(maximum);
    return true;
}

bool RegExpTranslator::addLiteral()
{
    const QChar character = m_pattern.at(m_position++);
    if (!character.isSurrogate()) {
        RegExpSet set;
        set.addRange(character.unicode(), character.unicode());
        addSetText(setText(set));
        addSetAtom(set);
        return true;
    }
    // A pair is one character for PCRE2: fine unless a quantifier would take its second half alone.
    if (!character.isHighSurrogate() || m_position >= m_pattern.size() || !m_pattern.at(m_position).isLowSurrogate()) {
        unsupported(halfReason());
        addSingleAtom(QStringLiteral("(?!)"));
        return true;
    }
    const QChar low = m_pattern.at(m_position++);
    if (m_position < m_pattern.size() && QStringLiteral("*+?{").contains(m_pattern.at(m_position))) {
        unsupported(halfReason());
    }
    addSingleAtom(regExpHex(QChar::surrogateToUcs4(character, low)));
    return true;
}

void RegExpTranslator::addAtom(const QString& text)
{
    m_lastAtom = m_out.size();
    m_quantifierAt = -1;
    m_lastRequired = false;
    m_out += text;
    if (m_out.size() > regExpMostTranslatedLength) {
        unsupported(QStringLiteral("it is too large"));
        m_out.clear();
    }
}

void RegExpTranslator::addSingleAtom(const QString& text)
{
    addAtom(text);
    m_quantifierAt = m_out.size();
}

void RegExpTranslator::addSetText(const QString& text)
{
    // A quantified set stays in place: called by name it would be a group, which PCRE2 repeats at the cost of
    // memory for every character it takes.
    const bool quantified = m_position < m_pattern.size() && QStringLiteral("*+?{").contains(m_pattern.at(m_position));
    if (text.size() <= regExpInlineSetLength || quantified) {
        // PCRE2 ignores the case of an ASCII letter as QRegExp does: the quantifier goes before the option's end.
        const QString caseEnd = QStringLiteral("(?-i)");
        addSingleAtom(text);
        if (text.endsWith(caseEnd)) {
            m_quantifierAt -= caseEnd.size();
        }
        return;
    }
    QString& name = m_setNames[text];
    if (name.isEmpty()) {
        name = QStringLiteral("qrxset%1").arg(m_setNames.size());
        m_definitions += QStringLiteral("(?<%1>%2)").arg(name, text);
    }
    addAtom(QStringLiteral("(?&%1)").arg(name));
}

void RegExpTranslator::unsupported(const QString& reason)
{
    if (m_unsupportedReason.isEmpty()) {
        m_unsupportedReason = reason;
    }
}

// After addAtom() for a set outside any group: notes the characters it takes when they are a few ranges.
void RegExpTranslator::addSetAtom(const RegExpSet& set)
{
    if (m_groupCount < 0 || !m_openGroups.isEmpty()) {
        return;
    }
    QVector<std::pair<char16_t, char16_t>> ranges;
    if (set.escapes.isEmpty() && set.ranges.size() == 1 && set.ranges.first().first == set.ranges.first().second
        && !set.negative) {
        // One character: itself, and without case every character that QRegExp or PCRE2 takes for it, all of
        // which share its lower or its upper case.
        const char16_t value = set.ranges.first().first;
        ranges.append({ value, value });
        if (!m_caseSensitive && value < 0x80) {
            // Without the tables, which a pattern of ASCII letters does not need otherwise: the other case, and the
            // only characters outside ASCII whose lower or upper case is an ASCII letter.
            const QChar character(value);
            for (const char16_t other :
                { char16_t(character.toLower().unicode()), char16_t(character.toUpper().unicode()), char16_t(0x0130),
                    char16_t(0x0131), char16_t(0x017F), char16_t(0x212A) }) {
                if (QChar::toLower(other) == character.toLower().unicode()
                    || QChar::toUpper(other) == character.toUpper().unicode()) {
                    ranges.append({ other, other });
                }
            }
            std::sort(ranges.begin(), ranges.end());
            ranges.erase(std::unique(ranges.begin(), ranges.end()), ranges.end());
        } else if (!m_caseSensitive) {
            const RegExpCharTables& tables = RegExpCharTables::instance();
            const char16_t lower = tables.lower[value];
            ranges.append({ lower, lower });
            const auto same
                = std::equal_range(tables.byLower.begin(), tables.byLower.end(), std::make_pair(lower, char16_t(0)),
                    [](const auto& left, const auto& right) { return left.first < right.first; });
            for (auto entry = same.first; entry != same.second; ++entry) {
                ranges.append({ entry->second, entry->second });
            }
            std::sort(ranges.begin(), ranges.end());
            ranges.erase(std::unique(ranges.begin(), ranges.end()), ranges.end());
        }
    } else {
        // As setText() writes the set. Large sets ("\w", "[^a]") are left out: they tell little and cost a walk.
        const QBitArray members = set.members(m_caseSensitive);
        const int end = regExpCharCount;
        for (int first = regExpNextBit(members, 0, true, end);
             first < end && ranges.size() <= RegExpMatcher::RequiredChar::Ranges;
             first = regExpNextBit(members, first, true, end)) {
            const int last = regExpNextBit(members, first, false, end) - 1;
            ranges.append({ char16_t(first), char16_t(last) });
            first = last + 1;
        }
    }
    if (ranges.isEmpty() || ranges.size() > RegExpMatcher::RequiredChar::Ranges) {
        return; // a set of nothing fails in PCRE2 at once
    }
    RegExpMatcher::RequiredChar required;
    for (int index = 0; index < RegExpMatcher::RequiredChar::Ranges; ++index) {
        // Unused places repeat the first range, so that a test need not count.
        const auto& range = ranges.at(index < ranges.size() ? index : 0);
        // A set with the halves of surrogate pairs may take a character outside the plane, and one with U+FFFD a
        // half alone in the text: the text's halves need not be looked at when neither is needed.
        if ((range.first <= 0xDFFF && range.second >= 0xD800)
            || (range.first <= QChar::ReplacementCharacter && range.second >= QChar::ReplacementCharacter)) {
            return;
        }
        required.first[index] = range.first;
        required.span[index] = char16_t(range.second - range.first);
    }
    m_required.last().append(required);
    m_lastRequired = true;
}

bool RegExpTranslator::quantify(const QString& quantifier, int minimum)
{
    if (m_lastAtom < 0) {
        return false;
    }
    if (m_lastRequired && minimum == 0) {
        m_required.last().removeLast();
    }
    m_lastRequired = false;
    if (m_quantifierAt >= 0) {
        m_out.insert(m_quantifierAt, quantifier);
    } else {
        m_out.insert(m_lastAtom, QStringLiteral("(?:"));
        m_out += QLatin1Char(')') + quantifier;
    }
    m_lastAtom = -1;
    m_quantifierAt = -1;
    return true;
}

QVector<QVector<RegExpMatcher::RequiredChar>> RegExpTranslator::requiredChars() const
{
    // Each alternative is tried on every text: many would cost more than they save.
    constexpr int mostAlternatives = 8;
    if (m_required.size() > mostAlternatives) {
        return {};
    }
    for (const auto& alternative : m_required) {
        if (alternative.isEmpty()) {
            return {};
        }
    }
    return m_required;
}

// The set written out as the characters it holds, with QRegExp's case rule; empty when it cannot be written.
QString RegExpTranslator::setText(const RegExpSet& set, bool caseSensitive)
{
    if (m_groupCount < 0) {
        return QStringLiteral(".");
    }
    // Patterns repeat their sets ("\\w" 2,000 times): each is written out once.
    QString key = QString(QChar(caseSensitive ? u'c' : u'i')) + QChar(set.negative ? u'^' : u'+') + set.escapes
        + QLatin1Char(':');
    for (const auto& range : set.ranges) {
        key += QChar(range.first);
        key += QChar(range.second);
    }
    const auto known = m_setTexts.constFind(key);
    if (known != m_setTexts.constEnd()) {
        return known.value();
    }
    const QString text = writeSet(set, caseSensitive);
    m_setTexts.insert(key, text);
    return text;
}

QString RegExpTranslator::writeSet(const RegExpSet& set, bool caseSensitive)
{
    QBitArray members(regExpCharCount);
    if (set.escapes.isEmpty() && set.ranges.size() == 1 && set.ranges.first().first == set.ranges.first().second
        && !set.negative) {
        // One character, the most frequent case: no walk over every character, and a short text, which keeps the
        // longest pattern within PCRE2's size of a compiled expression.
        const char16_t value = set.ranges.first().first;
        const bool asciiLetter = (value >= u'a' && value <= u'z') || (value >= u'A' && value <= u'Z');
        if ((caseSensitive && value < 0x80 && QChar(value).isLetterOrNumber())
            || (!caseSensitive && value >= u'0' && value <= u'9')) {
            return QString(QChar(value));
        }
        // PCRE2 ignores the case of an ASCII letter as QRegExp does, but for "s", which it also finds in U+017F.
        if (!caseSensitive && asciiLetter && value != u's' && value != u'S') {
            return QStringLiteral("(?i)%1(?-i)").arg(QChar(value));
        }
        if (caseSensitive) {
            members.setBit(value);
        } else {
            // QRegExp compares the lower cases.
            const char16_t lower = RegExpCharTables::instance().lower[value];
            if (RegExpCharTables::instance().lower[lower] == lower) {
                members.setBit(lower);
            }
            const auto& table = RegExpCharTables::instance().byLower;
            const auto same = std::equal_range(table.begin(), table.end(), std::make_pair(lower, char16_t(0)),
                [](const auto& left, const auto& right) { return left.first < right.first; });
            for (auto entry = same.first; entry != same.second; ++entry) {
                members.setBit(entry->second);
            }
        }
    } else {
        members = set.members(caseSensitive);
    }

    // Halves of surrogate pairs cannot be named for PCRE2. A set that takes every first half takes every character
    // outside the Basic Multilingual Plane; one that takes only some halves cannot be written.
    const bool anyHalf = regExpNextBit(members, 0xD800, true, 0xE000) < 0xE000;
    if (anyHalf && regExpNextBit(members, 0xD800, false, 0xDC00) < 0xDC00) {
        return QString();
    }

    QString ranges;
    int count = 0;
    const auto addRanges = [&](int from, int end) {
        for (int first = regExpNextBit(members, from, true, end); first < end;
             first = regExpNextBit(members, first, true, end)) {
            const int last = regExpNextBit(members, first, false, end) - 1;
            ranges += regExpHex(uint(first));
            if (last > first) {
                ranges += QLatin1Char('-') + regExpHex(uint(last));
            }
            ++count;
            first = last + 1;
        }
    };
    addRanges(0, 0xD800);
    addRanges(0xE000, regExpCharCount);
    if (anyHalf) {
        ranges += regExpHex(0x10000) + QLatin1Char('-') + regExpHex(0x10FFFF);
        ++count;
    }
    if (count == 0) {
        return QStringLiteral("[^\\x{0}-\\x{10ffff}]");
    }
    return (count == 1 && !ranges.contains(QLatin1Char('-'))) ? ranges : QLatin1Char('[') + ranges + QLatin1Char(']');
}

QString RegExpTranslator::wordSet()
{
    if (m_wordSet.isEmpty()) {
        // Word characters do not depend on case.
        RegExpSet set;
        set.escapes = QStringLiteral("w");
        const QString text = setText(set, true);
        m_wordSet = QStringLiteral("(?&qrxword)");
        m_definitions += QStringLiteral("(?<qrxword>%1)").arg(text);
    }
    return m_wordSet;
}

// What one thread needs to match: the match data (PCRE2 keeps its heap frames there between matches), the limits
// and a JIT stack of MemoryLimitKiB.
class RegExpMatchResources
{
public:
    static RegExpMatchResources& forThisThread()
    {
        static thread_local RegExpMatchResources resources;
        return resources;
    }

    bool isValid() const { return data != nullptr && context != nullptr && stack != nullptr; }

    pcre2_match_data* data = nullptr;
    pcre2_match_context* context = nullptr;
    pcre2_jit_stack* stack = nullptr;
    // The steps of the current match, as the back references count them; its limit.
    quint64 referenceSteps = 0;
    quint64 limit = 0;

private:
    RegExpMatchResources()
        : data(pcre2_match_data_create(1, nullptr))
        , context(pcre2_match_context_create(nullptr))
        , stack(pcre2_jit_stack_create(32 * 1024, RegExpMatcher::MemoryLimitKiB * 1024, nullptr))
    {
        if (isValid()) {
            pcre2_set_heap_limit(context, RegExpMatcher::MemoryLimitKiB);
            pcre2_jit_stack_assign(context, nullptr, stack);
        }
    }

    ~RegExpMatchResources()
    {
        pcre2_jit_stack_free(stack);
        pcre2_match_context_free(context);
        pcre2_match_data_free(data);
    }

    Q_DISABLE_COPY(RegExpMatchResources)
};

// Before a back reference: a step more for every RegExpMatcher::CharactersPerStep characters it compares.
int regExpCountReference(pcre2_callout_block* block, void* data)
{
    auto* resources = static_cast<RegExpMatchResources*>(data);
    const uint32_t group = block->callout_number;
    PCRE2_SIZE length = 0;
    if (group < block->capture_top && block->offset_vector[2 * group] != PCRE2_UNSET
        && block->offset_vector[2 * group + 1] != PCRE2_UNSET) {
        length = block->offset_vector[2 * group + 1] - block->offset_vector[2 * group];
    }
    resources->referenceSteps += 1 + length / RegExpMatcher::CharactersPerStep;
    return resources->referenceSteps > resources->limit ? PCRE2_ERROR_MATCHLIMIT : 0;
}

// Compiled for a match at the start of the text (anchored in the pattern: JIT takes no anchoring at the match), with
// JIT unless the expression is so large that compiling it to machine code would cost more than its matches save. Null,
// with the reason, when PCRE2 refuses the expression.
std::shared_ptr<pcre2_real_code_16> regExpCompile(const QString& pattern, QString& reason)
{
    // Beyond these, JIT compiling takes longer than a keystroke should (2,048 calls of a set: 0.65 s).
    constexpr size_t mostJitBytes = 32 * 1024;
    constexpr int mostJitCalls = 128;
    int error = 0;
    PCRE2_SIZE offset = 0;
    uint32_t options = PCRE2_UTF | PCRE2_DOTALL | PCRE2_ANCHORED | PCRE2_NO_UTF_CHECK;
    if (pattern.contains(QLatin1String("(?=")) || pattern.contains(QLatin1String("(?!"))) {
        // PCRE2 10.42's checks before a match miss matches after a lookahead ("(?=a)b?a" in "a").
        options |= PCRE2_NO_START_OPTIMIZE;
    }
    pcre2_code* code = pcre2_compile(
        reinterpret_cast<PCRE2_SPTR>(pattern.utf16()), PCRE2_SIZE(pattern.size()), options, &error, &offset, nullptr);
    if (code == nullptr) {
        PCRE2_UCHAR message[256];
        const int length = pcre2_get_error_message(error, message, sizeof message / sizeof message[0]);
        reason = length > 0 ? QString::fromUtf16(reinterpret_cast<const char16_t*>(message), length)
                            : QStringLiteral("error %1").arg(error);
        return nullptr;
    }
    size_t size = 0;
    if (pcre2_pattern_info(code, PCRE2_INFO_SIZE, &size) == 0 && size <= mostJitBytes
        && pattern.count(QLatin1String("(?&")) <= mostJitCalls) {
        pcre2_jit_compile(code, PCRE2_JIT_COMPLETE); // without it the interpreter runs, with the same limits
    }
    return std::shared_ptr<pcre2_real_code_16>(code, pcre2_code_free);
}

} // namespace

RegExpMatcher::RegExpMatcher(const QString& pattern, Qt::CaseSensitivity caseSensitivity)
{
    const bool caseSensitive = caseSensitivity == Qt::CaseSensitive;
    // The first pass reads the syntax and counts the groups, which back references need to know.
    RegExpTranslator counting(pattern, caseSensitive, -1);
    m_valid = counting.translate();
    if (!m_valid) {
        return;
    }
    RegExpTranslator translator(pattern, caseSensitive, counting.groupsSeen());
    translator.translate();
    if (!translator.unsupportedReason().isEmpty()) {
        m_unsupportedReason = translator.unsupportedReason();
        return;
    }
    for (const QVector<RequiredChar>& chars : translator.requiredChars()) {
        RequiredSequence sequence;
        sequence.chars = chars.mid(0, RequiredSequence::MostChars);
        for (char16_t character = 0; character < 0x80; ++character) {
            for (int index = 0; index < sequence.chars.size(); ++index) {
                sequence.ascii[character] |= quint64(sequence.chars.at(index).holds(character) ? 1 : 0) << index;
            }
        }
        m_required.append(sequence);
    }
    m_translated = translator.result();
    m_search = regExpCompile(QStringLiteral(".*?(?:") + m_translated + QLatin1Char(')'), m_unsupportedReason);
    if (m_search) {
        m_exact = regExpCompile(QStringLiteral("(?:") + m_translated + QStringLiteral(")\\z"), m_unsupportedReason);
    }
    m_supported = m_search && m_exact;
}

quint64 RegExpMatcher::stepLimit(qsizetype length)
{
    return quint64(StepLimit) + quint64(StepsPerCharacter) * quint64(std::max<qsizetype>(length, 0));
}

RegExpMatcher::Result RegExpMatcher::exactMatch(const QString& text) const
{
    return m_supported ? match(m_exact.get(), text) : NoMatch;
}

RegExpMatcher::Result RegExpMatcher::isFoundIn(const QString& text) const
{
    return m_supported ? match(m_search.get(), text) : NoMatch;
}

RegExpMatcher::Result RegExpMatcher::match(const pcre2_real_code_16* expression, const QString& text) const
{
    if (!mayMatch(text)) {
        return NoMatch;
    }
    QString repaired;
    const QString* subject = &text;
    if (hasSurrogate(text) && !QStringView(text).isValidUtf16()) {
        // PCRE2 refuses a text with half a surrogate pair; QRegExp reads such a half as one character, as the
        // replacement character stands for it here.
        repaired = text;
        for (int index = 0; index < repaired.size(); ++index) {
            const QChar character = repaired.at(index);
            if (character.isHighSurrogate() && index + 1 < repaired.size() && repaired.at(index + 1).isLowSurrogate()) {
                ++index;
            } else if (character.isSurrogate()) {
                repaired[index] = QChar::ReplacementCharacter;
            }
        }
        subject = &repaired;
    }
    RegExpMatchResources& resources = RegExpMatchResources::forThisThread();
    if (!resources.isValid()) {
        return TooMuchMemory;
    }
    resources.limit = stepLimit(subject->size());
    resources.referenceSteps = 0;
    const auto limit = uint32_t(std::min<quint64>(resources.limit, std::numeric_limits<uint32_t>::max()));
    pcre2_set_match_limit(resources.context, limit);
    pcre2_set_depth_limit(resources.context, limit);
    pcre2_set_callout(resources.context, regExpCountReference, &resources);
    const int found = pcre2_match(expression, reinterpret_cast<PCRE2_SPTR>(subject->utf16()),
        PCRE2_SIZE(subject->size()), 0, PCRE2_NO_UTF_CHECK, resources.data, resources.context);
    if (found >= 0) {
        return Match;
    }
    switch (found) {
    case PCRE2_ERROR_NOMATCH:
        return NoMatch;
    case PCRE2_ERROR_MATCHLIMIT:
        return TooComplex;
    default:
        // The depth, heap and JIT stack limits, or no memory at all.
        return TooMuchMemory;
    }
}

bool RegExpMatcher::mayMatch(QStringView text) const
{
    if (m_required.isEmpty()) {
        return true;
    }
    const char16_t* const begin = text.utf16();
    const char16_t* const end = begin + text.size();
    for (const RequiredSequence& sequence : m_required) {
        const int needed = sequence.chars.size();
        if (end - begin < needed) {
            continue;
        }
        // Without a branch on the character: the next needed one is the bit `count`.
        int count = 0;
        for (const char16_t* character = begin; character != end && count < needed; ++character) {
            count += *character < 0x80 ? int(sequence.ascii[*character] >> count & 1)
                                       : int(sequence.chars.at(count).holds(*character));
        }
        if (count == needed) {
            return true;
        }
    }
    return false;
}

bool RegExpMatcher::hasSurrogate(QStringView text)
{
    // No early exit, and counted: so the compiler vectorises the loop. Most texts have none.
    const char16_t* const characters = text.utf16();
    unsigned found = 0;
    for (qsizetype index = 0; index < text.size(); ++index) {
        found |= unsigned((characters[index] & 0xF800) == 0xD800);
    }
    return found != 0;
}
