/*
 * Checks the SQL and bind values built for the Oracle archive against a simulated project with
 * three archive connections. The set-up installs that project and loads the connections once; each
 * test then makes a filter and a builder with the helpers, calls prepareQuery and reads text,
 * binds, error or row limit from the builder. Generated bind names differ from run to run of the
 * builder, so most text checks first put the values back into the SQL. The log and the current
 * configuration are members shared by the tests, and the log is emptied before each row.
 */
#include "AlarmSourceConfiguration.h"
#include "FilterRuleContainer.h"
#include "OracleCriteriaBuilder.h"
#include "OracleRdbSettings.h"
#include "QueryBuilderFactory.h"
#include "QueryBuilderOracle.h"
#include "SimTestProject.h"
#include "SourceAndFilter.h"
#include "SysOracleArchive.h"
#include "TestLog.h"
#include "WildcardConfig.h"

#include <Manager.h>
#include <SimRuntime.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <algorithm>

namespace {

// Default range that makeFilter gives to every filter, just under half an hour long; timeBinds
// replaces it with its own.
const QDateTime Start(QDate(2020, 3, 2), QTime(10, 0, 0, 250), Qt::UTC);
const QDateTime End(QDate(2020, 3, 2), QTime(10, 30, 0, 0), Qt::UTC);

// The text with each generated bind name (":Par_...") replaced by its value as a quoted literal, so that expected
// texts do not depend on the process-wide name counter.
QString inlineBinds(QString text, const QMap<QString, QVariant>& binds)
{
    // Names without the generated prefix, such as :tStart, :tEnd and :rowLimit, are fixed and stay
    // in the text as they are.
    QStringList names;
    for (auto bind = binds.constBegin(); bind != binds.constEnd(); ++bind) {
        if (bind.key().startsWith(QLatin1String(":Par_")))
            names.append(bind.key());
    }
    // Longest first: ":Par_x_1" is a prefix of ":Par_x_12".
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    // Replacing :Par_x_1 first would turn :Par_x_12 into the quoted value followed by a stray 2.
    // Values are put in without escaping, so a quote inside one shows up unchanged in the expected
    // text, and a number appears in quotes too.
    for (const QString& name : names)
        text.replace(name, QLatin1Char('\'') + binds.value(name).toString() + QLatin1Char('\''));
    return text;
}

} // namespace

// The Oracle archive SQL as text and bind values: one part per archive connection, the row limit, the time binds,
// the configured alarm condition and the qualification of tables and archive package calls.
class tst_QueryBuilderOracle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void goldenSingleConnection();
    void connections_data();
    void connections();
    void noServedSystemFails_data();
    void noServedSystemFails();
    void rowLimit_data();
    void rowLimit();
    void timeBinds_data();
    void timeBinds();
    void configuredAlarmCondition();
    void systemNameFilter();
    void qualifyFunctions_data();
    void qualifyFunctions();
    void columnsAndClone();

private:
    // Each call replaces the shared configuration, so a test works with one builder at a time.
    QSharedPointer<QueryBuilder> makeBuilder(
        const QString& configText = QString(), const QMap<QString, QStringList>& params = QMap<QString, QStringList>());
    SourceAndFilter makeFilter(const QString& document = QString());
    // A filter on the data points when any are given, else on the systems.
    SourceAndFilter filterFor(const QStringList& systems, const QStringList& dpNames);

    TestLog m_log;
    // Kept as a member so that the configuration given to the factory outlives makeBuilder, and so
    // that configuredAlarmCondition can build its own criteria from the very same object.
    QScopedPointer<AlarmSourceConfiguration> m_config;
};

// Runs once, before the first test; if a check fails here, QtTest runs none of the tests. The sign
// in TZ follows POSIX, where the offset is what must be added to reach UTC: -2 means two hours
// ahead, so 12:00 local is 10:00 UTC.
void tst_QueryBuilderOracle::initTestCase()
{
    // A fixed local zone two hours east of UTC, so that local and UTC times differ.
    qputenv("TZ", "XST-2");
    // The runtime is one instance for the whole process, so it is emptied before the project goes
    // in.
    SimRuntime::instance().reset();
    QString error;
    // A schema entry names a system and the key of its connection. ARCH1 becomes a schema prefix,
    // ARCH2@LINK a prefix plus a database link behind the object name, and the empty key of
    // System3 leaves names unqualified.
    QVERIFY2(
        SimTestProject::builder()
            .addType("_RDBArchive", { { "schema", DYNTEXT_VAR } })
            .addDp("_RDBArchive", "_RDBArchive")
            .setValue("_RDBArchive.schema", QStringList { "1:System1:ARCH1", "2:System2:ARCH2@LINK", "3:System3:" })
            .install(&error),
        qPrintable(error));
    // The order matters: the schema value has to be installed before the archive class starts, and
    // messages are dispatched before the connection list is checked.
    SysOracleArchive::init(&m_log);
    Manager::dispatch(0);
    QVERIFY(!SysOracleArchive::getConnectionInfo(&m_log).isEmpty());
}

// Runs once after the last test and clears up the process-wide objects: the runtime is emptied and
// the settings instance is deleted through the pointer that getInstance returns.
void tst_QueryBuilderOracle::cleanupTestCase()
{
    SimRuntime::instance().reset();
    delete OracleRdbSettings::getInstance(&m_log);
}

// systemNameFilter expects a log without any warning, so messages of earlier tests must be gone.
void tst_QueryBuilderOracle::init()
{
    m_log.clear();
}

QSharedPointer<QueryBuilder> tst_QueryBuilderOracle::makeBuilder(
    const QString& configText, const QMap<QString, QStringList>& params)
{
    // Deletes the configuration of the previous call. With no text given, the new one keeps the
    // state it was constructed with.
    m_config.reset(new AlarmSourceConfiguration(&m_log));
    if (!configText.isEmpty()) {
        m_config->parse({ QStringLiteral("<root>") }, QJsonDocument::fromJson(configText.toUtf8()).object());
    }
    return QueryBuilderFactory::create(Constants::ArchiveOracle, *m_config, params);
}

// Builds a filter from a JSON rules document, or an empty one, and gives it the default range and
// the archive source mode. Systems or data points are left to the caller.
SourceAndFilter tst_QueryBuilderOracle::makeFilter(const QString& document)
{
    SourceAndFilter filter(&m_log);
    if (!document.isEmpty()) {
        QString error;
        // This assignment replaces the whole filter. Range and source mode are therefore set below
        // it; set earlier, they would be lost.
        filter = FilterRuleContainer::createFromJson(WildcardConfig(&m_log), document, error);
    }
    TimeRange range(&m_log, Qt::UTC);
    range.setType(TimeRange::Arbitrary);
    range.setStartTime(Start);
    range.setEndTime(End);
    filter.setTimeRange(range);
    filter.setSourceMode(Constants::ArchiveOracle);
    return filter;
}

// Systems are ignored as soon as a data point name is given; the two are not combined.
SourceAndFilter tst_QueryBuilderOracle::filterFor(const QStringList& systems, const QStringList& dpNames)
{
    SourceAndFilter filter = makeFilter();
    if (dpNames.isEmpty()) {
        filter.setSystems(systems);
    } else {
        filter.setDpNames(dpNames);
    }
    return filter;
}

// Pins the complete statement for one connection. System3 has an empty key, so no schema or link
// shows up, and the other tests need to look at fragments only.
void tst_QueryBuilderOracle::goldenSingleConnection()
{
    const QSharedPointer<QueryBuilder> builder = makeBuilder();
    // The filter is const and still takes setSystems, so the setter is a const member: const on a
    // filter does not keep its content from changing.
    const SourceAndFilter filter = makeFilter();
    filter.setSystems({ "System3" });
    QStringList warnings;
    QVERIFY(builder->prepareQuery(filter, QString(), warnings));
    QVERIFY(warnings.isEmpty());

    // The timestamp format, used for the binds as well as the selected columns. It goes in through
    // %1; the percent sign in 'System3:%' survives because no digit follows it.
    const QString F = QStringLiteral("YYYY.MM.DD HH24:MI:SS.FF3");
    // Read the nesting from the inside: the innermost SELECT is the part of one connection, the
    // next level gathers the parts and sorts them, and the outer one cuts the rows. Elements count
    // if their validity overlaps the range; a null valid_till is replaced by a date far ahead, so
    // elements still valid are found. Alarm times are taken from :tStart up to but not including
    // :tEnd.
    const QString expected = QStringLiteral(
        "SELECT * FROM\n(\nSELECT * FROM\n(\nSELECT * FROM\n(\n"
        "  WITH ElementIdQuery AS\n  (\n     SELECT /*+ MATERIALIZE */\n"
        "       el.sys_id as sys_id,\n       el.element_id as element_id,\n"
        "       el.element_name as element_name,\n       el.type_ as type_,\n"
        "       el.valid_since as valid_since,\n       el.valid_till as valid_till,\n"
        "       dpt.dptname as dpt_name,\n       dpt.dpt_id as dpt_id\n"
        "     FROM elements_all el\n     INNER JOIN dpt dpt\n         ON el.dpt_id = dpt.dpt_id\n"
        "         AND el.sys_id = dpt.sys_id\n"
        "     INNER JOIN systems syst\n         ON el.sys_id = syst.sys_id\n"
        "\n     WHERE\n       el.valid_since < to_timestamp(:tEnd, '%1')\n"
        "         AND NVL(el.valid_till, to_timestamp('3099.12.31 23:59:59.999', '%1')) >= to_timestamp(:tStart, "
        "'%1')\n"
        " AND ((el.element_name like 'System3:%' ESCAPE '\\'))"
        "\n  )\n  SELECT\n"
        "      to_char(ah.ts, '%1') as atime_ts\n"
        ",      TO_NUMBER(SUBSTR(TO_CHAR(ah.TS,'FF'),4)) as atime_idx\n"
        ",      el.element_name as element_name\n"
        ",      el.dpt_name as dpt_name\n"
        ",      to_char(ah.element_id, 'TM9') as atime_dpe_id\n"
        ",      ah.detail as detail\n"
        ",      el.dpt_id as dpt_id\n"
        ",      ah.ts as ts_full\n"
        ",      el.type_ as value_type\n"
        ",      to_char(ah.value_number, 'TM9') as value_number\n"
        ",      ah.value_string as value_string\n"
        ",      to_char(ah.value_timestamp, '%1') as value_timestamp\n"
        ",      ah.dest as alarm_dest\n"
        ",      ah.direction as alarm_direction\n"
        ",      to_char(ah.partner, '%1') as partner_time\n"
        ",      ah.partn_idx as partner_idx\n"
        ",      ls.setAsVarchar2(ah.abbr) as abbr\n"
        ",      ah.ack_state as ack_state\n"
        ",      to_char(ah.ack_time, '%1') as ack_time\n"
        ",      ah.prio as prio\n"
        ",      ls.setAsVarchar2(ah.text) as alarm_text\n"
        ",      ah.alert_color as alert_color\n"
        ",      ah.alert_fore_color as alert_fore_color\n"
        ",      ah.alert_font_style as alert_font_style\n"
        ",      ah.panel as panel\n"
        ",      ah.comment_ as alarm_comment"
        "\n  FROM ElementIdQuery el\n  INNER JOIN alerthistory ah\n    ON el.element_id = ah.element_id\n"
        "      AND ah.ts >= to_timestamp(:tStart, '%1')\n      AND ah.ts < to_timestamp(:tEnd, '%1')\n"
        "\n  WHERE 1 = 1\n"
        "\n)\n)\nORDER BY ts_full\n)\nWHERE rownum <= :rowLimit\nORDER BY ts_full")
                                 .arg(F);
    const QMap<QString, QVariant> binds = builder->getBindValues();
    QCOMPARE(inlineBinds(builder->getQueryText(), binds), expected);
    // Four although :tStart and :tEnd appear twice each in the text: a named bind is one entry
    // however often it is used.
    QCOMPARE(binds.size(), 4);
    // The map is sorted by name and an upper-case P comes before lower-case letters, so the
    // generated name is first and is skipped here.
    QCOMPARE(QStringList(binds.keys().mid(1)), QStringList({ ":rowLimit", ":tEnd", ":tStart" }));
    // Only the prefix is compared, because the rest of the name depends on the counter.
    QVERIFY(binds.firstKey().startsWith(":Par_element_"));
    QCOMPARE(binds.value(":rowLimit"), QVariant(50000u));
    // Zero means that nothing is left for the source to count: the SQL itself limits the rows,
    // here to 50000.
    QCOMPARE(builder->getPostFilterLimit(), 0);
}

// Fragments must occur in the SQL once the bind values are put back, absent texts must not, and
// parts is the number of connections that take part in the query.
void tst_QueryBuilderOracle::connections_data()
{
    QTest::addColumn<QStringList>("systems");
    QTest::addColumn<QStringList>("dpNames");
    QTest::addColumn<QStringList>("fragments");
    QTest::addColumn<QStringList>("absent");
    QTest::addColumn<int>("parts");

    // For a linked connection the link goes behind the table name, and for a function call between
    // its name and the parenthesis. Each part selects just the elements of its own system.
    QTest::newRow("two connections, one over a database link")
        << QStringList { "System2", "System1" } << QStringList()
        << QStringList { "FROM ARCH1.elements_all el", "INNER JOIN ARCH1.alerthistory ah",
               "ARCH1.ls.setAsVarchar2(ah.abbr) as abbr", " AND ((el.element_name like 'System1:%' ESCAPE '\\'))",
               "FROM ARCH2.elements_all@LINK el", "INNER JOIN ARCH2.dpt@LINK dpt", "INNER JOIN ARCH2.systems@LINK syst",
               "ARCH2.ls.setAsVarchar2@LINK(ah.text) as alarm_text",
               " AND ((el.element_name like 'System2:%' ESCAPE '\\'))", "\n)\n\nUNION ALL\n\nSELECT * FROM\n(\n" }
        << QStringList { "like 'System3:%'" } << 2;
    QTest::newRow("empty key leaves names unqualified")
        << QStringList { "System3" } << QStringList()
        << QStringList { "FROM elements_all el", "ls.setAsVarchar2(ah.abbr) as abbr" }
        << QStringList { "ARCH1", "ARCH2" } << 1;
    // One served system is enough. The other is left out of the SQL, while a query with no served
    // system at all fails in noServedSystemFails.
    QTest::newRow("system that no connection serves")
        << QStringList { "System1", "Elsewhere" } << QStringList()
        << QStringList { " AND ((el.element_name like 'System1:%' ESCAPE '\\'))" } << QStringList { "Elsewhere" } << 1;
    // Both data points belong to one connection, so their terms are ORed within one part, in the
    // order given. The dot before the percent sign ends the name: 'System1:pump1.%' does not match
    // an element of System1:pump10.
    QTest::newRow("data point list, one term per data point")
        << QStringList() << QStringList { "System1:pump2", "System1:pump1" }
        << QStringList { " AND ((el.element_name like 'System1:pump2.%' ESCAPE '\\') OR (el.element_name like "
                         "'System1:pump1.%' ESCAPE '\\'))" }
        << QStringList() << 1;
    // The same data point name in two systems leads to two parts, each with the term of its own
    // system.
    QTest::newRow("data points of two connections")
        << QStringList() << QStringList { "System1:pump1", "System2:pump1" }
        << QStringList { " AND ((el.element_name like 'System1:pump1.%' ESCAPE '\\'))",
               " AND ((el.element_name like 'System2:pump1.%' ESCAPE '\\'))" }
        << QStringList() << 2;
}

void tst_QueryBuilderOracle::connections()
{
    QFETCH(QStringList, systems);
    QFETCH(QStringList, dpNames);
    QFETCH(QStringList, fragments);
    QFETCH(QStringList, absent);
    QFETCH(int, parts);
    const QSharedPointer<QueryBuilder> builder = makeBuilder();
    const SourceAndFilter filter = filterFor(systems, dpNames);
    QStringList warnings;
    QVERIFY(builder->prepareQuery(filter, QString(), warnings));
    const QString text = inlineBinds(builder->getQueryText(), builder->getBindValues());
    for (const QString& fragment : fragments) {
        QVERIFY2(text.contains(fragment), qPrintable(fragment + "\n-- in --\n" + text));
    }
    for (const QString& fragment : absent) {
        QVERIFY2(!text.contains(fragment), qPrintable(fragment));
    }
    // The WITH clause opens each part and UNION ALL stands between parts, so two parts give one
    // UNION ALL and a single part gives none.
    QCOMPARE(text.count("WITH ElementIdQuery AS"), parts);
    QCOMPARE(text.count("UNION ALL"), parts - 1);
}

void tst_QueryBuilderOracle::noServedSystemFails_data()
{
    QTest::addColumn<QStringList>("systems");
    QTest::addColumn<QStringList>("dpNames");
    QTest::addColumn<QString>("error");

    // The systems are given as Nowhere, Elsewhere but reported in sorted order.
    const QString unserved
        = QStringLiteral("no archive connection serves the system(s) of the query: Elsewhere, Nowhere");
    QTest::newRow("systems without an archive connection")
        << QStringList { "Nowhere", "Elsewhere" } << QStringList() << unserved;
    // A served system in the name is not enough: System1 has a connection, yet its unknown data
    // point is reported along with the one of the unknown system.
    QTest::newRow("data points of no known system")
        << QStringList() << QStringList { "Nowhere:pump1", "System1:noSuchPump" }
        << "no system is known for the data point(s) of the query: Nowhere:pump1, System1:noSuchPump";
}

// Without a part there is no SQL: the preparation fails and says which systems or data points have no archive.
void tst_QueryBuilderOracle::noServedSystemFails()
{
    QFETCH(QStringList, systems);
    QFETCH(QStringList, dpNames);
    QFETCH(QString, error);
    const QSharedPointer<QueryBuilder> builder = makeBuilder();
    const SourceAndFilter filter = filterFor(systems, dpNames);
    QStringList warnings;
    QVERIFY(!builder->prepareQuery(filter, QString(), warnings));
    QCOMPARE(builder->getError(), error);
    // In place of SQL the text carries the reason, so a caller has to look at the result of
    // prepareQuery before using the text.
    QCOMPARE(builder->getQueryText(), QStringLiteral("INTERNAL: no query prepared: ") + error);

    // A system that one serves prepares again.
    filter.setSystems({ "System1" });
    // The earlier error must not stick to the builder. In the row with data points, setSystems
    // also has to take the place of the unknown names, or this call would fail like the first.
    QVERIFY(builder->prepareQuery(filter, QString(), warnings));
    QVERIFY(builder->getQueryText().startsWith(QStringLiteral("SELECT * FROM\n(\n")));
}

// Decides who may cut the result. A limit in the SQL is right only if the SQL applies the whole
// filter. Otherwise rows are cut before the rest of the filter has seen them: with 60000 alarms in
// the range and the matching ones among the last 10000, a limit of 50000 would return none of
// them.
void tst_QueryBuilderOracle::rowLimit_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QStringList>("systems");
    QTest::addColumn<bool>("sqlLimits");
    QTest::addColumn<QString>("error");

    const QString priority = QStringLiteral(R"({"matchCase": true, "filterRulesSets": [{"include": true, "filters": [
            {"filter": {"numbers": "10-20", "valueId": "Priority"}}]}]})");
    const QString unknown = QStringLiteral(R"({"matchCase": true, "filterRulesSets": [{"include": true, "filters": [
            {"filter": {"numbers": "10-20", "valueId": "NoSuchProperty"}}]}]})");
    QTest::newRow("complete filter: the SQL keeps the earliest rows")
        << priority << QStringList { "System1" } << true << QString();
    QTest::newRow("no filter part") << QString() << QStringList { "System1" } << true << QString();
    // NoSuchProperty cannot be expressed in the SQL, so the statement returns more rows than the
    // filter lets through.
    QTest::newRow("incomplete filter: the source counts what passes")
        << unknown << QStringList { "System1" } << false << QString();
    // The sqlLimits value has no effect in this row, as the test returns after comparing the error
    // text.
    QTest::newRow("no systems: no query")
        << priority << QStringList() << true << "INTERNAL: empty list of system names for archive query";
}

void tst_QueryBuilderOracle::rowLimit()
{
    QFETCH(QString, document);
    QFETCH(QStringList, systems);
    QFETCH(bool, sqlLimits);
    QFETCH(QString, error);
    const QSharedPointer<QueryBuilder> builder = makeBuilder();
    const SourceAndFilter filter = makeFilter(document);
    filter.setSystems(systems);
    QStringList warnings;
    QCOMPARE(builder->prepareQuery(filter, QString(), warnings), error.isEmpty());
    const QString text = builder->getQueryText();
    if (!error.isEmpty()) {
        QCOMPARE(text, "INTERNAL: no query prepared: " + error);
        return;
    }
    // Exactly one side limits: either the SQL has the :rowLimit bind and the source gets 0, or the
    // source gets 50000 and the bind is missing.
    QCOMPARE(builder->getPostFilterLimit(), sqlLimits ? 0 : 50000);
    QCOMPARE(builder->getBindValues().contains(":rowLimit"), sqlLimits);
    if (sqlLimits) {
        // Sorted inside the limit: rownum counts the rows in time order.
        QVERIFY(text.endsWith("\n)\nORDER BY ts_full\n)\nWHERE rownum <= :rowLimit\nORDER BY ts_full"));
    } else {
        // Without the limit the outermost SELECT is gone as well, and the statement ends with the
        // sort over the gathered parts.
        QVERIFY(text.endsWith("\n)\n)\nORDER BY ts_full"));
        QVERIFY(!text.contains("rownum"));
    }
}

// The bound range is widened to whole seconds: the start is cut down to its second, the end is cut
// down and one second is added. The SQL compares with less than :tEnd, so this keeps alarms within
// the last second.
void tst_QueryBuilderOracle::timeBinds_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<QString>("tStart");
    QTest::addColumn<QString>("tEnd");
    QTest::addColumn<QStringList>("warnings");

    const QDate monday(2020, 3, 2);
    // 10:00:00.250 becomes 10:00:00.000, and 10:30:00.999 becomes 10:30:00 plus one second,
    // 10:30:01.000.
    QTest::newRow("milliseconds: whole second below the start, the next one after the end")
        << QDateTime(monday, QTime(10, 0, 0, 250), Qt::UTC) << QDateTime(monday, QTime(10, 30, 0, 999), Qt::UTC)
        << "2020.03.02 10:00:00.000"
        << "2020.03.02 10:30:01.000" << QStringList();
    // Bound as it is, 10:30:00.000 would shut out an alarm at that very time.
    QTest::newRow("an end on a whole second binds one second later")
        << QDateTime(monday, QTime(10, 0), Qt::UTC) << QDateTime(monday, QTime(10, 30), Qt::UTC)
        << "2020.03.02 10:00:00.000"
        << "2020.03.02 10:30:01.000" << QStringList();
    QTest::newRow("local time is bound as UTC")
        << QDateTime(monday, QTime(12, 0), Qt::LocalTime) << QDateTime(monday, QTime(13, 0), Qt::LocalTime)
        << "2020.03.02 10:00:00.000"
        << "2020.03.02 11:00:01.000" << QStringList();
    // From 2 March to 10 March are 8 days, which adds a warning but does not stop the query;
    // together with the next row this sets the boundary between 7 and 8.
    QTest::newRow("eight calendar days warn")
        << QDateTime(monday, QTime(10, 0), Qt::UTC) << QDateTime(monday.addDays(8), QTime(10, 0), Qt::UTC)
        << "2020.03.02 10:00:00.000"
        << "2020.03.10 10:00:01.000" << QStringList { "time range for query is very long: 8 days" };
    QTest::newRow("seven days do not") << QDateTime(monday, QTime(10, 0), Qt::UTC)
                                       << QDateTime(monday.addDays(7), QTime(10, 0), Qt::UTC)
                                       << "2020.03.02 10:00:00.000"
                                       << "2020.03.09 10:00:01.000" << QStringList();
}

void tst_QueryBuilderOracle::timeBinds()
{
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(QString, tStart);
    QFETCH(QString, tEnd);
    QFETCH(QStringList, warnings);
    const QSharedPointer<QueryBuilder> builder = makeBuilder();
    const SourceAndFilter filter = makeFilter();
    // The range takes the time specification of the row, so local times go in as local and the
    // conversion to UTC is left to the code under test.
    TimeRange range(&m_log, start.timeSpec());
    range.setType(TimeRange::Arbitrary);
    range.setStartTime(start);
    range.setEndTime(end);
    filter.setTimeRange(range);
    filter.setSystems({ "System1" });
    QStringList actualWarnings;
    QVERIFY(builder->prepareQuery(filter, QString(), actualWarnings));
    // Times are bound as text, in the layout that to_timestamp expects in the statement, with
    // three digits of milliseconds.
    QCOMPARE(builder->getBindValues().value(":tStart"), QVariant(tStart));
    QCOMPARE(builder->getBindValues().value(":tEnd"), QVariant(tEnd));
    QCOMPARE(actualWarnings, warnings);
}

// Combines a configured condition with a filter whose priorities it excludes: 1 to 5 against above
// 10 and below 90. ANDed, no alarm meets both; ORed, alarms of both ranges would come back.
void tst_QueryBuilderOracle::configuredAlarmCondition()
{
    // The delimiter json is needed because the text contains a parenthesis followed by a double
    // quote, which would end a plain raw string.
    const QString config = R"json({"queryFilter": {"oracleWhereAlerts": "(ah.prio > %1 AND ah.prio < %2)"}})json";
    const QMap<QString, QStringList> params { { AlarmSourceConfiguration::oracleWhereAlerts(), { "10", "90" } } };
    const QSharedPointer<QueryBuilder> builder = makeBuilder(config, params);
    const SourceAndFilter filter = makeFilter(QStringLiteral(R"({"matchCase": true, "filterRulesSets": [
        {"include": true, "filters": [{"filter": {"numbers": "1-5", "valueId": "Priority"}}]}]})"));
    filter.setSystems({ "System1" });
    QStringList warnings;
    QVERIFY(builder->prepareQuery(filter, QString(), warnings));

    // The condition as the criteria builder fills it restricts every alarm: ANDed once, not ORed with the filter.
    OracleCriteriaBuilder criteria(*m_config, {});
    // An empty filter is passed, so the include criteria hold nothing but the configured
    // condition.
    QVERIFY(criteria.buildFilterRules(SourceAndFilter(&m_log), params, warnings));
    // Both texts get their values put back before they are compared, since the two builders use
    // different generated bind names.
    const QString condition = inlineBinds(criteria.getIncludeCriteria().value(0), criteria.getBindParams());
    // value(0) gives an empty string if there are no criteria; this check makes that visible
    // before the condition is searched for.
    QVERIFY(!condition.isEmpty());
    const QString text = inlineBinds(builder->getQueryText(), builder->getBindValues());
    // The filter stands in its own parentheses, closed before the condition is added, so an OR
    // inside the filter cannot bypass the condition.
    QVERIFY2(text.contains("\n  WHERE 1 = 1\nAND \n(\n") && text.contains("\n)\n AND (" + condition + ")\n)"),
        qPrintable(text));
    QCOMPARE(text.count(condition), 1);
}

// A filter on the system name compares with the name that the element part selects beside each element; the column
// is selected once however many filters use it, and the names are bound.
void tst_QueryBuilderOracle::systemNameFilter()
{
    const QSharedPointer<QueryBuilder> builder = makeBuilder();
    // The two filters of the first set must both hold; the second set excludes. Its value contains
    // a quote and a comment sign to show that the text is bound and never becomes part of the SQL.
    const char* const document = R"({"matchCase": true, "filterRulesSets": [
        {"include": true, "filters": [{"filter": {"valueId": "SystemName", "pattern": "Sys*"}},
                                      {"filter": {"valueId": "SystemName", "singleValue": {"QString": "System1"}}}]},
        {"include": false, "filters": [{"filter": {"valueId": "SystemName", "singleValue": {"QString": "x' OR 1=1 --"}}}]}]})";
    const SourceAndFilter filter = makeFilter(QString::fromUtf8(document));
    filter.setSystems({ "System1", "System3" });
    QStringList warnings;
    QVERIFY(builder->prepareQuery(filter, QString(), warnings));
    // An empty log shows that no filter was reported as impossible to express.
    QVERIFY(m_log.textsOfSeverity(MsgLoggerEnums::Warning).isEmpty());

    const QString raw = builder->getQueryText();
    // The statement's own WHERE 1 = 1 is written with blanks, so a match of 1=1 could come only
    // from the filter value.
    QVERIFY2(!raw.contains("System1'") && !raw.contains("1=1"), qPrintable(raw));
    const QString text = inlineBinds(raw, builder->getBindValues());
    // Two systems on two connections give two parts. The first count fixes the place of the
    // column, at the end of the select list; the second fixes its total, so three filters do not
    // add it three times.
    QCOMPARE(text.count("dpt.dpt_id as dpt_id\n,syst.sys_name AS sys_name     FROM "), 2);
    QCOMPARE(text.count("syst.sys_name AS sys_name"), 2); // once in each connection's part
    // Looks at the first part only: from its WHERE up to the first pair of closing parentheses,
    // which is why the expected text ends with some still open.
    const QString where = text.mid(text.indexOf("\n  WHERE 1 = 1\n"));
    // The pattern Sys* has become LIKE 'Sys%', while a single value is compared with an equals
    // sign. The quote inside the last literal is merely how inlineBinds shows the bound value.
    QCOMPARE(where.left(where.indexOf("\n)\n)")),
        QStringLiteral("\n  WHERE 1 = 1\nAND\n(\n(\n(((el.sys_name  LIKE 'Sys%')) AND (el.sys_name = 'System1'))"
                       "\n)\nAND\n(\nNOT\n(\n((el.sys_name = 'x' OR 1=1 --'))"));
    QCOMPARE(builder->getPostFilterLimit(), 0);
}

// The schema goes in front of the archive package call and the link between function name and
// parenthesis.
void tst_QueryBuilderOracle::qualifyFunctions_data()
{
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no schema: unchanged") << ""
                                          << ""
                                          << "ls.setAsVarchar2(ah.text)"
                                          << "ls.setAsVarchar2(ah.text)";
    QTest::newRow("schema") << "S"
                            << ""
                            << "ls.setAsVarchar2(ah.text)"
                            << "S.ls.setAsVarchar2(ah.text)";
    QTest::newRow("schema and link") << "S"
                                     << "L"
                                     << "ls.setAsVarchar2(ah.text)"
                                     << "S.ls.setAsVarchar2@L(ah.text)";
    // The name is found in any case and keeps its spelling. Each call gets one prefix; a second
    // pass over the same text would give S.S.ls.
    QTest::newRow("two calls, any case, each once") << "S"
                                                    << ""
                                                    << "ls.setAsVarchar2(a) = LS.SETASVARCHAR2(b)"
                                                    << "S.ls.setAsVarchar2(a) = S.LS.SETASVARCHAR2(b)";
    // Blanks between name and parenthesis are dropped, those inside the parentheses stay.
    QTest::newRow("blanks before the parenthesis") << "S"
                                                   << ""
                                                   << "ls.setAsVarchar2 ( ah.text )"
                                                   << "S.ls.setAsVarchar2( ah.text )";
    // Functions outside the archive package must not be touched, or Oracle would look for them in
    // the archive schema.
    QTest::newRow("other functions stay") << "S"
                                          << ""
                                          << "to_char(ah.ts)"
                                          << "to_char(ah.ts)";
}

void tst_QueryBuilderOracle::qualifyFunctions()
{
    QFETCH(QString, schema);
    QFETCH(QString, link);
    QFETCH(QString, expression);
    QFETCH(QString, expected);
    QCOMPARE(QueryBuilderOracle::qualifyFunctions(schema, link, expression), expected);
}

// The indexes are zero-based positions in the select list that goldenSingleConnection pins:
// atime_ts is 0, dpt_id 6, value_type 8 and value_timestamp 11. Moving a column there means
// changing these too.
void tst_QueryBuilderOracle::columnsAndClone()
{
    QCOMPARE(QueryBuilderOracle::idxTimeStamp(), 0);
    QCOMPARE(QueryBuilderOracle::idxDptId(), 6);
    QCOMPARE(QueryBuilderOracle::idxValueType(), 8);
    QCOMPARE(QueryBuilderOracle::idxValueTime(), 11);
    QCOMPARE(QueryBuilderOracle::idxSpecMax(), 11);

    const QSharedPointer<QueryBuilder> builder = makeBuilder();
    const SourceAndFilter filter = makeFilter();
    filter.setSystems({ "System1" });
    QStringList warnings;
    QVERIFY(builder->prepareQuery(filter, QString(), warnings));
    // Unlike the online builder, this one has no query properties even after a preparation.
    QVERIFY(builder->getQueryProps().isEmpty());
    // The clone keeps the source mode but not the prepared query, so it has to be prepared itself
    // before its text is used.
    const QScopedPointer<QueryBuilder> copy(builder->clone());
    QVERIFY(copy->getQueryText().startsWith("INTERNAL: no query prepared: "));
    QCOMPARE(copy->getSourceMode(), Constants::ArchiveOracle);
}

// Gives the test a program of its own, so the changed time zone and the simulated runtime stay
// within this process.
QTEST_GUILESS_MAIN(tst_QueryBuilderOracle)
#include "tst_QueryBuilderOracle.moc"
