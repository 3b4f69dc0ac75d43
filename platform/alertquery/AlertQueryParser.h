#pragma once

#include "AlertCondition.h"
#include "AlertQueryLexer.h"

class AlertQuery;

// Recursive-descent parser of the alert query language; fills an AlertQuery or its error. Used through
// AlertQuery::parse; one parser per text, not shared between threads.
//
//   query  := SELECT ALERT attr {, attr} [FROM 'pattern'] [REMOTE (ALL | 'system')] [WHERE cond]
//             [TIMERANGE("time", "time", n, n)] [ORDER BY 0] [FIRST n]
//   cond   := and {OR and}      and := unary {AND unary}      unary := NOT unary | prim
//   prim   := ( cond ) | 0 | 1 | field op value | field LIKE "pattern" | field IN ( item {, item} )
//   field  := 'attribute' | _DP | _DPT | _SYS | _COMMENT | _ALIAS
class AlertQueryParser
{
public:
    explicit AlertQueryParser(const QString& text);

    // False when the text does not parse; the query then carries the error.
    bool parse(AlertQuery& query);

private:
    using Token = AlertQueryLexer::Token;

    bool parseHead(AlertQuery& query);
    bool parseTail(AlertQuery& query);
    AlertCondition::Ptr parseCondition();
    AlertCondition::Ptr parseAnd();
    AlertCondition::Ptr parseUnary();
    AlertCondition::Ptr parsePrimary();
    AlertCondition::Ptr parsePredicate(const Token& fieldToken);
    bool parseTime(qint64& ms);

    bool isKeyword(const Token& token, const char* keyword) const;
    bool expectKeyword(const char* keyword);
    bool expect(AlertQueryLexer::Kind kind, const char* what, Token* token = nullptr);
    // Records the first failure only; always false.
    bool fail(int position, const QString& reason);
    bool failAt(const Token& token, const QString& expected);
    static QString describe(const Token& token);

    AlertQueryLexer m_lexer;
    int m_parenDepth = 0;
    int m_nesting = 0;
    int m_errorPosition = -1;
    QString m_errorReason;
};
