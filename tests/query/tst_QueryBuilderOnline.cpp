/*
 * Checks the online alert query as literal text. A data-driven test takes the configured
 * templates, their parameters, data point names and a system, and expects either the exact end of
 * the statement after the fixed head or a refusal with one warning. The factory makes the builder,
 * prepareQuery fills it, and the text and properties are read from it afterwards. Two smaller
 * tests pin the state around that call: what a second preparation or a clone leaves behind, and
 * what the text is before any preparation. The tests share one log, which is emptied before each
 * row.
 */
#include "AlarmSourceConfiguration.h"
#include "QueryBuilder.h"
#include "QueryBuilderFactory.h"
#include "SourceAndFilter.h"
#include "TestLog.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// Every alert attribute of the built-in catalogue, in catalogue order.
const QString head
    = QStringLiteral("SELECT ALERT '_alert_hdl.._abbr', '_alert_hdl.._ack_type', '_alert_hdl.._ack_state', "
                     "'_alert_hdl.._ack_time', '_alert_hdl.._ackable', '_alert_hdl.._alert_color', "
                     "'_alert_hdl.._alert_font_style', '_alert_hdl.._alert_fore_color', '_alert_hdl.._alert_id', "
                     "'_alert_hdl.._comment', '_alert_hdl.._dest', '_alert_hdl.._direction', '_alert_hdl.._filtered', "
                     "'_alert_hdl.._force_filtered', '_alert_hdl.._multi_instance', '_alert_hdl.._obsolete', "
                     "'_alert_hdl.._partner', '_alert_hdl.._partn_idx', '_alert_hdl.._prior', '_alert_hdl.._sum', "
                     "'_alert_hdl.._text', '_alert_hdl.._value', '_alert_hdl.._visible', '_alert_hdl.._oldest_ack', "
                     "'_alert_hdl.._ack_oblig', '_alert_hdl.._panel', '_alert_hdl.._panel_param' ");

} // namespace

class tst_QueryBuilderOnline : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void queryText_data();
    void queryText();
    void queryPropertiesAreBuiltOnce();
    void textBeforeAnyPreparation();

private:
    TestLog m_log;
};

// QtTest calls this before every data row, not just before every test function. Without it the
// exact comparison of logged warnings in queryText would also see the message of the row refused
// before.
void tst_QueryBuilderOnline::init()
{
    m_log.clear();
}

void tst_QueryBuilderOnline::queryText_data()
{
    QTest::addColumn<QString>("templates"); // the "queryFilter" object of the source configuration
    QTest::addColumn<QStringList>("fromParams");
    QTest::addColumn<QStringList>("whereParams");
    QTest::addColumn<QStringList>("dpNames");
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("tail"); // the text after the head; empty when the query is refused
    QTest::addColumn<QString>("warning");

    // A QStringList column accepts just a value of that type, so empty lists need a typed object;
    // plain literals fit the QString columns because QtTest stores them as QString.
    const QStringList none;
    // Blanks count, as the comparison is exact: the FROM clause ends in one blank and the REMOTE
    // clause starts with one, hence the two in between.
    QTest::newRow("no template, one system") << "{}" << none << none << none << "System1"
                                             << "FROM '*'  REMOTE 'System1'"
                                             << "";
    QTest::newRow("no template, no system") << "{}" << none << none << none << ""
                                            << "FROM '*' "
                                            << "";
    // ALL stands unquoted as a keyword; any other name in this table is written as a literal in
    // single quotes.
    QTest::newRow("ALL") << "{}" << none << none << none << "ALL"
                         << "FROM '*'  REMOTE ALL "
                         << "";
    QTest::newRow("data point list") << "{}" << none << none << QStringList { "A", "B" } << "System1"
                                     << "FROM '*'  REMOTE 'System1' WHERE  (_DP IN (\"A\",\"B\")) "
                                     << "";
    // The template brings its own quotes around %1, so the value goes in without further ones.
    QTest::newRow("FROM template with its parameter")
        << R"({"onlineFrom": "FROM '%1'"})" << QStringList { "*.state" } << none << none << ""
        << "FROM '*.state' "
        << "";
    // A missing parameter is no reason for refusal: the query is prepared with %1 still in it and
    // no warning is added.
    QTest::newRow("FROM template without parameter keeps its placeholder")
        << R"({"onlineFrom": "FROM '%1'"})" << none << none << none << ""
        << "FROM '%1' "
        << "";
    // The number 50 stays bare, and the data point condition is joined to the template with AND.
    QTest::newRow("WHERE template, number parameter and data point list")
        << R"({"onlineWhere": "'_alert_hdl.._prior' > %1"})" << none << QStringList { "50" } << QStringList { "A" }
        << "System1"
        << "FROM '*'  REMOTE 'System1' WHERE '_alert_hdl.._prior' > 50 AND  (_DP IN (\"A\")) "
        << "";
    QTest::newRow("text parameter standing bare is quoted")
        << R"({"onlineWhere": "'_alert_hdl.._text' LIKE %1"})" << none << QStringList { "*pump*" } << none << ""
        << "FROM '*'  WHERE '_alert_hdl.._text' LIKE \"*pump*\""
        << "";
    // Filling one placeholder after the other with QString::arg would go wrong here: the first
    // value puts a second %2 into the text, and the next step would turn both into 10.
    QTest::newRow("parameter holding %1 is not filled again")
        << R"({"onlineWhere": "'_alert_hdl.._text' LIKE \"%1\" AND '_alert_hdl.._prior' > %2"})" << none
        << QStringList { "%2", "10" } << none << ""
        << "FROM '*'  WHERE '_alert_hdl.._text' LIKE \"%2\" AND '_alert_hdl.._prior' > 10"
        << "";
    // Values go by rank, not by number: %3 is the lowest placeholder and takes 10, %7 takes 20,
    // and the surplus 30 is dropped without a warning.
    QTest::newRow("placeholders filled lowest number first")
        << R"({"onlineWhere": "'_alert_hdl.._prior' > %3 AND '_alert_hdl.._prior' < %7"})" << none
        << QStringList { "10", "20", "30" } << none << ""
        << "FROM '*'  WHERE '_alert_hdl.._prior' > 10 AND '_alert_hdl.._prior' < 20"
        << "";
    // Inside double quotes this value would close the literal early and turn one comparison into
    // two, so the query is refused instead of escaped.
    QTest::newRow("parameter holding a double quote")
        << R"({"onlineWhere": "'_alert_hdl.._text' LIKE %1"})" << none << QStringList { "x\" OR _DP LIKE \"*" } << none
        << "System1"
        << ""
        << "the query filter value x\" OR _DP LIKE \"* holds a double quote";
    // Here the template encloses %1 in single quotes, so it is a single quote in the value that
    // leads to refusal.
    QTest::newRow("parameter holding the quote around it")
        << R"({"onlineFrom": "FROM '%1'"})" << QStringList { "*' REMOTE ALL '" } << none << none << ""
        << ""
        << "the query filter value *' REMOTE ALL ' holds the quote that encloses it";
    QTest::newRow("system name holding a quote") << "{}" << none << none << none << "Sys' REMOTE ALL '"
                                                 << ""
                                                 << "the system name Sys' REMOTE ALL ' holds a single quote";
    QTest::newRow("data point name holding a double quote")
        << "{}" << none << none << QStringList { "A\") OR (_DP LIKE \"*" } << ""
        << ""
        << "the data point name A\") OR (_DP LIKE \"* holds a double quote";
    // The query travels as a zero-terminated text: a NUL would cut it, inside a literal. Messages show it as \0.
    const QString nul(QChar(0));
    QTest::newRow("parameter holding a NUL") << R"({"onlineWhere": "'_alert_hdl.._text' LIKE %1"})" << none
                                             << QStringList { "x" + nul + "y" } << none << "System1"
                                             << ""
                                             << "the query filter value x\\0y holds a NUL character";
    QTest::newRow("quoted parameter holding a NUL")
        << R"({"onlineFrom": "FROM '%1'"})" << QStringList { "*" + nul + "x" } << none << none << ""
        << ""
        << "the query filter value *\\0x holds a NUL character";
    QTest::newRow("system name holding a NUL") << "{}" << none << none << none << "Sys" + nul + "A"
                                               << ""
                                               << "the system name Sys\\0A holds a NUL character";
    // The doubled backslash leaves the JSON escape in the text, and the JSON parser turns it into
    // a real NUL. A template is checked even when it has no placeholder.
    QTest::newRow("template holding a NUL")
        << "{\"onlineWhere\": \"'_alert_hdl.._prior' > 1\\u0000 OR 1\"}" << none << none << none << "System1"
        << ""
        << "the query filter template '_alert_hdl.._prior' > 1\\0 OR 1 holds a NUL character";
    QTest::newRow("data point name holding a NUL") << "{}" << none << none << QStringList { "pump" + nul + "x" } << ""
                                                   << ""
                                                   << "the data point name pump\\0x holds a NUL character";
}

void tst_QueryBuilderOnline::queryText()
{
    QFETCH(QString, templates);
    QFETCH(QStringList, fromParams);
    QFETCH(QStringList, whereParams);
    QFETCH(QStringList, dpNames);
    QFETCH(QString, system);
    QFETCH(QString, tail);
    QFETCH(QString, warning);

    AlarmSourceConfiguration configuration(&m_log);
    // The templates may hold %1 themselves. A single arg call fills just the outer placeholder and
    // does not look into the text it inserts.
    QVERIFY(configuration.parse({ QStringLiteral("<root>") },
        QJsonDocument::fromJson(QStringLiteral(R"({"queryFilter": %1})").arg(templates).toUtf8()).object()));
    const QSharedPointer<QueryBuilder> builder = QueryBuilderFactory::create(
        Constants::Online, configuration, { { "onlineFrom", fromParams }, { "onlineWhere", whereParams } });
    SourceAndFilter filter(&m_log);
    if (!dpNames.isEmpty())
        filter.setDpNames(dpNames);

    // The entry made beforehand shows that prepareQuery appends to the caller's list: it must
    // survive a refusal as the first entry and stay alone after success.
    QStringList warnings { QStringLiteral("earlier") };
    const bool prepared = builder->prepareQuery(filter, system, warnings);
    QCOMPARE(prepared, !tail.isEmpty());
    if (prepared) {
        QCOMPARE(builder->getQueryText(), head + tail);
        QCOMPARE(warnings, QStringList { "earlier" });
    } else {
        // The extra parentheses keep the comma inside the braces from splitting the macro argument
        // in two.
        QCOMPARE(warnings, (QStringList { "earlier", warning }));
        // The log carries the same reason as the returned warning, with the system name put in
        // front.
        QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Warning),
            QStringList { QStringLiteral("no alert query for system %1: %2").arg(system, warning) });
    }
}

// Prepares one builder for two systems in a row. The properties must not pile up, while the text
// must follow the latest call.
void tst_QueryBuilderOnline::queryPropertiesAreBuiltOnce()
{
    const AlarmSourceConfiguration configuration(&m_log);
    const QSharedPointer<QueryBuilder> builder = QueryBuilderFactory::create(Constants::Online, configuration, {});
    QVERIFY(builder->getQueryProps().isEmpty());
    QStringList warnings;
    const SourceAndFilter filter(&m_log);
    QVERIFY(builder->prepareQuery(filter, QStringLiteral("System1"), warnings));
    QVERIFY(builder->prepareQuery(filter, QStringLiteral("System2"), warnings));
    // One property for each attribute in the head, so 27; building them again on the second call
    // would give 54.
    QCOMPARE(builder->getQueryProps().size(), 27);
    QVERIFY(builder->getQueryText().endsWith(QStringLiteral("REMOTE 'System2'")));
    // The caller owns the clone. It starts without properties although the builder it came from
    // has them.
    QScopedPointer<QueryBuilder> copy(builder->clone());
    QVERIFY(copy->getQueryProps().isEmpty());
}

// Asking too early gives an empty text and a critical message. The message ends after the colon
// because no failed preparation has left a reason to append.
void tst_QueryBuilderOnline::textBeforeAnyPreparation()
{
    const AlarmSourceConfiguration configuration(&m_log);
    const QSharedPointer<QueryBuilder> builder = QueryBuilderFactory::create(Constants::Online, configuration, {});
    QCOMPARE(builder->getQueryText(), QString());
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Critical), QStringList { "INTERNAL: no query prepared: " });
}

// Runs without a GUI application object. The generated moc code is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_QueryBuilderOnline)
#include "tst_QueryBuilderOnline.moc"
