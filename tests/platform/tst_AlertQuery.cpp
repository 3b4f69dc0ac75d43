/*
 * Feeds query texts to AlertQuery::parse() and checks either the parsed result or the reported
 * error. Helper functions build the SELECT heads and time range that the rows share. Whole queries
 * are compared through describe(), and conditions through their toString() form, which writes the
 * operator first, as in (AND a b). Malformed texts must report both the position and the reason,
 * and leave no partial result behind. A last test covers nesting depth.
 */
#include "AlertAttribute.h"
#include "AlertQuery.h"

#include <QStringList>
#include <QtTest>

// The alert query grammar: every form the query builders and the plug-in converters generate, and malformed texts
// with the position the error names.
class tst_AlertQuery : public QObject
{
    Q_OBJECT

private slots:
    void generatedForms_data();
    void generatedForms();
    void generatedConditions_data();
    void generatedConditions();
    void malformedTexts_data();
    void malformedTexts();
    void hostileNestingIsRefused();
};

namespace {

// Builds the quoted, comma-separated attribute list. The value archive form leaves out three
// attributes, so the expected summaries say attrs=24 there and attrs=27 online.
QString attributeList(bool valueArchive)
{
    QStringList names;
    for (AlertAttribute::Id id : AlertAttribute::all()) {
        if (valueArchive
            && (id == AlertAttribute::MultiInstance || id == AlertAttribute::Panel
                || id == AlertAttribute::PanelParam)) {
            continue;
        }
        names.append(AlertAttribute::name(id));
    }
    // The separator carries the inner quotes and the pattern the outer ones: a and b become 'a',
    // 'b'.
    return QStringLiteral("'%1'").arg(names.join(QStringLiteral("', '")));
}

// The system selects one of three forms: "ALL" gives the bare keyword, another name is quoted, and
// an empty one leaves out REMOTE. The uneven blanks are part of the text under test, so they
// should not be tidied up.
QString onlineHead(const QString& system)
{
    QString text = QStringLiteral("SELECT ALERT %1 FROM '*' ").arg(attributeList(false));
    if (system == QLatin1String("ALL")) {
        text += QStringLiteral(" REMOTE ALL ");
    } else if (!system.isEmpty()) {
        text += QStringLiteral(" REMOTE '%1'").arg(system);
    }
    return text;
}

QString valarchHead()
{
    return QStringLiteral("SELECT ALERT %1 FROM '*'  REMOTE 'Sys1'").arg(attributeList(true));
}

// Starts with a blank so that it can be appended straight to a condition. The trailing ORDER BY 0
// is what describe() reports as "ordered"; the arguments 1 and 0 do not show up in the summary.
const QString timeRange
    = QStringLiteral(" TIMERANGE(\"2024.03.01 00:00:00.000\", \"2024.03.02 12:30:00.500\", 1, 0)  ORDER BY 0");
// The summary of timeRange as describe() prints it. Both constants hold the same two times and
// must be changed together.
const QString rangeText = QStringLiteral("range=2024.03.01 00:00:00.000..2024.03.02 12:30:00.500 ordered");

} // namespace

// The expected column is the describe() summary: attribute count, FROM pattern, then remote,
// where, range and first, each present only if the query has that part.
void tst_AlertQuery::generatedForms_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("online head") << onlineHead(QStringLiteral("Sys1")) << "attrs=27 from='*' remote='Sys1'";
    // The keyword is printed without quotes, which keeps it apart from a system named in quotes,
    // as in remote='Sys1'.
    QTest::newRow("online REMOTE ALL") << onlineHead(QStringLiteral("ALL")) << "attrs=27 from='*' remote=ALL";
    QTest::newRow("online own system") << onlineHead(QString()) << "attrs=27 from='*'";
    QTest::newRow("online data points") << onlineHead(QStringLiteral("Sys1"))
            + QStringLiteral(" WHERE  (_DP IN (\"A\",\"B\")) ")
                                        << "attrs=27 from='*' remote='Sys1' where=(IN _DP \"A\" \"B\")";
    // The AND joins the template condition and the data point list as two operands of one node.
    // Brackets around a single comparison add no node of their own.
    QTest::newRow("online template and data points")
        << onlineHead(QStringLiteral("Sys1"))
            + QStringLiteral(" WHERE '_alert_hdl.._prior' > 10 AND  (_DP IN (\"A\",\"B\")) ")
        << "attrs=27 from='*' remote='Sys1' where=(AND (> '_alert_hdl.._prior' 10) (IN _DP \"A\" \"B\"))";
    // A string closes before AND or OR: template texts are not bracketed online.
    QTest::newRow("online text template and data points")
        << onlineHead(QStringLiteral("Sys1")) + QStringLiteral(" WHERE _DPT = \"T\" AND  (_DP IN (\"A\",\"B\")) ")
        << "attrs=27 from='*' remote='Sys1' where=(AND (= _DPT \"T\") (IN _DP \"A\" \"B\"))";
    // The lower-case "or" must be read as the keyword and not as part of the string before it.
    QTest::newRow("value archive text template")
        << valarchHead() + QStringLiteral(" WHERE (_DPT = \"T\" or '_alert_hdl.._text' LIKE \"P*\")") + timeRange
        << "attrs=24 from='*' remote='Sys1' where=(OR (= _DPT \"T\") (LIKE '_alert_hdl.._text' \"P*\")) " + rangeText;
    QTest::newRow("onlineFrom template") << QStringLiteral("SELECT ALERT '_alert_hdl.._prior' FROM '*.state' ")
                                         << "attrs=1 from='*.state'";
    // The doubled brackets collapse to the plain comparison, and FIRST follows the time range.
    QTest::newRow("value archive complete")
        << valarchHead() + QStringLiteral(" WHERE  ((_DPT = \"T\"))") + timeRange + QStringLiteral(" FIRST 1000")
        << "attrs=24 from='*' remote='Sys1' where=(= _DPT \"T\") " + rangeText + " first=1000";
    QTest::newRow("value archive incomplete, no FIRST")
        << valarchHead() + timeRange << "attrs=24 from='*' remote='Sys1' " + rangeText;
    // The three top-level terms joined by AND become one node with three operands. The bracketed
    // OR stays a node of its own inside it, and so does the AND within that OR.
    QTest::newRow("value archive all parts")
        << valarchHead()
            + QStringLiteral(" WHERE ('_alert_hdl.._prior' > 10) AND  (_DP IN (\"A\",\"B\"))  AND "
                             " (((_DPT = \"T\") AND ('_alert_hdl.._sum' = 0)) OR ((_SYS = \"Sys1\")))")
            + timeRange + QStringLiteral(" FIRST 1000")
        << "attrs=24 from='*' remote='Sys1' where=(AND (> '_alert_hdl.._prior' 10) (IN _DP \"A\" \"B\") "
           "(OR (AND (= _DPT \"T\") (= '_alert_hdl.._sum' 0)) (= _SYS \"Sys1\"))) "
            + rangeText + " first=1000";
    // Blanks and tabs between tokens do not matter, not even around a comma or just inside
    // brackets. The system 'S2:' loses its trailing colon and is reported as S2. FIRST is accepted
    // here without a time range.
    QTest::newRow("any number of blanks")
        << QStringLiteral("  SELECT\tALERT   '_alert_hdl.._prior' ,'_alert_hdl.._text'   FROM  '*'   REMOTE   'S2:' "
                          "  WHERE  (  _DPT   =   \"T\"  )   FIRST   5  ")
        << "attrs=2 from='*' remote='S2' where=(= _DPT \"T\") first=5";
}

// Validity is checked first, so that a rejected text fails with the parser's own message instead
// of a mismatch between summaries.
void tst_AlertQuery::generatedForms()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const AlertQuery query = AlertQuery::parse(text);
    QVERIFY2(query.isValid(), qPrintable(query.errorText()));
    QCOMPARE(query.describe(), expected);
}

// Each condition is placed in a complete query by generatedConditions(). In the expected form,
// strings keep their double quotes, unquoted text is shown in braces, and the constants 1 and 0
// become TRUE and FALSE.
void tst_AlertQuery::generatedConditions_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QString>("expected");

    const QString prior = QStringLiteral("'_alert_hdl.._prior'");
    // Built-in converter.
    QTest::newRow("patterns") << "(('_alert_hdl.._text' LIKE \"Pump*\") OR ('_alert_hdl.._text' LIKE \"a\\*b?\"))"
                              << "(OR (LIKE '_alert_hdl.._text' \"Pump*\") (LIKE '_alert_hdl.._text' \"a\\*b?\"))";
    QTest::newRow("numbers") << QStringLiteral("((%1 < 5) OR ((%1 >= 10) AND (%1 <= 20)))").arg(prior)
                             << "(OR (< '_alert_hdl.._prior' 5) (AND (>= '_alert_hdl.._prior' 10) "
                                "(<= '_alert_hdl.._prior' 20)))";
    // Numbers keep the spelling of the query: 1.23457e+06 is not rewritten as 1234570.
    QTest::newRow("number g format") << "(('_alert_hdl.._value' > 1.23457e+06) OR ('_alert_hdl.._value' = 0.5))"
                                     << "(OR (> '_alert_hdl.._value' 1.23457e+06) (= '_alert_hdl.._value' 0.5))";
    QTest::newRow("negative number") << "(('_alert_hdl.._value' < -3.5e-2))"
                                     << "(< '_alert_hdl.._value' -3.5e-2)";
    QTest::newRow("ack state yes") << "('_alert_hdl.._ack_state' != 0)"
                                   << "(!= '_alert_hdl.._ack_state' 0)";
    QTest::newRow("ack state no") << "('_alert_hdl.._ack_state' = 0)"
                                  << "(= '_alert_hdl.._ack_state' 0)";
    // The quoted "TRUE" is a string, unlike the bare true of the visible row, which comes out as
    // {true}. The two forms must stay distinguishable.
    QTest::newRow("direction came") << "('_alert_hdl.._direction' = \"TRUE\")"
                                    << "(= '_alert_hdl.._direction' \"TRUE\")";
    QTest::newRow("direction went") << "('_alert_hdl.._direction' = \"FALSE\")"
                                    << "(= '_alert_hdl.._direction' \"FALSE\")";
    QTest::newRow("bare bool") << "('_alert_hdl.._visible' = true)"
                               << "(= '_alert_hdl.._visible' {true})";
    // A value without quotes runs up to the closing bracket, so it may contain blanks.
    QTest::newRow("bare text with blank") << "('_alert_hdl.._text' = Pump 3)"
                                          << "(= '_alert_hdl.._text' {Pump 3})";
    // Only the outer blanks are removed; the one inside "Example Type" stays.
    QTest::newRow("bare text trimmed") << "(_DPT =   Example Type   )"
                                       << "(= _DPT {Example Type})";
    QTest::newRow("fixed multi") << "(((_SYS = \"Sys1\")) OR (('_alert_hdl.._direction' = \"TRUE\")))"
                                 << "(OR (= _SYS \"Sys1\") (= '_alert_hdl.._direction' \"TRUE\"))";
    // The second quote does not end the string, because another quote follows it. The third does,
    // as it stands before the bracket, so the value is a single quote character.
    QTest::newRow("fixed multi without members") << "(_SYS = \"\"\")"
                                                 << "(= _SYS \"\"\")";
    QTest::newRow("system name") << "((_SYS LIKE \"Sys*\"))"
                                 << "(LIKE _SYS \"Sys*\")";
    // The trailing colon of a system name is dropped here too, so "Sys1:" and "Sys1" give the same
    // condition.
    QTest::newRow("system with colon") << "(_SYS = \"Sys1:\")"
                                       << "(= _SYS \"Sys1\")";
    QTest::newRow("element") << "((_DP LIKE \"pump*.state\"))"
                             << "(LIKE _DP \"pump*.state\")";
    // BRISOL.
    QTest::newRow("brisol name") << "((_DP LIKE \"br-*-APP1-*-*\") OR (_DP LIKE \"vy-*-APP1-*-*\"))"
                                 << "(OR (LIKE _DP \"br-*-APP1-*-*\") (LIKE _DP \"vy-*-APP1-*-*\"))";
    QTest::newRow("brisol comment") << "((_COMMENT LIKE \"*~*~A1~*~*~*\"))"
                                    << "(LIKE _COMMENT \"*~*~A1~*~*~*\")";
    QTest::newRow("brisol not device") << "((_DPT != \"OVD_AnalogAlarm\") AND (_DPT != \"OVD_DigitalAlarm\"))"
                                       << "(AND (!= _DPT \"OVD_AnalogAlarm\") (!= _DPT \"OVD_DigitalAlarm\"))";
    // The inner AND is bracketed, so it stays nested in the outer one: (AND x (AND y z)). Only
    // terms chained without brackets share a node.
    QTest::newRow("brisol alarm type")
        << "((_DPT IN (\"OVD_AnalogAlarm\", \"OVD_DigitalAlarm\")) OR (((_COMMENT LIKE \"*~x~*~*~*~*\")) AND "
           "((_DPT != \"OVD_AnalogAlarm\") AND (_DPT != \"OVD_DigitalAlarm\"))))"
        << "(OR (IN _DPT \"OVD_AnalogAlarm\" \"OVD_DigitalAlarm\") (AND (LIKE _COMMENT \"*~x~*~*~*~*\") "
           "(AND (!= _DPT \"OVD_AnalogAlarm\") (!= _DPT \"OVD_DigitalAlarm\"))))";
    QTest::newRow("brisol master") << "(_DPT IN (\"OVD_AnalogAlarm\", \"OVD_DigitalAlarm\"))"
                                   << "(IN _DPT \"OVD_AnalogAlarm\" \"OVD_DigitalAlarm\")";
    // ZARN.
    QTest::newRow("zarn device types") << "(_DPT IN (\"A\",\"B\"))"
                                       << "(IN _DPT \"A\" \"B\")";
    // A lone 0 is a complete condition that is false.
    QTest::newRow("zarn none") << "(0)"
                               << "FALSE";
    // QString::arg() replaces every %1, so one argument fills all six places. The three bracketed
    // ranges become three operands of a single OR.
    QTest::newRow("zarn local")
        << QStringLiteral("(((%1 >= 40) AND (%1 <= 49)) OR ((%1 >= 60) AND (%1 <= 69)) OR ((%1 >= 80) AND (%1 <= 89)))")
               .arg(prior)
        << "(OR (AND (>= '_alert_hdl.._prior' 40) (<= '_alert_hdl.._prior' 49)) (AND (>= '_alert_hdl.._prior' 60) "
           "(<= '_alert_hdl.._prior' 69)) (AND (>= '_alert_hdl.._prior' 80) (<= '_alert_hdl.._prior' 89)))";
    QTest::newRow("zarn local-global") << QStringLiteral("(%1 = 1)").arg(prior) << "(= '_alert_hdl.._prior' 1)";
    // Accepted although never generated.
    QTest::newRow("NOT") << "(NOT (_DPT = \"A\")) AND NOT (1)"
                         << "(AND (NOT (= _DPT \"A\")) (NOT TRUE))";
    // Read as 0 OR (1 AND 0) OR 1. The constants are kept as operands and not folded into a
    // result.
    QTest::newRow("AND binds tighter than OR") << "(0) OR (1) AND (0) OR (1)"
                                               << "(OR FALSE (AND TRUE FALSE) TRUE)";
    // Keywords are recognised in lower case, and the tree prints them in upper case.
    QTest::newRow("keywords in lower case") << "(_DPT like \"a\") or not (_DPT in (\"b\"))"
                                            << "(OR (LIKE _DPT \"a\") (NOT (IN _DPT \"b\")))";
}

// The time range directly after the condition shows that the condition parser stops at the right
// place. If it read on, hasTimeRange() would fail or the text would be rejected.
void tst_AlertQuery::generatedConditions()
{
    QFETCH(QString, condition);
    QFETCH(QString, expected);
    // In the value-archive frame, the criteria stand between the data points and the time range.
    const QString text = valarchHead() + QStringLiteral(" WHERE ") + condition + timeRange;
    const AlertQuery query = AlertQuery::parse(text);
    QVERIFY2(query.isValid(), qPrintable(query.errorText()));
    QVERIFY(query.condition());
    QCOMPARE(query.condition()->toString(), expected);
    QVERIFY(query.hasTimeRange());
}

// Each marker must be chosen so that its last occurrence is the place of the error, because
// malformedTexts() searches from the end. That is why some markers include a following character,
// such as "5)" or "2)".
void tst_AlertQuery::malformedTexts_data()
{
    QTest::addColumn<QString>("text");
    // The error is expected where this marker starts (the end of the text when empty).
    QTest::addColumn<QString>("marker");
    QTest::addColumn<QString>("reason");

    // A valid start of 34 characters, so for these rows an error lies behind it. In the row "empty
    // WHERE", the text ends at 34 + 5 = 39, which is also the expected position.
    const QString head = QStringLiteral("SELECT ALERT '_alert_hdl.._prior' ");
    QTest::newRow("empty") << QString() << QString() << "expected SELECT, found the end of the text";
    QTest::newRow("no ALERT") << "SELECT" << QString() << "expected ALERT";
    QTest::newRow("no attribute") << "SELECT ALERT FROM '*'"
                                  << "FROM"
                                  << "expected a quoted attribute name, found 'FROM'";
    QTest::newRow("unknown attribute") << "SELECT ALERT '_alert_hdl.._bogus'"
                                       << "'_alert_hdl.._bogus'"
                                       << "unknown attribute '_alert_hdl.._bogus'";
    // The last quote in this text is the opening one, so the error points to where the name
    // starts, at 13, and not to the end of the text.
    QTest::newRow("unterminated name") << "SELECT ALERT '_alert_hdl.._prior"
                                       << "'"
                                       << "unterminated quoted name";
    QTest::newRow("REMOTE without system") << head + "REMOTE WHERE (1)"
                                           << "WHERE"
                                           << "ALL or a quoted system name";
    QTest::newRow("empty WHERE") << head + "WHERE" << QString() << "expected a condition";
    QTest::newRow("unknown attribute in WHERE") << head + "WHERE ('_alert_hdl.._nope' = 1)"
                                                << "'_alert_hdl.._nope'"
                                                << "unknown attribute '_alert_hdl.._nope'";
    QTest::newRow("unknown field") << head + "WHERE (_FOO = 1)"
                                   << "_FOO"
                                   << "unknown field '_FOO'";
    // The operator is read as a whole. Taking just the first "=" would turn the rest into a bare
    // value and hide the mistake.
    QTest::newRow("unknown operator") << head + "WHERE (_DPT == \"A\")"
                                      << "=="
                                      << "unknown operator '=='";
    QTest::newRow("missing value") << head + "WHERE (_DPT = )"
                                   << ")"
                                   << "missing value";
    // After a quoted string the end of the value is known, so the missing bracket is reported at
    // the end of the text. The next row has a bare value, whose end only the bracket could mark,
    // and is reported at the start of that value.
    QTest::newRow("missing parenthesis") << head + "WHERE (_DPT = \"A\"" << QString() << "expected ')'";
    QTest::newRow("bare value without parenthesis") << head + "WHERE (_DPT = abc"
                                                    << "abc"
                                                    << "missing ')' after the value";
    QTest::newRow("unterminated string") << head + "WHERE (_DP LIKE \"abc"
                                         << "\"abc"
                                         << "unterminated string";
    // LIKE takes nothing but a quoted pattern, while the comparison operators also accept numbers
    // and bare text.
    QTest::newRow("LIKE needs a string") << head + "WHERE (_DPT LIKE 5)"
                                         << "5)"
                                         << "expected a pattern in double quotes, found '5'";
    // The marker "))" starts at the bracket that closes the empty list, which is where the first
    // entry was expected.
    QTest::newRow("empty IN list") << head + "WHERE (_DPT IN ())"
                                   << "))"
                                   << "expected a string or a number";
    QTest::newRow("IN without list") << head + "WHERE (_DPT IN \"a\")"
                                     << "\"a\""
                                     << "expected '('";
    QTest::newRow("IN list not closed") << head + "WHERE (_DPT IN (\"a\", 5 (1)"
                                        << "(1)"
                                        << "expected ',' or ')'";
    // Only 0 and 1 may stand alone as a condition; 2 is rejected.
    QTest::newRow("number as condition") << head + "WHERE (2)"
                                         << "2)"
                                         << "expected a condition, found '2'";
    QTest::newRow("dangling AND") << head + "WHERE (_DPT = \"A\") AND" << QString() << "expected a condition";
    QTest::newRow("field without comparison") << head + "WHERE (_DPT)"
                                              << ")"
                                              << "a comparison operator, LIKE or IN";
    // The month 13 makes the first time invalid. The marker is the start of that string, as the
    // second time is valid.
    QTest::newRow("bad time") << head + "TIMERANGE(\"2024.13.01 00:00:00.000\", \"2024.03.02 00:00:00.000\", 1, 0)"
                              << "\"2024.13"
                              << "invalid time";
    QTest::newRow("TIMERANGE short") << head + "TIMERANGE(\"2024.03.01 00:00:00.000\")"
                                     << ")"
                                     << "expected ','";
    QTest::newRow("ORDER BY other column") << head + "ORDER BY 2"
                                           << "2"
                                           << "only ORDER BY 0 is supported";
    QTest::newRow("negative FIRST") << head + "FIRST -5"
                                    << "-5"
                                    << "FIRST needs a whole number";
    QTest::newRow("FIRST without count") << head + "FIRST" << QString() << "expected a row count";
    // FIRST ends the query, so nothing but blanks may follow its number.
    QTest::newRow("trailing text") << head + "FIRST 10 garbage"
                                   << "garbage"
                                   << "expected the end of the query, found 'garbage'";
    // REMOTE has its fixed place before WHERE. Once the condition is complete it is no longer
    // accepted, even though it is well formed.
    QTest::newRow("parts out of order") << head + "WHERE (1) REMOTE 'S'"
                                        << "REMOTE"
                                        << "expected the end of the query";
    QTest::newRow("stray character") << head + "WHERE (_DPT = \"A\") # x"
                                     << "#"
                                     << "unexpected character '#'";
}

// Checks the position, the message prefix with the same position, and the reason. The reason only
// has to be contained, so a row may name just a part of the message.
void tst_AlertQuery::malformedTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, marker);
    QFETCH(QString, reason);
    // An empty marker means the end of the text: "SELECT" alone gives 6, and the empty query gives
    // 0. Positions count from zero.
    const int expectedPosition = marker.isEmpty() ? text.size() : text.lastIndexOf(marker);
    // lastIndexOf() returns -1 for a marker that is not in the text, so a mistyped row fails here
    // and not as a wrong position.
    QVERIFY(expectedPosition >= 0);

    const AlertQuery query = AlertQuery::parse(text);
    QVERIFY(!query.isValid());
    QCOMPARE(query.errorPosition(), expectedPosition);
    const QString prefix = QStringLiteral("alert query syntax error at position %1: ").arg(expectedPosition);
    QVERIFY2(query.errorText().startsWith(prefix), qPrintable(query.errorText()));
    QVERIFY2(query.errorText().contains(reason), qPrintable(query.errorText()));
    // These parts must be empty even if the parser had already read them: most rows name a valid
    // attribute before the error.
    QVERIFY(!query.condition());
    QVERIFY(query.attributes().isEmpty());
}

// The 5000 brackets are balanced and 1 is a valid condition, so the depth alone can be the reason
// for the refusal. It must arrive as an ordinary parse error with its own message.
void tst_AlertQuery::hostileNestingIsRefused()
{
    const QString text = QStringLiteral("SELECT ALERT '_alert_hdl.._prior' WHERE ") + QString(5000, QLatin1Char('('))
        + QStringLiteral("1") + QString(5000, QLatin1Char(')'));
    const AlertQuery query = AlertQuery::parse(text);
    QVERIFY(!query.isValid());
    QVERIFY2(query.errorText().contains(QLatin1String("nested too deeply")), qPrintable(query.errorText()));
}

QTEST_APPLESS_MAIN(tst_AlertQuery)
#include "tst_AlertQuery.moc"
