/*
 * Checks the collections that gather criteria, fields, columns and parameters while an archive
 * query is built, and the filling of query templates. Two small subclasses open protected members,
 * so a test can put a collection into a chosen state without running a real converter. A
 * converter's collection is made from a pointer to its builder's collection: look-ups fall back to
 * that parent, and the builder later borrows the converter's result. The log is shared and cleared
 * before each row, because duplicate definitions and unknown properties are reported there.
 */
#include "AlarmProp.h"
#include "AlarmSourceConfiguration.h"
#include "OracleCriteriaData.h"
#include "PropertyId.h"
#include "QueryTemplate.h"
#include "TestLog.h"
#include "TestValueFilter.h"
#include "ValarchCriteriaData.h"

#include <QtTest>

namespace {

using TestValueFilter::valarchQueryProperties;

// Opens the protected look-up and recording of a value-archive collection.
class ValarchData : public ValarchCriteriaData
{
public:
    using ValarchCriteriaData::findFilterField;
    using ValarchCriteriaData::ValarchCriteriaData;

    // Writes straight into the look-up map, as if an earlier look-up had already settled the field
    // for this property.
    void record(const QString& propertyId, const QString& field) { m_filterFields.insert(propertyId, field); }
    // Criteria are stored as given, without brackets added, so the expected texts show exactly
    // which brackets getQueryCriteria adds.
    void include(const QString& criterion) { m_includeCriteria.append(criterion); }
    void exclude(const QString& criterion) { m_excludeCriteria.append(criterion); }
};

// Opens the recording and the taking over of an Oracle collection.
class OracleData : public OracleCriteriaData
{
public:
    using OracleCriteriaData::OracleCriteriaData;
    using QueryCriteriaData::borrowResultFrom;

    void record(const QString& propertyId, const QString& field) { m_filterFields.insert(propertyId, field); }
    // Names carry their leading colon, as in :Par_a_1, because the map key is the placeholder used
    // in the criteria text.
    void bind(const QString& name, const QVariant& value) { m_bindParams.insert(name, value); }
    void addAlarmItem(const converterOracle::QueryItem& item) { m_alarmQueryItems.append(item); }
    void addElementItem(const converterOracle::QueryItem& item) { m_elementQueryItems.append(item); }
    void addElementCondition(const QString& condition) { m_elementConditions.append(condition); }
    void include(const QString& criterion) { m_includeCriteria.append(criterion); }
};

// Derives the alias from the part after the last dot, so syst.sys_name gets the alias sys_name; a
// text without a dot is its own alias. Tests that compare aliases depend on this.
converterOracle::QueryItem item(const QString& select, const QString& filter, const QString& propertyId)
{
    return converterOracle::QueryItem(select, filter, select.section(QLatin1Char('.'), -1), propertyId, nullptr, false);
}

} // namespace

// The criteria collections of archive queries: their criteria text, how properties become fields, taking over a
// converter's result, and filling configured templates.
class tst_QueryCriteriaData : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void queryCriteria_data();
    void queryCriteria();

    void valarchFieldLookup_data();
    void valarchFieldLookup();
    void oracleFieldLookup_data();
    void oracleFieldLookup();

    void oracleBorrowResult();
    void oracleBorrowSelectsAnElementColumnOnce();
    void oracleClearKeepsFixedColumns();
    void elementsWhere();

    void templateFill_data();
    void templateFill();

private:
    TestLog m_log;
};

void tst_QueryCriteriaData::init()
{
    // Several tests compare complete warning lists, so each row has to start with an empty log.
    m_log.clear();
}

void tst_QueryCriteriaData::queryCriteria_data()
{
    QTest::addColumn<QStringList>("includes");
    QTest::addColumn<QStringList>("excludes");
    QTest::addColumn<QString>("criteria");

    QTest::newRow("none") << QStringList() << QStringList() << QString();
    // Includes must all hold, so they are joined with AND in one pair of brackets.
    QTest::newRow("includes only") << QStringList { "A", "B" } << QStringList() << "(A AND B)";
    // The excludes are joined before the negation: NOT (C AND D) drops an alarm only when it meets
    // both, so one that meets C alone stays.
    QTest::newRow("excludes only") << QStringList() << QStringList { "C", "D" } << "NOT (C AND D)";
    // The negated part gets brackets of its own, so the outer AND joins two closed expressions.
    QTest::newRow("both") << QStringList { "A", "B" } << QStringList { "C" } << "((A AND B) AND (NOT (C)))";
    // Criteria may contain text such as %1. Joining the two lists with successive arg calls would
    // put the excludes into the %1 of the first criterion.
    QTest::newRow("placeholders stay") << QStringList { "(x = \"%1\")" } << QStringList { "(y = \"%2\")" }
                                       << "(((x = \"%1\")) AND (NOT ((y = \"%2\"))))";
}

void tst_QueryCriteriaData::queryCriteria()
{
    QFETCH(QStringList, includes);
    QFETCH(QStringList, excludes);
    QFETCH(QString, criteria);
    const AlarmSourceConfiguration config(&m_log);
    // No query properties are needed here, since the criteria text is made from the two lists
    // alone.
    ValarchData data(config, {});
    for (const QString& include : includes) {
        data.include(include);
    }
    for (const QString& exclude : excludes) {
        data.exclude(exclude);
    }
    QCOMPARE(data.getQueryCriteria(), criteria);

    // Clearing has to empty both lists; a leftover in either would give a text that is not empty.
    data.clearData();
    QCOMPARE(data.getQueryCriteria(), QString());
}

void tst_QueryCriteriaData::valarchFieldLookup_data()
{
    QTest::addColumn<QString>("propertyId");
    QTest::addColumn<bool>("ownProperties"); // a builder with query properties asks, else a converter of the parent
    QTest::addColumn<QString>("recorded"); // a field recorded in the asking collection before, if any
    QTest::addColumn<QString>("parentRecorded"); // a field recorded in the parent before, if any
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("recordsField");
    QTest::addColumn<QStringList>("warnings");

    // A field taken from the query properties is returned without being recorded, as the property
    // list can answer again at any time.
    QTest::newRow("own property") << PropertyId::Priority << true << ""
                                  << ""
                                  << "'_alert_hdl.._prior'" << false << QStringList();
    // The recorded field wins over the attribute of the property, so a converter can redirect a
    // property to _ALIAS for the rest of the query.
    QTest::newRow("recorded before property") << PropertyId::Priority << true << "_ALIAS"
                                              << ""
                                              << "_ALIAS" << true << QStringList();
    // The converter has no properties of its own and gets the attribute from its parent; its own
    // map stays empty.
    QTest::newRow("parent's property") << PropertyId::Text << false << ""
                                       << ""
                                       << "'_alert_hdl.._text'" << false << QStringList();
    // The order recorded field before property also holds inside the parent: _COMMENT is found
    // before '_alert_hdl.._text'.
    QTest::newRow("parent's field") << PropertyId::Text << false << ""
                                    << "_COMMENT"
                                    << "_COMMENT" << false << QStringList();
    // System name and element are answered with the query language fields _SYS and _DP, and those
    // are recorded in the collection that asked.
    QTest::newRow("system name") << PropertyId::SystemName << false << ""
                                 << ""
                                 << "_SYS" << true << QStringList();
    QTest::newRow("element") << PropertyId::DpElement << false << ""
                             << ""
                             << "_DP" << true << QStringList();
    // An identifier that is itself a field of the query language stands for itself and is recorded
    // under its own name.
    QTest::newRow("query language field") << "_COMMENT" << false << ""
                                          << ""
                                          << "_COMMENT" << true << QStringList();
    // Field names are matched with their case. Nothing is found for _sys, so the result is empty,
    // a warning is logged and nothing is recorded.
    QTest::newRow("lower case is no field")
        << "_sys" << false << ""
        << ""
        << "" << false << QStringList { "Don't know how to filter alarm property _sys in query" };
    // Having query properties does not help when none of them matches; the outcome is the same as
    // for a converter.
    QTest::newRow("unknown") << "plugin.prop" << true << ""
                             << ""
                             << "" << false
                             << QStringList { "Don't know how to filter alarm property plugin.prop in query" };
}

void tst_QueryCriteriaData::valarchFieldLookup()
{
    QFETCH(QString, propertyId);
    QFETCH(bool, ownProperties);
    QFETCH(QString, recorded);
    QFETCH(QString, parentRecorded);
    QFETCH(QString, field);
    QFETCH(bool, recordsField);
    QFETCH(QStringList, warnings);
    const AlarmSourceConfiguration config(&m_log);
    const QList<AlarmProp> properties = valarchQueryProperties();
    ValarchData parent(config, properties);
    if (!parentRecorded.isEmpty()) {
        parent.record(propertyId, parentRecorded);
    }
    ValarchData builder(config, properties);
    // The pointer makes this a converter of the parent; the builder beside it stands alone, so the
    // two cases do not influence each other.
    ValarchData converter(&parent);
    // A reference, because the later check of the recorded fields has to see the object that did
    // the look-up and not a copy.
    ValarchData& asking = ownProperties ? builder : converter;
    if (!recorded.isEmpty()) {
        asking.record(propertyId, recorded);
    }

    QCOMPARE(asking.findFilterField(propertyId), field);
    QCOMPARE(asking.getFilterFields().contains(propertyId), recordsField);
    // Compared before the second look-up, so the list holds the warnings of the first one only.
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Warning), warnings);
    // A second look-up takes the same field without asking anew.
    QCOMPARE(asking.findFilterField(propertyId), field);
}

// Every identifier except the last also has a fixed column in the builder, so a row shows which
// source wins and not merely that something was found.
void tst_QueryCriteriaData::oracleFieldLookup_data()
{
    QTest::addColumn<QString>("propertyId");
    QTest::addColumn<QString>("field");

    QTest::newRow("own field first") << "recorded"
                                     << "own.field";
    // The converter's own column is asked before the parent, so alarm.filter hides both.fixed.
    QTest::newRow("own alarm column before parent's") << "both"
                                                      << "alarm.filter";
    QTest::newRow("parent's field before its fixed column") << "parentRecorded"
                                                            << "parent.field";
    // When a column has both expressions, the filter expression is the one to use in a condition,
    // not the select expression.
    QTest::newRow("parent's fixed column") << "fixed"
                                           << "fixed.filter";
    // With an empty filter expression the look-up falls back to the select expression of the same
    // column.
    QTest::newRow("select expression without filter expression") << "plain"
                                                                 << "plain.select";
    QTest::newRow("nobody") << "nobody"
                            << "";
}

// A converter asks its own fields, its own columns, then the builder it works for, which holds the fixed columns.
void tst_QueryCriteriaData::oracleFieldLookup()
{
    QFETCH(QString, propertyId);
    QFETCH(QString, field);
    const AlarmSourceConfiguration config(&m_log);
    OracleData builder(config,
        { item("fixed.select", "fixed.filter", "fixed"), item("both.fixed", "", "both"),
            item("plain.select", "", "plain"), item("recorded.select", "", "recorded"),
            item("parentRecorded.select", "", "parentRecorded") });
    builder.record(QStringLiteral("parentRecorded"), QStringLiteral("parent.field"));
    OracleData converter(&builder);
    // The fixed columns stay with the builder and are not copied into the converter, so finding
    // them proves that the parent was asked.
    QVERIFY(converter.getBaseQueryItems().isEmpty());
    converter.record(QStringLiteral("recorded"), QStringLiteral("own.field"));
    converter.addAlarmItem(item("both.select", "alarm.filter", "both"));

    QCOMPARE(converter.findExistingFilterField(propertyId), field);
}

// A converter's columns, tables, conditions, fields and parameters go over to the collection that takes its result;
// a field or parameter of the same name replaces the earlier one, with a warning.
void tst_QueryCriteriaData::oracleBorrowResult()
{
    // Text and :Par_a_1 are defined on both sides with different values to provoke the two
    // warnings; :Par_b_2 exists only in the converter and must arrive silently.
    const AlarmSourceConfiguration config(&m_log);
    OracleData builder(config, {});
    builder.record(QStringLiteral("Text"), QStringLiteral("old.text"));
    builder.bind(QStringLiteral(":Par_a_1"), 1);
    OracleData converter(&builder);
    converter.addElementItem(item("syst.sys_name", "", ""));
    converter.addAlarmItem(item("ah.text", "", "Text"));
    converter.addElementCondition(QStringLiteral("(el.x = 1)"));
    converter.record(QStringLiteral("Text"), QStringLiteral("ah.text"));
    converter.bind(QStringLiteral(":Par_a_1"), 2);
    converter.bind(QStringLiteral(":Par_b_2"), QStringLiteral("b"));
    converter.include(QStringLiteral("(ah.text = :Par_b_2)"));

    // With false as second argument the converter's criteria arrive as an exclusion, although the
    // converter itself recorded them as an include.
    builder.borrowResultFrom(&converter, false);

    QCOMPARE(builder.getElementQueryItems().size(), 1);
    QCOMPARE(builder.getElementQueryItems().first().selectExpression, QStringLiteral("syst.sys_name"));
    QCOMPARE(builder.getAlarmQueryItems().size(), 1);
    QCOMPARE(builder.getElementConditions(), QStringList { "(el.x = 1)" });
    QCOMPARE(builder.getFilterFields().value(QStringLiteral("Text")), QStringLiteral("ah.text"));
    QCOMPARE(builder.getBindParams().value(QStringLiteral(":Par_a_1")), QVariant(2));
    QCOMPARE(builder.getBindParams().value(QStringLiteral(":Par_b_2")), QVariant(QStringLiteral("b")));
    QCOMPARE(builder.getIncludeCriteria(), QStringList());
    // The converter's whole criteria text becomes one entry. Its single include (ah.text =
    // :Par_b_2) gets the usual outer brackets first, hence the double pair.
    QCOMPARE(builder.getExcludeCriteria(), QStringList { "((ah.text = :Par_b_2))" });
    // Fields are taken over before parameters, and each message names the replaced value before
    // the borrowed one.
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Warning),
        QStringList({ "duplicating filter field definition Text: this old.text, borrowing ah.text",
            "duplicating query parameter definition :Par_a_1: this 1, borrowing 2" }));
}

// Two members of a chain that each added the same element column give the collection one column of that name.
void tst_QueryCriteriaData::oracleBorrowSelectsAnElementColumnOnce()
{
    const AlarmSourceConfiguration config(&m_log);
    OracleData builder(config, {});
    OracleData first(&builder);
    OracleData second(&builder);
    first.addElementItem(item("syst.sys_name", "", ""));
    second.addElementItem(item("syst.sys_name", "", ""));
    second.addElementItem(item("el.other", "", ""));

    // Called without a second argument, since only the columns matter here. The second call brings
    // sys_name again together with other.
    builder.borrowResultFrom(&first);
    builder.borrowResultFrom(&second);
    // Three columns were added but two remain. The repeated one keeps the place of its first
    // arrival, so sys_name stays ahead of other.
    QCOMPARE(builder.getElementQueryItems().size(), 2);
    QCOMPARE(builder.getElementQueryItems().at(0).alias, QStringLiteral("sys_name"));
    QCOMPARE(builder.getElementQueryItems().at(1).alias, QStringLiteral("other"));
}

void tst_QueryCriteriaData::oracleClearKeepsFixedColumns()
{
    const AlarmSourceConfiguration config(&m_log);
    OracleData data(config, { item("fixed.select", "", "fixed") });
    data.addAlarmItem(item("ah.text", "", "Text"));
    data.addElementItem(item("syst.sys_name", "", ""));
    data.addElementCondition(QStringLiteral("(el.x = 1)"));
    data.record(QStringLiteral("Text"), QStringLiteral("ah.text"));
    data.include(QStringLiteral("(a)"));

    // A collection is cleared to prepare another query. The columns given to the constructor
    // describe the builder and must survive, while everything gathered for one query goes.
    data.clearData();
    QVERIFY(data.getAlarmQueryItems().isEmpty());
    QVERIFY(data.getElementQueryItems().isEmpty());
    QVERIFY(data.getElementConditions().isEmpty());
    QVERIFY(data.getFilterFields().isEmpty());
    QCOMPARE(data.getQueryCriteria(), QString());
    // The fixed column has no filter expression, so finding fixed.select also shows that the
    // fallback still works after clearing.
    QCOMPARE(data.findExistingFilterField(QStringLiteral("fixed")), QStringLiteral("fixed.select"));
}

void tst_QueryCriteriaData::elementsWhere()
{
    const AlarmSourceConfiguration config(&m_log);
    OracleData data(config, {});
    // Without conditions the text is empty, so it can be appended to a statement without leaving a
    // dangling AND.
    QCOMPARE(data.getElementsWhere(), QString());
    data.addElementCondition(QStringLiteral("(a = 1)"));
    data.addElementCondition(QStringLiteral("(b = '%1')"));
    // The text begins with a line break and AND because it continues an existing WHERE. The
    // conditions share one pair of brackets, and %1 inside a condition is left alone.
    QCOMPARE(data.getElementsWhere(), QStringLiteral("\n    AND ((a = 1) AND (b = '%1'))"));
}

void tst_QueryCriteriaData::templateFill_data()
{
    QTest::addColumn<QString>("queryTemplate");
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<QString>("filled");

    QTest::newRow("in order") << "(a = '%1' AND b = '%2')" << QStringList { "x", "y" } << "(a = 'x' AND b = 'y')";
    // Parameters go to the placeholders by rising number, not by position or by the number itself:
    // %2 gets x and %3 gets y although %3 comes first in the text.
    QTest::newRow("lowest number first") << "(a = '%3' AND b = '%2')" << QStringList { "x", "y" }
                                         << "(a = 'y' AND b = 'x')";
    QTest::newRow("repeated placeholder") << "(a = '%1' OR b = '%1')" << QStringList { "x" } << "(a = 'x' OR b = 'x')";
    // The inserted 50%2 must not be read as a placeholder. Filling step by step would turn it into
    // 50y.
    QTest::newRow("parameter holding a placeholder")
        << "(a = '%1' AND b = '%2')" << QStringList { "50%2", "y" } << "(a = '50%2' AND b = 'y')";
    // A placeholder without a parameter stays visible in the text instead of becoming empty.
    QTest::newRow("missing parameter keeps placeholder")
        << "(a = '%1' AND b = '%2')" << QStringList { "x" } << "(a = 'x' AND b = '%2')";
    QTest::newRow("extra parameter ignored") << "(a = '%1')" << QStringList { "x", "y" } << "(a = 'x')";
    // Both digits belong to the number, and numbers are compared by value: %9 is lower than %10
    // and gets x. Reading %10 as %1 and a 0 would give a different text.
    QTest::newRow("two digits") << "(a = '%10' AND b = '%9')" << QStringList { "x", "y" } << "(a = 'y' AND b = 'x')";
    // The L form is accepted as a placeholder too; the parameter is text and is inserted
    // unchanged.
    QTest::newRow("localised form") << "(a = %L1)" << QStringList { "5" } << "(a = 5)";
    // A percent sign counts as a placeholder only when a number follows, so LIKE wildcards in a
    // template survive.
    QTest::newRow("percent without number")
        << "(a LIKE 'x%' AND b = %1)" << QStringList { "5" } << "(a LIKE 'x%' AND b = 5)";
    QTest::newRow("no placeholder") << "(a = 1)" << QStringList { "x" } << "(a = 1)";
}

void tst_QueryCriteriaData::templateFill()
{
    QFETCH(QString, queryTemplate);
    QFETCH(QStringList, parameters);
    QFETCH(QString, filled);
    QCOMPARE(QueryTemplate::fill(queryTemplate, parameters), filled);
}

QTEST_MAIN(tst_QueryCriteriaData)
#include "tst_QueryCriteriaData.moc"
