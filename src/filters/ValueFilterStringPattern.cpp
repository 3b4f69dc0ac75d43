/*
 * Turns one line of text into wildcard rules, any of which lets a value pass. The text is the
 * stored state and the rules are derived from it: setFilterText() checks the length, splits the
 * text with getStringPatterns() and compiles each token with the current letter case. parse() and
 * setMatchCase() both go through setFilterText(), so a change to the text or the flag has to do
 * the same to keep the rules in step.
 */
#include "ValueFilterStringPattern.h"

#include "FilterRulePattern.h"

#include <QRegExp>

ValueFilterStringPattern::ValueFilterStringPattern(
    const WildcardConfig& wildcardConfig, const QString& valueId, Constants::ValueSource source, bool matchCase)
    : ValueFilter(wildcardConfig, valueId, source, matchCase)
{
}

ValueFilterStringPattern::ValueFilterStringPattern(const ValueFilterStringPattern& other) = default;

ValueFilterStringPattern::ValueFilterStringPattern(ValueFilterStringPattern&& other)
    : ValueFilter(std::move(other))
    , m_filterText(std::move(other.m_filterText))
{
}

ValueFilterStringPattern::~ValueFilterStringPattern() = default;

QString ValueFilterStringPattern::jsonTypeName()
{
    return QStringLiteral("pattern");
}

QString ValueFilterStringPattern::getJsonTypeName() const
{
    return jsonTypeName();
}

bool ValueFilterStringPattern::isEqual(const ValueFilter* other) const
{
    if (!ValueFilter::isEqual(other)) {
        return false;
    }
    const ValueFilterStringPattern* otherSpFilter = dynamic_cast<const ValueFilterStringPattern*>(other);
    if (!otherSpFilter) {
        MSG_CRITICAL(this) << "ValueFilterStringPattern::isEqual(): otherSpFilter is null";
        return false;
    }
    // The raw texts are compared, not the tokens: "a;b" and "a; b" give the same patterns but
    // count as different filters.
    return m_matchCase == otherSpFilter->m_matchCase && m_filterText == otherSpFilter->m_filterText;
}

bool ValueFilterStringPattern::parse(const QStringList& path, const QJsonValue& value)
{
    QString text;
    if (!jsonValueToNative(path, value, text)) {
        return false;
    }
    if (!setFilterText(text)) {
        // setFilterText() knows nothing of the JSON path, so the message is made again here with
        // the place in the document. The length is tested again to tell its two reasons for
        // returning false apart.
        setError(text.size() > MaxFilterTextLength
                ? QStringLiteral("filter pattern for %1 has %2 characters, more than the limit of %3")
                      .arg(jsonHierarchyToString(path))
                      .arg(text.size())
                      .arg(MaxFilterTextLength)
                : QStringLiteral("empty/invalid filter pattern for %1").arg(jsonHierarchyToString(path)));
        return false;
    }
    return true;
}

void ValueFilterStringPattern::setMatchCase(bool matchCase)
{
    if (matchCase == m_matchCase) {
        return;
    }
    m_matchCase = matchCase;
    // Passes the member to a method that assigns it. This works because reset() is not overridden
    // in this class to clear m_filterText; an override that did so would empty the argument before
    // it is read.
    setFilterText(m_filterText);
}

QString ValueFilterStringPattern::toString() const
{
    return QStringLiteral("%1 for '%2' of source %3: filter text '%4'")
        .arg(getJsonTypeName(), m_valueId, Constants::getValueSourceName(m_source), m_filterText);
}

bool ValueFilterStringPattern::setFilterText(const QString& text)
{
    reset();
    m_filterText = text;
    const QString lengthError = filterTextLengthError(text.size());
    if (!lengthError.isEmpty()) {
        setError(lengthError);
        MSG_WARNING(this) << getError();
        return false;
    }
    const Qt::CaseSensitivity caseSensitivity = m_matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (const QString& pattern : getStringPatterns()) {
        // WildcardUnix lets a backslash escape a wildcard character, so "\*" matches a literal
        // asterisk. A pattern that does not compile is skipped, and the others still make rules.
        const QRegExp regExp(pattern, caseSensitivity, QRegExp::WildcardUnix);
        if (regExp.isValid()) {
            m_includeRules.append(QSharedPointer<FilterRule>(new FilterRulePattern(this, regExp)));
        }
    }
    return !m_includeRules.isEmpty();
}

QString ValueFilterStringPattern::filterTextLengthError(int length)
{
    if (length <= MaxFilterTextLength) {
        return QString();
    }
    return QStringLiteral("filter pattern has %1 characters, more than the limit of %2")
        .arg(length)
        .arg(MaxFilterTextLength);
}

// Splits m_filterText in one pass. For "a\;b, ,c" the first separator follows a backslash, which
// is dropped, so the token goes on as "a;b"; the first comma ends it, the blank token between the
// commas is trimmed away, and the call after the loop adds "c". Backslashes before other
// characters stay in the token for the wildcard syntax.
QVector<QString> ValueFilterStringPattern::getStringPatterns() const
{
    const QVector<QChar>& separators = getSeparatorChars();
    QVector<QString> patterns;
    QString token;
    const auto finishToken = [&]() {
        const QString trimmed = token.trimmed();
        if (!trimmed.isEmpty()) {
            const QString pattern = m_wildcardConfig.processPattern(trimmed);
            if (!pattern.isEmpty()) {
                patterns.append(pattern);
            }
        }
        token.clear();
    };
    for (const QChar character : m_filterText) {
        if (!separators.contains(character)) {
            token.append(character);
        } else if (token.endsWith(QLatin1Char('\\'))) {
            // "\;" and "\," stand for the separator itself.
            token.chop(1);
            token.append(character);
        } else {
            finishToken();
        }
    }
    finishToken();
    return patterns;
}

QJsonValue ValueFilterStringPattern::filterToJson(const QStringList& path)
{
    // A text such as " ; ," is not empty but yields no tokens, so the tokens are tested. What is
    // written is the text itself, which keeps its escapes and spacing for the next parse().
    if (getStringPatterns().isEmpty()) {
        setError(QStringLiteral("ValueFilterStringPattern: attempt of writing to "
                                "JSON empty/invalid pattern at %1")
                     .arg(jsonHierarchyToString(path)));
        return QJsonValue();
    }
    return m_filterText;
}

// getStringPatterns() uses this list both for splitting and for recognising escapes, so a
// character added here can be escaped at once.
const QVector<QChar>& ValueFilterStringPattern::getSeparatorChars() const
{
    static const QVector<QChar> separators { QLatin1Char(';'), QLatin1Char(',') };
    return separators;
}
