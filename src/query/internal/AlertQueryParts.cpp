/*
 * Writes pieces of alert query text: the select list, the FROM clause and the restriction to data
 * points. Nothing is run here. The two clause functions return false and leave a reason in error
 * when a value cannot be written into the text.
 */
#include "AlertQueryParts.h"

#include "AlertQueryText.h"
#include "MsgLoggingMessage.h"
#include "QueryBuilder.h"

QString AlertQueryParts::selectAlert(const QList<AlarmProp>& properties)
{
    QStringList attributes;
    for (const AlarmProp& property : properties) {
        attributes.append(property.getAttrName());
    }
    // The join supplies the quotes between names, the outer literals the first and last: a and b
    // give SELECT ALERT 'a', 'b'. An empty list still yields one empty pair of quotes.
    return QStringLiteral("SELECT ALERT '") + attributes.join(QStringLiteral("', '")) + QStringLiteral("' ");
}

bool AlertQueryParts::fromClause(const QueryBuilder& builder, QString& clause, QString& error)
{
    const QString text = builder.getQueryFilter(AlarmSourceConfiguration::onlineFrom());
    if (text.isEmpty()) {
        clause = QStringLiteral("FROM '*'");
    } else if (!AlertQueryText::fillTemplate(
                   text, builder.getQueryFilterParams(AlarmSourceConfiguration::onlineFrom()), clause, error)) {
        return false;
    }
    MSG_DEBUG(&builder) << "FROM clause: " << clause;
    return true;
}

bool AlertQueryParts::appendDpNames(const QStringList& dpNames, QString& clause, QString& error)
{
    // No names means no restriction, not an empty result.
    if (dpNames.isEmpty()) {
        return true;
    }
    QStringList quoted;
    for (const QString& name : dpNames) {
        QString item;
        // All names are quoted before the clause is touched, so a refused name leaves the clause
        // as it was.
        if (!AlertQueryText::quotedString(name, item)) {
            error = AlertQueryText::refusal(QStringLiteral("the data point name"), name, QLatin1Char('"'));
            return false;
        }
        quoted.append(item);
    }
    // The clause passed in must hold only the conditions, because its being empty decides between
    // WHERE and AND.
    clause += clause.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ");
    clause += QStringLiteral(" (_DP IN (") + quoted.join(QLatin1Char(',')) + QStringLiteral(")) ");
    return true;
}

QString AlertQueryParts::preparedText(const QueryBuilder& builder, const QString& text, bool prepared)
{
    // The message does not stop the caller: the text is returned unchanged, even when it is empty.
    if (text.isEmpty() || !prepared) {
        MSG_CRITICAL(&builder) << "INTERNAL: no query prepared: " << builder.getError();
    }
    return text;
}
