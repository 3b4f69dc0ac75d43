/*
 * Filters cell texts by one pattern, which is compiled ahead so that matching a cell stays cheap.
 * The settings that shape the pattern (text, mode, case, wildcard configuration) lead to
 * prepare(), which drops the old matchers and builds the one the mode needs. matches() and
 * isValid() then test in a fixed order: empty text first, a refused text next, and only then the
 * matcher that exists. The whole-cell flag is the exception: it is read at match time and needs no
 * rebuild.
 */
#include "QuickCellFilter.h"

#include "RegExpMatcher.h"
#include "ValueFilterStringPattern.h"
#include "WildcardMatcher.h"

// No prepare() is needed here: while the text is empty, matches() and isValid() return before they
// look at a matcher.
QuickCellFilter::QuickCellFilter(const MsgLoggingProducer* producer)
    : MsgLoggingProducer(producer)
    , m_wildcardConfig(producer)
    , m_regExp(QString(), Qt::CaseInsensitive, QRegExp::WildcardUnix)
{
}

QuickCellFilter::QuickCellFilter(const QuickCellFilter& other) = default;

QuickCellFilter& QuickCellFilter::operator=(const QuickCellFilter& other)
{
    if (this != &other) {
        m_mode = other.m_mode;
        m_matchCase = other.m_matchCase;
        m_matchFullColumn = other.m_matchFullColumn;
        m_string = other.m_string;
        m_wildcardConfig = other.m_wildcardConfig;
        // Runs once, after all settings are in place. Calling the setters instead would compile
        // half-updated combinations and log warnings for them.
        prepare();
    }
    return *this;
}

QuickCellFilter::~QuickCellFilter() = default;

bool QuickCellFilter::operator==(const QuickCellFilter& other) const
{
    // Both case flags must be equal before the texts are compared, so the result is the same from
    // either side: without case, "Pump" equals "pump"; with case it does not.
    return m_wildcardConfig == other.m_wildcardConfig && m_matchFullColumn == other.m_matchFullColumn
        && m_matchCase == other.m_matchCase && m_mode == other.m_mode
        && m_string.compare(other.m_string, m_matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
}

void QuickCellFilter::setString(const QString& string)
{
    // Compares exactly, whatever the case setting, so a change from "Pump" to "pump" is stored and
    // rebuilt although operator== may call the two filters equal.
    if (string == m_string) {
        return;
    }
    m_string = string;
    prepare();
}

void QuickCellFilter::setMode(Mode mode)
{
    if (mode == m_mode) {
        return;
    }
    m_mode = mode;
    prepare();
}

void QuickCellFilter::setMatchCase(bool matchCase)
{
    m_matchCase = matchCase;
    prepare();
}

void QuickCellFilter::setMatchFullColumn(bool matchFullColumn)
{
    // The compiled pattern is the same for both kinds of match; matches() picks exactMatch() or
    // isFoundIn() from this flag on each call.
    m_matchFullColumn = matchFullColumn;
}

void QuickCellFilter::setWildCardConfig(const WildcardConfig& config)
{
    m_wildcardConfig = config;
    // Comes before prepare(), so that a warning about the new pattern already goes to the new log
    // buffer.
    setLogBuffer(config.getLogBuffer());
    prepare();
}

bool QuickCellFilter::isValid() const
{
    if (m_string.isEmpty()) {
        return true;
    }
    // Must come before the matchers are asked: a refused text leaves both null and an empty
    // QRegExp, which would count as valid. m_tooComplex is set by matches(), so a filter can turn
    // invalid after cells have been matched.
    if (m_tooLong || m_tooComplex) {
        return false;
    }
    if (m_regExpMatcher) {
        return m_regExpMatcher->isSupported();
    }
    return m_matcher ? m_matcher->isValid() : m_regExp.isValid();
}

bool QuickCellFilter::matches(const QString& text) const
{
    if (m_string.isEmpty()) {
        return true;
    }
    // Without this check the empty QRegExp left by prepare() would be found at index 0 of every
    // text, and a refused pattern would show all rows instead of none.
    if (m_tooLong) {
        return false;
    }
    if (m_matcher) {
        return m_matchFullColumn ? m_matcher->exactMatch(text) : m_matcher->isFoundIn(text);
    }
    if (m_regExpMatcher) {
        if (m_tooComplex) {
            return false;
        }
        const RegExpMatcher::Result result
            = m_matchFullColumn ? m_regExpMatcher->exactMatch(text) : m_regExpMatcher->isFoundIn(text);
        if (result == RegExpMatcher::TooComplex || result == RegExpMatcher::TooMuchMemory) {
            // Matching on would cost the same again on every cell of every row.
            m_tooComplex = true;
            const QString need = result == RegExpMatcher::TooComplex
                ? QStringLiteral("%1 steps").arg(RegExpMatcher::stepLimit(text.size()))
                : QStringLiteral("%1 KiB of memory").arg(RegExpMatcher::MemoryLimitKiB);
            MSG_WARNING(this) << QStringLiteral(
                "regular expression '%1' needs more than %2 on a text of %3 characters; it matches nothing")
                                     .arg(m_string, need)
                                     .arg(text.size());
            return false;
        }
        return result == RegExpMatcher::Match;
    }
    // Reached only when prepare() built neither matcher, that is when WildcardMatcher does not
    // support the syntax.
    if (m_matchFullColumn) {
        return m_regExp.exactMatch(text);
    }
    return m_regExp.indexIn(text, 0) >= 0;
}

void QuickCellFilter::prepare()
{
    // Both matchers go first, because each path below sets at most one and matches() uses
    // whichever is not null. Copies of the filter that share the old matchers keep them.
    m_matcher.reset();
    m_regExpMatcher.reset();
    m_tooComplex = false;
    const Qt::CaseSensitivity caseSensitivity = m_matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const QString lengthError = ValueFilterStringPattern::filterTextLengthError(m_string.size());
    m_tooLong = !lengthError.isEmpty();
    if (m_tooLong) {
        // Preparing and matching a longer text would hold the UI thread for seconds, at every keystroke.
        MSG_WARNING(this) << lengthError;
        // Replaces the previous expression, so that getRegExp() does not return one that belongs
        // to an earlier text.
        m_regExp = QRegExp(QString(), caseSensitivity, QRegExp::FixedString);
        return;
    }
    QString pattern = m_string;
    QRegExp::PatternSyntax syntax = QRegExp::FixedString;
    switch (m_mode) {
    case Wildcard:
        // processPattern escapes with "\", which only the Unix wildcard syntax honours.
        pattern = m_wildcardConfig.processPattern(m_string);
        if (pattern.isEmpty()) {
            // A lone zero-or-more wildcard converts to "no restriction"; as a whole-cell match it must stay one.
            pattern = QStringLiteral("*");
        }
        syntax = QRegExp::WildcardUnix;
        break;
    case RegularExpression:
        syntax = QRegExp::RegExp2;
        break;
    case FixedString:
        break;
    }
    if (syntax == QRegExp::RegExp2) {
        // QRegExp compiles in its constructor, and some short patterns make it grow until the process runs out of
        // memory ("(a{1000}){1000}"): the matcher reads the pattern instead, and the QRegExp stays empty.
        m_regExp = QRegExp(QString(), caseSensitivity, syntax);
        m_regExpMatcher.reset(new RegExpMatcher(pattern, caseSensitivity));
        // Only a well-formed expression that the matcher cannot handle is worth a warning; a
        // malformed one is normal while the user is typing and is left to isValid().
        if (m_regExpMatcher->isValid() && !m_regExpMatcher->isSupported()) {
            MSG_WARNING(this) << QStringLiteral("regular expression '%1' cannot be matched (%2); it matches nothing")
                                     .arg(m_string, m_regExpMatcher->unsupportedReason());
        }
        return;
    }
    // Built even when a WildcardMatcher follows, since getRegExp() hands it out and matches()
    // falls back on it.
    m_regExp = QRegExp(pattern, caseSensitivity, syntax);
    if (WildcardMatcher::supports(syntax)) {
        m_matcher.reset(new WildcardMatcher(pattern, caseSensitivity, syntax));
        return;
    }
}
