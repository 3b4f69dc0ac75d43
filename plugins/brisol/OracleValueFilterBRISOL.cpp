/*
 * Extends the Oracle alarm query with BRISOL data and turns value filters into SQL conditions.
 * buildQueryItems() registers tables, columns and the row parsers that later turn each fetched
 * value into properties. The processValueFilter methods hand their work to the CriteriaBRISOL
 * template, and the FragmentsBRISOL specialization supplies the SQL-specific pieces. Both paths
 * may need the comment table, so either can have it joined and the other then finds it in place.
 */
#include "OracleValueFilterBRISOL.h"

#include "AlarmInstance.h"
#include "CriteriaBRISOL.h"
#include "MsgLoggingMessage.h"
#include "ParserMetaDataBRISOL.h"
#include "PropertiesSet.h"
#include "PropertyIdBRISOL.h"

namespace {

using OracleCriteria = CriteriaBRISOL<OracleValueFilterBRISOL>;

// LIKE wildcard for any run of characters, the empty one included. It fills the comment fields
// that a filter does not name.
const QString oracleWildcardAny = QStringLiteral("%");
// Column keys for lookups in the query. commentKey serves both the registration in
// addCommentSource() and the lookups, so both must use the same constant; elementNameKey and
// dpTypeNameKey name columns that this class does not register itself.
const QString elementNameKey = QStringLiteral("elementName");
const QString dpTypeNameKey = QStringLiteral("dpTypeName");
const QString commentKey = QStringLiteral("dpeCommentForBrisol");
const QString aliasKey = QStringLiteral("dpeAliasForBrisol");

// The text valid at the alarm's time; an open validity interval counts until the far future.
QString validAtAlarmTime(const QString& alias)
{
    // One arg() call replaces all three %1. BETWEEN with a NULL bound is never true in SQL, so
    // without NVL a text that is still in force would never be joined to its alarm.
    return QStringLiteral("ah.element_id = %1.element_id and ah.ts between %1.valid_since and NVL(%1.valid_till, "
                          "to_timestamp('3099.12.31 23:59:59.999', 'YYYY.MM.DD HH24:MI:SS.FF3'))")
        .arg(alias);
}

// A null column value converts to an empty string, and the property then stays unset instead of
// becoming an empty text. parseCommentFromArchive() can supply the same Alias property from the
// comment's third field, so a change to the alias concerns both parsers.
PropertiesSet parseAliasFromArchive(
    const converterOracle::QueryItem&, const QVariant& value, const AlarmInstance& alarm)
{
    PropertiesSet result(alarm);
    const QString alias = value.toString();
    if (!alias.isEmpty()) {
        result.setProperty(PropertyIdBRISOL::Alias, alias, Qt::DisplayRole, true);
    }
    return result;
}

// Ignores the column value and reads the name from the alarm's own identification. A name with
// fewer than four parts leaves the result without application and device type.
PropertiesSet parseDpNameFromArchive(const converterOracle::QueryItem&, const QVariant&, const AlarmInstance& alarm)
{
    PropertiesSet result(alarm);
    ParserMetaDataBRISOL::parseDpName(&alarm, alarm.getIdent().getFullName(Qt::DisplayRole).toString(), result, true);
    return result;
}

PropertiesSet parseCommentFromArchive(
    const converterOracle::QueryItem&, const QVariant& value, const AlarmInstance& alarm)
{
    PropertiesSet result(alarm);
    // An empty comment is not held back here: it splits into a single field, so the parser logs an
    // Info message and sets nothing.
    ParserMetaDataBRISOL::parseDpeComment(
        &alarm, value.toString(), ParserMetaDataBRISOL::isOvdAlarm(alarm), result, true);
    return result;
}

} // namespace

// The fragments in the SQL.
template <> struct FragmentsBRISOL<OracleValueFilterBRISOL>
{
    static QString dpNameField(OracleValueFilterBRISOL& self) { return self.findFilterField(elementNameKey); }

    static QStringList dpNameValues(
        const OracleValueFilterBRISOL& self, const QString& propertyId, const QString& pattern)
    {
        return ParserMetaDataBRISOL::combineDpNameCriteriaOracle(&self, propertyId, pattern);
    }

    static QString commentField(OracleValueFilterBRISOL& self)
    {
        // Must come before the lookup: if buildQueryItems() has not run yet, the comment column is
        // not registered and could not be found.
        self.addCommentSource();
        return self.findFilterField(commentKey);
    }

    static QString commentValue(const OracleValueFilterBRISOL& self, const QString& propertyId, const QString& pattern)
    {
        return ParserMetaDataBRISOL::combineCommentCriteria(&self, propertyId, pattern, oracleWildcardAny);
    }

    static QString typeField(OracleValueFilterBRISOL& self) { return self.findFilterField(dpTypeNameKey); }

    static QString typesIn(const OracleValueFilterBRISOL&, const QString& field)
    {
        return QStringLiteral("(%1 IN ('OVD_AnalogAlarm', 'OVD_DigitalAlarm'))").arg(field);
    }

    // A row whose type name is NULL passes neither this condition nor typesIn(), because in SQL
    // both the IN test and its negation are then unknown.
    static QString typesNotIn(const OracleValueFilterBRISOL&, const QString& field)
    {
        return QStringLiteral("( NOT (%1 IN ('OVD_AnalogAlarm', 'OVD_DigitalAlarm')))").arg(field);
    }
};

OracleValueFilterBRISOL::OracleValueFilterBRISOL(const OracleCriteriaData* data)
    : OracleValueFilter(data)
{
}

bool OracleValueFilterBRISOL::buildQueryItems(QString&)
{
    static const QString empty;
    // Selects the constant 0 because application and device type need no database column; the item
    // is there so that parseDpNameFromArchive() is called for the row.
    m_alarmQueryItems << converterOracle::QueryItem(QStringLiteral("0"), empty, QStringLiteral("brisolDummyForDpName"),
        PropertyIdBRISOL::Application, &parseDpNameFromArchive, true);
    // The source name "brisolDpeAlias" has to be the same in the source, in its join condition and
    // in the column expression below, or the SQL refers to an unknown table.
    m_alarmExtraSources << ExtraSource(QStringLiteral("aliases_all"), QStringLiteral("brisolDpeAlias"),
        validAtAlarmTime(QStringLiteral("brisolDpeAlias")));
    m_alarmQueryItems << converterOracle::QueryItem(
        QStringLiteral("brisolDpeAlias.alias"), empty, aliasKey, aliasKey, &parseAliasFromArchive, false);
    // Adds nothing if a comment filter has already brought the table in.
    addCommentSource();
    return true;
}

void OracleValueFilterBRISOL::addCommentSource()
{
    // The registered column key doubles as the mark that the table is joined. Source and column
    // are added together below, so testing for the column covers both; a second join under the
    // same name would make the column reference ambiguous.
    if (!findExistingFilterField(commentKey).isEmpty()) {
        return;
    }
    static const QString empty;
    m_alarmExtraSources << ExtraSource(QStringLiteral("comments_all"), QStringLiteral("brisolDpeComment"),
        validAtAlarmTime(QStringLiteral("brisolDpeComment")));
    m_alarmQueryItems << converterOracle::QueryItem(
        QStringLiteral("brisolDpeComment.comment_"), empty, commentKey, commentKey, &parseCommentFromArchive, false);
}

// Leaves the whole decision to the template shared with the value-archive converter. It receives
// this object and, as a friend, can reach the protected methods and query lists.
QueryCriteriaData::ConversionResult OracleValueFilterBRISOL::processValueFilter(
    const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings)
{
    return OracleCriteria::process(*this, filter, include, warnings);
}

// A filter that is not a string pattern adds no condition here and is reported as Skipped.
QueryCriteriaData::ConversionResult OracleValueFilterBRISOL::processValueFilterDpName(
    const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings)
{
    return OracleCriteria::isPattern(filter) ? processValueFilterDpNameStringPattern(filter, include, warnings)
                                             : Skipped;
}

QueryCriteriaData::ConversionResult OracleValueFilterBRISOL::processValueFilterDpeComment(
    const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings)
{
    return OracleCriteria::isPattern(filter) ? processValueFilterDpeCommentStringPattern(filter, include, warnings)
                                             : Skipped;
}

QueryCriteriaData::ConversionResult OracleValueFilterBRISOL::processValueFilterDpNameStringPattern(
    const QSharedPointer<ValueFilter>& filter, bool, QStringList& warnings)
{
    return OracleCriteria::dpNamePattern(*this, filter, warnings);
}

QueryCriteriaData::ConversionResult OracleValueFilterBRISOL::processValueFilterDpeCommentStringPattern(
    const QSharedPointer<ValueFilter>& filter, bool, QStringList& warnings)
{
    return OracleCriteria::commentPattern(*this, filter, warnings);
}

QueryCriteriaData::ConversionResult OracleValueFilterBRISOL::processValueFilterAlarmType(
    const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings)
{
    return OracleCriteria::alarmType(*this, filter, include, warnings);
}

// Only include counts: neither the filter's content nor the warnings list is passed on.
QueryCriteriaData::ConversionResult OracleValueFilterBRISOL::processValueFilterMaster(
    const QSharedPointer<ValueFilter>&, bool include, QStringList&)
{
    return OracleCriteria::master(*this, include);
}
