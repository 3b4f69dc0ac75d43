/*
 * Checks how a parsed alert query picks and orders alert records. Query text goes through
 * AlertQuery::parse, the result goes into an AlertQueryEvaluator, and the evaluator is asked about
 * FakeAlert records that stand in for real alerts behind the AlertRecordView interface.
 * Single-record tests use sampleAlert() with matches(), while tests of range, order and count
 * build records with keyedAlert() and compare the compact text made by selectedDps(). The data
 * tables hold only the varying part of the query, which the test function joins to a fixed SELECT
 * ALERT prefix.
 */
#include "AlertQuery.h"
#include "AlertQueryEvaluator.h"
#include "AlertRecordView.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <QtTest>

// Semantics of parsed alert queries over alert records: fields, LIKE, IN, numeric versus text comparison,
// FROM, TIMERANGE, ORDER BY and FIRST.
class tst_AlertQueryEvaluator : public QObject
{
    Q_OBJECT

private slots:
    void condition_data();
    void condition();
    void fromPattern_data();
    void fromPattern();
    void timeRangeBoundsAreIncluded();
    void orderByTimeThenIdentityThenCount();
    void firstCutsTheSelection_data();
    void firstCutsTheSelection();
};

namespace {

// An alert whose answers are plain public members, so a test can overwrite just the ones it needs.
// The defaults describe one alert on pump1, and the expected results in condition_data() and
// fromPattern_data() depend on them.
class FakeAlert : public AlertRecordView
{
public:
    // An id that was not inserted gives an invalid QVariant, because QHash::value returns a
    // default-constructed value. The row "missing attribute is empty text" relies on this.
    QVariant attributeValue(AlertAttribute::Id id) const override { return m_attributes.value(id); }
    QString dpName() const override { return m_dp; }
    QString elementName() const override { return m_element; }
    QString systemName() const override { return m_system; }
    QString typeName() const override { return m_type; }
    QString comment() const override { return m_comment; }
    QString alias() const override { return m_alias; }
    OrderKey orderKey() const override { return m_key; }

    QString m_dp = QStringLiteral("pump1");
    // The element name repeats the data point name in front. That is why FROM 'pump1.*' finds this
    // alert and FROM 'pump1' does not.
    QString m_element = QStringLiteral("pump1.state");
    QString m_system = QStringLiteral("Sys1");
    QString m_type = QStringLiteral("PumpType");
    // Six fields separated by "~". The _COMMENT rows count them: "x" is the second and "A1" the
    // third.
    QString m_comment = QStringLiteral("br~x~A1~d~e~f");
    QString m_alias = QStringLiteral("P1");
    QHash<int, QVariant> m_attributes;
    OrderKey m_key;
};

// The text must fit the format exactly, with milliseconds. It is read as local time, since no time
// zone is given.
qint64 msOf(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy.MM.dd HH:mm:ss.zzz"))
        .toMSecsSinceEpoch();
}

// The values use different QVariant types on purpose (uint, bool, int, double, text, date and
// string list), so that condition_data() covers the comparison of each kind.
FakeAlert sampleAlert()
{
    FakeAlert alert;
    alert.m_attributes.insert(AlertAttribute::Prior, QVariant(uint(50)));
    alert.m_attributes.insert(AlertAttribute::Text, QStringLiteral("Pump 3"));
    alert.m_attributes.insert(AlertAttribute::Direction, true);
    alert.m_attributes.insert(AlertAttribute::Obsolete, false);
    alert.m_attributes.insert(AlertAttribute::AckState, 0);
    alert.m_attributes.insert(AlertAttribute::Value, 12.5);
    alert.m_attributes.insert(AlertAttribute::AlertId, QStringLiteral("id-7"));
    alert.m_attributes.insert(AlertAttribute::AlertColor, QStringLiteral("Star*Red"));
    // The three _ack_time rows compare with this very millisecond and the one after it, so
    // changing it changes their results.
    alert.m_attributes.insert(AlertAttribute::AckTime, QDateTime::fromMSecsSinceEpoch(msOf("2024.01.01 10:00:00.000")));
    alert.m_attributes.insert(AlertAttribute::PanelParam, QStringList { QStringLiteral("a"), QStringLiteral("b") });
    return alert;
}

// Builds an alert that matters only by its sort key and data point. The data point number also
// makes the name, so dp 2 appears as "dp2" in the expected texts.
FakeAlert keyedAlert(const char* time, quint32 dp, quint32 count)
{
    FakeAlert alert;
    const qint64 ms = msOf(time);
    alert.m_key.seconds = ms / 1000;
    // The part below a second becomes nanoseconds: 07:59:59.999 leaves 999, which gives 999000000
    // and still fits into qint32.
    alert.m_key.nanoseconds = static_cast<qint32>(ms % 1000) * 1000000;
    alert.m_key.dp = dp;
    alert.m_key.count = count;
    alert.m_dp = QStringLiteral("dp%1").arg(dp);
    alert.m_element = alert.m_dp + QStringLiteral(".");
    return alert;
}

// Runs select() and writes each chosen record as "name/count" in the order returned, for example
// "dp2/0 dp3/0". One string comparison thus checks both the selection and its order.
QString selectedDps(const AlertQueryEvaluator& evaluator, const QVector<FakeAlert>& alerts)
{
    QVector<const AlertRecordView*> records;
    for (const FakeAlert& alert : alerts) {
        // The evaluator gets pointers into the caller's vector, so the loop must bind by
        // reference. A copy per round would leave dangling pointers.
        records.append(&alert);
    }
    QStringList names;
    for (const AlertRecordView* record : evaluator.select(records)) {
        names.append(QStringLiteral("%1/%2").arg(record->dpName()).arg(record->orderKey().count));
    }
    return names.join(QLatin1Char(' '));
}

} // namespace

// Each row gives the text after WHERE and whether sampleAlert() fulfils it.
void tst_AlertQueryEvaluator::condition_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("expected");

    // _DP: data point name, element name with and without system for IN; no system for LIKE.
    QTest::newRow("_DP IN dp name") << "(_DP IN (\"x\",\"pump1\"))" << true;
    QTest::newRow("_DP IN element") << "(_DP IN (\"pump1.state\"))" << true;
    QTest::newRow("_DP IN element with system") << "(_DP IN (\"Sys1:pump1.state\"))" << true;
    // Two near misses: the right system with another element, and the right element in another
    // system.
    QTest::newRow("_DP IN other element") << "(_DP IN (\"pump1.other\", \"Sys2:pump1.state\"))" << false;
    QTest::newRow("_DP = element") << "(_DP = \"pump1.state\")" << true;
    // The element name differs from "pump1", but the data point name equals it. The expected false
    // shows that != is the opposite of = over both names.
    QTest::newRow("_DP != element") << "(_DP != \"pump1\")" << false;
    // "pump?" fits the data point name "pump1" only, since "?" stands for one character and cannot
    // cover ".state".
    QTest::newRow("_DP LIKE dp name") << "(_DP LIKE \"pump?\")" << true;
    QTest::newRow("_DP LIKE element") << "(_DP LIKE \"*.state\")" << true;
    QTest::newRow("_DP LIKE with system") << "(_DP LIKE \"Sys1:*\")" << false;
    QTest::newRow("_DPT exact") << "(_DPT = \"PumpType\")" << true;
    QTest::newRow("_DPT case-sensitive") << "(_DPT = \"pumptype\")" << false;
    QTest::newRow("_DPT IN") << "(_DPT IN (\"A\", \"PumpType\"))" << true;
    QTest::newRow("_SYS") << "(_SYS = \"Sys1\")" << true;
    QTest::newRow("_SYS with colon") << "(_SYS IN (\"Sys1:\"))" << true;
    QTest::newRow("_SYS quote never matches") << "(_SYS = \"\"\")" << false;
    QTest::newRow("_SYS LIKE") << "(_SYS LIKE \"Sys?\")" << true;
    QTest::newRow("_COMMENT field") << "(_COMMENT LIKE \"*~*~A1~*~*~*\")" << true;
    // This pattern wants three "~" before "A1", but the comment has only two there.
    QTest::newRow("_COMMENT other field") << "(_COMMENT LIKE \"*~*~*~A1~*~*\")" << false;
    QTest::newRow("_ALIAS") << "(_ALIAS = \"P1\")" << true;
    // Numbers compare as numbers, everything else as case-sensitive text.
    QTest::newRow("char equals number") << "('_alert_hdl.._prior' = 50)" << true;
    // As text "50" and "50.0" would differ, so a quoted value that reads as a number must be
    // compared as one.
    QTest::newRow("char equals numeric string") << "('_alert_hdl.._prior' = \"50.0\")" << true;
    // As text "50" sorts before "9", which would make this false.
    QTest::newRow("numeric order, not text order") << "('_alert_hdl.._prior' > 9)" << true;
    // Both sides are text, so the first differing character decides: "3" is greater than "1",
    // although 3 is less than 10.
    QTest::newRow("text order") << "('_alert_hdl.._text' > \"Pump 10\")" << true;
    // "id-7" is no number, so 10 is taken as text as well, and "i" sorts after "1".
    QTest::newRow("text against number stays text") << "('_alert_hdl.._alert_id' < 10)" << false;
    // 1.23457e+01 is 12.3457, just below the value 12.5.
    QTest::newRow("float g format") << "('_alert_hdl.._value' > 1.23457e+01)" << true;
    QTest::newRow("float bound included")
        << "('_alert_hdl.._value' >= 12.5) AND NOT ('_alert_hdl.._value' < 12.5)" << true;
    // Qt turns a true bool into lower-case "true", so a plain case-sensitive text comparison would
    // miss "TRUE".
    QTest::newRow("bit TRUE") << "('_alert_hdl.._direction' = \"TRUE\")" << true;
    QTest::newRow("bit FALSE") << "('_alert_hdl.._direction' = \"FALSE\")" << false;
    QTest::newRow("bit bare true") << "('_alert_hdl.._direction' = true)" << true;
    QTest::newRow("bit bare false") << "('_alert_hdl.._obsolete' = false)" << true;
    QTest::newRow("bit as number") << "('_alert_hdl.._direction' = 1)" << true;
    QTest::newRow("not acknowledged") << "('_alert_hdl.._ack_state' = 0)" << true;
    QTest::newRow("acknowledged") << "('_alert_hdl.._ack_state' != 0)" << false;
    // An unquoted value may contain a space: everything up to the closing parenthesis is the
    // value.
    QTest::newRow("bare text") << "('_alert_hdl.._text' = Pump 3)" << true;
    QTest::newRow("missing attribute is empty text") << "('_alert_hdl.._panel' = \"\"\")" << false;
    QTest::newRow("time at") << "('_alert_hdl.._ack_time' >= \"2024.01.01 10:00:00.000\")" << true;
    QTest::newRow("time after") << "('_alert_hdl.._ack_time' > \"2024.01.01 10:00:00.000\")" << false;
    QTest::newRow("time before") << "('_alert_hdl.._ack_time' < \"2024.01.01 10:00:00.001\")" << true;
    QTest::newRow("IN on attribute") << "('_alert_hdl.._prior' IN (\"49\", \"50\"))" << true;
    // The list names single values and is no range, so 50 does not match although it lies between
    // 40 and 60.
    QTest::newRow("IN numbers") << "('_alert_hdl.._prior' IN (40, 60))" << false;
    QTest::newRow("dyn_string joined") << "('_alert_hdl.._panel_param' LIKE \"a,*\")" << true;
    // LIKE is a whole-value, case-sensitive Unix wildcard.
    QTest::newRow("LIKE ?") << "('_alert_hdl.._text' LIKE \"Pump ?\")" << true;
    QTest::newRow("LIKE set") << "('_alert_hdl.._text' LIKE \"Pump [0-9]\")" << true;
    QTest::newRow("LIKE case") << "('_alert_hdl.._text' LIKE \"pump*\")" << false;
    // "Pump" is only the start of "Pump 3", and a pattern without wildcard must fit the whole
    // value.
    QTest::newRow("LIKE whole value") << "('_alert_hdl.._text' LIKE \"Pump\")" << false;
    // After the C++ escapes the query contains one backslash before the star, which makes the star
    // an ordinary character.
    QTest::newRow("LIKE escaped star") << "('_alert_hdl.._alert_color' LIKE \"Star\\*Red\")" << true;
    // With the star taken literally the pattern fits only the text "Star*". As a wildcard it would
    // also fit "Star*Red".
    QTest::newRow("LIKE escaped star is literal") << "('_alert_hdl.._alert_color' LIKE \"Star\\*\")" << false;
    // Constants and precedence.
    QTest::newRow("(0)") << "(0)" << false;
    QTest::newRow("(1)") << "(1)" << true;
    QTest::newRow("NOT") << "NOT (0)" << true;
    // Read as (1) OR ((1) AND (0)), which is true. Working from left to right would give ((1) OR
    // (1)) AND (0), which is false as in the next row.
    QTest::newRow("AND before OR") << "(1) OR (1) AND (0)" << true;
    QTest::newRow("parentheses") << "((1) OR (1)) AND (0)" << false;
    // Two priority bands, 40 to 49 and 50 to 59. The value 50 sits on the lower edge of the
    // second, so its bound must be included.
    QTest::newRow("zarn local scope")
        << "((('_alert_hdl.._prior' >= 40) AND ('_alert_hdl.._prior' <= 49)) OR (('_alert_hdl.._prior' >= 50) AND "
           "('_alert_hdl.._prior' <= 59)))"
        << true;
    // PumpType is not in the IN list, so the second branch has to decide: the second comment field
    // is "x" and the type is not OVD_AnalogAlarm.
    QTest::newRow("brisol master") << "((_DPT IN (\"OVD_AnalogAlarm\", \"OVD_DigitalAlarm\")) OR ((_COMMENT LIKE "
                                      "\"*~x~*~*~*~*\") AND (_DPT != \"OVD_AnalogAlarm\")))"
                                   << true;
}

void tst_AlertQueryEvaluator::condition()
{
    QFETCH(QString, where);
    QFETCH(bool, expected);
    const AlertQuery query = AlertQuery::parse(QStringLiteral("SELECT ALERT '_alert_hdl.._prior' WHERE ") + where);
    // Stops a row whose text does not parse and shows the parser's message, so that it is not
    // mistaken for a wrong evaluation.
    QVERIFY2(query.isValid(), qPrintable(query.errorText()));
    const AlertQueryEvaluator evaluator(query);
    const FakeAlert alert = sampleAlert();
    QCOMPARE(evaluator.matchesCondition(alert), expected);
    // The query has neither FROM nor TIMERANGE, so the full match must agree with the condition
    // alone.
    QCOMPARE(evaluator.matches(alert), expected);
}

void tst_AlertQueryEvaluator::fromPattern_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("expected");
    QTest::newRow("everything") << "*" << true;
    QTest::newRow("data point") << "pump1.*" << true;
    QTest::newRow("other data point") << "pump2.*" << false;
    QTest::newRow("whole name") << "pump1.state" << true;
    // Unlike _DP in a condition, FROM does not accept the bare data point name.
    QTest::newRow("data point name alone") << "pump1" << false;
    // FROM also accepts the system in front of the name, where _DP LIKE does not.
    QTest::newRow("with system") << "Sys1:pump*" << true;
    QTest::newRow("other system") << "Sys2:*" << false;
}

void tst_AlertQueryEvaluator::fromPattern()
{
    QFETCH(QString, pattern);
    QFETCH(bool, expected);
    const AlertQuery query
        = AlertQuery::parse(QStringLiteral("SELECT ALERT '_alert_hdl.._prior' FROM '%1'").arg(pattern));
    QVERIFY2(query.isValid(), qPrintable(query.errorText()));
    QCOMPARE(AlertQueryEvaluator(query).matches(sampleAlert()), expected);
}

void tst_AlertQueryEvaluator::timeRangeBoundsAreIncluded()
{
    // One alert on each bound, one between them, and one a single millisecond outside on either
    // side. Only dp1 and dp5 may drop out.
    const QVector<FakeAlert> alerts { keyedAlert("2024.03.01 07:59:59.999", 1, 0),
        keyedAlert("2024.03.01 08:00:00.000", 2, 0), keyedAlert("2024.03.01 09:00:00.000", 3, 0),
        keyedAlert("2024.03.01 10:00:00.000", 4, 0), keyedAlert("2024.03.01 10:00:00.001", 5, 0) };
    const AlertQuery query = AlertQuery::parse(QStringLiteral(
        "SELECT ALERT '_alert_hdl.._prior' TIMERANGE(\"2024.03.01 08:00:00.000\", \"2024.03.01 10:00:00.000\", 1, 0)"));
    QVERIFY2(query.isValid(), qPrintable(query.errorText()));
    QCOMPARE(selectedDps(AlertQueryEvaluator(query), alerts), QStringLiteral("dp2/0 dp3/0 dp4/0"));
}

void tst_AlertQueryEvaluator::orderByTimeThenIdentityThenCount()
{
    QVector<FakeAlert> alerts { keyedAlert("2024.03.01 09:00:00.000", 2, 1),
        keyedAlert("2024.03.01 08:00:00.000", 9, 0), keyedAlert("2024.03.01 09:00:00.000", 2, 0),
        keyedAlert("2024.03.01 09:00:00.000", 1, 5) };
    // Same second, fewer nanoseconds first.
    alerts[1].m_key.seconds = alerts[0].m_key.seconds;
    // The alerts differ by one nanosecond, which a comparison in milliseconds would not see.
    alerts[1].m_key.nanoseconds = 500;
    alerts[0].m_key.nanoseconds = 501;
    alerts[2].m_key.nanoseconds = 501;
    alerts[3].m_key.nanoseconds = 501;

    const AlertQuery ordered = AlertQuery::parse(QStringLiteral("SELECT ALERT '_alert_hdl.._prior' ORDER BY 0"));
    // dp9 comes first by its 500 ns despite the highest number. The others tie at 501 ns, so dp1
    // goes before dp2 despite its count of 5, and the count then sorts the two dp2 alerts.
    QCOMPARE(selectedDps(AlertQueryEvaluator(ordered), alerts), QStringLiteral("dp9/0 dp1/5 dp2/0 dp2/1"));
    const AlertQuery unordered = AlertQuery::parse(QStringLiteral("SELECT ALERT '_alert_hdl.._prior'"));
    // Without ORDER BY the records keep the order in which they were handed in.
    QCOMPARE(selectedDps(AlertQueryEvaluator(unordered), alerts), QStringLiteral("dp2/1 dp9/0 dp2/0 dp1/5"));
}

void tst_AlertQueryEvaluator::firstCutsTheSelection_data()
{
    QTest::addColumn<QString>("tail");
    QTest::addColumn<QString>("expected");
    // Cutting before sorting would keep dp3 and dp1 from the input and lose dp2.
    QTest::newRow("after ordering") << "ORDER BY 0 FIRST 2"
                                    << "dp1/0 dp2/0";
    // Cutting before filtering would take dp3 and dp1, and only dp3 would be left.
    QTest::newRow("after filtering") << "WHERE (_DP != \"dp1\") FIRST 2"
                                     << "dp3/0 dp2/0";
    QTest::newRow("more than there are") << "FIRST 1000"
                                         << "dp3/0 dp1/0 dp2/0";
    // FIRST 0 selects nothing; it does not mean "no limit".
    QTest::newRow("zero") << "ORDER BY 0 FIRST 0"
                          << "";
}

void tst_AlertQueryEvaluator::firstCutsTheSelection()
{
    QFETCH(QString, tail);
    QFETCH(QString, expected);
    const QVector<FakeAlert> alerts { keyedAlert("2024.03.01 09:00:00.000", 3, 0),
        keyedAlert("2024.03.01 07:00:00.000", 1, 0), keyedAlert("2024.03.01 08:00:00.000", 2, 0) };
    const AlertQuery query = AlertQuery::parse(QStringLiteral("SELECT ALERT '_alert_hdl.._prior' ") + tail);
    QVERIFY2(query.isValid(), qPrintable(query.errorText()));
    QCOMPARE(selectedDps(AlertQueryEvaluator(query), alerts), expected);
}

// The tests need no application object, since nothing here waits for events. The moc output is
// included below because the Q_OBJECT class is defined in this .cpp file.
QTEST_APPLESS_MAIN(tst_AlertQueryEvaluator)
#include "tst_AlertQueryEvaluator.moc"
