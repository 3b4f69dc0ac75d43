/*
 * Checks the alert query that a value-archive builder writes by comparing the text after the
 * SELECT head with one expected string per data row. The data-driven tests parse a source
 * configuration from JSON, get a builder from the factory, parse a filter, give it a fixed time
 * range and then call prepareQuery. Text, limit and counts are read after that call; the last test
 * asks for the text without it. The tests share one log, which is cleared before each row.
 */
#include "AlarmProp.h"
#include "AlarmSourceConfiguration.h"
#include "FilterRuleContainer.h"
#include "QueryBuilder.h"
#include "QueryBuilderFactory.h"
#include "SourceAndFilter.h"
#include "TestLog.h"
#include "WildcardConfig.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <ctime>

namespace {

// Every alert attribute the value archive holds, in catalogue order.
QString head()
{
    // Properties hidden for this archive or without an attribute name are skipped. Because the
    // separator carries the quotes, each name is quoted on its own: a and b give SELECT ALERT 'a',
    // 'b' and a closing space, so an expected tail can start directly with FROM.
    QStringList attributes;
    for (const AlarmProp& prop : AlarmProp::getAll()) {
        if (!prop.isHideForValarch() && !prop.getAttrName().isEmpty()) {
            attributes.append(prop.getAttrName());
        }
    }
    return QStringLiteral("SELECT ALERT '") + attributes.join(QStringLiteral("', '")) + QStringLiteral("' ");
}

// The single quotes are part of the attribute as it stands in a criterion, so an expected text can
// append a comparison such as < 5 directly.
const QString prior = QStringLiteral("'_alert_hdl.._prior'");

} // namespace

// The value-archive alert query: FROM and WHERE templates, data points, converted criteria, time range and limit.
class tst_QueryBuilderValarch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void queryText_data();
    void queryText();
    void limitFollowsTheCriteria_data();
    void limitFollowsTheCriteria();
    void textBeforeAnyPreparation();

private:
    SourceAndFilter parseFilter(const QString& rules);

    TestLog m_log;
};

void tst_QueryBuilderValarch::initTestCase()
{
    // A zone an hour east of UTC in winter, so that converting a UTC range shows.
    qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    // Setting the variable alone need not reach the C library; tzset makes it read the zone again.
    // Without the fixed zone the 09:00 expected by the UTC row would depend on the machine.
    tzset();
}

void tst_QueryBuilderValarch::init()
{
    // Qt Test calls this before every data row. The refused rows compare the complete list of
    // logged warnings, so an entry left by an earlier row would fail them.
    m_log.clear();
}

// Puts the given rule sets into the array of a filter object and parses it. An empty text gives an
// empty array, hence a filter without rule sets; several sets are passed as one text with commas
// between them.
SourceAndFilter tst_QueryBuilderValarch::parseFilter(const QString& rules)
{
    QString error;
    const SourceAndFilter filter = FilterRuleContainer::createFromJson(
        WildcardConfig(&m_log), QStringLiteral(R"({"matchCase": true, "filterRulesSets": [%1]})").arg(rules), error);
    // QVERIFY2 leaves its function with a plain return, which a function that returns a value
    // cannot contain. The lambda takes that return, so a parse error is recorded as a failure
    // while this function still returns its filter.
    [&] { QVERIFY2(error.isEmpty() && !filter.isNull(), qPrintable(error)); }();
    return filter;
}

void tst_QueryBuilderValarch::queryText_data()
{
    QTest::addColumn<QString>("templates"); // the "queryFilter" object of the source configuration
    // Values for the placeholders of the "onlineWhere" template, the first one for %1.
    QTest::addColumn<QStringList>("whereParams");
    QTest::addColumn<QString>("rules"); // the rule sets of the filter
    QTest::addColumn<QStringList>("dpNames");
    QTest::addColumn<QString>("system");
    QTest::addColumn<bool>("utc"); // the range is kept in UTC
    QTest::addColumn<QString>("tail"); // the text after the head; empty when the query is refused
    // The reason expected from a refused query; it is compared only when the tail is empty.
    QTest::addColumn<QString>("warning");

    const QStringList none;
    // Each range starts with the space that parts it from the text before it. The end time has 500
    // ms so that a loss of milliseconds would show.
    const QString localRange
        = QStringLiteral(" TIMERANGE(\"2024.01.10 08:00:00.000\", \"2024.01.11 08:00:00.500\", 1, 0)  ORDER BY 0");
    const QString utcRange // the same instants written in local time (UTC+1)
        = QStringLiteral(" TIMERANGE(\"2024.01.10 09:00:00.000\", \"2024.01.11 09:00:00.500\", 1, 0)  ORDER BY 0");
    const QString priorBelow5
        = QStringLiteral(R"({"include": true, "filters": [{"filter": {"valueId": "Priority", "numbers": "<5"}}]})");

    // A filter that the query expresses in full may be limited in the query itself. The
    // configuration names no limit here, and the text ends with FIRST 1000.
    QTest::newRow("complete filter: FIRST")
        << "{}" << none << priorBelow5 << none << "System1" << false
        << "FROM '*'  REMOTE 'System1' WHERE  ((((" + prior + " < 5))))" + localRange + " FIRST 1000"
        << "";
    // Without criteria the WHERE keyword disappears too, yet nothing is left to filter afterwards,
    // so the limit stays.
    QTest::newRow("no rule set: complete, FIRST")
        << "{}" << none << "" << none << "System1" << false << "FROM '*'  REMOTE 'System1'" + localRange + " FIRST 1000"
        << "";
    // The range 08:00 UTC on a January day must appear as 09:00, since the query carries local
    // time.
    QTest::newRow("UTC range written in local time")
        << "{}" << none << "" << none << "System1" << true << "FROM '*'  REMOTE 'System1'" + utcRange + " FIRST 1000"
        << "";
    QTest::newRow("ALL is a name like any other")
        << "{}" << none << "" << none << "ALL" << false << "FROM '*'  REMOTE 'ALL'" + localRange + " FIRST 1000"
        << "";
    // An empty system name drops the whole REMOTE part instead of writing an empty pair of quotes.
    QTest::newRow("no system") << "{}" << none << "" << none << "" << false << "FROM '*' " + localRange + " FIRST 1000"
                               << "";
    // The exclude set adds no criterion to the query, so alarms still have to be dropped from its
    // result. FIRST would count those alarms as well and could leave too few.
    QTest::newRow("exclude set: no FIRST")
        << "{}" << none
        << QStringLiteral(R"({"include": false, "filters": [{"filter": {"valueId": "Priority", "numbers": "<5"}}]})")
        << none << "System1" << false << "FROM '*'  REMOTE 'System1'" + localRange << "";
    // Only <5 reaches the query; !3 has to be applied to the result. An alarm of priority 3 is
    // therefore still returned, and a limit in the query would count it.
    QTest::newRow("widened filter: delayed, no FIRST")
        << "{}" << none
        << QStringLiteral(R"({"include": true, "filters": [{"filter": {"valueId": "Priority", "numbers": "<5, !3"}}]})")
        << none << "System1" << false << "FROM '*'  REMOTE 'System1' WHERE  ((((" + prior + " < 5))))" + localRange
        << "";
    // The sets are alternatives, so they are joined with OR inside one common pair of brackets.
    // The value A B is written as a quoted literal, which keeps its space.
    QTest::newRow("two include sets OR-ed") << "{}" << none
                                            << priorBelow5
            + QStringLiteral(
                R"(, {"include": true, "filters": [{"filter": {"valueId": "SystemName", "singleValue": {"QString": "A B"}}}]})")
                                            << none << "System1" << false
                                            << "FROM '*'  REMOTE 'System1' WHERE  ((((" + prior
            + " < 5))) OR ((_SYS = \"A B\")))" + localRange + " FIRST 1000"
                                            << "";
    // The bare %1 receives its text with double quotes added. The three conditions keep their own
    // brackets, so that an OR inside one of them could not reach across the AND.
    QTest::newRow("template, data points and criteria joined with AND")
        << R"({"onlineWhere": "'_alert_hdl.._text' LIKE %1"})" << QStringList { "*pump*" } << priorBelow5
        << QStringList { "pump1", "pump2" } << "System1" << false
        << "FROM '*'  REMOTE 'System1' WHERE ('_alert_hdl.._text' LIKE \"*pump*\") AND  (_DP IN (\"pump1\",\"pump2\")) "
           " AND  (((("
            + prior + " < 5))))" + localRange + " FIRST 1000"
        << "";
    // A placeholder that already stands in quotes gets no second pair, and the number 10 gets
    // none. Filling one placeholder after the other would turn the inserted %2 into 10 and search
    // for the wrong text.
    QTest::newRow("parameter holding %1 is not filled again")
        << R"({"onlineWhere": "'_alert_hdl.._text' LIKE \"%1\" AND '_alert_hdl.._prior' > %2"})"
        << QStringList { "%2", "10" } << "" << none << "" << false
        << "FROM '*'  WHERE ('_alert_hdl.._text' LIKE \"%2\" AND '_alert_hdl.._prior' > 10)" + localRange
            + " FIRST 1000"
        << "";
    // Template values end up inside double-quoted literals. A double quote in the value would
    // close the literal and turn the rest into query text, so prepareQuery refuses it.
    QTest::newRow("parameter holding a double quote")
        << R"({"onlineWhere": "'_alert_hdl.._text' LIKE %1"})" << QStringList { "x\" OR _DP LIKE \"*" } << "" << none
        << "System1" << false << ""
        << "the query filter value x\" OR _DP LIKE \"* holds a double quote";
    // The system name stands in single quotes after REMOTE, so here the single quote is the
    // character that must be refused.
    QTest::newRow("system name holding a quote") << "{}" << none << "" << none << "Sys' REMOTE ALL '" << false << ""
                                                 << "the system name Sys' REMOTE ALL ' holds a single quote";
    QTest::newRow("data point name holding a double quote")
        << "{}" << none << "" << QStringList { "A\") OR (_DP LIKE \"*" } << "System1" << false << ""
        << "the data point name A\") OR (_DP LIKE \"* holds a double quote";
    // The query travels as a zero-terminated text: a NUL would cut it, inside a literal. Messages show it as \0.
    const QString nul(QChar(0));
    QTest::newRow("parameter holding a NUL")
        << R"({"onlineWhere": "'_alert_hdl.._text' LIKE %1"})" << QStringList { "x" + nul + "y" } << "" << none
        << "System1" << false << ""
        << "the query filter value x\\0y holds a NUL character";
    QTest::newRow("system name holding a NUL") << "{}" << none << "" << none << "Sys" + nul + "A" << false << ""
                                               << "the system name Sys\\0A holds a NUL character";
    QTest::newRow("data point name holding a NUL")
        << "{}" << none << "" << QStringList { "pump" + nul + "x" } << "System1" << false << ""
        << "the data point name pump\\0x holds a NUL character";
}

// Runs one row from configuration to text. The row's tail decides which branch is expected: a
// filled one demands success and an exact text, an empty one demands refusal with its reason.
void tst_QueryBuilderValarch::queryText()
{
    QFETCH(QString, templates);
    QFETCH(QStringList, whereParams);
    QFETCH(QString, rules);
    QFETCH(QStringList, dpNames);
    QFETCH(QString, system);
    QFETCH(bool, utc);
    QFETCH(QString, tail);
    QFETCH(QString, warning);

    AlarmSourceConfiguration configuration(&m_log);
    QVERIFY(configuration.parse({ QStringLiteral("<root>") },
        QJsonDocument::fromJson(QStringLiteral(R"({"queryFilter": %1})").arg(templates).toUtf8()).object()));
    // The parameters are passed under the key of the template they belong to; rows without a
    // template pass an empty list.
    const QSharedPointer<QueryBuilder> builder
        = QueryBuilderFactory::create(Constants::ArchiveValarch, configuration, { { "onlineWhere", whereParams } });
    SourceAndFilter filter = parseFilter(rules);
    // The same clock digits are used for both specs, so the UTC and local rows differ only by the
    // conversion the builder makes.
    const Qt::TimeSpec spec = utc ? Qt::UTC : Qt::LocalTime;
    filter.getTimeRange().setType(TimeRange::Arbitrary);
    filter.getTimeRange().setTimeSpec(spec);
    filter.getTimeRange().setStartTime(QDateTime(QDate(2024, 1, 10), QTime(8, 0), spec));
    filter.getTimeRange().setEndTime(QDateTime(QDate(2024, 1, 11), QTime(8, 0, 0, 500), spec));
    if (!dpNames.isEmpty()) {
        filter.setDpNames(dpNames);
    }

    // The entry already present shows that prepareQuery adds to the caller's list and does not
    // clear it.
    QStringList warnings { QStringLiteral("earlier") };
    const bool prepared = builder->prepareQuery(filter, system, warnings);
    QCOMPARE(prepared, !tail.isEmpty());
    if (prepared) {
        const QString text = builder->getQueryText();
        // The head is checked apart because its attributes come from the catalogue; cutting it off
        // leaves exactly the part each row spells out.
        QVERIFY(text.startsWith(head()));
        QCOMPARE(text.mid(head().size()), tail);
        QCOMPARE(warnings, QStringList { "earlier" });
    } else {
        // The caller gets the bare reason, while the log entry also names the system. The arg call
        // with two values fills both places in one pass, so a percent sign in the name is not
        // filled again.
        QCOMPARE(warnings, (QStringList { "earlier", warning }));
        QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Warning),
            QStringList { QStringLiteral("no alert query for system %1: %2").arg(system, warning) });
    }
}

// The source keeps at most "maxValarchValues" alarms only when the query is not limited itself.
void tst_QueryBuilderValarch::limitFollowsTheCriteria_data()
{
    QTest::addColumn<QString>("rules");
    // The limit the source must apply after filtering; 0 means that the query has its own.
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("converted");
    QTest::addColumn<bool>("delayed");

    QTest::newRow("complete")
        << R"({"include": true, "filters": [{"filter": {"valueId": "Priority", "numbers": "<5"}}]})" << 0 << 1 << false;
    // The date criterion is not converted, so one of the two filters counts as converted and the
    // limit of 250 moves from the query to the source.
    QTest::newRow("not handled")
        << R"({"include": true, "filters": [{"filter": {"valueId": "Priority", "numbers": "<5"}},
        {"filter": {"valueId": "AlarmTime", "date": {"method": "before", "date1": "2024.03.01 00:00:00.000"}}}]})"
        << 250 << 1 << false;
    // The widened filter counts as converted although its result is too large, which is why it is
    // the row that asks for delayed filtering.
    QTest::newRow("widened")
        << R"({"include": true, "filters": [{"filter": {"valueId": "Priority", "numbers": "<5, !3"}}]})" << 250 << 1
        << true;
    QTest::newRow("exclude set")
        << R"({"include": false, "filters": [{"filter": {"valueId": "Priority", "numbers": "<5"}}]})" << 250 << 0
        << false;
}

void tst_QueryBuilderValarch::limitFollowsTheCriteria()
{
    QFETCH(QString, rules);
    QFETCH(int, limit);
    QFETCH(int, converted);
    QFETCH(bool, delayed);

    AlarmSourceConfiguration configuration(&m_log);
    QVERIFY(configuration.parse(
        { QStringLiteral("<root>") }, QJsonDocument::fromJson(R"({"maxValarchValues": 250})").object()));
    const QSharedPointer<QueryBuilder> builder
        = QueryBuilderFactory::create(Constants::ArchiveValarch, configuration, {});
    SourceAndFilter filter = parseFilter(rules);
    filter.getTimeRange().setType(TimeRange::Arbitrary);
    filter.getTimeRange().setStartTime(QDateTime(QDate(2024, 1, 10), QTime(8, 0)));
    filter.getTimeRange().setEndTime(QDateTime(QDate(2024, 1, 11), QTime(8, 0)));
    QStringList warnings;
    QVERIFY(builder->prepareQuery(filter, QStringLiteral("System1"), warnings));
    QCOMPARE(builder->getPostFilterLimit(), limit);
    QCOMPARE(builder->getConvertedFilterCount(), converted);
    QCOMPARE(builder->isRequireDelayedPostFiltering(), delayed);
    // The configured 250 must appear in exactly one place: as FIRST 250 in the query when the
    // post-filter limit is 0, otherwise as that limit.
    QCOMPARE(builder->getQueryText().endsWith(QStringLiteral(" FIRST 250")), limit == 0);
}

void tst_QueryBuilderValarch::textBeforeAnyPreparation()
{
    const AlarmSourceConfiguration configuration(&m_log);
    const QSharedPointer<QueryBuilder> builder
        = QueryBuilderFactory::create(Constants::ArchiveValarch, configuration, {});
    // Asking too early gives an empty text and a critical log entry instead of a half-built query.
    QCOMPARE(builder->getQueryText(), QString());
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Critical), QStringList { "INTERNAL: no query prepared: " });
    QVERIFY(builder->getQueryProps().isEmpty());
}

// Runs the tests without a GUI application. The moc include after it is needed because a class
// with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(tst_QueryBuilderValarch)
#include "tst_QueryBuilderValarch.moc"
