/*
 * Builds an AlertQuery by recursive descent: parse() runs parseHead() for the attributes and
 * sources, then parseTail() for the condition and the closing clauses. Conditions pass down
 * through parseCondition(), parseAnd(), parseUnary() and parsePrimary() to parsePredicate(), so OR
 * binds weakest and NOT tightest, and a parenthesis leads back to the top. The methods share one
 * lexer and look one token ahead. A failure is noted by fail() and travels up as false or a null
 * pointer, which ends the parse.
 */
#include "AlertQueryParser.h"

#include "AlertQuery.h"

namespace {

// Deeper nesting than any generated query; guards the stack against hostile texts.
const int maxNesting = 200;

// Lets a system be written with or without its colon: for _SYS, "System1:" becomes "System1", the
// form AlertRecordView::systemName() delivers. One colon is removed, and other fields keep theirs.
bool stripSystemColon(AlertCondition::Field field, AlertQueryLiteral& literal)
{
    if (field != AlertCondition::Field::Sys || !literal.text().endsWith(QLatin1Char(':'))) {
        return false;
    }
    // Builds a new literal instead of editing the text, because the numeric and time readings are
    // derived from it.
    literal = AlertQueryLiteral(literal.kind(), literal.text().chopped(1), literal.position());
    return true;
}

} // namespace

AlertQueryParser::AlertQueryParser(const QString& text)
    : m_lexer(text)
{
}

// Meant to run once per parser, since neither the lexer's cursor nor the recorded error is reset
// here.
bool AlertQueryParser::parse(AlertQuery& query)
{
    query = AlertQuery();
    query.m_text = m_lexer.text();
    const bool ok = parseHead(query) && parseTail(query);
    if (!ok) {
        // Starts from an empty query so that no clause read before the error survives; only the
        // text and the error are kept.
        AlertQuery failed;
        failed.m_text = m_lexer.text();
        failed.m_errorPosition = m_errorPosition;
        // The reason is inserted last, so a %1 quoted from the query text is not taken for a
        // placeholder.
        failed.m_errorText
            = QStringLiteral("alert query syntax error at position %1: %2").arg(m_errorPosition).arg(m_errorReason);
        query = failed;
        return false;
    }
    query.m_valid = true;
    return true;
}

bool AlertQueryParser::parseHead(AlertQuery& query)
{
    if (!expectKeyword("SELECT") || !expectKeyword("ALERT")) {
        return false;
    }
    // Reads at least one attribute and keeps the written order, duplicates included. A comma
    // promises another name, so a trailing comma fails in expect().
    do {
        Token attr;
        if (!expect(AlertQueryLexer::Kind::Quoted, "a quoted attribute name", &attr)) {
            return false;
        }
        const AlertAttribute::Id id = AlertAttribute::fromName(attr.text);
        if (id == AlertAttribute::Invalid) {
            return fail(attr.position, QStringLiteral("unknown attribute '%1'").arg(attr.text));
        }
        query.m_attributes.append(id);
        if (m_lexer.peek().kind != AlertQueryLexer::Kind::Comma) {
            break;
        }
        m_lexer.next();
    } while (true);

    // Optional clauses are tested with peek(), so the token of an absent clause is left for the
    // next test.
    if (isKeyword(m_lexer.peek(), "FROM")) {
        m_lexer.next();
        Token pattern;
        if (!expect(AlertQueryLexer::Kind::Quoted, "a quoted element pattern", &pattern)) {
            return false;
        }
        if (pattern.text.isEmpty()) {
            return fail(pattern.position, QStringLiteral("empty element pattern"));
        }
        query.m_fromPattern = pattern.text;
    }
    if (isKeyword(m_lexer.peek(), "REMOTE")) {
        m_lexer.next();
        const Token scope = m_lexer.next();
        if (isKeyword(scope, "ALL")) {
            query.m_scope = AlertQuery::Scope::AllSystems;
        } else if (scope.kind == AlertQueryLexer::Kind::Quoted) {
            QString system = scope.text;
            // 'System1:' and 'System1' name the same system. A lone ':' becomes empty and is
            // refused below.
            if (system.endsWith(QLatin1Char(':'))) {
                system.chop(1);
            }
            if (system.isEmpty()) {
                return fail(scope.position, QStringLiteral("empty system name"));
            }
            query.m_scope = AlertQuery::Scope::NamedSystem;
            query.m_remoteSystem = system;
        } else {
            return failAt(scope, QStringLiteral("ALL or a quoted system name"));
        }
    }
    return true;
}

// The clauses are accepted in this order only. In FIRST 5 ORDER BY 0, FIRST is read last, so ORDER
// then fails the check for the end of the query.
bool AlertQueryParser::parseTail(AlertQuery& query)
{
    if (isKeyword(m_lexer.peek(), "WHERE")) {
        m_lexer.next();
        query.m_condition = parseCondition();
        if (!query.m_condition) {
            return false;
        }
    }
    if (isKeyword(m_lexer.peek(), "TIMERANGE")) {
        m_lexer.next();
        Token number;
        // The || chain reads the tokens strictly from left to right and stops at the first
        // mismatch. The two numbers must be present, but their values are not stored.
        if (!expect(AlertQueryLexer::Kind::LeftParen, "'('") || !parseTime(query.m_rangeStartMs)
            || !expect(AlertQueryLexer::Kind::Comma, "','") || !parseTime(query.m_rangeEndMs)
            || !expect(AlertQueryLexer::Kind::Comma, "','") || !expect(AlertQueryLexer::Kind::Number, "a number")
            || !expect(AlertQueryLexer::Kind::Comma, "','") || !expect(AlertQueryLexer::Kind::Number, "a number")
            || !expect(AlertQueryLexer::Kind::RightParen, "')'")) {
            return false;
        }
        query.m_hasTimeRange = true;
    }
    if (isKeyword(m_lexer.peek(), "ORDER")) {
        m_lexer.next();
        Token column;
        if (!expectKeyword("BY") || !expect(AlertQueryLexer::Kind::Number, "a column number", &column)) {
            return false;
        }
        // Compares the text, not the value, so 00 and 0.0 are refused as well.
        if (column.text != QLatin1String("0")) {
            return fail(column.position, QStringLiteral("only ORDER BY 0 is supported"));
        }
        query.m_ordered = true;
    }
    if (isKeyword(m_lexer.peek(), "FIRST")) {
        m_lexer.next();
        Token count;
        if (!expect(AlertQueryLexer::Kind::Number, "a row count", &count)) {
            return false;
        }
        bool ok = false;
        // The lexer's Number also covers -1, 1.5 and 1e3; toUInt() refuses these. FIRST 0 is
        // accepted, and m_hasFirst tells it from a query without FIRST.
        const uint first = count.text.toUInt(&ok);
        if (!ok) {
            return fail(count.position, QStringLiteral("FIRST needs a whole number, found '%1'").arg(count.text));
        }
        query.m_hasFirst = true;
        query.m_first = first;
    }
    // Anything left over is an error, so a query with trailing text is not accepted in part.
    const Token end = m_lexer.next();
    if (end.kind != AlertQueryLexer::Kind::End) {
        return failAt(end, QStringLiteral("the end of the query"));
    }
    return true;
}

// Gathers the terms of one OR level into a single list: 1 OR 0 AND 1 gives an Or of 1 and And(0,
// 1), since parseAnd() takes the AND first.
AlertCondition::Ptr AlertQueryParser::parseCondition()
{
    // The condition after WHERE counts as level 1, and each parenthesis or NOT adds one, so 199
    // nested parentheses pass and the 200th fails. The early return leaves the counter raised,
    // which does no harm because the parse ends there.
    if (++m_nesting > maxNesting) {
        fail(m_lexer.peek().position, QStringLiteral("conditions nested too deeply"));
        return nullptr;
    }
    // Taken before the first term is consumed, so a junction reports the place where its first
    // operand starts.
    const int position = m_lexer.peek().position;
    QVector<AlertCondition::Ptr> terms;
    AlertCondition::Ptr term = parseAnd();
    while (term) {
        terms.append(term);
        if (!isKeyword(m_lexer.peek(), "OR")) {
            break;
        }
        m_lexer.next();
        term = parseAnd();
    }
    --m_nesting;
    // The loop ends either by break with a valid term or because a term failed. A null term
    // therefore means an error even if earlier terms were collected.
    if (!term) {
        return nullptr;
    }
    // A single term is returned as it is, so a junction has at least two operands.
    return terms.size() == 1 ? terms.first() : AlertCondition::junction(AlertCondition::Kind::Or, terms, position);
}

// Works like parseCondition() one level down, but adds no nesting level, since it is entered once
// for each term rather than for deeper nesting.
AlertCondition::Ptr AlertQueryParser::parseAnd()
{
    const int position = m_lexer.peek().position;
    QVector<AlertCondition::Ptr> factors;
    AlertCondition::Ptr factor = parseUnary();
    while (factor) {
        factors.append(factor);
        if (!isKeyword(m_lexer.peek(), "AND")) {
            break;
        }
        m_lexer.next();
        factor = parseUnary();
    }
    if (!factor) {
        return nullptr;
    }
    return factors.size() == 1 ? factors.first()
                               : AlertCondition::junction(AlertCondition::Kind::And, factors, position);
}

// NOT applies to the next unary only: NOT 1 AND 0 is And(Not(1), 0). Recursing into itself allows
// NOT NOT.
AlertCondition::Ptr AlertQueryParser::parseUnary()
{
    if (!isKeyword(m_lexer.peek(), "NOT")) {
        return parsePrimary();
    }
    const Token notToken = m_lexer.next();
    // Shares the counter with parseCondition(), because a long chain of NOT uses the stack just as
    // nested parentheses do.
    if (++m_nesting > maxNesting) {
        fail(notToken.position, QStringLiteral("conditions nested too deeply"));
        return nullptr;
    }
    const AlertCondition::Ptr operand = parseUnary();
    --m_nesting;
    return operand ? AlertCondition::negation(operand, notToken.position) : nullptr;
}

AlertCondition::Ptr AlertQueryParser::parsePrimary()
{
    const Token token = m_lexer.next();
    switch (token.kind) {
    case AlertQueryLexer::Kind::LeftParen: {
        // m_parenDepth is above 0 while a grouping parenthesis is open; parsePredicate() passes
        // this on to literal() to choose how a bare value ends.
        ++m_parenDepth;
        const AlertCondition::Ptr inner = parseCondition();
        --m_parenDepth;
        if (!inner || !expect(AlertQueryLexer::Kind::RightParen, "')'")) {
            return nullptr;
        }
        return inner;
    }
    case AlertQueryLexer::Kind::Number:
        // The constants are recognised by their text, so 1.0 or -0 is not a condition.
        if (token.text == QLatin1String("0") || token.text == QLatin1String("1")) {
            return AlertCondition::constant(token.text == QLatin1String("1"), token.position);
        }
        failAt(token, QStringLiteral("a condition"));
        return nullptr;
    case AlertQueryLexer::Kind::Quoted:
    case AlertQueryLexer::Kind::Identifier:
        return parsePredicate(token);
    default:
        failAt(token, QStringLiteral("a condition"));
        return nullptr;
    }
}

// Resolves the field, then branches on what follows it. Field names must match exactly, unlike
// keywords: _dp is an unknown field. For fields other than attributes, attribute stays Invalid.
AlertCondition::Ptr AlertQueryParser::parsePredicate(const Token& fieldToken)
{
    AlertCondition::Field field = AlertCondition::Field::Attribute;
    AlertAttribute::Id attribute = AlertAttribute::Invalid;
    if (fieldToken.kind == AlertQueryLexer::Kind::Quoted) {
        attribute = AlertAttribute::fromName(fieldToken.text);
        if (attribute == AlertAttribute::Invalid) {
            fail(fieldToken.position, QStringLiteral("unknown attribute '%1'").arg(fieldToken.text));
            return nullptr;
        }
    } else if (fieldToken.text == QLatin1String("_DP")) {
        field = AlertCondition::Field::Dp;
    } else if (fieldToken.text == QLatin1String("_DPT")) {
        field = AlertCondition::Field::Dpt;
    } else if (fieldToken.text == QLatin1String("_SYS")) {
        field = AlertCondition::Field::Sys;
    } else if (fieldToken.text == QLatin1String("_COMMENT")) {
        field = AlertCondition::Field::Comment;
    } else if (fieldToken.text == QLatin1String("_ALIAS")) {
        field = AlertCondition::Field::Alias;
    } else {
        fail(fieldToken.position, QStringLiteral("unknown field '%1'").arg(fieldToken.text));
        return nullptr;
    }

    // A copy, because the lexer reuses the storage behind peek() while the token is still needed
    // here.
    const Token next = m_lexer.peek();
    if (next.kind == AlertQueryLexer::Kind::Operator) {
        // The operator must be consumed before literal() is called; if it were still read ahead,
        // literal() would go back and read it as part of the value.
        m_lexer.next();
        AlertCondition::Operator op;
        if (!AlertCondition::operatorFromText(next.text, op)) {
            fail(next.position, QStringLiteral("unknown operator '%1'").arg(next.text));
            return nullptr;
        }
        const Token value = m_lexer.literal(m_parenDepth > 0);
        AlertQueryLiteral literal;
        switch (value.kind) {
        case AlertQueryLexer::Kind::Number:
            literal = AlertQueryLiteral(AlertQueryLiteral::Kind::Number, value.text, value.position);
            break;
        case AlertQueryLexer::Kind::String:
            literal = AlertQueryLiteral(AlertQueryLiteral::Kind::String, value.text, value.position);
            break;
        case AlertQueryLexer::Kind::Bare:
            literal = AlertQueryLiteral(AlertQueryLiteral::Kind::Bare, value.text, value.position);
            break;
        default:
            // What remains is an Error token, whose text already is the message.
            fail(value.position, value.text);
            return nullptr;
        }
        stripSystemColon(field, literal);
        return AlertCondition::comparison(field, attribute, op, literal, fieldToken.position);
    }
    if (isKeyword(next, "LIKE")) {
        m_lexer.next();
        Token pattern;
        if (!expect(AlertQueryLexer::Kind::String, "a pattern in double quotes", &pattern)) {
            return nullptr;
        }
        AlertQueryLiteral literal(AlertQueryLiteral::Kind::String, pattern.text, pattern.position);
        stripSystemColon(field, literal);
        return AlertCondition::like(field, attribute, literal, fieldToken.position);
    }
    if (isKeyword(next, "IN")) {
        m_lexer.next();
        if (!expect(AlertQueryLexer::Kind::LeftParen, "'('")) {
            return nullptr;
        }
        QVector<AlertQueryLiteral> items;
        do {
            // Items come from next(), not literal(), so bare texts are refused and IN () fails on
            // its ')'. The parenthesis of the list is not counted in m_parenDepth, as no item
            // depends on it.
            const Token item = m_lexer.next();
            if (item.kind != AlertQueryLexer::Kind::String && item.kind != AlertQueryLexer::Kind::Number) {
                failAt(item, QStringLiteral("a string or a number"));
                return nullptr;
            }
            AlertQueryLiteral literal(item.kind == AlertQueryLexer::Kind::String ? AlertQueryLiteral::Kind::String
                                                                                 : AlertQueryLiteral::Kind::Number,
                item.text, item.position);
            stripSystemColon(field, literal);
            items.append(literal);
            if (m_lexer.peek().kind != AlertQueryLexer::Kind::Comma) {
                break;
            }
            m_lexer.next();
        } while (true);
        if (!expect(AlertQueryLexer::Kind::RightParen, "',' or ')'")) {
            return nullptr;
        }
        return AlertCondition::in(field, attribute, items, fieldToken.position);
    }
    failAt(next, QStringLiteral("a comparison operator, LIKE or IN"));
    return nullptr;
}

bool AlertQueryParser::parseTime(qint64& ms)
{
    Token time;
    if (!expect(AlertQueryLexer::Kind::String, "a time in double quotes", &time)) {
        return false;
    }
    if (!AlertQueryLiteral::toTimeMs(time.text, ms)) {
        return fail(
            time.position, QStringLiteral("invalid time \"%1\", expected yyyy.MM.dd HH:mm:ss.zzz").arg(time.text));
    }
    return true;
}

// Only an unquoted word can be a keyword, so 'FROM' in quotes remains a name. Case does not
// matter.
bool AlertQueryParser::isKeyword(const Token& token, const char* keyword) const
{
    return token.kind == AlertQueryLexer::Kind::Identifier
        && token.text.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
}

bool AlertQueryParser::expectKeyword(const char* keyword)
{
    const Token token = m_lexer.next();
    if (!isKeyword(token, keyword)) {
        return failAt(token, QString::fromLatin1(keyword));
    }
    return true;
}

// Consumes the token even when it does not match, which is harmless because callers give up on
// failure. token is written only on success.
bool AlertQueryParser::expect(AlertQueryLexer::Kind kind, const char* what, Token* token)
{
    const Token next = m_lexer.next();
    if (next.kind != kind) {
        return failAt(next, QString::fromLatin1(what));
    }
    if (token) {
        *token = next;
    }
    return true;
}

bool AlertQueryParser::fail(int position, const QString& reason)
{
    // A negative position means that nothing has failed yet. Keeping the first failure stops a
    // later one, met while unwinding, from hiding the cause.
    if (m_errorPosition < 0) {
        m_errorPosition = position;
        m_errorReason = reason;
    }
    return false;
}

bool AlertQueryParser::failAt(const Token& token, const QString& expected)
{
    // The lexer's own message, such as "unterminated string", says more than what was expected
    // here.
    if (token.kind == AlertQueryLexer::Kind::Error) {
        return fail(token.position, token.text);
    }
    // Both texts go into one arg() call, so a %1 or %2 inside the query's own text is not
    // replaced.
    return fail(token.position, QStringLiteral("expected %1, found %2").arg(expected, describe(token)));
}

QString AlertQueryParser::describe(const Token& token)
{
    switch (token.kind) {
    case AlertQueryLexer::Kind::End:
        return QStringLiteral("the end of the text");
    case AlertQueryLexer::Kind::Quoted:
        return QStringLiteral("'%1'").arg(token.text);
    case AlertQueryLexer::Kind::String:
        return QStringLiteral("\"%1\"").arg(token.text);
    default:
        return QStringLiteral("'%1'").arg(token.text);
    }
}
