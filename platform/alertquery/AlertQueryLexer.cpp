/*
 * Cuts an alert query into tokens one at a time, keeping a cursor into the text and room for one
 * token read ahead. next() and peek() share scan(), which knows no context, while literal() reads
 * comparison values by its own rules and drops a token already read ahead. A failed read comes
 * back as an Error token whose text is the message. The cursor then stays at the start of the
 * failing token, so asking again the same way gives the same error.
 */
#include "AlertQueryLexer.h"

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

// ASCII letters and the underscore only, so an unquoted ä that reaches scan() ends in the
// unexpected-character error.
bool isIdentifierStart(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        || c == QLatin1Char('_');
}

bool isIdentifierPart(QChar c)
{
    return isIdentifierStart(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isOperatorChar(QChar c)
{
    return c == QLatin1Char('=') || c == QLatin1Char('!') || c == QLatin1Char('<') || c == QLatin1Char('>');
}

AlertQueryLexer::Token makeToken(AlertQueryLexer::Kind kind, const QString& text, int position)
{
    AlertQueryLexer::Token token;
    token.kind = kind;
    token.text = text;
    token.position = position;
    return token;
}

} // namespace

AlertQueryLexer::AlertQueryLexer(const QString& text)
    : m_text(text)
{
}

// Hands out the token read ahead by peek() if there is one; the cursor already stands behind it,
// so it is not scanned again.
AlertQueryLexer::Token AlertQueryLexer::next()
{
    if (m_hasPeeked) {
        m_hasPeeked = false;
        return m_peeked;
    }
    return scan();
}

// Repeated calls return the same token until it is consumed. The reference points at m_peeked,
// which a later scan overwrites, so copy what must live longer.
const AlertQueryLexer::Token& AlertQueryLexer::peek()
{
    if (!m_hasPeeked) {
        m_peeked = scan();
        m_hasPeeked = true;
    }
    return m_peeked;
}

// Tries a quoted string, then a number, then bare text. Apart from blanks, the cursor moves only
// on success, and it stops in front of the delimiter, so the parser still finds its ')'.
AlertQueryLexer::Token AlertQueryLexer::literal(bool enclosed)
{
    if (m_hasPeeked) {
        // The peeked token was read by the ordinary rules; the value rules may cut it differently.
        m_pos = m_peeked.position;
        m_hasPeeked = false;
    }
    skipBlanks();
    const int start = m_pos;
    if (m_pos >= m_text.size()) {
        return makeToken(Kind::Error, QStringLiteral("missing value"), start);
    }
    if (m_text.at(m_pos) == QLatin1Char('"')) {
        return scanString(start);
    }
    const int numLength = numberLength(m_pos);
    // A number counts only if a delimiter follows: 5) gives Number 5, while 5a) fails
    // atDelimiter() and becomes the bare text 5a.
    if (numLength > 0 && atDelimiter(m_pos + numLength)) {
        m_pos += numLength;
        return makeToken(Kind::Number, m_text.mid(start, numLength), start);
    }
    int end = m_pos;
    // Inside parentheses, blanks, commas and even words like AND belong to the bare value. depth
    // counts parentheses opened within it: in "Pump (A) 3)" the first ')' lowers depth from 1 to
    // 0, and the second, met at depth 0, ends the value "Pump (A) 3".
    if (enclosed) {
        int depth = 0;
        while (end < m_text.size()) {
            const QChar c = m_text.at(end);
            if (c == QLatin1Char('(')) {
                ++depth;
            } else if (c == QLatin1Char(')')) {
                if (depth == 0) {
                    break;
                }
                --depth;
            }
            ++end;
        }
        if (end >= m_text.size()) {
            return makeToken(Kind::Error, QStringLiteral("missing ')' after the value"), start);
        }
    } else {
        // With no enclosing parenthesis to mark the end, the first blank, ')' or ',' ends the
        // value.
        while (end < m_text.size() && !isBlank(m_text.at(end)) && m_text.at(end) != QLatin1Char(')')
            && m_text.at(end) != QLatin1Char(',')) {
            ++end;
        }
    }
    const QString value = m_text.mid(start, end - start).trimmed();
    if (value.isEmpty()) {
        return makeToken(Kind::Error, QStringLiteral("missing value"), start);
    }
    // Uses end rather than the trimmed length, so blanks cut from the value are passed over as
    // well.
    m_pos = end;
    return makeToken(Kind::Bare, value, start);
}

// Picks the token kind from the first character. At the end of the text it returns End however
// often it is called.
AlertQueryLexer::Token AlertQueryLexer::scan()
{
    skipBlanks();
    const int start = m_pos;
    if (m_pos >= m_text.size()) {
        return makeToken(Kind::End, QString(), start);
    }
    const QChar c = m_text.at(m_pos);
    if (c == QLatin1Char('(')) {
        ++m_pos;
        return makeToken(Kind::LeftParen, QStringLiteral("("), start);
    }
    if (c == QLatin1Char(')')) {
        ++m_pos;
        return makeToken(Kind::RightParen, QStringLiteral(")"), start);
    }
    if (c == QLatin1Char(',')) {
        ++m_pos;
        return makeToken(Kind::Comma, QStringLiteral(","), start);
    }
    if (c == QLatin1Char('\'')) {
        // The next single quote closes the name, as there are no escapes; '' gives an empty name,
        // which the parser has to judge.
        const int close = m_text.indexOf(QLatin1Char('\''), m_pos + 1);
        if (close < 0) {
            return makeToken(Kind::Error, QStringLiteral("unterminated quoted name"), start);
        }
        m_pos = close + 1;
        return makeToken(Kind::Quoted, m_text.mid(start + 1, close - start - 1), start);
    }
    if (c == QLatin1Char('"')) {
        return scanString(start);
    }
    if (isOperatorChar(c)) {
        while (m_pos < m_text.size() && isOperatorChar(m_text.at(m_pos))) {
            ++m_pos;
        }
        return makeToken(Kind::Operator, m_text.mid(start, m_pos - start), start);
    }
    // Unlike literal(), this needs no delimiter: 5abc gives Number 5, then Identifier abc. A minus
    // is accepted only here, as the sign of a number; a lone one is an unexpected character.
    const int numLength = numberLength(m_pos);
    if (numLength > 0) {
        m_pos += numLength;
        return makeToken(Kind::Number, m_text.mid(start, numLength), start);
    }
    if (isIdentifierStart(c)) {
        while (m_pos < m_text.size() && isIdentifierPart(m_text.at(m_pos))) {
            ++m_pos;
        }
        return makeToken(Kind::Identifier, m_text.mid(start, m_pos - start), start);
    }
    return makeToken(Kind::Error, QStringLiteral("unexpected character '%1'").arg(c), start);
}

// A string ends at the first quote that is followed, after blanks, by ')', ',', AND, OR or the end of the text, so
// that """ is a string holding one quote. There are no escapes. AND and OR follow a string in an unbracketed
// condition, such as a configured template in front of " AND  (_DP IN (...))".
AlertQueryLexer::Token AlertQueryLexer::scanString(int start)
{
    // For """ the quote at offset 1 is followed by another quote and passed over; the one at
    // offset 2 meets the end of the text and closes the string.
    int close = m_text.indexOf(QLatin1Char('"'), start + 1);
    while (close >= 0) {
        int after = close + 1;
        while (after < m_text.size() && isBlank(m_text.at(after))) {
            ++after;
        }
        // AND and OR count only after at least one blank, so in "a"AND b" the middle quote stays
        // part of the string.
        if (after >= m_text.size() || m_text.at(after) == QLatin1Char(')') || m_text.at(after) == QLatin1Char(',')
            || (after > close + 1
                && (keywordAt(after, QLatin1String("AND")) || keywordAt(after, QLatin1String("OR"))))) {
            break;
        }
        close = m_text.indexOf(QLatin1Char('"'), close + 1);
    }
    if (close < 0) {
        return makeToken(Kind::Error, QStringLiteral("unterminated string"), start);
    }
    m_pos = close + 1;
    return makeToken(Kind::String, m_text.mid(start + 1, close - start - 1), start);
}

// -?digits[.digits][(e|E)[+|-]digits]
int AlertQueryLexer::numberLength(int pos) const
{
    // Measures without moving the cursor, sign included: -5 gives 2, while - and .5 give 0 because
    // a digit must come first.
    int i = pos;
    if (i < m_text.size() && m_text.at(i) == QLatin1Char('-')) {
        ++i;
    }
    const int digitsStart = i;
    while (i < m_text.size() && isDigit(m_text.at(i))) {
        ++i;
    }
    if (i == digitsStart) {
        return 0;
    }
    // The dot belongs to the number only with a digit behind it: 1.5 gives 3, but "1." gives 1.
    if (i + 1 < m_text.size() && m_text.at(i) == QLatin1Char('.') && isDigit(m_text.at(i + 1))) {
        i += 2;
        while (i < m_text.size() && isDigit(m_text.at(i))) {
            ++i;
        }
    }
    if (i < m_text.size() && (m_text.at(i) == QLatin1Char('e') || m_text.at(i) == QLatin1Char('E'))) {
        // j runs ahead and is adopted only once an exponent digit is found: 2e+3 gives 4, while
        // 2e+ gives 1.
        int j = i + 1;
        if (j < m_text.size() && (m_text.at(j) == QLatin1Char('+') || m_text.at(j) == QLatin1Char('-'))) {
            ++j;
        }
        if (j < m_text.size() && isDigit(m_text.at(j))) {
            while (j < m_text.size() && isDigit(m_text.at(j))) {
                ++j;
            }
            i = j;
        }
    }
    return i - pos;
}

bool AlertQueryLexer::keywordAt(int pos, QLatin1String keyword) const
{
    const int end = pos + keyword.size();
    // The length check comes first because QStringRef must not reach past the text. Testing the
    // character behind the keyword keeps OR from matching the start of ORDER.
    return end <= m_text.size() && QStringRef(&m_text, pos, keyword.size()).compare(keyword, Qt::CaseInsensitive) == 0
        && (end == m_text.size() || !isIdentifierPart(m_text.at(end)));
}

void AlertQueryLexer::skipBlanks()
{
    while (m_pos < m_text.size() && isBlank(m_text.at(m_pos))) {
        ++m_pos;
    }
}

bool AlertQueryLexer::atDelimiter(int pos) const
{
    if (pos >= m_text.size()) {
        return true;
    }
    const QChar c = m_text.at(pos);
    return isBlank(c) || c == QLatin1Char(')') || c == QLatin1Char(',');
}
