/*
 * Checks how value filters from a JSON filter document become conditions of an alert query.
 * parseFilters() wraps the filter text in a document and keeps the parsed result alive. A test
 * then builds a chain of converters and passes each filter, together with the chain, to the first
 * member. That member gathers the conditions, also those made by members behind it, so the tests
 * read criteria and fields there. Results are checked on two separate channels: the warnings list
 * handed through the call, where the fake converter notes what it was asked, and the log, where
 * the built-in converter reports what it cannot express.
 */
#include "AlarmProp.h"
#include "AlarmSourceConfiguration.h"
#include "FilterRuleContainer.h"
#include "PropertyId.h"
#include "QueryValueFilterChain.h"
#include "SourceAndFilter.h"
#include "TestLog.h"
#include "TestValueFilter.h"
#include "ValarchCriteriaData.h"
#include "ValarchValueFilter.h"
#include "ValueFilterNumbers.h"
#include "WildcardConfig.h"

#include <QtTest>

namespace {

using TestValueFilter::valarchQueryProperties;

// A plug-in converter: converts "<tag>.own" itself, converts "<tag>.prop" with the built-in conversions (the field
// coming from the members behind it), and knows the field of "<fieldFor>" as "'<tag>.attr'". Notes every value id it
// is asked for in the warnings.
class FakePluginConverter : public ValarchValueFilter
{
public:
    // The tests declare the criteria data ahead of the chain, so it is destroyed after the
    // converters that were given its address. Without fieldFor the converter knows no field of its
    // own.
    FakePluginConverter(const ValarchCriteriaData* data, const QString& tag, const QString& fieldFor = QString())
        : ValarchValueFilter(data)
        , m_tag(tag)
        , m_fieldFor(fieldFor)
    {
    }

protected:
    // The tests call the overload that takes the chain; it leads here once a filter needs a
    // condition and this member's turn has come.
    ConversionResult processValueFilter(
        const QSharedPointer<ValueFilter>& filter, bool include, QStringList& warnings) override
    {
        // Noted before the decision, so that filters this converter declines are recorded too, for
        // example "alpha:Priority".
        warnings.append(m_tag + QLatin1Char(':') + filter->getValueId());
        if (filter->getValueId() == m_tag + QStringLiteral(".own")) {
            m_includeCriteria.append(QStringLiteral("(%1)").arg(m_tag));
            return Converted;
        }
        if (filter->getValueId() == m_tag + QStringLiteral(".prop")) {
            // The qualified call runs the built-in conversion on this object, so the condition
            // ends up in this converter's own criteria.
            return ValarchValueFilter::processValueFilter(filter, include, warnings);
        }
        // Lets the chain go on to the next member.
        return NotHandled;
    }

    const QString addNewFilterField(const QString& propertyId) override
    {
        // The test for an empty m_fieldFor keeps a converter without a field from claiming an
        // empty property id.
        if (!m_fieldFor.isEmpty() && propertyId == m_fieldFor) {
            // The single quotes belong to the field as written in the query, as in
            // '_alert_hdl.._prior'.
            return QStringLiteral("'%1.attr'").arg(m_tag);
        }
        return ValarchValueFilter::addNewFilterField(propertyId);
    }

private:
    QString m_tag;
    QString m_fieldFor;
};

} // namespace

// The built-in value-archive converter, kind by kind, and the converter chain with plug-in converters in front.
class tst_ValarchValueFilter : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void conversion_data();
    void conversion();

    void pluginInFront();
    void fieldFromMemberBehind();
    void skippedBeforeAnyConverter_data();
    void skippedBeforeAnyConverter();
    void otherKindsGoBehind();
    void chainNext();

private:
    // The value filters of the first rule set of a filter document.
    QList<QSharedPointer<ValueFilter>> parseFilters(const QString& filters, bool matchCase = true);

    TestLog m_log;
    QScopedPointer<SourceAndFilter> m_filter; // keeps the parsed filters alive
};

void tst_ValarchValueFilter::init()
{
    m_log.clear();
}

// On a bad document this prints the error and returns an empty list, so the caller's check of the
// list size fails before it touches an element.
QList<QSharedPointer<ValueFilter>> tst_ValarchValueFilter::parseFilters(const QString& filters, bool matchCase)
{
    // Both arguments are filled in with one call, which replaces in a single pass: a filter text
    // that itself holds "%1" reaches the parser unchanged.
    const QString text = QStringLiteral(R"({"matchCase": %1, "filterRulesSets": [{"include": true, "filters": [%2]}]})")
                             .arg(matchCase ? QStringLiteral("true") : QStringLiteral("false"), filters);
    QString error;
    // Replaces the document of an earlier call, so filters must not be carried over from one call
    // to the next.
    m_filter.reset(new SourceAndFilter(FilterRuleContainer::createFromJson(WildcardConfig(&m_log), text, error)));
    // The null test has to come before the access to the rule sets, since a failed parse may leave
    // nothing to look into.
    if (!error.isEmpty() || m_filter->isNull() || (*m_filter)->getRuleSets().isEmpty()) {
        qWarning("bad filter document: %s", qPrintable(error));
        return {};
    }
    return (*m_filter)->getRuleSets().first().getValueFilters();
}

// Each row gives one filter and the exact text of the conditions expected from it, parentheses
// included. An empty criteria list means that the query is not restricted by this filter.
void tst_ValarchValueFilter::conversion_data()
{
    QTest::addColumn<QString>("filter"); // one filter element of a filter document
    QTest::addColumn<bool>("matchCase");
    // The enum value travels as int, which QFETCH and QCOMPARE handle without a metatype
    // declaration.
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("criteria");
    QTest::addColumn<QStringList>("messages"); // warnings and criticals

    const auto numbers = [](const char* rules) {
        return QStringLiteral(R"({"filter": {"valueId": "Priority", "numbers": "%1"}})").arg(rules);
    };
    const auto pattern = [](const QString& text) {
        return QStringLiteral(R"({"filter": {"valueId": "Text", "pattern": "%1"}})").arg(text);
    };
    // The value is a JSON object whose key names the type, such as {"int": 5}; it is therefore
    // inserted without quotes.
    const auto single = [](const QString& valueId, const QString& value) {
        return QStringLiteral(R"({"filter": {"valueId": "%1", "singleValue": %2}})").arg(valueId, value);
    };
    const QString prior = QStringLiteral("'_alert_hdl.._prior'");
    const QString text = QStringLiteral("'_alert_hdl.._text'");

    // "<5" becomes (F < 5) and "10-20" becomes ((F >= 10) AND (F <= 20)), with both limits
    // included. The rules are joined with OR inside one more pair of parentheses, which is there
    // for a single rule as well.
    QTest::newRow("numbers: less and range")
        << numbers("<5, 10-20") << true << int(QueryCriteriaData::Converted)
        << QStringList { QStringLiteral("((%1 < 5) OR ((%1 >= 10) AND (%1 <= 20)))").arg(prior) } << QStringList();
    QTest::newRow("numbers: greater and equal")
        << numbers(">7, 3") << true << int(QueryCriteriaData::Converted)
        << QStringList { QStringLiteral("((%1 > 7) OR (%1 = 3))").arg(prior) } << QStringList();
    // Written so that they read back as the same number: a rounded limit would compare with another one.
    QTest::newRow("numbers: seven digits kept")
        << numbers("1234567") << true << int(QueryCriteriaData::Converted)
        << QStringList { QStringLiteral("((%1 = 1234567))").arg(prior) } << QStringList();
    QTest::newRow("numbers: fraction") << numbers("<0.5") << true << int(QueryCriteriaData::Converted)
                                       << QStringList { QStringLiteral("((%1 < 0.5))").arg(prior) } << QStringList();
    // In "-2.25--1" the first and the last minus are signs and the one between them separates the
    // limits, giving -2.25 to -1.
    QTest::newRow("numbers: negative range")
        << numbers("-2.25--1") << true << int(QueryCriteriaData::Converted)
        << QStringList { QStringLiteral("(((%1 >= -2.25) AND (%1 <= -1)))").arg(prior) } << QStringList();
    // An excluded number is not in the condition: the results must be filtered afterwards.
    QTest::newRow("numbers: only excluded")
        << numbers("!3") << true << int(QueryCriteriaData::ConvertedNeedsPostFiltering) << QStringList()
        << QStringList();
    // The condition F < 5 still lets 3 through, although the filter excludes it, hence the result
    // that asks for filtering afterwards.
    QTest::newRow("numbers: included and excluded")
        << numbers("<5, !3") << true << int(QueryCriteriaData::ConvertedNeedsPostFiltering)
        << QStringList { QStringLiteral("((%1 < 5))").arg(prior) } << QStringList();

    // The semicolon separates patterns and the blank behind it is dropped. The wildcards * and ?
    // go into the LIKE text unchanged.
    QTest::newRow("pattern: two patterns")
        << pattern("pump*; valve?") << true << int(QueryCriteriaData::Converted)
        << QStringList { QStringLiteral("((%1 LIKE \"pump*\") OR (%1 LIKE \"valve?\"))").arg(text) } << QStringList();
    // Blanks are kept, and "%1" is ordinary text that the converter must not treat as a
    // placeholder. The expected text gets it by filling %2 with "%1" in a single pass, which gives
    // "Pump 3 at 50%1".
    QTest::newRow("pattern: blank and percent sign")
        << pattern("Pump 3 at 50%1") << true << int(QueryCriteriaData::Converted)
        << QStringList { QStringLiteral("((%1 LIKE \"Pump 3 at 50%2\"))").arg(text, QStringLiteral("%1")) }
        << QStringList();
    // No condition and no message: without matchCase the pattern is left out of the query.
    QTest::newRow("pattern: not match case")
        << pattern("pump*") << false << int(QueryCriteriaData::Skipped) << QStringList() << QStringList();
    // The alert query has no escape for a double quote: such a pattern is filtered afterwards.
    QTest::newRow("pattern: double quote") << pattern(R"(pump*; say \"hi\")") << true
                                           << int(QueryCriteriaData::NotConvertible) << QStringList() << QStringList();
    // The query travels as a zero-terminated text: a NUL would cut it inside the literal.
    QTest::newRow("pattern: NUL") << pattern(R"(pump\u0000*)") << true << int(QueryCriteriaData::NotConvertible)
                                  << QStringList() << QStringList();

    // A single value is compared with "=" instead of LIKE and has only one pair of parentheses.
    QTest::newRow("single: text with blank")
        << single("Text", R"({"QString": "Pump 3"})") << true << int(QueryCriteriaData::Converted)
        << QStringList { QStringLiteral("(%1 = \"Pump 3\")").arg(text) } << QStringList();
    QTest::newRow("single: text holding a placeholder")
        << single("Text", R"({"QString": "50%1"})") << true << int(QueryCriteriaData::Converted)
        << QStringList { QStringLiteral("(%1 = \"50%2\")").arg(text, QStringLiteral("%1")) } << QStringList();
    // Inserted as it is, this value would end the literal early and give (F = "x") OR (_SYS = ""),
    // a different condition. It is therefore not converted at all.
    QTest::newRow("single: text holding a double quote")
        << single("Text", R"({"QString": "x\") OR (_SYS = \""})") << true << int(QueryCriteriaData::NotConvertible)
        << QStringList() << QStringList();
    QTest::newRow("single: text holding a NUL")
        << single("Text", R"({"QString": "x\u0000y"})") << true << int(QueryCriteriaData::NotConvertible)
        << QStringList() << QStringList();
    // An empty text is a value to compare with, not a missing filter: it yields a condition.
    QTest::newRow("single: empty text") << single("Text", R"({"QString": ""})") << true
                                        << int(QueryCriteriaData::Converted)
                                        << QStringList { QStringLiteral("(%1 = \"\")").arg(text) } << QStringList();
    // Numbers are written without quotes, texts with double quotes.
    QTest::newRow("single: whole number")
        << single("Priority", R"({"int": 5})") << true << int(QueryCriteriaData::Converted)
        << QStringList { QStringLiteral("(%1 = 5)").arg(prior) } << QStringList();
    QTest::newRow("single: fraction") << single("Value", R"({"double": 2.5})") << true
                                      << int(QueryCriteriaData::Converted)
                                      << QStringList { QStringLiteral("('_alert_hdl.._value' = 2.5)") }
                                      << QStringList();
    // _SYS, like _DP in the next row, is written without the single quotes that the alert
    // attributes have.
    QTest::newRow("single: system name") << single("SystemName", R"({"QString": "System1"})") << true
                                         << int(QueryCriteriaData::Converted)
                                         << QStringList { QStringLiteral("(_SYS = \"System1\")") } << QStringList();
    QTest::newRow("single: element") << single(PropertyId::DpElement, R"({"QString": "System1:Pump.state"})") << true
                                     << int(QueryCriteriaData::Converted)
                                     << QStringList { QStringLiteral("(_DP = \"System1:Pump.state\")") }
                                     << QStringList();
    // The words of the filter are translated: CAME is compared as the text "TRUE" and WENT as
    // "FALSE".
    QTest::newRow("single: came") << single("Direction", R"({"QString": "CAME"})") << true
                                  << int(QueryCriteriaData::Converted)
                                  << QStringList { QStringLiteral("('_alert_hdl.._direction' = \"TRUE\")") }
                                  << QStringList();
    QTest::newRow("single: went") << single("Direction", R"({"QString": "WENT"})") << true
                                  << int(QueryCriteriaData::Converted)
                                  << QStringList { QStringLiteral("('_alert_hdl.._direction' = \"FALSE\")") }
                                  << QStringList();
    // Any word but the two known ones must not be guessed into a condition; the message names the
    // value.
    QTest::newRow("single: other direction")
        << single("Direction", R"({"QString": "GONE"})") << true << int(QueryCriteriaData::NotHandled) << QStringList()
        << QStringList { "unexpected value for Direction: GONE" };
    // Tested as "not 0", so every state other than 0 counts as acknowledged.
    QTest::newRow("single: acknowledged")
        << single("AckState", R"({"QString": "Yes"})") << true << int(QueryCriteriaData::Converted)
        << QStringList { QStringLiteral("('_alert_hdl.._ack_state' != 0)") } << QStringList();
    QTest::newRow("single: not acknowledged")
        << single("AckState", R"({"QString": "No"})") << true << int(QueryCriteriaData::Converted)
        << QStringList { QStringLiteral("('_alert_hdl.._ack_state' = 0)") } << QStringList();
    QTest::newRow("single: other acknowledge state")
        << single("AckState", R"({"int": 2})") << true << int(QueryCriteriaData::NotHandled) << QStringList()
        << QStringList { "unexpected single filter value for AckState: 2" };
    // The property has no field in the criteria data, and there is no member behind that could
    // supply one, so the reason is logged.
    QTest::newRow("single: unknown property")
        << single("gamma.prop", R"({"int": 1})") << true << int(QueryCriteriaData::NotHandled) << QStringList()
        << QStringList { "Don't know how to filter alarm property gamma.prop in query" };

    // Not handled, but without a log message, unlike the text rules in the next row.
    QTest::newRow("date: no condition") << QStringLiteral(
        R"({"filter": {"valueId": "AlarmTime", "date": )"
        R"({"method": "before", "date1": "2024.03.01 00:00:00.000"}}})")
                                        << true << int(QueryCriteriaData::NotHandled) << QStringList() << QStringList();
    QTest::newRow("text rules: unknown kind")
        << QStringLiteral(R"({"filter": {"valueId": "Text", "textRules": [{"method": "exact", "text": "x"}]}})") << true
        << int(QueryCriteriaData::NotHandled) << QStringList()
        << QStringList { "unexpected value filter type for query: textRules" };

    // The numbers of a member give ((F > 59)), the member adds a pair of parentheses, and the
    // group joins its members with OR inside another one. The member with "include": false
    // contributes nothing, so no limit of 30 from "<30" appears as a condition of its own.
    QTest::newRow("fixed multi: two include members")
        << QStringLiteral(R"({"fixedMultiFilter": [
            {"fixedFilter": {"kind": "alert", "filter": {"valueId": "Priority", "numbers": ">59"}}},
            {"fixedFilter": {"kind": "warning", "filter": {"valueId": "Priority", "numbers": "30-59"}}},
            {"fixedFilter": {"kind": "info", "include": false, "filter": {"valueId": "Priority", "numbers": "<30"}}}]})")
        << true << int(QueryCriteriaData::Converted)
        << QStringList { QStringLiteral("((((%1 > 59))) OR ((((%1 >= 30) AND (%1 <= 59)))))").arg(prior) }
        << QStringList();
    QTest::newRow("fixed multi: no include member")
        << QStringLiteral(R"({"fixedMultiFilter": [
            {"fixedFilter": {"kind": "info", "include": false, "filter": {"valueId": "Priority", "numbers": "<30"}}}]})")
        << true << int(QueryCriteriaData::Converted) << QStringList { QStringLiteral("(_SYS = \"\"\")") }
        << QStringList();
    // The members are OR-ed: one that cannot be expressed, or that restricts nothing, leaves the whole group to the
    // alarm source, as the Oracle converter does.
    QTest::newRow("fixed multi: member not handled")
        << QStringLiteral(R"({"fixedMultiFilter": [
            {"fixedFilter": {"kind": "alert", "filter": {"valueId": "Priority", "numbers": ">59"}}},
            {"fixedFilter": {"kind": "named", "filter": {"valueId": "Priority", "textRules": [{"method": "exact", "text": "x"}]}}}]})")
        << true << int(QueryCriteriaData::NotHandled) << QStringList()
        << QStringList { "unexpected value filter type for query: textRules" };
    // Dropping only the quoted member would lose the alarms that it alone accepts, so the
    // condition on 59 is not used either.
    QTest::newRow("fixed multi: member not convertible")
        << QStringLiteral(R"({"fixedMultiFilter": [
            {"fixedFilter": {"kind": "alert", "filter": {"valueId": "Priority", "numbers": ">59"}}},
            {"fixedFilter": {"kind": "quoted", "filter": {"valueId": "Priority", "singleValue": {"QString": "say \"hi\""}}}}]})")
        << true << int(QueryCriteriaData::NotHandled) << QStringList() << QStringList();
    // "!3" yields no condition. Keeping just F > 59 would lose an alarm of priority 10, which the
    // second member accepts.
    QTest::newRow("fixed multi: member without condition")
        << QStringLiteral(R"({"fixedMultiFilter": [
            {"fixedFilter": {"kind": "alert", "filter": {"valueId": "Priority", "numbers": ">59"}}},
            {"fixedFilter": {"kind": "not three", "filter": {"valueId": "Priority", "numbers": "!3"}}}]})")
        << true << int(QueryCriteriaData::NotHandled) << QStringList() << QStringList();
    // F > 59 still lets 70 through; the need to filter afterwards passes from the member to the
    // whole group.
    QTest::newRow("fixed multi: member widened")
        << QStringLiteral(R"({"fixedMultiFilter": [
            {"fixedFilter": {"kind": "alert", "filter": {"valueId": "Priority", "numbers": ">59, !70"}}}]})")
        << true << int(QueryCriteriaData::ConvertedNeedsPostFiltering)
        << QStringList { QStringLiteral("((((%1 > 59))))").arg(prior) } << QStringList();
}

void tst_ValarchValueFilter::conversion()
{
    QFETCH(QString, filter);
    QFETCH(bool, matchCase);
    QFETCH(int, result);
    QFETCH(QStringList, criteria);
    QFETCH(QStringList, messages);
    const QList<QSharedPointer<ValueFilter>> filters = parseFilters(filter, matchCase);
    QCOMPARE(filters.size(), 1);
    // Drops anything logged while the document was parsed, so that only messages of the conversion
    // are compared.
    m_log.clear();
    const AlarmSourceConfiguration config(&m_log);
    const ValarchCriteriaData data(config, valarchQueryProperties());
    const QueryValueFilterChain<ValarchValueFilter> chain = config.getValarchCriteriaPlugins(&data);
    // With no plug-in configured, the chain consists of the built-in converter alone. Checked
    // before first() is used.
    QCOMPARE(chain.size(), 1);

    QStringList warnings;
    QCOMPARE(int(chain.first()->processValueFilter(chain, filters.first(), true, warnings)), result);
    QCOMPARE(chain.first()->getIncludeCriteria(), criteria);
    // The filter is passed with include set to true, so nothing may land among the exclude
    // criteria.
    QCOMPARE(chain.first()->getExcludeCriteria(), QStringList());
    // Stays empty even in rows that expect messages, because the built-in converter writes those
    // to the log.
    QCOMPARE(warnings, QStringList());
    QCOMPARE(m_log.texts(MsgLoggerEnums::Warning), messages);
}

// A plug-in converter in front answers NotHandled: the built-in converter converts, and the first member holds the
// condition afterwards.
void tst_ValarchValueFilter::pluginInFront()
{
    const QList<QSharedPointer<ValueFilter>> filters = parseFilters(QStringLiteral(
        R"({"filter": {"valueId": "Priority", "numbers": "<5"}}, {"filter": {"valueId": "alpha.own", "numbers": "1"}})"));
    QCOMPARE(filters.size(), 2);
    const AlarmSourceConfiguration config(&m_log);
    const ValarchCriteriaData data(config, valarchQueryProperties());
    QueryValueFilterChain<ValarchValueFilter> chain;
    // The order of appending is the order of asking: the plug-in gets each filter before the
    // built-in converter.
    chain.append(QSharedPointer<ValarchValueFilter>(new FakePluginConverter(&data, QStringLiteral("alpha"))));
    chain.append(QSharedPointer<ValarchValueFilter>(new ValarchValueFilter(&data)));

    QStringList warnings;
    QCOMPARE(chain.first()->processValueFilter(chain, filters.at(0), true, warnings), QueryCriteriaData::Converted);
    // The note proves that the plug-in was asked about Priority and declined before the built-in
    // converter took over.
    QCOMPARE(warnings, QStringList { "alpha:Priority" });
    QCOMPARE(chain.first()->getIncludeCriteria(), QStringList { "(('_alert_hdl.._prior' < 5))" });

    // The plug-in's own property stays with the plug-in; the same member gathers the conditions of the set.
    QCOMPARE(chain.first()->processValueFilter(chain, filters.at(1), true, warnings), QueryCriteriaData::Converted);
    QCOMPARE(chain.first()->getIncludeCriteria(), QStringList({ "(('_alert_hdl.._prior' < 5))", "(alpha)" }));
    // The conditions of a set are joined with AND in the order in which they were added, inside
    // one outer pair of parentheses.
    QCOMPARE(chain.first()->getQueryCriteria(), QStringLiteral("((('_alert_hdl.._prior' < 5)) AND (alpha))"));
    QCOMPARE(m_log.texts(MsgLoggerEnums::Warning), QStringList());
}

// A property that neither the converter nor the data it serves knows gets its field from a member behind it.
void tst_ValarchValueFilter::fieldFromMemberBehind()
{
    const QList<QSharedPointer<ValueFilter>> filters
        = parseFilters(QStringLiteral(R"({"filter": {"valueId": "alpha.prop", "numbers": "1"}})"));
    QCOMPARE(filters.size(), 1);
    const AlarmSourceConfiguration config(&m_log);
    const ValarchCriteriaData data(config, valarchQueryProperties());
    QueryValueFilterChain<ValarchValueFilter> chain;
    // This member converts "alpha.prop" with the built-in conversion but was given no field for
    // it, so the field has to come from further down the chain.
    chain.append(QSharedPointer<ValarchValueFilter>(new FakePluginConverter(&data, QStringLiteral("alpha"))));
    chain.append(QSharedPointer<ValarchValueFilter>(
        new FakePluginConverter(&data, QStringLiteral("beta"), QStringLiteral("alpha.prop"))));
    chain.append(QSharedPointer<ValarchValueFilter>(new ValarchValueFilter(&data)));

    QStringList warnings;
    QCOMPARE(chain.first()->processValueFilter(chain, filters.first(), true, warnings), QueryCriteriaData::Converted);
    // The condition is built by the first member; beta supplies only the field name in it.
    QCOMPARE(chain.first()->getIncludeCriteria(), QStringList { "(('beta.attr' = 1))" });
    // The borrowed field is also recorded at the first member under the property id. value()
    // returns an empty string for a missing id, so a lost entry fails the comparison.
    QCOMPARE(chain.first()->getFilterFields().value(QStringLiteral("alpha.prop")), QStringLiteral("'beta.attr'"));
    QCOMPARE(m_log.texts(MsgLoggerEnums::Warning), QStringList());
}

// All rows use "alpha.own", a property that the plug-in would convert if it were asked. That makes
// Skipped proof of the earlier decision.
void tst_ValarchValueFilter::skippedBeforeAnyConverter_data()
{
    QTest::addColumn<QString>("filter");

    QTest::newRow("partner") << R"({"filter": {"valueId": "alpha.own", "source": "partner", "numbers": "1"}})";
    QTest::newRow("came") << R"({"filter": {"valueId": "alpha.own", "source": "came", "numbers": "1"}})";
    QTest::newRow("went") << R"({"filter": {"valueId": "alpha.own", "source": "went", "numbers": "1"}})";
    QTest::newRow("empty") << ""; // made in code: a document cannot hold an empty filter
}

// Filters that need no condition are answered before any converter is asked.
void tst_ValarchValueFilter::skippedBeforeAnyConverter()
{
    QFETCH(QString, filter);
    QList<QSharedPointer<ValueFilter>> filters;
    if (filter.isEmpty()) {
        // A number filter without a single rule, which is what makes it empty.
        filters.append(QSharedPointer<ValueFilter>(
            new ValueFilterNumbers(WildcardConfig(&m_log), QStringLiteral("alpha.own"), Constants::This, true)));
    } else {
        filters = parseFilters(filter);
    }
    QCOMPARE(filters.size(), 1);
    const AlarmSourceConfiguration config(&m_log);
    // No query properties are needed, since no condition is to be built.
    const ValarchCriteriaData data(config, {});
    QueryValueFilterChain<ValarchValueFilter> chain;
    chain.append(QSharedPointer<ValarchValueFilter>(new FakePluginConverter(&data, QStringLiteral("alpha"))));
    chain.append(QSharedPointer<ValarchValueFilter>(new ValarchValueFilter(&data)));

    QStringList warnings;
    QCOMPARE(chain.first()->processValueFilter(chain, filters.first(), true, warnings), QueryCriteriaData::Skipped);
    // The fake converter notes each filter it is asked about, so an empty list means that it was
    // not called.
    QCOMPARE(warnings, QStringList());
    // Without criteria the query text is empty, with no stray parentheses.
    QCOMPARE(chain.first()->getQueryCriteria(), QString());
}

// A kind the built-in converter does not know is offered to the members behind it.
void tst_ValarchValueFilter::otherKindsGoBehind()
{
    const QList<QSharedPointer<ValueFilter>> filters = parseFilters(
        QStringLiteral(R"({"filter": {"valueId": "beta.own", "textRules": [{"method": "exact", "text": "x"}]}})"));
    QCOMPARE(filters.size(), 1);
    const AlarmSourceConfiguration config(&m_log);
    const ValarchCriteriaData data(config, {});
    QueryValueFilterChain<ValarchValueFilter> chain;
    // Here the built-in converter stands in front, the reverse of pluginInFront(), and has to pass
    // the filter on.
    chain.append(QSharedPointer<ValarchValueFilter>(new ValarchValueFilter(&data)));
    chain.append(QSharedPointer<ValarchValueFilter>(new FakePluginConverter(&data, QStringLiteral("beta"))));

    QStringList warnings;
    QCOMPARE(chain.first()->processValueFilter(chain, filters.first(), true, warnings), QueryCriteriaData::Converted);
    QCOMPARE(warnings, QStringList { "beta:beta.own" });
    // beta writes "(beta)" into its own criteria, yet it is read from the first member: the chain
    // moves the result of a member behind to the front.
    QCOMPARE(chain.first()->getIncludeCriteria(), QStringList { "(beta)" });
    // The "unexpected value filter type" message must not appear when a member behind converts the
    // filter; with the built-in converter alone the same kind of filter logs it.
    QCOMPARE(m_log.texts(MsgLoggerEnums::Warning), QStringList());
}

// getNext() accepts a shared or a raw pointer and answers null both for the last member and for a
// converter that is not in the chain.
void tst_ValarchValueFilter::chainNext()
{
    const AlarmSourceConfiguration config(&m_log);
    const ValarchCriteriaData data(config, {});
    QueryValueFilterChain<ValarchValueFilter> chain;
    chain.append(QSharedPointer<ValarchValueFilter>(new FakePluginConverter(&data, QStringLiteral("alpha"))));
    chain.append(QSharedPointer<ValarchValueFilter>(new ValarchValueFilter(&data)));
    QVERIFY(chain.getNext(chain.first()) == chain.last());
    QVERIFY(chain.getNext(chain.first().data()) == chain.last());
    QVERIFY(chain.getNext(chain.last()).isNull());
    // Lives on the stack and is passed only by address, so no shared pointer ever owns it.
    const ValarchValueFilter stranger(&data);
    QVERIFY(chain.getNext(&stranger).isNull());
}

// Starts the application object that fits the Qt modules in use, unlike the guiless variant, which
// is limited to QCoreApplication.
QTEST_MAIN(tst_ValarchValueFilter)
#include "tst_ValarchValueFilter.moc"
