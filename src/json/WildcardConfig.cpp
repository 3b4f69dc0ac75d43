/*
 * Reads two wildcard characters and a flag from a JSON object and rewrites user patterns from
 * these characters to the standard "*" and "?". parse runs the key table over the object; the base
 * first calls reset, then the key readers, and at the end validateAfterParsing, which demands two
 * different characters. processPattern reads just the two characters and can be called at any
 * time, with the defaults if nothing was parsed.
 */
#include "WildcardConfig.h"

const QChar WildcardConfig::m_normalMatchZeroOrMore = QLatin1Char('*');
const QChar WildcardConfig::m_normalMatchSingle = QLatin1Char('?');

WildcardConfig::WildcardConfig(const MsgLoggingProducer* producer)
    : JsonParser(producer)
    , m_matchZeroOrMoreChars(m_normalMatchZeroOrMore)
    , m_matchSingleChar(m_normalMatchSingle)
{
}

WildcardConfig::WildcardConfig(const WildcardConfig& other) = default;
WildcardConfig::WildcardConfig(WildcardConfig&& other) = default;
WildcardConfig& WildcardConfig::operator=(const WildcardConfig& other) = default;
WildcardConfig& WildcardConfig::operator=(WildcardConfig&& other) = default;
WildcardConfig::~WildcardConfig() = default;

bool WildcardConfig::operator==(const WildcardConfig& other) const
{
    return m_matchZeroOrMoreChars == other.m_matchZeroOrMoreChars && m_matchSingleChar == other.m_matchSingleChar
        && m_alwaysShowNonEmpty == other.m_alwaysShowNonEmpty;
}

bool WildcardConfig::parse(const QStringList& path, const QJsonValue& value)
{
    static const ParseMethods<WildcardConfig> methods {
        { QStringLiteral("matchZeroOrMoreChars"), &WildcardConfig::parseMatchZeroOrMoreChars },
        { QStringLiteral("matchSingleChar"), &WildcardConfig::parseMatchSingleChar },
        { QStringLiteral("alwaysShowNonEmpty"), &WildcardConfig::parseAlwaysShowNonEmpty },
    };
    // Keys missing from the object keep the defaults that reset has just restored, also when this
    // object held other characters from an earlier parse.
    return parseJsonObject(this, path, value, methods);
}

void WildcardConfig::reset()
{
    JsonParser::reset();
    m_matchZeroOrMoreChars = m_normalMatchZeroOrMore;
    m_matchSingleChar = m_normalMatchSingle;
    m_alwaysShowNonEmpty = false;
}

// With "%" for zero or more and "_" for one character, a%b* becomes a*b\*: the configured
// character turns into the standard one, and the standard one is escaped to stay literal. With
// just "%" configured, "?" falls through to the last branch and keeps its meaning, so a?% gives
// a?*.
QString WildcardConfig::processPattern(const QString& pattern) const
{
    const QChar escape = QLatin1Char('\\');
    const bool customZeroOrMore = m_matchZeroOrMoreChars != m_normalMatchZeroOrMore;
    const bool customSingle = m_matchSingleChar != m_normalMatchSingle;
    QString result = pattern;
    if (customZeroOrMore || customSingle) {
        result.clear();
        bool escaped = false;
        for (int i = 0; i < pattern.size(); ++i) {
            const QChar c = pattern.at(i);
            if (escaped) {
                escaped = false;
                if ((customZeroOrMore && c == m_matchZeroOrMoreChars) || (customSingle && c == m_matchSingleChar)) {
                    // An escaped configured wildcard is that character itself; drop the "\" copied before it.
                    result[result.size() - 1] = c;
                } else {
                    result.append(c);
                }
            } else if (c == escape) {
                escaped = true;
                result.append(c);
            } else if (c == QLatin1Char('[')) {
                // A character set is copied as it stands; an unclosed "[" is dropped.
                const int closing = findClosingBracket(pattern, i, QLatin1Char(']'), escape);
                if (closing > i) {
                    result.append(pattern.midRef(i, closing - i + 1));
                    // The loop's own increment then steps past the bracket, so wildcards inside
                    // the set are not converted.
                    i = closing;
                }
            } else if ((customZeroOrMore && c == m_normalMatchZeroOrMore)
                || (customSingle && c == m_normalMatchSingle)) {
                result.append(escape);
                result.append(c);
            } else if (customZeroOrMore && c == m_matchZeroOrMoreChars) {
                result.append(m_normalMatchZeroOrMore);
            } else if (customSingle && c == m_matchSingleChar) {
                result.append(m_normalMatchSingle);
            } else {
                result.append(c);
            }
        }
    }
    // An escaped star is two characters long and so stays a literal pattern.
    if (result.size() == 1 && result.at(0) == m_normalMatchZeroOrMore) {
        result.clear();
    }
    MSG_DEBUG(this) << "token '" << pattern << "' is converted to pattern '" << result << "'";
    return result;
}

bool WildcardConfig::validateAfterParsing(const QStringList&)
{
    if (m_matchZeroOrMoreChars == m_matchSingleChar) {
        setValidationError(QStringLiteral("wildcard chars matching 'zero or more chars' and 'single char' must be "
                                          "different, but they are the same '%1'")
                               .arg(m_matchZeroOrMoreChars));
    }
    // reset cleared the error text before the keys were read, and a failing key ends the parse
    // earlier, so a text here stems from the check above.
    return getError().isEmpty();
}

int WildcardConfig::findClosingBracket(
    const QString& text, int position, const QChar& closing, const QChar& escape) const
{
    int found = text.lastIndexOf(closing);
    while (found > position) {
        if (text.at(found - 1) != escape) {
            return found;
        }
        // As found is above a position of zero or more, found - 1 is not negative; lastIndexOf
        // would count a negative start from the end of the text.
        found = text.lastIndexOf(closing, found - 1);
    }
    return found;
}

bool WildcardConfig::parseSinglCharString(const QStringList& path, const QJsonValue& value, QChar& target)
{
    QString text;
    if (!jsonValueToNative(path, value, text)) {
        return false;
    }
    // The size counts UTF-16 units, so a character outside the basic plane, such as an emoji, has
    // size 2 and is refused.
    if (text.size() != 1) {
        setError(QStringLiteral("the value '%1' must be exactly one character for %2")
                     .arg(text, jsonHierarchyToString(path)));
        return false;
    }
    target = text.at(0);
    return true;
}

bool WildcardConfig::parseMatchZeroOrMoreChars(const QStringList& path, const QJsonValue& value)
{
    return parseSinglCharString(path, value, m_matchZeroOrMoreChars);
}

bool WildcardConfig::parseMatchSingleChar(const QStringList& path, const QJsonValue& value)
{
    return parseSinglCharString(path, value, m_matchSingleChar);
}

bool WildcardConfig::parseAlwaysShowNonEmpty(const QStringList& path, const QJsonValue& value)
{
    return jsonValueToNative(path, value, m_alwaysShowNonEmpty);
}
