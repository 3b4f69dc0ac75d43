/*
 * Turns a source-and-filter selection into the text of one alert query. prepareQuery() drives the
 * work: it fills the property list, lets a ValarchCriteriaBuilder translate the filter, then joins
 * the SELECT, FROM, REMOTE, WHERE and TIMERANGE parts. The results stay in members, so
 * getQueryText() and getQueryProps() depend on a prepareQuery() call before them. A value that
 * cannot be written into the query stops the build with an error. Rows of an SQL query are refused
 * here.
 */
#include "QueryBuilderValarch.h"

#include "AlarmInstance.h"
#include "AlertQueryParts.h"
#include "AlertQueryText.h"
#include "SourceAndFilter.h"
#include "ValarchCriteriaBuilder.h"

namespace {

// Carries milliseconds but no zone or offset, so a time has to be in local time before it is
// formatted with this.
const char* const TimeFormat = "yyyy.MM.dd HH:mm:ss.zzz";

} // namespace

QueryBuilderValarch::QueryBuilderValarch(
    const AlarmSourceConfiguration& configuration, const QMap<QString, QStringList>& queryFilterParams)
    : QueryBuilder(configuration, queryFilterParams, Constants::ArchiveValarch)
{
}

QueryBuilderValarch::~QueryBuilderValarch() = default;

QueryBuilder* QueryBuilderValarch::clone() const
{
    // The new builder takes over the configuration and the filter parameters, but its property
    // list starts empty: it needs a prepareQuery() of its own.
    return new QueryBuilderValarch(*this, m_queryFilterParams);
}

void QueryBuilderValarch::buildQueryProperties()
{
    // Filled once and reused by later prepareQuery() calls; appending again would put every
    // property into the SELECT list twice.
    if (!m_queryProps.isEmpty()) {
        return;
    }
    for (const AlarmProp& prop : AlarmProp::getAll()) {
        if (!prop.isHideForValarch() && !prop.getAttrName().isEmpty()) {
            m_queryProps.append(prop);
        }
    }
}

bool QueryBuilderValarch::prepareQuery(const SourceAndFilter& filter, const QString& systemName, QStringList& warnings)
{
    // Comes first because both the criteria builder and the SELECT list work from m_queryProps.
    buildQueryProperties();
    ValarchCriteriaBuilder criteria(*this, m_queryProps);
    addFilterToQuery(filter, criteria, warnings);
    // Both values are read only after addFilterToQuery() has run the filter through the criteria
    // builder.
    m_convertedFilterCount = criteria.getConvertedFilterCount();
    m_requireDelayedPostFiltering = criteria.isRequireDelayedPostFiltering();
    QString error;
    if (!buildQueryText(filter, criteria, systemName, error)) {
        // No query at all rather than one that a value has changed.
        MSG_WARNING(this) << "no alert query for system " << systemName << ": " << error;
        warnings.append(error);
        return false;
    }
    return true;
}

void QueryBuilderValarch::addFilterToQuery(
    const SourceAndFilter& filter, ValarchCriteriaBuilder& criteria, QStringList& warnings)
{
    QStringList localWarnings;
    if (criteria.buildFilterRules(filter, localWarnings)) {
        // The row limit may go into the query only if the query expresses the whole filter.
        // Otherwise the limit would cut off rows before the remaining filtering, and matching
        // alerts could be lost. With a maximum of 1000, a whole filter gives m_postFilterLimit 0
        // and " FIRST 1000" in the text; a partial one gives m_postFilterLimit 1000 and no FIRST.
        const bool whole = criteria.isFilterComplete() && !criteria.isRequireDelayedPostFiltering();
        m_postFilterLimit = whole ? 0 : int(getMaxValarchValues());
        warnings.append(localWarnings);
    }
}

bool QueryBuilderValarch::buildQueryText(
    const SourceAndFilter& filter, const ValarchCriteriaBuilder& criteria, const QString& systemName, QString& error)
{
    // Cleared up front and set again only at the end, so a failed build never leaves the text of
    // an earlier query behind.
    m_queryText.clear();
    QString from;
    QString where;
    if (!getFromClause(from, error) || !getWhereClause(filter, criteria, where, error)) {
        return false;
    }
    QString text = AlertQueryParts::selectAlert(m_queryProps) + from + QLatin1Char(' ');
    if (!systemName.isEmpty()) {
        QString remote;
        // The name becomes part of the query text, so one that cannot be quoted ends the build
        // instead of being altered.
        if (!AlertQueryText::quotedName(systemName, remote)) {
            error = AlertQueryText::refusal(QStringLiteral("the system name"), systemName, QLatin1Char('\''));
            return false;
        }
        text += QStringLiteral(" REMOTE ") + remote;
    }
    text += where;

    const TimeRange& range = filter.getTimeRange();
    QDateTime start = range.getStartTime();
    QDateTime end = range.getEndTime();
    // The text has no zone, so a UTC range is shifted first: where local time is two hours ahead,
    // 10:00 UTC is written as 12:00.
    if (range.getTimeSpec() == Qt::UTC) {
        start = start.toLocalTime();
        end = end.toLocalTime();
    }
    text += QStringLiteral(" TIMERANGE(\"") + start.toString(QLatin1String(TimeFormat)) + QStringLiteral("\", \"")
        + end.toString(QLatin1String(TimeFormat)) + QStringLiteral("\", 1, 0)  ORDER BY 0");
    // Zero means that addFilterToQuery() found nothing left to filter afterwards.
    if (m_postFilterLimit == 0) {
        text += QStringLiteral(" FIRST ") + QString::number(getMaxValarchValues());
    }
    m_queryText = text;
    MSG_DEBUG(this) << "Resulting query is: " << m_queryText;
    return true;
}

bool QueryBuilderValarch::getFromClause(QString& clause, QString& error) const
{
    return AlertQueryParts::fromClause(*this, clause, error);
}

bool QueryBuilderValarch::makePermanentFilter(QString& filter, QString& error) const
{
    // No configured template is a success with an empty filter; false comes only from
    // fillTemplate(), when the template cannot be filled.
    filter.clear();
    const QString text = getQueryFilter(onlineWhere());
    return text.isEmpty() || AlertQueryText::fillTemplate(text, getQueryFilterParams(onlineWhere()), filter, error);
}

bool QueryBuilderValarch::getWhereClause(
    const SourceAndFilter& filter, const ValarchCriteriaBuilder& criteria, QString& clause, QString& error) const
{
    clause.clear();
    QString permanent;
    if (!makePermanentFilter(permanent, error)) {
        return false;
    }
    if (!permanent.isEmpty()) {
        // The parentheses keep an OR inside the configured filter together: without them "a OR b"
        // followed by " AND c" would be read as a OR (b AND c).
        clause = QStringLiteral(" WHERE (%1)").arg(permanent);
    }
    if (!AlertQueryParts::appendDpNames(filter.getDpNames(), clause, error)) {
        return false;
    }
    const QString criteriaText = buildCriteriaText(criteria.getIncludeCriteria(), criteria.getExcludeCriteria());
    if (!criteriaText.isEmpty()) {
        // The clause is still empty if neither the permanent filter nor the data point names added
        // anything, so the criteria must open it themselves. With the permanent filter "a", no
        // names and the criteria "x" and "y", the clause is " WHERE (a) AND  (x OR y)".
        clause += (clause.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + criteriaText;
    }
    MSG_DEBUG(this) << "WHERE clause: " << clause;
    return true;
}

QString QueryBuilderValarch::buildCriteriaText(const QStringList& includeCriteria, const QStringList&) const
{
    // An empty text tells getWhereClause() that there are no criteria; joining an empty list would
    // give a pair of empty parentheses.
    if (includeCriteria.isEmpty()) {
        return QString();
    }
    return QStringLiteral(" (") + includeCriteria.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

QString QueryBuilderValarch::getQueryText() const
{
    // The property list is filled only by prepareQuery(), so a non-empty list serves as the sign
    // that a query was prepared.
    return AlertQueryParts::preparedText(*this, m_queryText, !m_queryProps.isEmpty());
}

QList<AlarmProp> QueryBuilderValarch::getQueryProps() const
{
    return m_queryProps;
}

QSharedPointer<AlarmInstance> QueryBuilderValarch::parseSqlQueryRow(const QSqlQuery& query)
{
    Q_UNUSED(query)
    return refuseSqlQueryRow();
}

bool QueryBuilderValarch::finalizeAlarm(const QSharedPointer<AlarmInstance>& alarm)
{
    Q_UNUSED(alarm)
    return refuseFinalizeAlarm();
}
