/*
 * Runs one value filter through both the Oracle and the value-archive converter and compares
 * result code, criteria text, bind values and logged warnings with a table row. convert_data()
 * supplies the rows; convert() turns a row's map and JSON filter into converter input, then runs
 * Oracle first and the value archive second on the same input. Both report into the shared m_log,
 * so a row's expected warnings are those of the two runs together, and the log has to be empty
 * when a row starts. A separate case covers Oracle criteria data built without any query items.
 */
#include "AlarmProp.h"
#include "AlarmSourceConfiguration.h"
#include "ConverterTest.h"
#include "OracleCriteriaData.h"
#include "OracleValueFilterZARN.h"
#include "PropertyId.h"
#include "TestJson.h"
#include "TestLog.h"
#include "ValarchCriteriaData.h"
#include "ValarchValueFilterZARN.h"
#include "ValueFilterFixed.h"
#include "WildcardConfig.h"

#include <QRegularExpression>
#include <QtTest>

namespace {

// The using-declarations make processValueFilter() public here, so the test can call it directly
// whatever its access in the base class. The inherited constructors keep taking the criteria data
// and the type map.
class OracleConverter : public OracleValueFilterZARN
{
public:
    using OracleValueFilterZARN::OracleValueFilterZARN;
    using OracleValueFilterZARN::processValueFilter;
};

class ValarchConverter : public ValarchValueFilterZARN
{
public:
    using ValarchValueFilterZARN::processValueFilter;
    using ValarchValueFilterZARN::ValarchValueFilterZARN;
};

// Bind names replaced by ":p1", ":p2", ... in order of appearance; binds written "name=value" in that order.
QString numbered(QString criteria, const QMap<QString, QVariant>& binds, QStringList& bindTexts)
{
    // The greedy \d+ takes the whole number, so ":Par_deviceType_12" is never cut to
    // ":Par_deviceType_1" with a stray "2" left behind.
    static const QRegularExpression name(QStringLiteral(":Par_deviceType_\\d+"));
    QRegularExpressionMatch match;
    int count = 0;
    // The search restarts at the beginning after each replacement because the text has changed
    // length. It ends because ":p1" no longer matches the pattern. Example: "IN
    // (:Par_deviceType_7,:Par_deviceType_8)" becomes "IN (:p1,:p2)".
    while ((match = name.match(criteria)).hasMatch()) {
        const QString short_ = QStringLiteral(":p%1").arg(++count);
        // A name in the criteria without a bind gives an empty value, so the text becomes ":p1="
        // and the comparison with the expected binds shows the gap.
        bindTexts << short_ + QLatin1Char('=') + binds.value(match.captured()).toString();
        criteria.replace(match.capturedStart(), match.capturedLength(), short_);
    }
    return criteria;
}

// The converters take a map of strings, but the column is a QVariantMap: Qt's meta-type system
// knows that type, and it has no comma that would split the arguments of QFETCH. Both maps sort by
// key, so the order stays the same.
QMap<QString, QString> toMap(const QVariantMap& map)
{
    QMap<QString, QString> result;
    for (auto entry = map.constBegin(); entry != map.constEnd(); ++entry) {
        result.insert(entry.key(), entry.value().toString());
    }
    return result;
}

} // namespace

// The ZARN converters: filters on the device type and the scope as Oracle SQL and value-archive alert query.
class tst_ZarnConverters : public ConverterTest
{
    Q_OBJECT

private slots:
    // QtTest calls this before every data row too, so warnings of one row do not count towards the
    // next.
    void init() { m_log.clear(); }
    void convert_data();
    void convert();
    void noDataPointTypeField();
};

void tst_ZarnConverters::convert_data()
{
    // Rows stream their values by position, so the order here must match every newRow() below, and
    // the names must match the QFETCH calls in convert().
    QTest::addColumn<QVariantMap>("deviceTypes");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("oracleResult");
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<QStringList>("binds");
    QTest::addColumn<int>("valarchResult");
    QTest::addColumn<QString>("valarch");
    QTest::addColumn<QStringList>("warnings"); // logged by either, Warning and above

    // Keys are data point type names, values the device types that the filter is matched against.
    // "Alpha*" accepts the value of A, and the criteria then list the key A.
    const QVariantMap abc { { "A", "Alpha device" }, { "B", "Beta device" }, { "C", "" } };
    const QStringList none;
    // Copied to int because the result columns are int; an enumerator would be streamed under its
    // own type and not fit the column.
    const int converted = QueryCriteriaData::Converted;
    const int skipped = QueryCriteriaData::Skipped;
    const int notHandled = QueryCriteriaData::NotHandled;

    QTest::newRow("device type of A only")
        << abc << R"({"pattern": "Alpha*", "valueId": "deviceType", "matchCase": true})" << converted
        << "(el.dp_type_name IN (:p1))" << QStringList { ":p1=A" } << converted << R"((_DPT IN ("A")))" << none;
    QTest::newRow("both device types, key order, an empty device type never listed")
        << abc << R"({"pattern": "*device", "valueId": "deviceType", "matchCase": true})" << converted
        << "(el.dp_type_name IN (:p1,:p2))" << QStringList { ":p1=A", ":p2=B" } << converted << R"((_DPT IN ("A","B")))"
        << none;
    QTest::newRow("a single-value filter works too")
        << abc << R"({"singleValue": {"QString": "Beta device"}, "valueId": "deviceType"})" << converted
        << "(el.dp_type_name IN (:p1))" << QStringList { ":p1=B" } << converted << R"((_DPT IN ("B")))" << none;
    // An IN list without entries is not valid Oracle SQL, so a constant false condition takes its
    // place. The result is still Converted: the filter is fully expressed, it just matches
    // nothing.
    QTest::newRow("no device type matches: always false")
        << abc << R"({"pattern": "Gamma*", "valueId": "deviceType", "matchCase": true})" << converted << "(1 = 2)"
        << none << converted << "(0)" << none;
    QTest::newRow("empty map: always false")
        << QVariantMap() << R"({"singleValue": {"QString": "Alpha device"}, "valueId": "deviceType"})" << converted
        << "(1 = 2)" << none << converted << "(0)" << none;
    // One name that cannot be written makes the value archive drop the whole condition. A list of
    // the remaining names would lose the alarms of the omitted type. The warning is expected once,
    // as Oracle binds the same name and logs nothing.
    QTest::newRow("a quote in a type name: bound in Oracle, filter left to filtering in the value archive")
        << QVariantMap { { "A", "Alpha device" }, { "B\") OR (1", "Alpha device two" }, { "O'Neil", "Alpha three" } }
        << R"({"pattern": "Alpha*", "valueId": "deviceType", "matchCase": true})" << converted
        << "(el.dp_type_name IN (:p1,:p2,:p3))" << QStringList { ":p1=A", ":p2=B\") OR (1", ":p3=O'Neil" } << skipped
        << ""
        << QStringList { "data point type name B\") OR (1 of device type Alpha device two cannot be written into the "
                         "query; device type filter left to filtering" };
    // Joined from pieces because a plain char text converted to QString ends at the first NUL and
    // would leave just "B".
    const QString nul = QStringLiteral("B") + QChar(QChar::Null) + QStringLiteral("x");
    QTest::newRow("a NUL in a type name: bound in Oracle, filter left to filtering in the value archive")
        << QVariantMap { { "A", "Alpha device" }, { nul, "Alpha device two" } }
        << R"({"pattern": "Alpha*", "valueId": "deviceType", "matchCase": true})" << converted
        << "(el.dp_type_name IN (:p1,:p2))" << QStringList { ":p1=A", ":p2=" + nul } << skipped << ""
        << QStringList { "data point type name " + nul
               + " of device type Alpha device two cannot be written into the query; device type filter left to "
                 "filtering" };
    // "Alpha*" rejects "Beta device", so the name with the quote never reaches the list and the
    // value archive converts without a warning.
    QTest::newRow("a quote in a type name the filter does not accept is no matter")
        << QVariantMap { { "A", "Alpha device" }, { "B\"", "Beta device" } }
        << R"({"pattern": "Alpha*", "valueId": "deviceType", "matchCase": true})" << converted
        << "(el.dp_type_name IN (:p1))" << QStringList { ":p1=A" } << converted << R"((_DPT IN ("A")))" << none;

    // Both range forms include their bounds: priority 60 is Local, 59 is not.
    QTest::newRow("scope Local") << abc << R"({"singleValue": {"QString": "Local"}, "valueId": "scope"})" << converted
                                 << "((ah.priority BETWEEN 40 AND 49) OR (ah.priority BETWEEN 60 AND 69) OR "
                                    "(ah.priority BETWEEN 80 AND 89))"
                                 << none << converted
                                 << "((('_alert_hdl.._prior' >= 40) AND ('_alert_hdl.._prior' <= 49)) OR "
                                    "(('_alert_hdl.._prior' >= 60) AND ('_alert_hdl.._prior' <= 69)) OR "
                                    "(('_alert_hdl.._prior' >= 80) AND ('_alert_hdl.._prior' <= 89)))"
                                 << none;
    // The last range is wider than ten and runs up to 255. Together with Local, the ranges cover
    // 40 to 255 without gap or overlap: 89 is Local, 90 is Global.
    QTest::newRow("scope Global") << abc << R"({"singleValue": {"QString": "Global"}, "valueId": "scope"})" << converted
                                  << "((ah.priority BETWEEN 50 AND 59) OR (ah.priority BETWEEN 70 AND 79) OR "
                                     "(ah.priority BETWEEN 90 AND 255))"
                                  << none << converted
                                  << "((('_alert_hdl.._prior' >= 50) AND ('_alert_hdl.._prior' <= 59)) OR "
                                     "(('_alert_hdl.._prior' >= 70) AND ('_alert_hdl.._prior' <= 79)) OR "
                                     "(('_alert_hdl.._prior' >= 90) AND ('_alert_hdl.._prior' <= 255)))"
                                  << none;
    QTest::newRow("scope Local-Global") << abc << R"({"singleValue": {"QString": "Local-Global"}, "valueId": "scope"})"
                                        << converted << "(ah.priority = 1)" << none << converted
                                        << "('_alert_hdl.._prior' = 1)" << none;
    // The scope names are matched with their case. The same warning is expected twice, once from
    // each converter.
    QTest::newRow("scope in lower case: Warning, skipped")
        << abc << R"({"singleValue": {"QString": "local"}, "valueId": "scope"})" << skipped << "" << none << skipped
        << "" << QStringList { "unexpected selection for scope: local", "unexpected selection for scope: local" };
    // Only a single-value filter on scope is converted. Here and in the next row the text is a
    // valid scope name, yet the filter is skipped, and without a warning.
    QTest::newRow("a text filter on scope is skipped")
        << abc << R"({"textRules": [{"method": "exact", "text": "Local"}], "valueId": "scope"})" << skipped << ""
        << none << skipped << "" << none;
    QTest::newRow("a pattern on scope is skipped")
        << abc << R"({"pattern": "Local", "valueId": "scope", "matchCase": true})" << skipped << "" << none << skipped
        << "" << none;
    QTest::newRow("came time is left to filtering")
        << abc << R"({"pattern": "2026*", "valueId": "cameTime", "matchCase": true})" << skipped << "" << none
        << skipped << "" << none;
    QTest::newRow("alias is left to filtering") << abc << R"({"pattern": "P-*", "valueId": "alias", "matchCase": true})"
                                                << skipped << "" << none << skipped << "" << none;
    // NotHandled differs from Skipped: a skipped property is recognised but adds no criteria,
    // while this one is not claimed by either converter.
    QTest::newRow("another plug-in's property goes on")
        << abc << R"({"pattern": "x*", "valueId": "application", "matchCase": true})" << notHandled << "" << none
        << notHandled << "" << none;
}

void tst_ZarnConverters::convert()
{
    QFETCH(QVariantMap, deviceTypes);
    QFETCH(QString, filter);
    QFETCH(int, oracleResult);
    QFETCH(QString, oracle);
    QFETCH(QStringList, binds);
    QFETCH(int, valarchResult);
    QFETCH(QString, valarch);
    QFETCH(QStringList, warnings);

    const QMap<QString, QString> map = toMap(deviceTypes);
    const QSharedPointer<ValueFilter> valueFilter = read(filter);
    QStringList queryWarnings;

    // The column names given here reappear in the expected SQL. The device type filter depends on
    // the first item, the scope filter on the second.
    const OracleCriteriaData oracleData(m_config,
        { converterOracle::QueryItem(QStringLiteral("el.dp_type_name"), QString(), QStringLiteral("DPT"),
              QStringLiteral("dpTypeName"), nullptr, false),
            converterOracle::QueryItem(QStringLiteral("ah.priority"), QString(), QStringLiteral("PRIOR"),
                PropertyId::Priority, nullptr, false) });
    // Criteria and binds are read back from the converter, so a new one per row keeps rows apart.
    // It gets a pointer to oracleData, which is declared earlier and so outlives it.
    OracleConverter oracleConverter(&oracleData, map);
    QCOMPARE(int(oracleConverter.processValueFilter(valueFilter, true, queryWarnings)), oracleResult);
    QStringList bindTexts;
    // This call also fills bindTexts, so it has to come before the comparison of the binds.
    QCOMPARE(numbered(oracleConverter.getIncludeCriteria().join(QStringLiteral(" AND ")),
                 oracleConverter.getBindParams(), bindTexts),
        oracle);
    QCOMPARE(bindTexts, binds);
    // numbered() sees only names that occur in the SQL text. Comparing the sizes also catches a
    // bind that no placeholder refers to.
    QCOMPARE(oracleConverter.getBindParams().size(), binds.size());
    QVERIFY(oracleConverter.getExcludeCriteria().isEmpty());

    // The value archive takes its columns as alarm properties. Priority is enough, as the device
    // type condition on _DPT is expected without a property of its own.
    QList<AlarmProp> queryProperties;
    for (const AlarmProp& property : AlarmProp::getAll()) {
        if (property.getPropertyId() == PropertyId::Priority) {
            queryProperties << property;
        }
    }
    const ValarchCriteriaData valarchData(m_config, queryProperties);
    ValarchConverter valarchConverter(&valarchData, map);
    QCOMPARE(int(valarchConverter.processValueFilter(valueFilter, true, queryWarnings)), valarchResult);
    QCOMPARE(valarchConverter.getIncludeCriteria().join(QStringLiteral(" AND ")), valarch);

    // Warnings are expected in the log alone; queryWarnings, passed to both converters, has to
    // stay empty even in rows that log something.
    QCOMPARE(m_log.texts(MsgLoggerEnums::Warning), warnings);
    QVERIFY(queryWarnings.isEmpty());
}

// Without a data point type column the Oracle converter adds nothing and leaves the filter to filtering.
void tst_ZarnConverters::noDataPointTypeField()
{
    // The same filter gives Converted in the first row of convert_data(); the criteria data
    // without query items makes the difference.
    const QMap<QString, QString> map { { "A", "Alpha device" } };
    const OracleCriteriaData data(m_config);
    OracleConverter converter(&data, map);
    QStringList warnings;
    QCOMPARE(int(converter.processValueFilter(
                 read(R"({"pattern": "Alpha*", "valueId": "deviceType", "matchCase": true})"), true, warnings)),
        int(QueryCriteriaData::Skipped));
    QVERIFY(converter.getIncludeCriteria().isEmpty());
    QVERIFY(converter.getBindParams().isEmpty());
}

// Runs on a QCoreApplication, so no display is needed. The .moc include below is required because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_ZarnConverters)
#include "tst_ZarnConverters.moc"
