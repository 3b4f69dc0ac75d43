#pragma once

#include "OaStubExport.h"

#include <QString>

// Splits an alert query text into tokens on demand. The value after a comparison operator depends on its context
// (a bare value runs up to the closing parenthesis), so the parser asks for it with literal() instead of next().
// Positions are 0-based character offsets into the text. Not shared between threads.
class OASTUB_EXPORT AlertQueryLexer
{
public:
    enum class Kind {
        End,
        Identifier, // keyword or field name such as _DP
        Quoted, // '...': attribute, element pattern or system name
        String, // "...": comparison value, pattern or time
        Number,
        Bare, // unquoted comparison value that is no number
        LeftParen,
        RightParen,
        Comma,
        Operator, // a run of = ! < >; the parser decides whether it is one it knows
        Error
    };

    struct Token
    {
        Kind kind = Kind::End;
        QString text; // without quotes; the message for Error
        int position = 0;
    };

    explicit AlertQueryLexer(const QString& text);

    Token next();
    const Token& peek();
    // The value of a comparison, read from the current position. enclosed: the comparison stands inside
    // parentheses, so a bare value runs up to the parenthesis that closes it.
    Token literal(bool enclosed);

    const QString& text() const { return m_text; }

private:
    Token scan();
    Token scanString(int start);
    // Length of a number at pos, 0 when there is none.
    int numberLength(int pos) const;
    void skipBlanks();
    bool atDelimiter(int pos) const;
    // The keyword, in any case, starts at `pos` and is not the start of a longer word.
    bool keywordAt(int pos, QLatin1String keyword) const;

    QString m_text;
    int m_pos = 0;
    bool m_hasPeeked = false;
    Token m_peeked;
};
