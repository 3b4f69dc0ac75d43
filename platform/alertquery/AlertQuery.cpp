/*
 * Turns query text into a query object through the parser and renders such an object as one line.
 * The optional parts appear in that line only when the query has them.
 */
#include "AlertQuery.h"

#include "AlertQueryParser.h"

#include <QDateTime>
#include <QStringList>

AlertQuery AlertQuery::parse(const QString& text)
{
    AlertQuery query;
    AlertQueryParser parser(text);
    // The parser is a friend and fills the private members directly. Its outcome is read from the
    // query, through isValid() and errorText().
    parser.parse(query);
    return query;
}

QString AlertQuery::describe() const
{
    if (!m_valid) {
        return m_errorText;
    }
    QStringList parts;
    parts.append(QStringLiteral("attrs=%1").arg(m_attributes.size()));
    parts.append(QStringLiteral("from='%1'").arg(m_fromPattern));
    switch (m_scope) {
    // The default scope adds nothing, so a line without "remote=" means the own system.
    case Scope::OwnSystem:
        break;
    case Scope::AllSystems:
        parts.append(QStringLiteral("remote=ALL"));
        break;
    case Scope::NamedSystem:
        parts.append(QStringLiteral("remote='%1'").arg(m_remoteSystem));
        break;
    }
    if (m_condition) {
        parts.append(QStringLiteral("where=%1").arg(m_condition->toString()));
    }
    if (m_hasTimeRange) {
        // Both bounds are printed in local time, so the same query can read differently in another
        // time zone.
        const QString format = QStringLiteral("yyyy.MM.dd HH:mm:ss.zzz");
        parts.append(QStringLiteral("range=%1..%2")
                         .arg(QDateTime::fromMSecsSinceEpoch(m_rangeStartMs).toString(format),
                             QDateTime::fromMSecsSinceEpoch(m_rangeEndMs).toString(format)));
    }
    if (m_ordered) {
        parts.append(QStringLiteral("ordered"));
    }
    if (m_hasFirst) {
        parts.append(QStringLiteral("first=%1").arg(m_first));
    }
    return parts.join(QLatin1Char(' '));
}
