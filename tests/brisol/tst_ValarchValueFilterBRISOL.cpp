/*
 * Runs single value filters, written as JSON, through the Valarch converter and compares the
 * conversion result and the query conditions it collected. A table row holds the filter, whether
 * it includes or excludes, the expected result code and the expected conditions. The codes matter
 * as much as the text: they separate a filter that was turned into a full condition, one that
 * needs filtering again after the query, and those that gave no condition for different reasons.
 */
#include "AlarmSourceConfiguration.h"
#include "ConverterTest.h"
#include "TestJson.h"
#include "TestLog.h"
#include "ValarchValueFilterBRISOL.h"
#include "ValueFilterFixed.h"
#include "WildcardConfig.h"

#include <QJsonObject>
#include <QtTest>

namespace {

// The converter with its dispatch opened for the test.
class Converter : public ValarchValueFilterBRISOL
{
public:
    using ValarchValueFilterBRISOL::processValueFilter;
    using ValarchValueFilterBRISOL::ValarchValueFilterBRISOL;
};

} // namespace

// The log and the configuration used below are not declared here but come from the base class
// ConverterTest.
class tst_ValarchValueFilterBRISOL : public ConverterTest
{
    Q_OBJECT

private slots:
    void init() { m_log.clear(); }
    void convert_data();
    void convert();
};

void tst_ValarchValueFilterBRISOL::convert_data()
{
    QTest::addColumn<QString>("definition");
    QTest::addColumn<bool>("include");
    // The result codes are stored as int, so the table needs no metatype for the enum; convert()
    // casts the actual result the same way.
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("criteria");

    const QStringList none;
    const QString types = QStringLiteral(R"(_DPT IN ("OVD_AnalogAlarm", "OVD_DigitalAlarm"))");

    // Without "matchCase" the filter ignores case, and the name condition is not built: the result
    // is Skipped with no criteria.
    QTest::newRow("application, case-insensitive")
        << R"({"pattern": "APP1", "valueId": "application"})" << true << int(QueryCriteriaData::Skipped) << none;
    QTest::newRow("device type: one clause per name prefix")
        << R"({"pattern": "AnaIn", "valueId": "deviceType", "matchCase": true})" << true
        << int(QueryCriteriaData::Converted)
        << QStringList { R"(((_DP LIKE "br-*-*-AnaIn-*") OR (_DP LIKE "vy-*-*-AnaIn-*")))" };
    // The pattern text is split at ";" and the blank after it is dropped. Two patterns times the
    // two name prefixes give four LIKE clauses joined by OR, with "*" and "?" kept.
    QTest::newRow("two application patterns keep their wildcards")
        << R"({"pattern": "A*; B?", "valueId": "application", "matchCase": true})" << true
        << int(QueryCriteriaData::Converted)
        << QStringList { R"(((_DP LIKE "br-*-A*-*-*") OR (_DP LIKE "vy-*-A*-*-*") OR (_DP LIKE "br-*-B?-*-*") )"
                         R"(OR (_DP LIKE "vy-*-B?-*-*")))" };
    // One pattern that cannot be used skips the whole filter; no condition is built for "ok"
    // alone, which would find too few alarms.
    QTest::newRow("a double quote is skipped")
        << R"({"pattern": "ok; a\"b", "valueId": "application", "matchCase": true})" << true
        << int(QueryCriteriaData::Skipped) << none;
    // Values stand between double quotes in the condition. A quote in the value would end that
    // text early and the rest would be read as part of the query.
    QTest::newRow("a double quote in a comment field is skipped")
        << R"({"pattern": "x\" OR _DP LIKE \"*", "valueId": "nature", "matchCase": true})" << true
        << int(QueryCriteriaData::Skipped) << none;
    QTest::newRow("a NUL is skipped") << R"({"pattern": "x\u0000y", "valueId": "nature", "matchCase": true})" << true
                                      << int(QueryCriteriaData::Skipped) << none;
    QTest::newRow("nature in the second comment field")
        << R"({"pattern": "N*", "valueId": "nature", "matchCase": true})" << true << int(QueryCriteriaData::Converted)
        << QStringList { R"(((_COMMENT LIKE "*~N*~*~*~*~*")))" };
    // For the alarm type a filter ignoring case is NotConvertible, while the same setting on the
    // application gives Skipped.
    QTest::newRow("alarm type, case-insensitive")
        << R"({"pattern": "T1", "valueId": "alarmType"})" << true << int(QueryCriteriaData::NotConvertible) << none;
    // Alarms of the two OVD types are let through whatever their comment says, and other alarms
    // must have "T1" in the fifth comment field. The condition can thus select too much, so the
    // result asks for post-filtering.
    QTest::newRow("alarm type, include") << R"({"pattern": "T1", "valueId": "alarmType", "matchCase": true})" << true
                                         << int(QueryCriteriaData::ConvertedNeedsPostFiltering)
                                         << QStringList { QStringLiteral(
                                                R"(((%1) OR (((_COMMENT LIKE "*~*~*~*~T1~*")) AND )"
                                                R"(((_DPT != "OVD_AnalogAlarm") AND (_DPT != "OVD_DigitalAlarm")))))")
                                                              .arg(types) };
    // For an exclusion the OVD branch is missing: the two entries describe only alarms of other
    // types with a matching comment, so that OVD alarms are not ruled out unchecked.
    QTest::newRow("alarm type, exclude") << R"({"pattern": "T1", "valueId": "alarmType", "matchCase": true})" << false
                                         << int(QueryCriteriaData::ConvertedNeedsPostFiltering)
                                         << QStringList { R"(((_COMMENT LIKE "*~*~*~*~T1~*")))",
                                                R"(((_DPT != "OVD_AnalogAlarm") AND (_DPT != "OVD_DigitalAlarm")))" };
    // The query can only narrow "master" down to the OVD types. Excluding by that would drop OVD
    // alarms with any master, so no condition is given.
    QTest::newRow("master, exclude") << R"({"pattern": "M1", "valueId": "master"})" << false
                                     << int(QueryCriteriaData::NotConvertible) << none;
    QTest::newRow("master, include") << R"({"pattern": "M1", "valueId": "master"})" << true
                                     << int(QueryCriteriaData::ConvertedNeedsPostFiltering)
                                     << QStringList { QStringLiteral("(%1)").arg(types) };
    QTest::newRow("alarm level") << R"({"pattern": "1", "valueId": "alarmLevel", "matchCase": true})" << true
                                 << int(QueryCriteriaData::Skipped) << none;
    // NotHandled means that the id is not one of this converter's, in contrast to Skipped, where
    // the id is known but yields no condition.
    QTest::newRow("property of another plug-in") << R"({"pattern": "x", "valueId": "zarnDevice", "matchCase": true})"
                                                 << true << int(QueryCriteriaData::NotHandled) << none;
    QTest::newRow("case of the property id counts") << R"({"pattern": "x", "valueId": "BrPanel", "matchCase": true})"
                                                    << true << int(QueryCriteriaData::NotHandled) << none;
    // A filter by numbers does not fit this text property and is skipped, even though the id
    // itself can be converted.
    QTest::newRow("numbers on application")
        << R"({"numbers": "1", "valueId": "application"})" << true << int(QueryCriteriaData::Skipped) << none;
}

void tst_ValarchValueFilterBRISOL::convert()
{
    QFETCH(QString, definition);
    QFETCH(bool, include);
    QFETCH(int, result);
    QFETCH(QStringList, criteria);

    // The converter gets the address of the data, so the data is declared first and thereby
    // destroyed last.
    ValarchCriteriaData data(m_config, QList<AlarmProp>());
    Converter converter(&data);
    QStringList warnings;
    QCOMPARE(int(converter.processValueFilter(read(definition), include, warnings)), result);
    QCOMPARE(converter.getIncludeCriteria(), criteria);
    // No row expects a warning, not even those that are skipped or not convertible.
    QCOMPARE(warnings, QStringList());
}

QTEST_GUILESS_MAIN(tst_ValarchValueFilterBRISOL)
#include "tst_ValarchValueFilterBRISOL.moc"
