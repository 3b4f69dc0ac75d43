/*
 * Applies the rules built in the constructor to one text block at a time, as Qt hands them to
 * highlightBlock; match positions count from the start of that block.
 */
#include "StringPatternHighlighter.h"

StringPatternHighlighter::StringPatternHighlighter(QTextDocument* document)
    : QSyntaxHighlighter(document)
{
    QTextCharFormat separator;
    separator.setForeground(QBrush(Qt::red, Qt::SolidPattern));
    separator.setFontWeight(75);
    separator.setFontPointSize(11);
    // The lookbehind skips escaped separators: in a\;b;c only the second semicolon is marked.
    m_rules.append({ QRegularExpression(QStringLiteral("(?<!\\\\)[;,]")), separator });
}

StringPatternHighlighter::~StringPatternHighlighter() = default;

void StringPatternHighlighter::highlightBlock(const QString& text)
{
    for (const Rule& rule : qAsConst(m_rules)) {
        QRegularExpressionMatchIterator matches = rule.pattern.globalMatch(text);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            setFormat(match.capturedStart(), match.capturedLength(), rule.format);
        }
    }
}
