/*
 * Builds the SQL that reads alarms from the Oracle archive and turns its rows back into alarms.
 * prepareQuery resets the state, binds the time range, lets OracleCriteriaBuilder translate the
 * filter, then joins one subquery per archive connection into a single text. Text, bind values and
 * m_items are made together and belong together: the select list is written from m_items, and the
 * rows are later parsed with the same list. So parse rows only with the items of the preparation
 * that made the text.
 */
#include "QueryBuilderOracle.h"

#include "AlarmInstance.h"
#include "OracleCriteriaBuilder.h"
#include "OracleRdbSettings.h"
#include "PropertyId.h"
#include "SourceAndFilter.h"
#include "SysOracleArchive.h"

#include <QRegExp>

using converterOracle::QueryItem;

namespace {

// The archive package functions whose calls are qualified like the tables.
const QStringList& archiveFunctions()
{
    // Each entry is a piece of a regular expression, not a plain name, so its dot is escaped;
    // qualifyFunctions inserts it into its pattern.
    static const QStringList functions { QStringLiteral("ls\\.setAsVarchar2") };
    return functions;
}

// The bound times travel as text and are read back in the SQL by to_timestamp with getOraTimeFmt,
// so the Qt format and the Oracle format must describe the same layout.
QString timeText(const QDateTime& time)
{
    return time.toString(converterOracle::getQtTimeFmt());
}

} // namespace

QueryBuilderOracle::QueryBuilderOracle(
    const AlarmSourceConfiguration& configuration, const QMap<QString, QStringList>& queryFilterParams)
    : QueryBuilder(configuration, queryFilterParams, Constants::ArchiveOracle)
{
}

QueryBuilderOracle::~QueryBuilderOracle() = default;

// Order matters: the row parser reads the leading columns by position, so a new fixed column must
// not shift them. The expressions use the aliases el and ah, which buildConnectionQuery gives to
// the element subquery and the alert history; the alias ts_full is what the finished query sorts
// by. The first twelve entries have no converter function, the other fourteen name one together
// with their property.
const QVector<QueryItem>& QueryBuilderOracle::baseQueryItems()
{
    using namespace converterOracle;
    static const QVector<QueryItem> items {
        { oraTimeToChar("ah.ts"), "ah.ts", "atime_ts", "dpeId", nullptr, true },
        { "TO_NUMBER(SUBSTR(TO_CHAR(ah.TS,'FF'),4))", "", "atime_idx", "index", nullptr, true },
        { "el.element_name", "", "element_name", "elementName", nullptr, true },
        { "el.dpt_name", "", "dpt_name", "dpTypeName", nullptr, true },
        { "to_char(ah.element_id, 'TM9')", "", "atime_dpe_id", "dpeId", nullptr, true },
        { "ah.detail", "", "detail", "dpeId", nullptr, true },
        { "el.dpt_id", "", "dpt_id", "dpTypeId", nullptr, true },
        { "ah.ts", "", "ts_full", "mainOrder", nullptr, true },
        { "el.type_", "", "value_type", "value_type", nullptr, true },
        { "to_char(ah.value_number, 'TM9')", "", "value_number", "value_number", nullptr, true },
        { "ah.value_string", "", "value_string", "value_string", nullptr, true },
        { oraTimeToChar("ah.value_timestamp"), "ah.value_timestamp", "value_timestamp", "value_timestamp", nullptr,
            true },
        { "ah.dest", "", "alarm_dest", PropertyId::Destination, intFromRaw, false },
        { "ah.direction", "", "alarm_direction", PropertyId::Direction, alarmDirFromRaw, false },
        { oraTimeToChar("ah.partner"), "ah.partner", "partner_time", PropertyId::PartnerTime, timeFromRaw, false },
        { "ah.partn_idx", "", "partner_idx", PropertyId::PartnerTimeIdx, intFromRaw, false },
        { "ls.setAsVarchar2(ah.abbr)", "", "abbr", PropertyId::Abbreviation, langStringFromRaw, false },
        { "ah.ack_state", "", "ack_state", PropertyId::AckState, ackStateFromRaw, false },
        { oraTimeToChar("ah.ack_time"), "ah.ack_time", "ack_time", PropertyId::AckTime, timeFromRaw, false },
        { "ah.prio", "", "prio", PropertyId::Priority, intFromRaw, false },
        { "ls.setAsVarchar2(ah.text)", "", "alarm_text", PropertyId::Text, langStringFromRaw, false },
        { "ah.alert_color", "", "alert_color", PropertyId::AlertColor, stringFromRaw, false },
        { "ah.alert_fore_color", "", "alert_fore_color", PropertyId::AlertForeColor, stringFromRaw, false },
        { "ah.alert_font_style", "", "alert_font_style", PropertyId::AlertFontStyle, stringFromRaw, false },
        { "ah.panel", "", "panel", PropertyId::Panel, stringFromRaw, false },
        { "ah.comment_", "", "alarm_comment", PropertyId::Comment, stringFromRaw, false },
    };
    return items;
}

// Only the configuration and filter parameters are handed on. The copy has no items or extra joins
// until its own prepareQuery has run. The caller owns it.
QueryBuilder* QueryBuilderOracle::clone() const
{
    return new QueryBuilderOracle(*this, m_queryFilterParams);
}

bool QueryBuilderOracle::prepareQuery(const SourceAndFilter& filter, const QString& systemName, QStringList& warnings)
{
    if (!resetQueryState(filter, systemName, warnings)) {
        return false;
    }
    // addFilterToQuery appends to these lists, so joins left from an earlier preparation would end
    // up in the new text. The items are likewise set back to the fixed columns before the criteria
    // builder receives them.
    m_elementExtraSources.clear();
    m_alarmExtraSources.clear();
    m_items = baseQueryItems();
    bindTimeRange(filter, warnings);
    OracleCriteriaBuilder criteria(*this, m_items);
    addFilterToQuery(filter, criteria, warnings);
    return buildQueryText(filter, criteria);
}

QString QueryBuilderOracle::getQueryText() const
{
    // Text without columns could not be parsed, so both must be present; otherwise the message
    // takes the place of the SQL and carries the last error.
    if (m_queryText.isEmpty() || m_items.isEmpty()) {
        return QStringLiteral("INTERNAL: no query prepared: %1").arg(getError());
    }
    return m_queryText;
}

QList<AlarmProp> QueryBuilderOracle::getQueryProps() const
{
    return QList<AlarmProp>();
}

// m_items must still be the list that wrote the select list, since it tells the parser which
// column holds what.
QSharedPointer<AlarmInstance> QueryBuilderOracle::parseSqlQueryRow(const QSqlQuery& query)
{
    return converterOracle::parseQueryResultRow(this, m_items, query);
}

bool QueryBuilderOracle::finalizeAlarm(const QSharedPointer<AlarmInstance>& alarm)
{
    return converterOracle::finalizeAlarm(m_items, alarm);
}

// Sets :tStart and :tEnd, which every connection's part shares. The range is widened to whole
// seconds, and the end is exclusive in the SQL.
void QueryBuilderOracle::bindTimeRange(const SourceAndFilter& filter, QStringList& warnings)
{
    const TimeRange& range = filter.getTimeRange();
    range.setRangeFrozen(false);
    QDateTime start = range.getStartTime();
    QDateTime end = range.getEndTime();
    range.setRangeFrozen(true);
    // The archive keeps UTC.
    if (start.timeSpec() == Qt::LocalTime) {
        start = start.toUTC();
        end = end.toUTC();
    }
    // A range from 10:00:05.250 to 10:00:09.250 is bound as 10:00:05.000 to 10:00:10.000. An end
    // of exactly 10:00:09.000 also becomes 10:00:10.000, so that alarms within the last second are
    // still found.
    const QDateTime boundStart = start.addMSecs(-start.time().msec());
    const QDateTime boundEnd = end.addMSecs(1000 - end.time().msec());
    m_bindValues.insert(QStringLiteral(":tStart"), QVariant(timeText(boundStart)));
    m_bindValues.insert(QStringLiteral(":tEnd"), QVariant(timeText(boundEnd)));
    // daysTo counts changes of date, not spans of 24 hours: from the 1st at 23:00 to the 9th at
    // 01:00 gives 8 and warns, although only 7 days and 2 hours lie between. The query still runs.
    const qint64 days = start.daysTo(end);
    if (days > 7) {
        warnings.append(QStringLiteral("time range for query is very long: %1 days").arg(days));
    }
}

void QueryBuilderOracle::addFilterToQuery(
    const SourceAndFilter& filter, OracleCriteriaBuilder& criteria, QStringList& warnings)
{
    QStringList criteriaWarnings;
    if (criteria.buildFilterRules(filter, m_queryFilterParams, criteriaWarnings)) {
        // Appended behind the fixed columns, so the positions of those stay valid. The extra joins
        // go along because the added columns and conditions may refer to their aliases.
        m_items += criteria.getAlarmQueryItems();
        m_elementExtraSources += criteria.getElementExtraSources();
        m_alarmExtraSources += criteria.getAlarmExtraSources();
        // The criteria texts name these binds, so they must join the time binds before the query
        // is run.
        const QMap<QString, QVariant>& params = criteria.getBindParams();
        for (auto it = params.constBegin(); it != params.constEnd(); ++it) {
            m_bindValues.insert(it.key(), it.value());
        }
        warnings.append(criteriaWarnings);
        // The SQL may cut the rows itself only when every row it returns passes the final filter: a superset cut
        // at maxAlarms rows could leave far fewer alarms than the limit after the final filter.
        m_postFilterLimit = criteria.isFilterComplete() && !criteria.isRequireDelayedPostFiltering()
            ? 0
            : static_cast<int>(OracleRdbSettings::getInstance(this)->getAlarmsLimit());
    }
    // Taken over whatever buildFilterRules returned.
    m_convertedFilterCount = criteria.getConvertedFilterCount();
    m_requireDelayedPostFiltering = criteria.isRequireDelayedPostFiltering();
}

// Maps each wanted system to its data points, shares the systems out among the archive
// connections, and wraps the resulting parts in one sorted query. Bind values and items must be
// complete before this runs.
bool QueryBuilderOracle::buildQueryText(const SourceAndFilter& filter, const OracleCriteriaBuilder& criteria)
{
    QMap<QString, QStringList> systems;
    if (filter.isUseDpList()) {
        systems = findSystemsForDps(filter.getDpNames());
    } else {
        // An empty name list stands for a system that was chosen without naming data points.
        for (const QString& system : filter.getSystems()) {
            systems.insert(system, QStringList());
        }
    }
    // Two causes are told apart: data points were named but no system was found for them, or the
    // filter came without any system to ask.
    if (systems.isEmpty()) {
        if (filter.isUseDpList() && !filter.getDpNames().isEmpty()) {
            JsonParser::setError(QStringLiteral("no system is known for the data point(s) of the query: %1")
                                     .arg(filter.getDpNames().join(QLatin1String(", "))));
        } else {
            JsonParser::setError(QStringLiteral("INTERNAL: empty list of system names for archive query"));
        }
        return false;
    }
    const QMap<QString, QStringList> connections = SysOracleArchive::getConnectionInfo(this);
    QString body;
    // With systems A, B and C wanted, a connection serving A and B gets one part for both, and
    // another serving C gets a second part. A connection that serves none of them is left out; the
    // call fails only if no part remains.
    for (auto connection = connections.constBegin(); connection != connections.constEnd(); ++connection) {
        QMap<QString, QStringList> subset;
        for (auto system = systems.constBegin(); system != systems.constEnd(); ++system) {
            if (connection.value().contains(system.key())) {
                subset.insert(system.key(), system.value());
            }
        }
        if (subset.isEmpty()) {
            continue;
        }
        // The key has the form schema@link. value() yields an empty string for a missing piece, so
        // a key without @ simply means no database link.
        const QStringList key = connection.key().split(QLatin1Char('@'));
        const QString schema = key.value(0);
        const QString link = key.value(1);
        if (!body.isEmpty()) {
            body += QLatin1String("\n\nUNION ALL\n\n");
        }
        // Each part begins with its own WITH clause, so it is wrapped as a subquery before UNION
        // ALL joins it to the others. All parts select the same m_items in the same order, as
        // UNION ALL requires.
        body += QLatin1String("SELECT * FROM\n(\n") + buildConnectionQuery(schema, link, subset, criteria)
            + QLatin1String("\n)");
    }
    if (body.isEmpty()) {
        // The wrapper around no part is no SQL.
        JsonParser::setError(QStringLiteral("no archive connection serves the system(s) of the query: %1")
                                 .arg(QStringList(systems.keys()).join(QLatin1String(", "))));
        return false;
    }
    const QString all = QLatin1String("SELECT * FROM\n(\n") + body + QLatin1String("\n)");
    // Zero means that the SQL limits the rows itself. The outer ORDER BY is repeated because
    // Oracle promises no order for a query whose sorting is done only in a subquery.
    if (m_postFilterLimit == 0) {
        // Oracle numbers the rows before it sorts them: sort inside, so that the limit keeps the earliest alarms.
        m_queryText = QLatin1String("SELECT * FROM\n(\n") + all
            + QLatin1String("\nORDER BY ts_full\n)\nWHERE rownum <= :rowLimit\nORDER BY ts_full");
        // Bound in this branch only, as the other text has no :rowLimit placeholder.
        m_bindValues.insert(
            QStringLiteral(":rowLimit"), QVariant(OracleRdbSettings::getInstance(this)->getAlarmsLimit()));
    } else {
        m_queryText = all + QLatin1String("\nORDER BY ts_full");
    }
    return true;
}

// Writes the part of one connection in two steps: ElementIdQuery collects the matching elements
// with their type names, then the main select joins the alert history to them. The tables are
// qualified for this connection, while the bind names are the same in all parts.
QString QueryBuilderOracle::buildConnectionQuery(const QString& schema, const QString& link,
    const QMap<QString, QStringList>& systems, const OracleCriteriaBuilder& criteria)
{
    QMap<QueryParts, QString> parts;
    prepareVarQueryParts(schema, link, criteria, parts);
    const QString format = converterOracle::getOraTimeFmt();
    auto table = [&](const char* name) { return qualifyTable(schema, link, QLatin1String(name)); };
    QString text;
    // The hint asks Oracle to evaluate the element list once and keep it as a temporary result.
    text += QLatin1String("  WITH ElementIdQuery AS\n  (\n     SELECT /*+ MATERIALIZE */\n"
                          "       el.sys_id as sys_id,\n       el.element_id as element_id,\n"
                          "       el.element_name as element_name,\n       el.type_ as type_,\n"
                          "       el.valid_since as valid_since,\n       el.valid_till as valid_till,\n"
                          "       dpt.dptname as dpt_name,\n       dpt.dpt_id as dpt_id\n");
    // Brings its own leading comma when it has columns, so the fixed list above ends without one.
    text += parts.value(ElementSelect);
    text += QLatin1String("     FROM ") + table("elements_all") + QLatin1String(" el\n     INNER JOIN ") + table("dpt")
        + QLatin1String(" dpt\n         ON el.dpt_id = dpt.dpt_id\n         AND el.sys_id = dpt.sys_id\n");
    text += QLatin1String("     INNER JOIN ") + table("systems")
        + QLatin1String(" syst\n         ON el.sys_id = syst.sys_id\n");
    text += buildExtraSourceJoins(schema, link, m_elementExtraSources);
    // Keeps elements whose validity overlaps the time range, not just those valid throughout. For
    // a range from 10:00 to 11:00, an element valid from 09:00 to 10:30 passes, as 09:00 is before
    // 11:00 and 10:30 is not before 10:00. An element with no end date counts as valid until 3099;
    // a plain comparison with NULL would drop it.
    text += QLatin1String("\n     WHERE\n       el.valid_since < to_timestamp(:tEnd, '") + format
        + QLatin1String("')\n         AND NVL(el.valid_till, to_timestamp('3099.12.31 23:59:59.999', '") + format
        + QLatin1String("')) >= to_timestamp(:tStart, '") + format + QLatin1String("')\n");
    text += OracleCriteriaBuilder::buildElementNameCondition(systems, m_bindValues);
    text += parts.value(ElementWhere);
    text += QLatin1String("\n  )\n  SELECT\n") + parts.value(AlarmSelect);
    // The start is included and the end is not, which fits the end that bindTimeRange rounds up to
    // the next full second.
    text += QLatin1String("\n  FROM ElementIdQuery el\n  INNER JOIN ") + table("alerthistory")
        + QLatin1String(" ah\n    ON el.element_id = ah.element_id\n      AND ah.ts >= to_timestamp(:tStart, '")
        + format + QLatin1String("')\n      AND ah.ts < to_timestamp(:tEnd, '") + format + QLatin1String("')\n");
    text += buildExtraSourceJoins(schema, link, m_alarmExtraSources);
    // The variable conditions begin with AND or are empty; 1 = 1 keeps the clause valid in both
    // cases.
    text += QLatin1String("\n  WHERE 1 = 1\n") + parts.value(AlarmWhere);
    return text;
}

// Fills the pieces that depend on the filter. It runs once per connection, because the function
// calls inside them need that connection's schema and link.
void QueryBuilderOracle::prepareVarQueryParts(
    const QString& schema, const QString& link, const OracleCriteriaBuilder& criteria, QMap<QueryParts, QString>& parts)
{
    parts[ElementSelect] = buildExtraSelectList(schema, link, criteria.getElementQueryItems());
    parts[AlarmSelect] = buildSelectList(schema, link, m_items);
    parts[ElementWhere] = qualifyFunctions(schema, link, criteria.getElementsWhere());
    // A copy, so that taking the first entry below leaves the criteria whole for the next
    // connection.
    QStringList include = criteria.getIncludeCriteria();
    QString permanent;
    // The criteria builder puts the configured alarm condition, already filled, first among the include criteria.
    // It must restrict every alarm, not be one more alternative of the filter: AND it instead.
    if (!getQueryFilter(AlarmSourceConfiguration::oracleWhereAlerts()).isEmpty() && !include.isEmpty()) {
        // With include criteria P, A and B, where P is the configured condition, the result is (A
        // OR B) AND (P). Left in the list it would give P OR A OR B, which lets through alarms
        // that fail P.
        permanent = include.takeFirst();
    }
    QString alarmWhere = qualifyFunctions(schema, link, buildCriteriaText(include, criteria.getExcludeCriteria()));
    if (!permanent.isEmpty()) {
        MSG_DEBUG(this) << "fixed WHERE clause: " << permanent;
        alarmWhere += QLatin1String("\n AND (") + permanent + QLatin1String(")");
    }
    parts[AlarmWhere] = alarmWhere;
}

// The alias of each item becomes the column name that the enclosing queries see, ts_full among
// them.
QString QueryBuilderOracle::buildSelectList(const QString& schema, const QString& link, const QVector<QueryItem>& items)
{
    QStringList entries;
    for (const QueryItem& item : items) {
        entries
            << QStringLiteral("      %1 as %2").arg(qualifyFunctions(schema, link, item.selectExpression), item.alias);
    }
    return entries.join(QLatin1String("\n,"));
}

// These columns follow a fixed list, hence the leading comma; without items even the comma must be
// absent.
QString QueryBuilderOracle::buildExtraSelectList(
    const QString& schema, const QString& link, const QVector<QueryItem>& items)
{
    if (items.isEmpty()) {
        return QString();
    }
    QStringList entries;
    for (const QueryItem& item : items) {
        entries << QStringLiteral("%1 AS %2").arg(qualifyFunctions(schema, link, item.selectExpression), item.alias);
    }
    return QLatin1String(",") + entries.join(QLatin1String(",\n"));
}

// LEFT JOIN keeps an element or alarm that has no match in the extra table; its extra columns are
// then NULL.
QString QueryBuilderOracle::buildExtraSourceJoins(
    const QString& schema, const QString& link, const QVector<OracleCriteriaData::ExtraSource>& sources)
{
    QString text;
    for (const OracleCriteriaData::ExtraSource& source : sources) {
        text += QStringLiteral("LEFT JOIN %1 %2\n     ON %3\n")
                    .arg(qualifyTable(schema, link, source.m_table), source.m_alias, source.m_joinCondition);
    }
    return text;
}

// A row must meet at least one include criterion and none of the exclude criteria. Includes A, B
// and exclude C give AND ((A OR B) AND (NOT (C))). An empty side is left out, since empty
// parentheses are no valid SQL. AND binds tighter than OR, so a criterion that contains AND keeps
// its meaning in the list.
QString QueryBuilderOracle::buildCriteriaText(const QStringList& include, const QStringList& exclude)
{
    const QString in = include.join(QLatin1String("\nOR "));
    const QString out = exclude.join(QLatin1String("\nOR "));
    if (include.isEmpty() && exclude.isEmpty()) {
        return QString();
    }
    if (exclude.isEmpty()) {
        return QLatin1String("AND \n(\n") + in + QLatin1String("\n)");
    }
    if (include.isEmpty()) {
        return QLatin1String("AND\n(NOT\n(\n") + out + QLatin1String("\n)\n)");
    }
    return QLatin1String("AND\n(\n(\n") + in + QLatin1String("\n)\nAND\n(\nNOT\n(\n") + out
        + QLatin1String("\n)\n)\n)");
}

// For schema ARCH and link DB1, dpt becomes ARCH.dpt@DB1; without the link it becomes ARCH.dpt,
// and with neither it stays dpt.
QString QueryBuilderOracle::qualifyTable(const QString& schema, const QString& link, const QString& name)
{
    if (schema.isEmpty() && link.isEmpty()) {
        return name;
    }
    if (!link.isEmpty()) {
        return QStringLiteral("%1.%2@%3").arg(schema, name, link);
    }
    return QStringLiteral("%1.%2").arg(schema, name);
}

// Rewrites the listed calls in place: for schema ARCH and link DB1, ls.setAsVarchar2(ah.abbr)
// becomes ARCH.ls.setAsVarchar2@DB1(ah.abbr). The link belongs between the name and the
// parenthesis, so a plain prefix would not do. Other text in the expression is untouched.
QString QueryBuilderOracle::qualifyFunctions(const QString& schema, const QString& link, const QString& expression)
{
    if (schema.isEmpty() && link.isEmpty()) {
        return expression;
    }
    QString result = expression;
    for (const QString& function : archiveFunctions()) {
        // An argument matches only as a simple name such as abbr or ah.abbr; a call with a nested
        // expression as its argument is not recognised. Upper and lower case are treated alike,
        // and the captured name keeps its spelling.
        QRegExp call(
            QStringLiteral("(%1)\\s*\\(((?:\\s*\\w+\\s*\\.*\\s*\\w*\\s*))(\\s*,(?:\\s*\\w+\\s*\\.*\\s*\\w*\\s*))*\\)")
                .arg(function),
            Qt::CaseInsensitive);
        int position = 0;
        while ((position = call.indexIn(result, position)) >= 0) {
            const QString name = call.cap(1);
            const QString qualified = link.isEmpty() ? QStringLiteral("%1.%2").arg(schema, name)
                                                     : QStringLiteral("%1.%2@%3").arg(schema, name, link);
            QString arguments;
            for (int i = 2; i <= call.captureCount(); ++i) {
                arguments += call.cap(i);
            }
            const QString replacement = qualified + QLatin1Char('(') + arguments + QLatin1Char(')');
            result.replace(position, call.matchedLength(), replacement);
            // Continues behind the replacement. Without a link the new text still contains the
            // original call, so searching again from the old position would find it over and over
            // and never end.
            position += replacement.size();
        }
    }
    return result;
}
