/*
 * Checks how value filters and extra columns become Oracle SQL, without a database: the produced
 * texts, bind values and source tables are compared as strings. A test builds criteria data with
 * two fixed columns, puts a converter on top and feeds it filters read from JSON. The converter
 * gathers criteria, binds and joined tables as it goes, so the getters are meaningful only after
 * the processing call, and a fresh converter is used wherever a test needs an empty start. The
 * result code tells whether the SQL is enough, needs filtering afterwards or was not produced.
 */
#include "AlarmSourceConfiguration.h"
#include "ConverterTest.h"
#include "OracleValueFilterBRISOL.h"
#include "TestJson.h"
#include "TestLog.h"
#include "ValueFilterFixed.h"
#include "WildcardConfig.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Criteria data whose fixed columns give the element name and the data point type name.
class QueryData : public OracleCriteriaData
{
public:
    // The two select expressions, el.element_name and dpt.type_name, are the ones that come back
    // in the expected criteria below, so changing them here changes those texts too.
    explicit QueryData(const AlarmSourceConfiguration& config)
        : OracleCriteriaData(config,
            { converterOracle::QueryItem(QStringLiteral("el.element_name"), QString(), QStringLiteral("ELEMENT"),
                  QStringLiteral("elementName"), nullptr, false),
                converterOracle::QueryItem(QStringLiteral("dpt.type_name"), QString(), QStringLiteral("DPT"),
                    QStringLiteral("dpTypeName"), nullptr, false) })
    {
    }
};

// The converter with its dispatch opened for the test.
class Converter : public OracleValueFilterBRISOL
{
public:
    using OracleValueFilterBRISOL::OracleValueFilterBRISOL;
    using OracleValueFilterBRISOL::processValueFilter;
};

// Parameter names read ":P" (their numbers count for the whole process).
QStringList withoutNumbers(QStringList texts)
{
    // The digits are matched greedily, so ":Par_pattern_12" becomes ":P" and not ":P2". The list
    // is taken by value, which leaves the caller's texts untouched.
    static const QRegularExpression name(QStringLiteral(":Par_pattern_\\d+"));
    for (QString& text : texts) {
        text.replace(name, QStringLiteral(":P"));
    }
    return texts;
}

// The map is ordered by parameter name as text, where "Par_pattern_10" comes before
// "Par_pattern_9". The order of the values would therefore depend on how many parameters earlier
// tests used up; sorting removes that.
QStringList sortedValues(const QMap<QString, QVariant>& binds)
{
    QStringList values;
    for (const QVariant& value : binds) {
        values << value.toString();
    }
    values.sort();
    return values;
}

QStringList sourceTables(const QVector<OracleCriteriaData::ExtraSource>& sources)
{
    QStringList tables;
    for (const auto& source : sources) {
        tables << source.m_table + QLatin1Char(' ') + source.m_alias;
    }
    return tables;
}

} // namespace

class tst_OracleValueFilterBRISOL : public ConverterTest
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and every data row, so log entries of one row
    // cannot reach the next.
    void init() { m_log.clear(); }
    void queryItems();
    void commentTableJoinedOnce();
    void convert_data();
    void convert();
};

void tst_OracleValueFilterBRISOL::queryItems()
{
    QueryData data(m_config);
    Converter converter(&data);
    QString error;
    QVERIFY(converter.buildQueryItems(error));
    QCOMPARE(error, QString());
    QStringList items;
    // The deferred flag is printed as 0 or 1 in the last place of the text.
    for (const auto& item : converter.getAlarmQueryItems()) {
        items << QStringLiteral("%1|%2|%3|%4|%5")
                     .arg(item.selectExpression, item.filterExpression, item.alias, item.propertyId)
                     .arg(item.deferred);
        QVERIFY(item.conversion != nullptr);
    }
    // The application column selects the constant 0 and is marked deferred: it is a placeholder
    // that needs no table. The alias and comment columns are read from joined tables, which is why
    // exactly two sources are expected next.
    QCOMPARE(items,
        QStringList({ "0|0|brisolDummyForDpName|application|1",
            "brisolDpeAlias.alias|brisolDpeAlias.alias|dpeAliasForBrisol|dpeAliasForBrisol|0",
            "brisolDpeComment.comment_|brisolDpeComment.comment_|dpeCommentForBrisol|dpeCommentForBrisol|0" }));
    const auto sources = converter.getAlarmExtraSources();
    QCOMPARE(sourceTables(sources), QStringList({ "aliases_all brisolDpeAlias", "comments_all brisolDpeComment" }));
    // The comment has to be the one valid at the time of the alarm. A comment still in force has
    // no end time, and BETWEEN with NULL is never true, so NVL puts a date far in the future in
    // its place. Index 1 is in range because a failed comparison above ends the function.
    QCOMPARE(sources.at(1).m_joinCondition,
        QStringLiteral("ah.element_id = brisolDpeComment.element_id and ah.ts between brisolDpeComment.valid_since "
                       "and NVL(brisolDpeComment.valid_till, to_timestamp('3099.12.31 23:59:59.999', "
                       "'YYYY.MM.DD HH24:MI:SS.FF3'))"));
}

// The comment table can be requested by the query items and by filters. A second join under the
// same alias would make the SQL invalid, so repeated requests have to leave a single entry.
void tst_OracleValueFilterBRISOL::commentTableJoinedOnce()
{
    QueryData data(m_config);
    Converter converter(&data);
    QString error;
    QVERIFY(converter.buildQueryItems(error));
    QStringList warnings;
    const auto filter = read(R"({"pattern": "D1", "valueId": "domain", "matchCase": true})");
    QCOMPARE(converter.processValueFilter(filter, true, warnings), QueryCriteriaData::Converted);
    QCOMPARE(converter.processValueFilter(filter, true, warnings), QueryCriteriaData::Converted);
    QCOMPARE(sourceTables(converter.getAlarmExtraSources()),
        QStringList({ "aliases_all brisolDpeAlias", "comments_all brisolDpeComment" }));

    // Without the query items only the filter asks for tables, so the alias table is missing here.
    // It also shows that the sources belong to the converter and not to the criteria data, which
    // both converters share.
    Converter second(&data);
    QCOMPARE(second.processValueFilter(filter, true, warnings), QueryCriteriaData::Converted);
    QCOMPARE(second.processValueFilter(filter, true, warnings), QueryCriteriaData::Converted);
    QCOMPARE(sourceTables(second.getAlarmExtraSources()), QStringList({ "comments_all brisolDpeComment" }));
}

void tst_OracleValueFilterBRISOL::convert_data()
{
    QTest::addColumn<QString>("definition");
    QTest::addColumn<bool>("include");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("criteria");
    QTest::addColumn<QStringList>("binds"); // values, sorted
    QTest::addColumn<QStringList>("warnings");

    const QStringList none;
    // Alarms of these two data point types get special treatment in the alarm type and master
    // rows, where this condition appears both plain and negated.
    const QString types = QStringLiteral("dpt.type_name IN ('OVD_AnalogAlarm', 'OVD_DigitalAlarm')");

    // Two patterns times the two name prefixes br and vy make four clauses. The wildcards * and ?
    // turn into % and _, and the pattern is placed in the application part of the name: "B?" with
    // br gives "%:br-%-B_-%-%".
    QTest::newRow("two application patterns: four clauses, four binds")
        << R"({"pattern": "A*; B?", "valueId": "application", "matchCase": true})" << true
        << int(QueryCriteriaData::Converted)
        << QStringList { "((el.element_name  LIKE :P) OR (el.element_name  LIKE :P) OR (el.element_name  LIKE :P) "
                         "OR (el.element_name  LIKE :P))" }
        << QStringList { "%:br-%-A%-%-%", "%:br-%-B_-%-%", "%:vy-%-A%-%-%", "%:vy-%-B_-%-%" } << none;
    // Without matchCase the comparison uses BINARY_CI and a warning is given. The underscore is an
    // ordinary character in the filter but a wildcard in LIKE, so it is escaped and the ESCAPE
    // clause added; the rows with no such character have no ESCAPE.
    QTest::newRow("case-insensitive device type with escape")
        << R"({"pattern": "Ana_In", "valueId": "deviceType"})" << true << int(QueryCriteriaData::Converted)
        << QStringList { "((el.element_name COLLATE BINARY_CI LIKE :P ESCAPE '\\') OR "
                         "(el.element_name COLLATE BINARY_CI LIKE :P ESCAPE '\\'))" }
        << QStringList { "%:br-%-%-Ana\\_In-%", "%:vy-%-%-Ana\\_In-%" }
        << QStringList { "case-insensitive string pattern for filter on deviceType" };
    // LIKE has no character classes. Writing only the A1 part would lose alarms that match A[12],
    // so the whole filter is left out, with no binds remaining from the first pattern.
    QTest::newRow("character class anywhere skips the filter")
        << R"({"pattern": "A1; A[12]", "valueId": "application", "matchCase": true})" << true
        << int(QueryCriteriaData::Skipped) << none << none << none;
    // The comment is split by ~ into six fields, and the pattern takes the place of the second.
    // The leading wildcard is allowed but reported.
    QTest::newRow("nature in the second comment field")
        << R"({"pattern": "*pump", "valueId": "nature", "matchCase": true})" << true
        << int(QueryCriteriaData::Converted) << QStringList { "((brisolDpeComment.comment_  LIKE :P))" }
        << QStringList { "%~%pump~%~%~%~%" } << QStringList { "string pattern starts with wildcard '*pump'" };
    // Alarms of the two special types pass whatever their comment says, since their alarm type is
    // not known to the query; the others must have T1 in the fifth comment field. Hence the result
    // asks for filtering afterwards.
    QTest::newRow("alarm type, include") << R"({"pattern": "T1", "valueId": "alarmType", "matchCase": true})" << true
                                         << int(QueryCriteriaData::ConvertedNeedsPostFiltering)
                                         << QStringList { QStringLiteral(
                                                "((%1) OR (((brisolDpeComment.comment_  LIKE :P)) AND ( NOT (%1))))")
                                                              .arg(types) }
                                         << QStringList { "%~%~%~%~T1~%" } << none;
    // For an exclusion the special types must not be removed by the query, so the negated type
    // condition stands beside the comment condition as a second criterion.
    QTest::newRow("alarm type, exclude") << R"({"pattern": "T1", "valueId": "alarmType", "matchCase": true})" << false
                                         << int(QueryCriteriaData::ConvertedNeedsPostFiltering)
                                         << QStringList { "((brisolDpeComment.comment_  LIKE :P))",
                                                QStringLiteral("( NOT (%1))").arg(types) }
                                         << QStringList { "%~%~%~%~T1~%" } << none;
    // The alarm type of the framework's alarm types arrives late: a comment condition that cannot be written leaves
    // the filter to the filtering after those properties, as in the value archive.
    QTest::newRow("alarm type the query cannot express waits for late properties")
        << R"({"pattern": "T[12]", "valueId": "alarmType", "matchCase": true})" << true
        << int(QueryCriteriaData::NotConvertible) << none << none << none;
    // The query cannot tell which alarms have this master, so it cannot exclude them without
    // losing others.
    QTest::newRow("master, exclude") << R"({"pattern": "M1", "valueId": "master"})" << false
                                     << int(QueryCriteriaData::NotConvertible) << none << none << none;
    // For an inclusion the query can at least narrow the rows to the two special types. M1 itself
    // appears in no bind, so the comparison with it is left to the later filtering.
    QTest::newRow("master, include") << R"({"pattern": "M1", "valueId": "master"})" << true
                                     << int(QueryCriteriaData::ConvertedNeedsPostFiltering)
                                     << QStringList { QStringLiteral("(%1)").arg(types) } << none << none;
    QTest::newRow("time in UTC") << R"({"pattern": "x", "valueId": "timeUtc"})" << true
                                 << int(QueryCriteriaData::Skipped) << none << none << none;
    QTest::newRow("S") << R"({"pattern": "S", "valueId": "s"})" << true << int(QueryCriteriaData::Skipped) << none
                       << none << none;
    // A numeric filter on a text property is skipped, although the same property accepts patterns.
    QTest::newRow("numbers on application") << R"({"numbers": "1", "valueId": "application"})" << true
                                            << int(QueryCriteriaData::Skipped) << none << none << none;
    // An id the converter does not know gives NotHandled, which is kept apart from Skipped, the
    // answer for a known id whose filter is not written.
    QTest::newRow("property of another plug-in") << R"({"pattern": "x", "valueId": "zarnType"})" << true
                                                 << int(QueryCriteriaData::NotHandled) << none << none << none;
}

void tst_OracleValueFilterBRISOL::convert()
{
    QFETCH(QString, definition);
    QFETCH(bool, include);
    QFETCH(int, result);
    QFETCH(QStringList, criteria);
    QFETCH(QStringList, binds);
    QFETCH(QStringList, warnings);

    // Created anew for each row, so criteria and binds of an earlier row cannot add to the lists
    // compared here.
    QueryData data(m_config);
    Converter converter(&data);
    QStringList produced;
    // The result is compared as int because the data column holds int. This call has to come
    // first: it fills the criteria, the binds and the warnings read below.
    QCOMPARE(int(converter.processValueFilter(read(definition), include, produced)), result);
    QCOMPARE(withoutNumbers(converter.getIncludeCriteria()), criteria);
    QCOMPARE(sortedValues(converter.getBindParams()), binds);
    QCOMPARE(converter.getBindParams().size(), binds.size());
    QCOMPARE(produced, warnings);
}

// Runs without a GUI, so no display is needed. The moc output is included below because the test
// class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_OracleValueFilterBRISOL)
#include "tst_OracleValueFilterBRISOL.moc"
