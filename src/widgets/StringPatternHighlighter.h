#pragma once

#include "AlarmModelsExport.h"

#include <QList>
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

// Marks the separators of a string-pattern text (";" or "," without a backslash directly before it) in bold red, so
// that the user sees where one pattern ends and the next begins.
//
// Lives on the document it highlights (its Qt parent). UI thread only.
class ALARMMODELS_EXPORT StringPatternHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    explicit StringPatternHighlighter(QTextDocument* document);
    ~StringPatternHighlighter() override;

protected:
    void highlightBlock(const QString& text) override;

private:
    struct Rule
    {
        QRegularExpression pattern;
        QTextCharFormat format;
    };
    QList<Rule> m_rules;
};
