/*
 * Assembles the text of a live alert query from its SELECT, FROM, REMOTE and WHERE parts.
 * prepareQuery drives the work: it fills the property list, asks for the FROM and WHERE clauses,
 * adds the system and stores the joined text, which getQueryText hands out afterwards. A part that
 * cannot be built stops the chain, and its error reaches the caller's warnings. Calls that belong
 * to SQL rows are refused.
 */
#include "QueryBuilderOnline.h"

#include "AlarmInstance.h"
#include "AlertQueryParts.h"
#include "AlertQueryText.h"
#include "SourceAndFilter.h"

QueryBuilderOnline::QueryBuilderOnline(
    const AlarmSourceConfiguration& configuration, const QMap<QString, QStringList>& queryFilterParams)
    : QueryBuilder(configuration, queryFilterParams, Constants::Online)
{
}

QueryBuilderOnline::~QueryBuilderOnline() = default;

// The copy takes over the configuration and filter parameters only; its property list starts
// empty, so it needs its own prepareQuery call. The caller owns the returned object.
QueryBuilder* QueryBuilderOnline::clone() const
{
    return new QueryBuilderOnline(*this, m_queryFilterParams);
}

void QueryBuilderOnline::buildQueryProperties()
{
    // A builder can be prepared repeatedly, for instance once per system; without this check the
    // second call would append every property again.
    if (!m_queryProps.isEmpty())
        return;
    for (const AlarmProp& prop : AlarmProp::getAll()) {
        if (!prop.getAttrName().isEmpty())
            m_queryProps.append(prop);
    }
}

bool QueryBuilderOnline::getFromClause(QString& clause, QString& error) const
{
    return AlertQueryParts::fromClause(*this, clause, error);
}

bool QueryBuilderOnline::getWhereClause(const QStringList& dpNames, QString& clause, QString& error) const
{
    clause.clear();
    const QString text = getQueryFilter(onlineWhere());
    if (!text.isEmpty()) {
        QString filled;
        if (!AlertQueryText::fillTemplate(text, getQueryFilterParams(onlineWhere()), filled, error))
            return false;
        // The template holds the bare condition, so the keyword is added here, and only when there
        // is a condition.
        clause = QStringLiteral(" WHERE ") + filled;
    }
    if (!AlertQueryParts::appendDpNames(dpNames, clause, error))
        return false;
    MSG_DEBUG(this) << "WHERE clause: " << clause;
    return true;
}

bool QueryBuilderOnline::prepareQuery(const SourceAndFilter& filter, const QString& systemName, QStringList& warnings)
{
    buildQueryProperties();
    QString from;
    QString where;
    QString remote;
    QString error;
    // The && keeps the error of the first clause that fails: after a refused FROM clause the WHERE
    // clause is not tried.
    bool built = getFromClause(from, error) && getWhereClause(filter.getDpNames(), where, error);
    if (built && !systemName.isEmpty()) {
        if (systemName == QLatin1String("ALL")) {
            remote = QStringLiteral(" REMOTE ALL ");
        } else if (AlertQueryText::quotedName(systemName, remote)) {
            remote.prepend(QStringLiteral(" REMOTE "));
        } else {
            error = AlertQueryText::refusal(QStringLiteral("the system name"), systemName, QLatin1Char('\''));
            built = false;
        }
    }
    if (!built) {
        // No query at all rather than one that a value has changed.
        m_queryText.clear();
        MSG_WARNING(this) << "no alert query for system " << systemName << ": " << error;
        warnings.append(error);
        return false;
    }
    // REMOTE has to stand between FROM and WHERE; for an empty system name it is an empty string
    // and drops out.
    m_queryText = AlertQueryParts::selectAlert(m_queryProps) + from + QStringLiteral(" ") + remote + where;
    MSG_DEBUG(this) << "Resulting query is: " << m_queryText;
    return true;
}

QString QueryBuilderOnline::getQueryText() const
{
    return AlertQueryParts::preparedText(*this, m_queryText, !m_queryProps.isEmpty());
}

QList<AlarmProp> QueryBuilderOnline::getQueryProps() const
{
    return m_queryProps;
}

QSharedPointer<AlarmInstance> QueryBuilderOnline::parseSqlQueryRow(const QSqlQuery& query)
{
    Q_UNUSED(query)
    return refuseSqlQueryRow();
}

bool QueryBuilderOnline::finalizeAlarm(const QSharedPointer<AlarmInstance>& alarm)
{
    Q_UNUSED(alarm)
    return refuseFinalizeAlarm();
}
