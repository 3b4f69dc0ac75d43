/*
 * Checks how value filters become Oracle conditions with bind parameters, and which filters are
 * refused and left for filtering afterwards. ColumnsData maps property ids to SQL expressions; the
 * chain built over it takes a filter in processValueFilter and then holds the conditions, the
 * bound values and any extra element columns. Parameter names carry a number from a counter shared
 * by the whole process, so a case draws one name first and compares the others relative to it. The
 * cases after dateWithoutMethod call the pattern and clause helpers directly through Toolkit.
 */
#include "AlarmSourceConfiguration.h"
#include "ConverterTest.h"
#include "OracleCriteriaData.h"
#include "OracleValueFilter.h"
#include "PropertyId.h"
#include "TestJson.h"
#include "TestLog.h"
#include "ValueFilterDate.h"
#include "ValueFilterFixed.h"
#include "ValueFilterFixedMulti.h"
#include "ValueFilterStringPattern.h"
#include "WildcardConfig.h"

#include <QRegularExpression>
#include <QtTest>

#include <time.h>

namespace {

using WildcardResult = OracleValueFilter::WildcardConversionResult;

// Criteria data of a query whose alarm part knows a few columns.
class ColumnsData : public OracleCriteriaData
{
public:
    // A property that is not in this map can still be convertible: dpElement and SystemName are
    // missing here and the conversion finds them by itself, while NoSuchProperty is refused.
    explicit ColumnsData(const AlarmSourceConfiguration& config)
        : OracleCriteriaData(config)
    {
        m_filterFields.insert(QStringLiteral("Priority"), QStringLiteral("ah.priority"));
        m_filterFields.insert(QStringLiteral("Text"), QStringLiteral("ah.text"));
        m_filterFields.insert(QStringLiteral("AlarmTime"), QStringLiteral("ah.ts"));
        m_filterFields.insert(PropertyId::Direction, QStringLiteral("ah.direction"));
        m_filterFields.insert(PropertyId::AckState, QStringLiteral("ah.ack_state"));
        // The ls.setAsVarchar2 wrapper changes how patterns are converted: the bound text gets
        // quotes around it.
        m_filterFields.insert(QStringLiteral("Comment"), QStringLiteral("ls.setAsVarchar2(ah.comment_)"));
    }
};

// The toolkit that plug-in converters call, opened for the test.
class Toolkit : public OracleValueFilter
{
public:
    using OracleValueFilter::addQueryWarning;
    using OracleValueFilter::buildLikeClause;
    using OracleValueFilter::newParameterName;
    using OracleValueFilter::OracleValueFilter;
    using OracleValueFilter::processValueFilter;
    using OracleValueFilter::unixWildCardToOracleLike;
    using OracleValueFilter::unixWildcardToOracleRegExp;
};

// Reads the digits behind the last underscore, so ":Par_a%2b_16" gives 16 and underscores inside
// the name do no harm.
int counterOf(const QString& parameterName)
{
    return parameterName.mid(parameterName.lastIndexOf(QLatin1Char('_')) + 1).toInt();
}

// Parameter names relative to a counter value: ":Par_numbers_17" after base 15 reads ":Par_numbers_+2".
QString relative(QString text, int base)
{
    // The lazy first group leaves the digits for the second one. Names already rewritten do not
    // match again, as a plus sign stands where the digits were.
    static const QRegularExpression name(QStringLiteral(":Par_(\\w+?)_(\\d+)"));
    QRegularExpressionMatch match;
    int from = 0;
    while ((match = name.match(text, from)).hasMatch()) {
        const QString replacement
            = QStringLiteral(":Par_%1_+%2").arg(match.captured(1), QString::number(match.captured(2).toInt() - base));
        text.replace(match.capturedStart(), match.capturedLength(), replacement);
        // The replacement may be longer or shorter than the name, so the search goes on behind the
        // new text rather than behind the match: with base 115, "_117" becomes "_+2".
        from = match.capturedStart() + replacement.size();
    }
    return text;
}

// "name=value" per bind parameter, names relative to base, values with their type.
QStringList bindsText(const QMap<QString, QVariant>& binds, int base)
{
    // The type name is part of the text because 5 bound as double and 5 bound as int would
    // otherwise read the same.
    QStringList result;
    for (auto bind = binds.constBegin(); bind != binds.constEnd(); ++bind) {
        result << QStringLiteral("%1=%2:%3")
                      .arg(relative(bind.key(), base), bind.value().typeName(), bind.value().toString());
    }
    return result;
}

} // namespace

class tst_OracleValueFilter : public ConverterTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Runs before each case and data row, as the cases compare whole lists of messages.
    void init() { m_log.clear(); }

    void convertFilter_data();
    void convertFilter();
    void datesAreBoundInUtc_data();
    void datesAreBoundInUtc();
    void secondFilterOnSameField();
    void systemNameSelectedOnce();
    void dateWithoutMethod();

    void wildcardToLike_data();
    void wildcardToLike();
    void likeClause_data();
    void likeClause();
    void caseWarningOnce();
    void parameterNamesCount();
    void addQueryWarningKeepsOrder();
    void regularExpressions_data();
    void regularExpressions();

private:
    QByteArray m_savedTz;
};

void tst_OracleValueFilter::initTestCase()
{
    // qgetenv gives a null array for a variable that is not set and a non-null one for an empty
    // value; cleanupTestCase uses this to restore either state.
    m_savedTz = qgetenv("TZ");
    // A fixed zone with known offsets makes the expected UTC texts independent of the machine;
    // tzset then makes the C library read TZ again.
    qputenv("TZ", "Europe/Berlin");
    tzset();
}

void tst_OracleValueFilter::cleanupTestCase()
{
    if (m_savedTz.isNull()) {
        qunsetenv("TZ");
    } else {
        qputenv("TZ", m_savedTz);
    }
    tzset();
}

// Each row gives a filter definition, the result code, the include conditions, the bound values,
// the warnings for the caller and the log. The numbers +1, +2 in the names count from the one
// drawn at the start of the case, so an unexpected extra name would shift them.
void tst_OracleValueFilter::convertFilter_data()
{
    QTest::addColumn<QString>("definition");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("criteria");
    QTest::addColumn<QStringList>("binds");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<QStringList>("log"); // Info and above

    const QStringList none;
    const auto multi
        = [](const QString& members) { return QStringLiteral(R"({"fixedMultiFilter": [%1]})").arg(members); };
    const auto member = [](const QString& kind, const QString& filter, bool include) {
        return QStringLiteral(R"({"fixedFilter": {"filter": %1, "include": %2, "kind": "%3"}})")
            .arg(filter, include ? "true" : "false", kind);
    };

    // The range takes two names and the comparison the third; the rules of one filter are
    // alternatives and joined by OR.
    QTest::newRow("numbers: range and comparison, three successive names")
        << R"({"numbers": "10-20, <5", "valueId": "Priority"})" << int(QueryCriteriaData::Converted)
        << "((ah.priority BETWEEN :Par_numbers_+1 and :Par_numbers_+2) OR (ah.priority < :Par_numbers_+3))"
        << QStringList { ":Par_numbers_+1=double:10", ":Par_numbers_+2=double:20", ":Par_numbers_+3=double:5" } << none
        << none;
    QTest::newRow("numbers: greater and equal")
        << R"({"numbers": ">7, 9", "valueId": "Priority"})" << int(QueryCriteriaData::Converted)
        << "((ah.priority > :Par_numbers_+1) OR (ah.priority = :Par_numbers_+2))"
        << QStringList { ":Par_numbers_+1=double:7", ":Par_numbers_+2=double:9" } << none << none;
    // The excluded numbers are not in the condition, which so selects more than the filter passes: the query must
    // not cut the rows before the filtering afterwards.
    QTest::newRow("numbers: exclude rules only add nothing and need filtering afterwards")
        << R"({"numbers": "!3", "valueId": "Priority"})" << int(QueryCriteriaData::ConvertedNeedsPostFiltering) << ""
        << none << none << none;
    // The condition 1 to 5 also selects 3, which the filter excludes, so the result asks for
    // filtering afterwards; the exclude rule binds nothing.
    QTest::newRow("numbers: an exclude rule beside an include rule")
        << R"({"numbers": "1-5, !3", "valueId": "Priority"})" << int(QueryCriteriaData::ConvertedNeedsPostFiltering)
        << "((ah.priority BETWEEN :Par_numbers_+1 and :Par_numbers_+2))"
        << QStringList { ":Par_numbers_+1=double:1", ":Par_numbers_+2=double:5" } << none << none;
    // CAME and WENT are texts in the filter but numbers in the column: 1 here, 0 in the next row,
    // bound as int.
    QTest::newRow("single value: direction CAME binds 1")
        << R"({"singleValue": {"QString": "CAME"}, "valueId": "Direction"})" << int(QueryCriteriaData::Converted)
        << "(ah.direction = :Par_singleValue_+1)" << QStringList { ":Par_singleValue_+1=int:1" } << none << none;
    QTest::newRow("single value: direction WENT binds 0")
        << R"({"singleValue": {"QString": "WENT"}, "valueId": "Direction"})" << int(QueryCriteriaData::Converted)
        << "(ah.direction = :Par_singleValue_+1)" << QStringList { ":Par_singleValue_+1=int:0" } << none << none;
    QTest::newRow("single value: other direction")
        << R"({"singleValue": {"QString": "BOTH"}, "valueId": "Direction"})" << int(QueryCriteriaData::NotHandled) << ""
        << none << none << QStringList { "unexpected value for Direction: BOTH" };
    QTest::newRow("single value: a quote is bound, not written")
        << R"({"singleValue": {"QString": "x' OR 1=1 --"}, "valueId": "Text"})" << int(QueryCriteriaData::Converted)
        << "(ah.text = :Par_singleValue_+1)" << QStringList { ":Par_singleValue_+1=QString:x' OR 1=1 --" } << none
        << none;
    // Any state other than 0 counts as acknowledged. The condition is fixed text and needs no
    // bound value.
    QTest::newRow("single value: acknowledged")
        << R"({"singleValue": {"QString": "Yes"}, "valueId": "AckState"})" << int(QueryCriteriaData::Converted)
        << "(ah.ack_state != 0)" << none << none << none;
    QTest::newRow("single value: not acknowledged")
        << R"({"singleValue": {"QString": "No"}, "valueId": "AckState"})" << int(QueryCriteriaData::Converted)
        << "(ah.ack_state = 0)" << none << none << none;
    QTest::newRow("single value: other acknowledge state")
        << R"({"singleValue": {"QString": "Maybe"}, "valueId": "AckState"})" << int(QueryCriteriaData::NotHandled) << ""
        << none << none << QStringList { "unexpected single filter value for AckState: Maybe" };
    // The semicolon separates the patterns. The two blanks before LIKE are where COLLATE BINARY_CI
    // stands when case does not matter.
    QTest::newRow("pattern: two patterns, match case")
        << R"({"pattern": "pump*; valve?", "valueId": "Text", "matchCase": true})" << int(QueryCriteriaData::Converted)
        << "((ah.text  LIKE :Par_pattern_+1) OR (ah.text  LIKE :Par_pattern_+2))"
        << QStringList { ":Par_pattern_+1=QString:pump%", ":Par_pattern_+2=QString:valve_" } << none << none;
    // The pattern *50% becomes %50\%: the star turns into a wildcard and the real percent sign is
    // escaped, which is why the clause needs ESCAPE. The wildcard warning comes before the one
    // about case.
    QTest::newRow("pattern: case-insensitive, leading wildcard, escaped percent")
        << R"({"pattern": "*50%", "valueId": "Text"})" << int(QueryCriteriaData::Converted)
        << "((ah.text COLLATE BINARY_CI LIKE :Par_pattern_+1 ESCAPE '\\'))"
        << QStringList { ":Par_pattern_+1=QString:%50\\%" }
        << QStringList { "string pattern starts with wildcard '*50%'",
               "case-insensitive string pattern for filter on Text" }
        << none;
    // Nothing of a filter left to the source stays behind: a bound name that the SQL does not use fails the query.
    QTest::newRow("pattern: character class in the second pattern")
        << R"({"pattern": "*pump; valve[12]", "valueId": "Text", "matchCase": true})"
        << int(QueryCriteriaData::NotHandled) << "" << none << none
        << QStringList { "can't convert wildcard to ORACLE LIKE because of [...] in wildcard: valve[12]" };
    // dpElement is not in ColumnsData; its condition goes to el.element_name. The underscore is
    // escaped, as LIKE would take it for any one character.
    QTest::newRow("pattern: element name field")
        << R"({"pattern": "pump_1.*", "valueId": "dpElement", "matchCase": true})" << int(QueryCriteriaData::Converted)
        << "((el.element_name  LIKE :Par_pattern_+1 ESCAPE '\\'))"
        << QStringList { ":Par_pattern_+1=QString:pump\\_1.%" } << none << none;
    // The bound text includes the single quotes, so it is 'ok' with four characters and not ok.
    QTest::newRow("pattern: varchar field quotes the bound pattern")
        << R"({"pattern": "ok", "valueId": "Comment", "matchCase": true})" << int(QueryCriteriaData::Converted)
        << "((ls.setAsVarchar2(ah.comment_)  LIKE :Par_pattern_+1))" << QStringList { ":Par_pattern_+1=QString:'ok'" }
        << none << none;
    QTest::newRow("unknown property") << R"({"numbers": "5", "valueId": "NoSuchProperty"})"
                                      << int(QueryCriteriaData::NotHandled) << "" << none << none
                                      << QStringList {
                                             "Don't know how to filter alarm property NoSuchProperty in query"
                                         };
    QTest::newRow("system name: the name selected beside the element")
        << R"({"pattern": "Sys*", "valueId": "SystemName", "matchCase": true})" << int(QueryCriteriaData::Converted)
        << "((el.sys_name  LIKE :Par_pattern_+1))" << QStringList { ":Par_pattern_+1=QString:Sys%" } << none << none;
    QTest::newRow("text rules are not converted")
        << R"({"textRules": [{"method": "exact", "text": "x"}], "valueId": "Text"})"
        << int(QueryCriteriaData::NotHandled) << "" << none << none
        << QStringList { "unexpected value filter type for query: textRules" };
    // Without an include member nothing can pass, and 1 = 2 says so: leaving the condition out
    // would select every row.
    QTest::newRow("fixed multi: no include member")
        << multi(member("a", R"({"numbers": "1", "valueId": "Priority"})", false)) << int(QueryCriteriaData::Converted)
        << "(1 = 2)" << none << none << none;
    QTest::newRow("fixed multi: two members are alternatives")
        << multi(member("a", R"({"numbers": "1", "valueId": "Priority"})", true) + ","
               + member("b", R"({"numbers": ">8", "valueId": "Priority"})", true))
        << int(QueryCriteriaData::Converted)
        << "((((ah.priority = :Par_numbers_+1))) OR (((ah.priority > :Par_numbers_+2))))"
        << QStringList { ":Par_numbers_+1=double:1", ":Par_numbers_+2=double:8" } << none << none;
    // A member with exclude rules only has no condition, which as an alternative means every row.
    // Writing the OR with the first member alone would lose rows, so nothing is converted and the
    // value bound for the first member is gone too.
    QTest::newRow("fixed multi: a member without condition leaves the filter to the source")
        << multi(member("a", R"({"numbers": "1", "valueId": "Priority"})", true) + ","
               + member("b", R"({"numbers": "!4", "valueId": "Priority"})", true))
        << int(QueryCriteriaData::NotHandled) << "" << none << none << none;
    // Same reasoning for a member that cannot be converted: its rows would be missing from the OR.
    // Here the reason also shows in the log.
    QTest::newRow("fixed multi: a member no converter expresses leaves the filter to the source")
        << multi(member("a", R"({"numbers": "1", "valueId": "Priority"})", true) + ","
               + member("b", R"({"textRules": [{"method": "exact", "text": "x"}], "valueId": "Priority"})", true))
        << int(QueryCriteriaData::NotHandled) << "" << none << none
        << QStringList { "unexpected value filter type for query: textRules" };
}

void tst_OracleValueFilter::convertFilter()
{
    QFETCH(QString, definition);
    QFETCH(int, result);
    QFETCH(QString, criteria);
    QFETCH(QStringList, binds);
    QFETCH(QStringList, warnings);
    QFETCH(QStringList, log);

    const ColumnsData data(m_config);
    const QueryValueFilterChain<OracleValueFilter> chain = m_config.getOracleCriteriaPlugins(&data);
    QCOMPARE(chain.size(), 1);
    const QSharedPointer<ValueFilter> filter = read(definition);
    // Drops anything logged while the chain was built and the definition read, so only the
    // conversion's messages are compared.
    m_log.clear();

    // Uses up one number; the conversion's first name gets the next one and reads +1.
    const int base = counterOf(Toolkit::newParameterName(QStringLiteral("base")));
    QStringList gotWarnings;
    QCOMPARE(int(chain.first()->processValueFilter(chain, filter, true, gotWarnings)), result);
    QCOMPARE(relative(chain.first()->getIncludeCriteria().join(" | "), base), criteria);
    QCOMPARE(bindsText(chain.first()->getBindParams(), base), binds);
    QCOMPARE(gotWarnings, warnings);
    QCOMPARE(m_log.texts(MsgLoggerEnums::Info), log);
}

void tst_OracleValueFilter::datesAreBoundInUtc_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<QDateTime>("first");
    QTest::addColumn<QDateTime>("second");
    QTest::addColumn<QString>("criteria");
    QTest::addColumn<QStringList>("binds");

    // The dates are bound as text, so the SQL turns them back into timestamps; FF3 matches the
    // three digits of milliseconds.
    const QString format = "'YYYY.MM.DD HH24:MI:SS.FF3'";
    const QDateTime winterLocal(QDate(2020, 1, 2), QTime(3, 4, 5, 6), Qt::LocalTime); // Berlin: UTC+1
    const QDateTime summerLocal(QDate(2020, 7, 2), QTime(3, 4, 5, 6), Qt::LocalTime); // Berlin: UTC+2
    const QDateTime utc(QDate(2020, 1, 2), QTime(3, 4, 5, 6), Qt::UTC);
    // Five hours behind UTC: 03:04:05 here is 08:04:05 in UTC.
    const QDateTime offset(QDate(2020, 1, 2), QTime(3, 4, 5, 6), Qt::OffsetFromUTC, -5 * 3600);

    QTest::newRow("before, local winter time") << int(ValueFilterDate::Before) << winterLocal << QDateTime()
                                               << "(ah.ts < TO_TIMESTAMP(:Par_date_+1, " + format + "))"
                                               << QStringList { ":Par_date_+1=QString:2020.01.02 02:04:05.006" };
    // Two hours ahead of UTC in summer, so 03:04:05.006 becomes 01:04:05.006; the winter row above
    // loses only one hour.
    QTest::newRow("after, local summer time") << int(ValueFilterDate::After) << summerLocal << QDateTime()
                                              << "(ah.ts > TO_TIMESTAMP(:Par_date_+1, " + format + "))"
                                              << QStringList { ":Par_date_+1=QString:2020.07.02 01:04:05.006" };
    QTest::newRow("before, UTC stays") << int(ValueFilterDate::Before) << utc << QDateTime()
                                       << "(ah.ts < TO_TIMESTAMP(:Par_date_+1, " + format + "))"
                                       << QStringList { ":Par_date_+1=QString:2020.01.02 03:04:05.006" };
    // Each bound is converted by its own zone. The results, 08:04 and 02:04, are bound in the
    // order first, second and are not sorted.
    QTest::newRow("between, offset and local")
        << int(ValueFilterDate::Between) << offset << winterLocal
        << "(ah.ts BETWEEN TO_TIMESTAMP(:Par_date_+1, " + format + ") AND TO_TIMESTAMP(:Par_date_+2, " + format + "))"
        << QStringList { ":Par_date_+1=QString:2020.01.02 08:04:05.006",
               ":Par_date_+2=QString:2020.01.02 02:04:05.006" };
}

void tst_OracleValueFilter::datesAreBoundInUtc()
{
    QFETCH(int, method);
    QFETCH(QDateTime, first);
    QFETCH(QDateTime, second);
    QFETCH(QString, criteria);
    QFETCH(QStringList, binds);

    QSharedPointer<ValueFilterDate> filter(
        new ValueFilterDate(m_wildcards, QStringLiteral("AlarmTime"), Constants::This, false));
    filter->setFirstDate(first);
    // Rows for Before and After have no second date; the filter then gets the day after the first
    // one, which does not appear in the condition.
    filter->setSecondDate(second.isValid() ? second : first.addDays(1));
    filter->setComparisonMethod(method);
    const ColumnsData data(m_config);
    const QueryValueFilterChain<OracleValueFilter> chain = m_config.getOracleCriteriaPlugins(&data);

    const int base = counterOf(Toolkit::newParameterName(QStringLiteral("base")));
    QStringList warnings;
    QCOMPARE(chain.first()->processValueFilter(chain, filter, true, warnings), QueryCriteriaData::Converted);
    QCOMPARE(relative(chain.first()->getIncludeCriteria().join("|"), base), criteria);
    QCOMPARE(bindsText(chain.first()->getBindParams(), base), binds);
}

void tst_OracleValueFilter::secondFilterOnSameField()
{
    // The first member gathers the conditions of a whole rule set.
    const ColumnsData data(m_config);
    const QueryValueFilterChain<OracleValueFilter> chain = m_config.getOracleCriteriaPlugins(&data);
    QStringList warnings;
    const int base = counterOf(Toolkit::newParameterName(QStringLiteral("base")));
    chain.first()->processValueFilter(chain, read(R"({"numbers": "1", "valueId": "Priority"})"), true, warnings);
    chain.first()->processValueFilter(chain, read(R"({"numbers": "2", "valueId": "Priority"})"), true, warnings);
    // Different filters must all hold, hence AND between them, while the rules inside one filter
    // are joined by OR. The second filter adds to the first one's conditions and binds instead of
    // replacing them.
    QCOMPARE(relative(chain.first()->getQueryCriteria(), base),
        QStringLiteral("(((ah.priority = :Par_numbers_+1)) AND ((ah.priority = :Par_numbers_+2)))"));
    QCOMPARE(chain.first()->getBindParams().size(), 2);
}

// Two filters on the system name give two conditions but must add the column only once, since a
// second item with the same alias would make the name ambiguous.
void tst_OracleValueFilter::systemNameSelectedOnce()
{
    const ColumnsData data(m_config);
    const QueryValueFilterChain<OracleValueFilter> chain = m_config.getOracleCriteriaPlugins(&data);
    QStringList warnings;
    const int base = counterOf(Toolkit::newParameterName(QStringLiteral("base")));
    chain.first()->processValueFilter(
        chain, read(R"({"singleValue": {"QString": "System1"}, "valueId": "SystemName"})"), true, warnings);
    chain.first()->processValueFilter(
        chain, read(R"({"pattern": "Sys*", "valueId": "SystemName", "matchCase": true})"), true, warnings);
    QCOMPARE(relative(chain.first()->getQueryCriteria(), base),
        QStringLiteral("((el.sys_name = :Par_singleValue_+1) AND ((el.sys_name  LIKE :Par_pattern_+2)))"));
    // The field was added during the conversion; ColumnsData did not have it.
    QCOMPARE(chain.first()->getFilterFields().value(PropertyId::SystemName), QStringLiteral("el.sys_name"));
    const QVector<converterOracle::QueryItem> items = chain.first()->getElementQueryItems();
    QCOMPARE(items.size(), 1);
    // The item selects syst.sys_name under the alias sys_name, which the conditions above then
    // reach as el.sys_name.
    QCOMPARE(items.first().selectExpression, QStringLiteral("syst.sys_name"));
    QCOMPARE(items.first().filterExpression, QStringLiteral("syst.sys_name"));
    QCOMPARE(items.first().alias, QStringLiteral("sys_name"));
    QVERIFY(items.first().propertyId.isEmpty());
    QVERIFY(items.first().conversion == nullptr);
    QVERIFY(items.first().deferred);
}

void tst_OracleValueFilter::dateWithoutMethod()
{
    // Such a filter is empty, so a chain skips it; a plug-in may still hand it to the conversion.
    QSharedPointer<ValueFilterDate> filter(
        new ValueFilterDate(m_wildcards, QStringLiteral("AlarmTime"), Constants::This, false));
    filter->setFirstDate(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5, 6)));
    const ColumnsData data(m_config);
    // Calls the conversion without a chain, as the chain would skip the empty filter and the
    // refusal would not be reached.
    Toolkit toolkit(&data);
    QStringList warnings;
    QCOMPARE(toolkit.processValueFilter(filter, true, warnings), QueryCriteriaData::NotHandled);
    QVERIFY(toolkit.getIncludeCriteria().isEmpty());
    QVERIFY(toolkit.getBindParams().isEmpty());
    QCOMPARE(
        m_log.texts(MsgLoggerEnums::Info), QStringList { "unexpected comparison method NotInUse for ValueFilterDate" });
}

// Rules the rows pin down: * becomes % and ? becomes _; a literal %, _ or backslash gets a
// backslash before it, and needsEscape is true just when such an escape was written. A backslash
// before * or ? takes away its special meaning. A pattern starting with an unescaped * or ? draws
// a warning.
void tst_OracleValueFilter::wildcardToLike_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("like");
    QTest::addColumn<bool>("needsEscape");
    QTest::addColumn<QStringList>("warnings");

    const QString f = "ah.text";
    const QStringList none;
    const QString leading = "string pattern starts with wildcard '%1'";
    QTest::newRow("empty") << f << "" << true << "" << false << none;
    QTest::newRow("letters and wildcards") << f << "a*b?" << true << "a%b_" << false << none;
    QTest::newRow("leading any") << f << "*ab*" << true << "%ab%" << false << QStringList { leading.arg("*ab*") };
    QTest::newRow("leading one") << f << "?b" << true << "_b" << false << QStringList { leading.arg("?b") };
    QTest::newRow("percent and underscore are literal") << f << "50%_A_B" << true << "50\\%\\_A\\_B" << true << none;
    QTest::newRow("backslash is literal") << f << "C:\\dir" << true << "C:\\\\dir" << true << none;
    // * and ? mean nothing to LIKE, so once the backslashes are gone they need no escape: a\*b\?
    // becomes a*b?.
    QTest::newRow("backslash makes a wildcard literal") << f << "a\\*b\\?" << true << "a*b?" << false << none;
    QTest::newRow("escaped leading wildcard is no wildcard") << f << "\\*x" << true << "*x" << false << none;
    // No wildcard follows the last backslash, so it is a literal one and is doubled.
    QTest::newRow("trailing backslash") << f << "ab*\\" << true << "ab%\\\\" << true << none;
    QTest::newRow("only a backslash") << f << "\\" << true << "\\\\" << true << none;
    // The quote is not doubled here, since a bound value needs none of that; buildLikeClause
    // doubles quotes when it writes text into the SQL.
    QTest::newRow("quote stays for the bind") << f << "O'Brien*" << true << "O'Brien%" << false << none;
    // LIKE has no character classes, so the conversion gives up and returns an empty pattern
    // rather than a wrong one.
    QTest::newRow("character class") << f << "valve[12]*" << false << "" << false << none;
    // The warning about the leading wildcard is not reported for a pattern that was given up.
    QTest::newRow("class after a leading wildcard") << f << "*[a]" << false << "" << false << none;
    // Brackets count as a class only with something between them and in the right order; this row
    // and the next two keep them as plain text.
    QTest::newRow("empty brackets") << f << "a[]b" << true << "a[]b" << false << none;
    QTest::newRow("open bracket only") << f << "a[b" << true << "a[b" << false << none;
    QTest::newRow("closing before opening") << f << "a]b[" << true << "a]b[" << false << none;
    // The wrapper is recognised whatever its case. The quotes are added outside the escaped text:
    // a_* becomes 'a\_%'.
    QTest::newRow("varchar field") << "LS.SETASVARCHAR2(ah.c)"
                                   << "a_*" << true << "'a\\_%'" << true << none;
}

void tst_OracleValueFilter::wildcardToLike()
{
    QFETCH(QString, field);
    QFETCH(QString, pattern);
    QFETCH(bool, ok);
    QFETCH(QString, like);
    QFETCH(bool, needsEscape);
    QFETCH(QStringList, warnings);

    const ColumnsData data(m_config);
    const Toolkit toolkit(&data);
    const WildcardResult result = toolkit.unixWildCardToOracleLike(field, pattern);
    QCOMPARE(result.ok, ok);
    QCOMPARE(result.pattern, like);
    QCOMPARE(result.needsEscape, needsEscape);
    QCOMPARE(result.warnings, warnings);
    // The conversion does not fill these two; the code that builds the clause sets the parameter
    // name, as caseWarningOnce does.
    QVERIFY(result.literal.isEmpty());
    QVERIFY(result.parameterName.isEmpty());
}

// The right side of LIKE is the parameter name if there is one, else the literal, else the
// pattern. The last two are written into the SQL between quotes.
void tst_OracleValueFilter::likeClause_data()
{
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("literal");
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<bool>("needsEscape");
    QTest::addColumn<QString>("clause");

    QTest::newRow("bound, match case") << true << "a%"
                                       << ""
                                       << ":Par_pattern_1" << false << "(ah.text  LIKE :Par_pattern_1)";
    QTest::newRow("bound, case-insensitive, escaped")
        << false << "a\\_"
        << ""
        << ":Par_pattern_1" << true << "(ah.text COLLATE BINARY_CI LIKE :Par_pattern_1 ESCAPE '\\')";
    QTest::newRow("pattern as literal") << true << "a%"
                                        << ""
                                        << "" << false << "(ah.text  LIKE 'a%')";
    QTest::newRow("literal before pattern") << true << "a%"
                                            << "b%"
                                            << "" << false << "(ah.text  LIKE 'b%')";
    // Doubling keeps the quote inside the literal. Undoubled, x') would close both the literal and
    // the bracket, and the rest would be read as SQL.
    QTest::newRow("quotes in an unbound pattern are doubled") << true << "x') OR (1=1"
                                                              << ""
                                                              << "" << false << "(ah.text  LIKE 'x'') OR (1=1')";
    QTest::newRow("quotes in a literal are doubled") << true << ""
                                                     << "O'Brien%"
                                                     << "" << false << "(ah.text  LIKE 'O''Brien%')";
}

void tst_OracleValueFilter::likeClause()
{
    QFETCH(bool, matchCase);
    QFETCH(QString, pattern);
    QFETCH(QString, literal);
    QFETCH(QString, parameter);
    QFETCH(bool, needsEscape);
    QFETCH(QString, clause);

    const ColumnsData data(m_config);
    const Toolkit toolkit(&data);
    const QSharedPointer<ValueFilter> filter(
        new ValueFilterStringPattern(m_wildcards, QStringLiteral("Text"), Constants::This, matchCase));
    WildcardResult result;
    result.ok = true;
    result.pattern = pattern;
    result.literal = literal;
    result.parameterName = parameter;
    result.needsEscape = needsEscape;
    QCOMPARE(toolkit.buildLikeClause(QStringLiteral("ah.text"), filter, result), clause);
}

void tst_OracleValueFilter::caseWarningOnce()
{
    const ColumnsData data(m_config);
    const Toolkit toolkit(&data);
    const QSharedPointer<ValueFilter> filter(
        new ValueFilterStringPattern(m_wildcards, QStringLiteral("Text"), Constants::This, false));
    // Not const: buildLikeClause adds its warning to this object. The conversion has already put
    // the first one in.
    WildcardResult result = toolkit.unixWildCardToOracleLike(QStringLiteral("ah.text"), QStringLiteral("*a"));
    result.parameterName = QStringLiteral(":p");
    toolkit.buildLikeClause(QStringLiteral("ah.text"), filter, result);
    // The second call must not add the warning about case again, and the one about the wildcard
    // stays in front.
    toolkit.buildLikeClause(QStringLiteral("ah.text"), filter, result);
    QCOMPARE(result.warnings,
        QStringList(
            { "string pattern starts with wildcard '*a'", "case-insensitive string pattern for filter on Text" }));
}

void tst_OracleValueFilter::parameterNamesCount()
{
    const QString first = Toolkit::newParameterName(QStringLiteral("numbers"));
    const QString second = Toolkit::newParameterName(QStringLiteral("a%2b"));
    QVERIFY2(first.startsWith(":Par_numbers_"), qPrintable(first));
    // The text a%2b holds what QString::arg takes for a placeholder, and must come out unchanged.
    // On this side arg replaces only %1, the lowest number. If first ends in 7, second must be
    // :Par_a%2b_8.
    QCOMPARE(second, QStringLiteral(":Par_a%2b_%1").arg(counterOf(first) + 1));
}

void tst_OracleValueFilter::addQueryWarningKeepsOrder()
{
    QStringList warnings { "b" };
    // b is already in the list and the second a repeats the first, so both are left out; B differs
    // in case and stays. New entries go to the end in their given order.
    Toolkit::addQueryWarning({ "a", "b", "a", "B", "c" }, warnings);
    QCOMPARE(warnings, QStringList({ "b", "a", "B", "c" }));
}

// Two results per pattern: the plain expression and the one that must match a whole field. *
// becomes .* and ? becomes a dot, while a literal dot or backslash is escaped. The needsEscape
// column is about the plain one.
void tst_OracleValueFilter::regularExpressions_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("unanchored");
    QTest::addColumn<QString>("anchored");
    QTest::addColumn<bool>("needsEscape");
    QTest::addColumn<QStringList>("warnings");

    const QStringList none;
    QTest::newRow("dot") << "ah.text"
                         << "a.b"
                         << "a\\.b"
                         << "^a\\.b$" << true << none;
    QTest::newRow("wildcards") << "ah.text"
                               << "*a?"
                               << ".*a."
                               << "^.*a.$" << false << QStringList { "string pattern starts with wildcard '*a?'" };
    // Unlike LIKE, a regular expression has character classes, so this one is copied as it is; *
    // and ? inside it are plain characters.
    QTest::newRow("class keeps its wildcards") << "ah.text"
                                               << "[*?]x"
                                               << "[*?]x"
                                               << "^[*?]x$" << false << none;
    QTest::newRow("escaped wildcard is literal") << "ah.text"
                                                 << "a\\*"
                                                 << "a\\*"
                                                 << "^a\\*$" << true << none;
    // Without the doubling, \d would match any digit instead of a backslash and a d.
    QTest::newRow("lone backslash is literal") << "ah.text"
                                               << "a\\d"
                                               << "a\\\\d"
                                               << "^a\\\\d$" << true << none;
    // The quotes around the value are matched too, each written twice as inside an SQL literal,
    // and stand inside the anchors.
    QTest::newRow("varchar anchors") << "ls.setasvarchar2(x)"
                                     << "a"
                                     << "a"
                                     << "^''a''$" << false << none;
    // An empty pattern gets no anchors; ^$ would ask for an empty field.
    QTest::newRow("empty") << "ah.text"
                           << ""
                           << ""
                           << "" << false << none;
}

void tst_OracleValueFilter::regularExpressions()
{
    QFETCH(QString, field);
    QFETCH(QString, pattern);
    QFETCH(QString, unanchored);
    QFETCH(QString, anchored);
    QFETCH(bool, needsEscape);
    QFETCH(QStringList, warnings);

    const ColumnsData data(m_config);
    const Toolkit toolkit(&data);
    // One argument gives the plain expression, two the anchored one for the given field.
    const WildcardResult loose = toolkit.unixWildcardToOracleRegExp(pattern);
    QVERIFY(loose.ok);
    QCOMPARE(loose.pattern, unanchored);
    QCOMPARE(loose.needsEscape, needsEscape);
    QCOMPARE(loose.warnings, warnings);
    const WildcardResult whole = toolkit.unixWildcardToOracleRegExp(field, pattern);
    QVERIFY(whole.ok);
    QCOMPARE(whole.pattern, anchored);
    QVERIFY(!whole.needsEscape);
    QCOMPARE(whole.warnings, warnings);
}

QTEST_GUILESS_MAIN(tst_OracleValueFilter)
#include "tst_OracleValueFilter.moc"
