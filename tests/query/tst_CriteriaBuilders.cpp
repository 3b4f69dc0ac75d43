/*
 * Runs the value-archive and Oracle criteria builders against scripted converters and checks the
 * SQL pieces, counts, flags, warnings and bind values they produce. A short rule-set text is
 * turned into a JSON document, parsed into a filter and handed to a builder subclass whose
 * overridden chain supplies converters with predictable answers, so the expected result follows
 * from the value ids alone. Other tests use the built-in chain, or call the static Oracle helpers
 * for templates and element names directly. The tests share one log, cleared before each run, and
 * bind names are compared relative to a counter reading that must be taken before the code under
 * test issues names.
 */
#include "AlarmProp.h"
#include "AlarmSourceConfiguration.h"
#include "FilterRuleContainer.h"
#include "OracleCriteriaBuilder.h"
#include "SourceAndFilter.h"
#include "TestLog.h"
#include "TestValueFilter.h"
#include "ValarchCriteriaBuilder.h"
#include "WildcardConfig.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

namespace {

using TestValueFilter::valarchQueryProperties;

// A converter whose answer is named by the filter's value id: "converted", "widened", "notConvertible",
// "skipped", "noCondition" (converted without a condition); any other id is not handled. It notes every id it is
// asked in the warnings and writes "(<id>)" for "converted" and "widened".
QueryCriteriaData::ConversionResult scriptedAnswer(
    const ValueFilter& filter, QStringList& criteria, QStringList& warnings)
{
    // "noCondition" gives the same result as "converted"; the two differ only in that no criterion
    // text is written for it further down. An id absent from this map falls back to NotHandled in
    // the lookup.
    static const QMap<QString, QueryCriteriaData::ConversionResult> answers {
        { QStringLiteral("converted"), QueryCriteriaData::Converted },
        { QStringLiteral("widened"), QueryCriteriaData::ConvertedNeedsPostFiltering },
        { QStringLiteral("notConvertible"), QueryCriteriaData::NotConvertible },
        { QStringLiteral("skipped"), QueryCriteriaData::Skipped },
        { QStringLiteral("noCondition"), QueryCriteriaData::Converted },
    };
    const QString id = filter.getValueId();
    // Noted before the answer is known, so refused and skipped filters leave a trace too. The
    // expected warnings in the tests therefore show which rule sets had their warnings passed on,
    // and in what order.
    warnings.append(id);
    const QueryCriteriaData::ConversionResult answer = answers.value(id, QueryCriteriaData::NotHandled);
    if (id == QLatin1String("converted") || id == QLatin1String("widened")) {
        criteria.append(QStringLiteral("(%1)").arg(id));
    }
    return answer;
}

// Feeds the shared script into the value-archive chain. The inherited constructor is enough
// because the converter keeps no state of its own; its criteria go into the base class's include
// list, from which the builder takes them.
class ScriptedValarchConverter : public ValarchValueFilter
{
public:
    using ValarchValueFilter::ValarchValueFilter;

protected:
    // The unnamed flag has no influence on the scripted answer, so a filter gets the same result
    // in an include set and in an exclude set. Differences between the two in the tests thus come
    // from the builder.
    ConversionResult processValueFilter(const QSharedPointer<ValueFilter>& filter, bool, QStringList& warnings) override
    {
        return scriptedAnswer(*filter, m_includeCriteria, warnings);
    }
};

// Also adds a column and a joined table before any filter, or fails with an error text when told so.
class ScriptedOracleConverter : public OracleValueFilter
{
public:
    ScriptedOracleConverter(const OracleCriteriaData* data, const QString& tag, bool fail)
        : OracleValueFilter(data)
        , m_tag(tag)
        , m_fail(fail)
    {
    }

    // On failure the error is set and nothing is added, neither column nor table. On success
    // exactly one of each is added, with names derived from the tag, so several converters in one
    // chain can be told apart.
    bool buildQueryItems(QString& error) override
    {
        if (m_fail) {
            error = m_tag + QStringLiteral(" cannot add its columns");
            return false;
        }
        // With tag "b" the column is selected as "b.value" under the alias "b" and can be looked
        // up by the property "b.prop". The empty second argument leaves the filter expression
        // equal to the select expression, as oracleConverterColumns() checks.
        m_alarmQueryItems.append(converterOracle::QueryItem(
            m_tag + QStringLiteral(".value"), QString(), m_tag, m_tag + QStringLiteral(".prop"), nullptr, true));
        m_alarmExtraSources.append(ExtraSource(m_tag + QStringLiteral("_table"), m_tag, QStringLiteral("1 = 1")));
        return true;
    }

protected:
    ConversionResult processValueFilter(const QSharedPointer<ValueFilter>& filter, bool, QStringList& warnings) override
    {
        return scriptedAnswer(*filter, m_includeCriteria, warnings);
    }

private:
    // Prefix for the column, alias, table and error text; it arrives here without the "!" marker.
    QString m_tag;
    bool m_fail;
};

// A value-archive builder whose chain holds one scripted converter, or none.
class ScriptedValarchBuilder : public ValarchCriteriaBuilder
{
public:
    ScriptedValarchBuilder(const AlarmSourceConfiguration& config, bool withConverter)
        : ValarchCriteriaBuilder(config, {})
        , m_withConverter(withConverter)
    {
    }

protected:
    // Makes a new converter on each call, tied to this builder through the pointer it is given, so
    // a chain should not be used after its builder is gone. The chain shares ownership of the
    // converter.
    QueryValueFilterChain<ValarchValueFilter> getCriteriaChain() const override
    {
        QueryValueFilterChain<ValarchValueFilter> chain;
        if (m_withConverter) {
            chain.append(QSharedPointer<ValarchValueFilter>(new ScriptedValarchConverter(this)));
        }
        return chain;
    }

private:
    // False yields an empty chain, the case emptyChain() is about.
    bool m_withConverter;
};

// An Oracle builder whose chain holds one scripted converter per tag ("!" in front: it fails to add columns).
class ScriptedOracleBuilder : public OracleCriteriaBuilder
{
public:
    ScriptedOracleBuilder(const AlarmSourceConfiguration& config, const QStringList& tags)
        : OracleCriteriaBuilder(config, {})
        , m_tags(tags)
    {
    }

protected:
    QueryValueFilterChain<OracleValueFilter> getCriteriaChain() const override
    {
        QueryValueFilterChain<OracleValueFilter> chain;
        for (const QString& tag : m_tags) {
            // The marker is cut off before the tag is passed on: "!b" becomes a failing converter
            // with tag "b", whose error reads "b cannot add its columns". The order of the tags is
            // the order of the chain.
            const bool fail = tag.startsWith(QLatin1Char('!'));
            chain.append(
                QSharedPointer<OracleValueFilter>(new ScriptedOracleConverter(this, tag.mid(fail ? 1 : 0), fail)));
        }
        return chain;
    }

private:
    QStringList m_tags;
};

// Rule sets in a compact form: sets separated by ";", each "+" (include) or "-" (exclude) followed by the value ids
// of its single-value filters, separated by ",".
QString filterDocument(const QString& sets)
{
    // "+converted;-widened" becomes two objects, the first with include true and a "converted"
    // filter, the second with include false and a "widened" filter. Ids are pasted into the JSON
    // without escaping, so they have to be plain words.
    QStringList objects;
    // Skipping empty parts makes an empty text produce an empty rule-set array instead of one set
    // without filters.
    for (const QString& set : sets.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        QStringList filters;
        // The first character is cut off unseen, so the sign is required: without it a set would
        // lose the first letter of its first id. Only "-" is tested for below; another sign counts
        // as include.
        for (const QString& id : set.mid(1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            filters << QStringLiteral(R"({"filter": {"valueId": "%1", "singleValue": {"int": 1}}})").arg(id);
        }
        // Both values go into one arg() call, which replaces in a single pass, so the filter text
        // is not searched again for placeholders.
        objects << QStringLiteral(R"({"include": %1, "filters": [%2]})")
                       .arg(set.startsWith(QLatin1Char('-')) ? QStringLiteral("false") : QStringLiteral("true"),
                           filters.join(QLatin1String(", ")));
    }
    return QStringLiteral(R"({"matchCase": true, "filterRulesSets": [%1]})").arg(objects.join(QLatin1String(", ")));
}

// Bind names of the process-wide counter written relative to the last name issued before the test: ":Par_x_+1"
// for the first new one. Binds as "name=value", in name order of the relative names.
struct RelativeBinds
{
    // Uses up one number of the counter to learn where it stands. An object must therefore be
    // created before the builder or helper under test issues its names; created later, it would
    // turn them into zero or negative offsets.
    RelativeBinds()
    {
        // The number is what follows the last underscore: ":Par_x_41" gives 41, and the next name
        // issued, ending in 42, is then written as +1.
        m_base = OracleValueFilter::newParameterName(QStringLiteral("x")).section(QLatin1Char('_'), -1).toInt();
    }

    // Works on its own copy of the text. With a base of 41, "a = :Par_where_42 OR b =
    // :Par_where_43" becomes "a = :Par_where_+1 OR b = :Par_where_+2"; text without bind names
    // comes back unchanged.
    QString text(QString sql) const
    {
        static const QRegularExpression name(QStringLiteral(":Par_([A-Za-z]+)_(\\d+)"));
        QRegularExpressionMatch match;
        int from = 0;
        while ((match = name.match(sql, from)).hasMatch()) {
            // Chained arg() calls are fine here because the first captured part consists of
            // letters only and cannot bring in a placeholder of its own.
            const QString relative
                = QStringLiteral(":Par_%1_+%2").arg(match.captured(1)).arg(match.captured(2).toInt() - m_base);
            sql.replace(match.capturedStart(), match.capturedLength(), relative);
            // The replacement may differ in length from the original, so the search goes on behind
            // the new text and not at the old end of the match.
            from = match.capturedStart() + relative.size();
        }
        return sql;
    }

    QStringList binds(const QMap<QString, QVariant>& values) const
    {
        QStringList list;
        for (auto bind = values.constBegin(); bind != values.constEnd(); ++bind) {
            list.append(text(bind.key()) + QLatin1Char('=') + bind.value().toString());
        }
        // The map is ordered by absolute names, where ":Par_where_10" comes before ":Par_where_9".
        // Sorting again after the conversion keeps the result independent of where the counter
        // stood: with base 8 these two become +2 and +1 and are listed as +1, +2.
        list.sort();
        return list;
    }

    // Last number issued before the test; relative names count from here.
    int m_base = 0;
};

} // namespace

// The rule-set walk of both criteria builders: which rule sets enter the criteria, the converted-filter count, the
// complete and delayed flags and the warnings; the Oracle builder's permanent conditions and converter columns.
class tst_CriteriaBuilders : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot before every test function and again before each data row, so log
    // checks see only the messages of the current run.
    void init();

    void ruleSets_data();
    void ruleSets();
    void emptyChain_data();
    void emptyChain();
    void builtInChain();

    void oraclePermanentFilter();
    void oracleConverterColumns();
    void oracleConverterFails();
    void oracleTemplateFill_data();
    void oracleTemplateFill();
    void oracleRefusedParameter();
    void elementNameCondition_data();
    void elementNameCondition();

private:
    SourceAndFilter parseFilter(const QString& text);
    void parseConfig(AlarmSourceConfiguration& config, const QString& text);

    // Configurations and filters are given a pointer to this log, which makes it the place where
    // tests look for messages that are not returned through the warnings list.
    TestLog m_log;
};

void tst_CriteriaBuilders::init()
{
    m_log.clear();
}

// Turns a JSON document into a filter and records a test failure if parsing reports an error or
// yields a null filter.
SourceAndFilter tst_CriteriaBuilders::parseFilter(const QString& text)
{
    QString error;
    const SourceAndFilter filter = FilterRuleContainer::createFromJson(WildcardConfig(&m_log), text, error);
    // QVERIFY2 expands to a plain return, which would not compile in a function that returns a
    // value, hence the lambda. A failure ends only the lambda: it is recorded, but the filter is
    // still returned and the calling test goes on.
    [&] { QVERIFY2(error.isEmpty() && !filter.isNull(), qPrintable(error)); }();
    return filter;
}

void tst_CriteriaBuilders::parseConfig(AlarmSourceConfiguration& config, const QString& text)
{
    const bool parsed = config.parse({ QStringLiteral("<root>") }, QJsonDocument::fromJson(text.toUtf8()).object());
    // As in parseFilter(), a failed check is recorded without stopping the caller.
    [&] { QVERIFY2(parsed, qPrintable(config.getError())); }();
}

void tst_CriteriaBuilders::ruleSets_data()
{
    // The order of the columns must match the order in which the two row helpers below stream
    // their values.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("sets");
    QTest::addColumn<QStringList>("includes");
    QTest::addColumn<QStringList>("excludes");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<bool>("delayed");
    QTest::addColumn<QStringList>("warnings");

    // Rows that hold for both builders.
    const auto both = [](const char* name, const QString& sets, const QStringList& includes, int count, bool complete,
                          bool delayed, const QStringList& warnings) {
        // Each call adds two rows, such as "valarch: no rule set" and "oracle: no rule set". The
        // exclude column is fixed to an empty list, so only cases without exclude criteria fit
        // this helper.
        for (const QString& kind : { QStringLiteral("valarch"), QStringLiteral("oracle") }) {
            QTest::addRow("%s: %s", qPrintable(kind), name)
                << kind << sets << includes << QStringList() << count << complete << delayed << warnings;
        }
    };
    const auto one
        = [](const char* kind, const char* name, const QString& sets, const QStringList& includes,
              const QStringList& excludes, int count, bool complete, bool delayed, const QStringList& warnings) {
              QTest::addRow("%s: %s", kind, name) << QString::fromLatin1(kind) << sets << includes << excludes << count
                                                  << complete << delayed << warnings;
          };

    both("no rule set", "", {}, 0, true, false, {});
    // The converter writes "(converted)" for each filter; the builder joins the pieces of one set
    // with AND and puts one more pair of parentheses around them. The count is per filter, not per
    // set.
    both("include, all converted", "+converted,converted", { "((converted) AND (converted))" }, 2, true, false,
        { "converted", "converted" });
    // The filters of a set are AND-ed, so leaving one out of an include set only selects more. The
    // remaining criterion can stay, and the flags tell that rows still have to be filtered
    // afterwards.
    both("include, one not convertible", "+converted,notConvertible", { "((converted))" }, 1, false, true,
        { "converted", "notConvertible" });
    // A widened filter counts as converted and leaves the filter complete, yet asks for delayed
    // filtering because its criterion may let too much through.
    both("include, widened", "+widened", { "((widened))" }, 1, true, true, { "widened" });
    // Unlike "notConvertible", an unhandled filter makes the result incomplete without raising the
    // delayed flag.
    both("include, one not handled", "+notHandled,converted", { "((converted))" }, 1, false, false,
        { "notHandled", "converted" });
    both("include, all skipped: warnings dropped", "+skipped,skipped", {}, 0, false, false, {});
    both("two includes", "+converted;+widened", { "((converted))", "((widened))" }, 2, true, true,
        { "converted", "widened" });
    // The include sets are OR-ed: one that enters nothing selects everything, so the others may not restrict.
    both(
        "include that enters nothing drops the others", "+converted;+notHandled", {}, 0, false, false, { "converted" });
    // Both sets convert, so the filter stays complete and both warnings are kept, although no
    // criterion is left and the count is 0. In the row before, the set that fails loses its own
    // warning while the "converted" one survives.
    both("include without condition drops the others", "+noCondition;+converted", {}, 0, true, false,
        { "noCondition", "converted" });

    // The value archive leaves every exclude set to filtering afterwards.
    one("valarch", "exclude, converted", "-converted", {}, {}, 0, false, false, {});
    // Although no exclude criterion is written, the converter's answer still counts: a widened
    // filter raises the delayed flag, which the exactly converted one above does not. The warnings
    // are dropped in both cases.
    one("valarch", "exclude, widened", "-widened", {}, {}, 0, false, true, {});
    one("valarch", "include and exclude", "+converted;-converted", { "((converted))" }, {}, 1, false, false,
        { "converted" });

    // The Oracle archive takes an exclude set only when it is expressed exactly.
    one("oracle", "exclude, converted", "-converted,converted", {}, { "((converted) AND (converted))" }, 2, true, false,
        { "converted", "converted" });
    // A widened criterion matches more than the filter does, so excluding by it would remove rows
    // that should stay. The whole set is left out, together with its count and warnings.
    one("oracle", "exclude, widened", "-converted,widened", {}, {}, 0, false, true, {});
    // Leaving one AND-ed filter out of an exclude set would make it exclude too much, the reverse
    // of the include case, so the convertible filter is given up as well.
    one("oracle", "exclude, one not convertible", "-converted,notConvertible", {}, {}, 0, false, true, {});
    one("oracle", "exclude, one not handled", "-converted,notHandled", {}, {}, 0, false, false, {});
    one("oracle", "exclude, all skipped", "-skipped", {}, {}, 0, false, false, {});
    // The exclude criterion is kept in its positive form in a list of its own, and both sets add
    // to the count: 1 + 1 = 2.
    one("oracle", "include and exclude", "+converted;-converted", { "((converted))" }, { "((converted))" }, 2, true,
        false, { "converted", "converted" });
}

void tst_CriteriaBuilders::ruleSets()
{
    QFETCH(QString, kind);
    QFETCH(QString, sets);
    QFETCH(QStringList, includes);
    QFETCH(QStringList, excludes);
    QFETCH(int, count);
    QFETCH(bool, complete);
    QFETCH(bool, delayed);
    QFETCH(QStringList, warnings);
    const AlarmSourceConfiguration config(&m_log);
    const SourceAndFilter filter = parseFilter(filterDocument(sets));
    // The entry put in beforehand shows that the builder appends to the caller's list and does not
    // replace it; the expected list gets the same entry in front.
    QStringList collected { QStringLiteral("earlier") };
    warnings.prepend(QStringLiteral("earlier"));

    if (kind == QLatin1String("valarch")) {
        ScriptedValarchBuilder builder(config, true);
        QVERIFY(builder.buildFilterRules(filter, collected));
        QCOMPARE(builder.getIncludeCriteria(), includes);
        QCOMPARE(builder.getExcludeCriteria(), excludes);
        QCOMPARE(builder.getConvertedFilterCount(), count);
        QCOMPARE(builder.isFilterComplete(), complete);
        QCOMPARE(builder.isRequireDelayedPostFiltering(), delayed);
    } else {
        // One tag is enough, since the rule-set walk is tested here and not the work of several
        // converters. The empty map in the call below means no parameters for configured
        // conditions.
        ScriptedOracleBuilder builder(config, { QStringLiteral("s") });
        QVERIFY(builder.buildFilterRules(filter, {}, collected));
        QCOMPARE(builder.getIncludeCriteria(), includes);
        QCOMPARE(builder.getExcludeCriteria(), excludes);
        QCOMPARE(builder.getConvertedFilterCount(), count);
        QCOMPARE(builder.isFilterComplete(), complete);
        QCOMPARE(builder.isRequireDelayedPostFiltering(), delayed);
    }
    QCOMPARE(collected, warnings);
    // Converter warnings are handed back through the list only and are not written to the log as
    // well.
    QCOMPARE(m_log.texts(MsgLoggerEnums::Warning), QStringList());
}

void tst_CriteriaBuilders::emptyChain_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");

    QTest::newRow("valarch") << "valarch"
                             << "INTERNAL: ValarchCriteriaBuilder::addRuleSetToQuery(): empty list of "
                                "ValarchValueFilter(s)";
    QTest::newRow("oracle") << "oracle"
                            << "INTERNAL: OracleCriteriaBuilder::addRuleSetToQuery(): empty list of "
                               "OracleValueFilter(s)";
}

// Without converters every rule set fails: nothing of the filter enters, and the filter is incomplete.
void tst_CriteriaBuilders::emptyChain()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    const AlarmSourceConfiguration config(&m_log);
    const SourceAndFilter filter = parseFilter(filterDocument(QStringLiteral("+converted;-converted")));
    QStringList warnings;
    QStringList criteria;
    // Starts as true so that the check below can pass only if the builder itself reported an
    // incomplete filter.
    bool complete = true;
    if (kind == QLatin1String("valarch")) {
        ScriptedValarchBuilder builder(config, false);
        QVERIFY(builder.buildFilterRules(filter, warnings));
        criteria = builder.getIncludeCriteria() + builder.getExcludeCriteria();
        complete = builder.isFilterComplete();
    } else {
        ScriptedOracleBuilder builder(config, {});
        QVERIFY(builder.buildFilterRules(filter, {}, warnings));
        criteria = builder.getIncludeCriteria() + builder.getExcludeCriteria();
        complete = builder.isFilterComplete();
    }
    QVERIFY(!complete);
    QCOMPARE(criteria, QStringList());
    QCOMPARE(warnings, QStringList());
    // The message is logged once per rule set, and the filter has two of them. The build still
    // returns true, so an empty chain shows up only in the log and in the incomplete flag.
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Critical), QStringList({ message, message }));
}

// The configuration's chain with the built-in converter: each include set becomes one criterion.
void tst_CriteriaBuilders::builtInChain()
{
    // The unparsed configuration leaves the chain to its default. The first two sets cover a
    // number range, a text pattern and a system name; the third is an exclude set.
    const AlarmSourceConfiguration config(&m_log);
    ValarchCriteriaBuilder builder(config, valarchQueryProperties());
    const SourceAndFilter filter = parseFilter(QStringLiteral(R"({"matchCase": true, "filterRulesSets": [
        {"include": true, "filters": [{"filter": {"valueId": "Priority", "numbers": "<5"}},
                                      {"filter": {"valueId": "Text", "pattern": "Pump*"}}]},
        {"include": true, "filters": [{"filter": {"valueId": "SystemName", "singleValue": {"QString": "System 2"}}}]},
        {"include": false, "filters": [{"filter": {"valueId": "Priority", "numbers": "3"}}]}]})"));
    QStringList warnings;
    QVERIFY(builder.buildFilterRules(filter, warnings));
    QCOMPARE(builder.getIncludeCriteria(),
        QStringList({ "((('_alert_hdl.._prior' < 5)) AND (('_alert_hdl.._text' LIKE \"Pump*\")))",
            "((_SYS = \"System 2\"))" }));
    QCOMPARE(builder.getExcludeCriteria(), QStringList());
    // Two filters from the first set and one from the second. The exclude set adds nothing to the
    // count, but it is the reason why the filter is reported as incomplete.
    QCOMPARE(builder.getConvertedFilterCount(), 3);
    QVERIFY(!builder.isFilterComplete());
    QVERIFY(!builder.isRequireDelayedPostFiltering());

    // A new build starts from nothing.
    QVERIFY(builder.buildFilterRules(SourceAndFilter(&m_log), warnings));
    QCOMPARE(builder.getQueryCriteria(), QString());
    QCOMPARE(builder.getConvertedFilterCount(), 0);
    QVERIFY(builder.isFilterComplete());
}

// The configured templates are filled in one pass; the alarm condition stays when an include set drops the others.
void tst_CriteriaBuilders::oraclePermanentFilter()
{
    AlarmSourceConfiguration config(&m_log);
    // The raw string needs a delimiter of its own because the conditions contain a closing
    // parenthesis followed by a double quote, which would end a plain R"(...)" literal.
    const QString configText = R"json({"queryFilter": {
        "oracleWhereElements": "(el.element_name LIKE '%1%')",
        "oracleWhereAlerts": "(ah.text = '%1' AND ah.prio = %2)"}})json";
    parseConfig(config, configText);
    // Two values contain placeholder text on purpose. A second pass over the filled template would
    // replace the "%2" in "50%2" with the 7 meant for the other placeholder.
    const QMap<QString, QStringList> parameters {
        { AlarmSourceConfiguration::oracleWhereElements(), { QStringLiteral("Sys%1") } },
        { AlarmSourceConfiguration::oracleWhereAlerts(), { QStringLiteral("50%2"), QStringLiteral("7") } },
    };
    const RelativeBinds relative;
    ScriptedOracleBuilder builder(config, { QStringLiteral("s") });
    QStringList warnings;
    QVERIFY(builder.buildFilterRules(
        parseFilter(filterDocument(QStringLiteral("+converted;+notHandled"))), parameters, warnings));
    // The template's "%1" becomes "Sys%1" and the closing "%" of the pattern stays, which gives
    // 'Sys%1%'.
    QCOMPARE(builder.getElementConditions(), QStringList { "(el.element_name LIKE 'Sys%1%')" });
    // The unhandled second set removes the "converted" criterion, so only the configured alarm
    // condition is left in the include list. The quoted value is written into the literal, while
    // the bare 7 becomes a bind.
    QCOMPARE(relative.text(builder.getIncludeCriteria().join(QLatin1Char('|'))),
        QStringLiteral("(ah.text = '50%2' AND ah.prio = :Par_where_+1)"));
    QCOMPARE(relative.binds(builder.getBindParams()), QStringList { ":Par_where_+1=7" });
    QVERIFY(builder.isFilterComplete() == false);

    // Without parameters the placeholders stay.
    ScriptedOracleBuilder bare(config, { QStringLiteral("s") });
    QVERIFY(bare.buildFilterRules(SourceAndFilter(&m_log), {}, warnings));
    QCOMPARE(bare.getElementConditions(), QStringList { "(el.element_name LIKE '%1%')" });
    QCOMPARE(bare.getIncludeCriteria(), QStringList { "(ah.text = '%1' AND ah.prio = %2)" });
    // Unfilled placeholders do not affect the complete flag, which depends on the rule sets; this
    // filter has none.
    QVERIFY(bare.isFilterComplete());
}

// Every converter adds its columns and tables before any filter is converted.
void tst_CriteriaBuilders::oracleConverterColumns()
{
    const AlarmSourceConfiguration config(&m_log);
    ScriptedOracleBuilder builder(config, { QStringLiteral("a"), QStringLiteral("b") });
    QStringList warnings;
    QVERIFY(builder.buildFilterRules(parseFilter(filterDocument(QStringLiteral("+converted"))), {}, warnings));
    QCOMPARE(builder.getAlarmQueryItems().size(), 2);
    QCOMPARE(builder.getAlarmQueryItems().at(0).selectExpression, QStringLiteral("a.value"));
    QCOMPARE(builder.getAlarmQueryItems().at(0).filterExpression, QStringLiteral("a.value"));
    QCOMPARE(builder.getAlarmQueryItems().at(1).alias, QStringLiteral("b"));
    QCOMPARE(builder.getAlarmExtraSources(),
        QVector<OracleCriteriaData::ExtraSource>({ OracleCriteriaData::ExtraSource("a_table", "a", "1 = 1"),
            OracleCriteriaData::ExtraSource("b_table", "b", "1 = 1") }));
    // The lookup goes by property name and also finds the second converter's column, so a later
    // converter's fields are as reachable as those of the first.
    QCOMPARE(builder.findExistingFilterField(QStringLiteral("b.prop")), QStringLiteral("b.value"));
    // Both converters could answer this filter, yet the criterion is entered once.
    QCOMPARE(builder.getIncludeCriteria(), QStringList { "((converted))" });
}

void tst_CriteriaBuilders::oracleConverterFails()
{
    const AlarmSourceConfiguration config(&m_log);
    // The failing converter stands in the middle, between two that would succeed. Its error ends
    // the build with false and is the only critical message, and neither criteria nor warnings
    // come out.
    ScriptedOracleBuilder builder(config, { QStringLiteral("a"), QStringLiteral("!b"), QStringLiteral("c") });
    QStringList warnings;
    QVERIFY(!builder.buildFilterRules(parseFilter(filterDocument(QStringLiteral("+converted"))), {}, warnings));
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Critical), QStringList { "b cannot add its columns" });
    QCOMPARE(builder.getIncludeCriteria(), QStringList());
    QCOMPARE(warnings, QStringList());
}

// Caller parameters of the configured conditions never become SQL code: bare ones are bound, quoted ones escaped.
void tst_CriteriaBuilders::oracleTemplateFill_data()
{
    QTest::addColumn<QString>("queryTemplate");
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<bool>("filled");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("binds");

    QTest::newRow("bare value bound") << "(ah.prio = %1)" << QStringList { "7" } << true << "(ah.prio = :Par_where_+1)"
                                      << QStringList { ":Par_where_+1=7" };
    // The whole text travels as one bind value, so its parentheses and OR are compared as data and
    // do not change the condition.
    QTest::newRow("bare condition bound as a value")
        << "(ah.prio = %1)" << QStringList { "1) OR (1 = 1" } << true << "(ah.prio = :Par_where_+1)"
        << QStringList { ":Par_where_+1=1) OR (1 = 1" };
    // Every single quote of the value is doubled, so the database reads the result as one literal
    // that ends at the template's own closing quote.
    QTest::newRow("quote in a literal doubled") << "(ah.text = '%1')" << QStringList { "x') OR ('a' = 'a" } << true
                                                << "(ah.text = 'x'') OR (''a'' = ''a')" << QStringList();
    // The doubled quote in "it''s" does not end the literal, so the placeholder after it still
    // counts as quoted: the value is escaped and no bind is made.
    QTest::newRow("literal after a doubled quote")
        << "(ah.text = 'it''s %1')" << QStringList { "Bob's" } << true << "(ah.text = 'it''s Bob''s')" << QStringList();
    QTest::newRow("double quote inside a literal kept")
        << "(ah.text = '%1')" << QStringList { "say \"hi\"" } << true << "(ah.text = 'say \"hi\"')" << QStringList();
    // A name in double quotes cannot be a bind variable, so the value is written in directly. That
    // is why a double quote inside it is refused in the next row.
    QTest::newRow("quoted name") << "(\"%1\" = 1)" << QStringList { "COL" } << true << "(\"COL\" = 1)" << QStringList();
    QTest::newRow("double quote in a quoted name refused")
        << "(\"%1\" = 1)" << QStringList { "a\" = 1 OR \"b" } << false << QString() << QStringList();
    QTest::newRow("value holding a placeholder filled once")
        << "(a = %1 AND b = '%2')" << QStringList { "%2", "z" } << true << "(a = :Par_where_+1 AND b = 'z')"
        << QStringList { ":Par_where_+1=%2" };
    // Each occurrence gets a bind name of its own, even though both carry the same value.
    QTest::newRow("repeated bare placeholder")
        << "(a = %1 OR b = %1)" << QStringList { "x" } << true << "(a = :Par_where_+1 OR b = :Par_where_+2)"
        << QStringList { ":Par_where_+1=x", ":Par_where_+2=x" };
    QTest::newRow("missing parameter keeps placeholder")
        << "(a = %1 AND b = %2)" << QStringList { "x" } << true << "(a = :Par_where_+1 AND b = %2)"
        << QStringList { ":Par_where_+1=x" };
    QTest::newRow("percent in a LIKE literal") << "(el.element_name LIKE '%1%')" << QStringList { "Sys_1" } << true
                                               << "(el.element_name LIKE 'Sys_1%')" << QStringList();
}

void tst_CriteriaBuilders::oracleTemplateFill()
{
    QFETCH(QString, queryTemplate);
    QFETCH(QStringList, parameters);
    QFETCH(bool, filled);
    QFETCH(QString, sql);
    QFETCH(QStringList, binds);

    // Has to come before the call, which takes new names from the counter.
    const RelativeBinds relative;
    QMap<QString, QVariant> bindValues;
    QString text;
    QString error;
    QCOMPARE(OracleCriteriaBuilder::fillSqlTemplate(
                 queryTemplate, parameters, QStringLiteral("where"), bindValues, text, error),
        filled);
    QCOMPARE(relative.text(text), sql);
    QCOMPARE(relative.binds(bindValues), binds);
    // The error text and the result must agree: empty when the template was filled, set when a
    // value was refused. For a refusal the data row also expects empty SQL and no binds.
    QCOMPARE(error.isEmpty(), filled);
}

// A parameter that cannot stand in its condition fails the build and leaves a condition that selects nothing, so a
// query run all the same does not show what the condition should keep out.
void tst_CriteriaBuilders::oracleRefusedParameter()
{
    AlarmSourceConfiguration config(&m_log);
    // The backslashes belong to the JSON, not to C++, because this is a raw string. The parsed
    // template is ("%1" = 1), a placeholder inside a quoted name.
    parseConfig(config, R"json({"queryFilter": {"oracleWhereAlerts": "(\"%1\" = 1)"}})json");
    ScriptedOracleBuilder builder(config, { QStringLiteral("s") });
    QStringList warnings;
    QVERIFY(!builder.buildFilterRules(SourceAndFilter(&m_log),
        { { AlarmSourceConfiguration::oracleWhereAlerts(), { QStringLiteral("x\" = 1 OR \"y") } } }, warnings));
    QCOMPARE(builder.getIncludeCriteria(), QStringList { "(1 = 0)" });
    QCOMPARE(builder.getBindParams(), (QMap<QString, QVariant>()));
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Critical).size(), 1);
}

// System and data point names are bound as patterns that match only themselves.
void tst_CriteriaBuilders::elementNameCondition_data()
{
    QTest::addColumn<QStringList>("systems"); // "system" or "system:dp1,dp2"
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QStringList>("binds");

    // Expected form of one name comparison, filled with the relative bind number. The C++ escape
    // yields a single backslash, the character that the ESCAPE clause names.
    const QString term = QStringLiteral("(el.element_name like :Par_element_+%1 ESCAPE '\\')");
    QTest::newRow("no system") << QStringList() << QString() << QStringList();
    // The systems come from a map, so System1 is bound first although it is given second. A system
    // without data points gets "System1:%", which covers everything below it.
    QTest::newRow("systems in name order")
        << QStringList { "System2", "System1" } << QStringLiteral(" AND (%1 OR %2)").arg(term.arg(1), term.arg(2))
        << QStringList { ":Par_element_+1=System1:%", ":Par_element_+2=System2:%" };
    // The dot before the final "%" ends the data point name: "System1:pump1.%" does not match
    // elements of a pump10. The underscore, a one-character wildcard in LIKE, is escaped.
    QTest::newRow("data points") << QStringList { "System1:pump1,pump_2" }
                                 << QStringLiteral(" AND (%1 OR %2)").arg(term.arg(1), term.arg(2))
                                 << QStringList { ":Par_element_+1=System1:pump1.%",
                                        ":Par_element_+2=System1:pump\\_2.%" };
    // The percent sign and the backslash each get a backslash in front. The single quote stays as
    // it is, because the pattern is a bind value and not part of the SQL text.
    QTest::newRow("wildcards, escape and quote stand for themselves")
        << QStringList { "Sys'1:a%b\\c" } << QStringLiteral(" AND (%1)").arg(term.arg(1))
        << QStringList { ":Par_element_+1=Sys'1:a\\%b\\\\c.%" };
}

void tst_CriteriaBuilders::elementNameCondition()
{
    QFETCH(QStringList, systems);
    QFETCH(QString, condition);
    QFETCH(QStringList, binds);

    QMap<QString, QStringList> systemDps;
    for (const QString& entry : systems) {
        // "System1:pump1,pump_2" is split at the first colon into the key and a list of two names;
        // an entry without a colon gets an empty list, which stands for the whole system.
        systemDps.insert(entry.section(QLatin1Char(':'), 0, 0),
            entry.contains(QLatin1Char(':')) ? entry.section(QLatin1Char(':'), 1).split(QLatin1Char(','))
                                             : QStringList());
    }
    const RelativeBinds relative;
    QMap<QString, QVariant> bindValues;
    QCOMPARE(relative.text(OracleCriteriaBuilder::buildElementNameCondition(systemDps, bindValues)), condition);
    QCOMPARE(relative.binds(bindValues), binds);
}

// The test class is declared in a source file and not in a header, so the moc output has to be
// included after it; without that the meta-object code for Q_OBJECT would not be compiled in.
QTEST_MAIN(tst_CriteriaBuilders)
#include "tst_CriteriaBuilders.moc"
