/*
 * Runs simulated alert queries in two ways: as a one-shot query over a stored history, and as a
 * standing connection that is told of changes. Both end in a RowCounter, whose callbacks are
 * served while dispatchAll drains the manager. The tests share the SimAlerts instance, so the
 * first archive data row builds the costly history and the next ones reuse it, before the
 * connection test installs its project anew.
 */
#include "AnswerGroup.h"
#include "DpHLGroup.h"
#include "DpMsgAnswer.h"
#include "DynVar.h"
#include "HotLinkWaitForAnswer.h"
#include "Manager.h"
#include "SimAlerts.h"
#include "SimProjectBuilder.h"
#include "SimRuntime.h"

#include <QDateTime>
#include <QtTest>

// Speed of the simulated alert queries: a value-archive query over 100 000 alert records, and 10 000 alert
// changes pushed through an online connection.
class bench_alert_query : public QObject
{
    Q_OBJECT

private slots:
    void valueArchiveQuery_data();
    void valueArchiveQuery();
    void changesThroughAnOnlineConnection();
};

namespace {

const int dpCount = 500;

// Counts the alert rows it receives.
class RowCounter : public HotLinkWaitForAnswer
{
public:
    void hotLinkCallBack(DpMsgAnswer& answer) override
    {
        for (unsigned g = 0; g < answer.getNumberOfGroups(); ++g) {
            count(*answer.getGroup(g));
        }
    }
    void hotLinkCallBack(DpHLGroup& group) override { count(group); }

    int rows = 0;
    int errors = 0;

private:
    void count(const DpItemGroup& group)
    {
        errors += group.getErrorPtr() ? 1 : 0;
        for (unsigned i = 0; i < group.getNumberOfItems(); ++i) {
            const Variable* value = group.getItem(i)->getValuePtr();
            // The first entry of such a table is the header, so 1001 entries count as 1000 alerts.
            // Null values and other types carry no rows.
            if (value && value->isA() == DYNDYNANYTYPE_VAR) {
                rows += int(static_cast<const DynVar*>(value)->getNumberOfItems()) - 1;
            }
        }
    }
};

QString element(int dp)
{
    return QStringLiteral("pump%1.state").arg(dp);
}

// Detail 1 gets priority 60 and detail 2 gets 80; the area in the comment is dp modulo 7. The
// filters and expected row counts of the tests depend on these values.
void installProject()
{
    SimRuntime::instance().reset();
    SimElementAlertConfig config;
    for (int detail : { 1, 2 }) {
        SimElementAlertConfig::Range range;
        range.detail = detail;
        range.prior = 40 + 20 * detail;
        range.text = LangText(CharString("pump alarm"));
        range.cameUnack.color = QStringLiteral("alarmCame");
        range.wentUnack.color = QStringLiteral("alarmWent");
        config.ranges.append(range);
    }
    SimProjectBuilder builder;
    builder.addSystem(1, QStringLiteral("Sys1"), true)
        .addType(QStringLiteral("Pump"), { { QStringLiteral("state"), INTEGER_VAR } });
    for (int dp = 0; dp < dpCount; ++dp) {
        builder.addDp(QStringLiteral("pump%1").arg(dp), QStringLiteral("Pump"))
            .setComment(element(dp), QStringLiteral("area~%1~line~x~y~z").arg(dp % 7))
            .setAlertConfig(element(dp), config);
    }
    QString error;
    if (!builder.install(&error)) {
        qFatal("%s", qPrintable(error));
    }
}

void dispatchAll()
{
    while (Manager::dispatch(0) > 0) { }
}

// Must match the start of the TIMERANGE in the archive query. The last alert goes 99 999 seconds
// later, well inside the range.
const QDateTime historyStart = QDateTime(QDate(2024, 1, 1), QTime(0, 0));

} // namespace

void bench_alert_query::valueArchiveQuery_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("expectedRows");
    QTest::newRow("every row, FIRST 1000") << QString() << 1000;
    // pump1* fits 111 elements, and 17 of those have area 3. At 200 rows each that makes 3400,
    // which FIRST cuts to 1000.
    QTest::newRow("LIKE on element and comment")
        << " WHERE ((_DP LIKE \"pump1*\") AND (_COMMENT LIKE \"area~3~*\"))" << 1000;
    // No priority exceeds 80 and Pump is the one type installed, so both halves fail and the FIRST
    // limit is never reached.
    QTest::newRow("numbers and IN, nothing matches")
        << " WHERE (('_alert_hdl.._prior' > 200) OR (_DPT IN (\"Valve\",\"Motor\")))" << 0;
}

void bench_alert_query::valueArchiveQuery()
{
    QFETCH(QString, where);
    QFETCH(int, expectedRows);

    // 100 000 rows: 50 000 alerts that came and went, one second apart; made once for every data row.
    SimAlerts& alerts = SimAlerts::instance();
    if (alerts.history().size() != 100000) {
        installProject();
        const qint64 start = historyStart.toMSecsSinceEpoch();
        for (int i = 0; i < 50000; ++i) {
            // For i = 3, pump3.state comes with detail 2 at 6000 ms and goes at 7000 ms. Each
            // element gets 50 000 / 500 = 100 alerts, hence 200 rows.
            alerts.setFixedTime(start + qint64(i) * 2000);
            alerts.came(element(i % dpCount), 1 + i % 2);
            alerts.setFixedTime(start + qint64(i) * 2000 + 1000);
            alerts.went(element(i % dpCount));
        }
        alerts.setFixedTime(0);
    }
    QCOMPARE(alerts.history().size(), 100000);

    const QString query = QStringLiteral("SELECT ALERT '_alert_hdl.._abbr', '_alert_hdl.._ack_state', "
                                         "'_alert_hdl.._direction', '_alert_hdl.._partner', '_alert_hdl.._prior', "
                                         "'_alert_hdl.._text', '_alert_hdl.._value' FROM '*'  REMOTE 'Sys1'")
        + where
        + QStringLiteral(" TIMERANGE(\"2024.01.01 00:00:00.000\", \"2024.12.31 00:00:00.000\", 1, 0)  ORDER BY 0"
                         " FIRST 1000");
    const CharString text(query.toLocal8Bit());
    int rows = -1;
    QBENCHMARK
    {
        struct Result : RowCounter
        {
            explicit Result(int* out)
                : m_out(out)
            {
            }
            // The count is handed over on destruction, so the link must be gone before rows is
            // compared. Errors give -1, so that the data row expecting 0 cannot pass on a failed
            // query.
            ~Result() override { *m_out = errors > 0 ? -1 : this->rows; }
            int* m_out;
        };
        Manager::dpQuery(text, Manager::eventId, new Result(&rows), true);
        dispatchAll();
    }
    QCOMPARE(rows, expectedRows);
}

void bench_alert_query::changesThroughAnOnlineConnection()
{
    installProject();
    SimAlerts& alerts = SimAlerts::instance();
    // Lives on the stack, so the connection has to be closed before this function ends.
    RowCounter counter;
    unsigned connId = 0;
    const QString query
        = QStringLiteral("SELECT ALERT '_alert_hdl.._abbr', '_alert_hdl.._ack_state', "
                         "'_alert_hdl.._direction', '_alert_hdl.._partner', '_alert_hdl.._prior', "
                         "'_alert_hdl.._text', '_alert_hdl.._value' FROM '*'  REMOTE 'Sys1' "
                         "WHERE ('_alert_hdl.._prior' >= 60) AND  (_DP IN (\"pump1\",\"pump2\",\"pump3\")) ");
    QVERIFY(Manager::dpQueryConnectSingle(
        CharString(query.toLocal8Bit()), connId, true, Manager::eventId, &counter, false));
    // Keeps the work of connecting out of the measurement.
    dispatchAll();

    // 10 000 changes: came, went and acknowledge in turn over 100 elements, three of them in the query.
    QBENCHMARK
    {
        for (int i = 0; i < 10000; ++i) {
            const QString name = element(i % 100);
            switch ((i / 100) % 3) {
            case 0:
                alerts.came(name, 1);
                break;
            case 1:
                alerts.went(name);
                break;
            default:
                alerts.acknowledge(name);
                break;
            }
        }
        dispatchAll();
    }
    // No exact number is possible, as the counter adds up over however many passes QBENCHMARK
    // makes.
    QVERIFY(counter.rows > 0);
    QCOMPARE(counter.errors, 0);
    QCOMPARE(Manager::dpQueryDisconnect(connId, Manager::eventId, nullptr), 1);
}

QTEST_GUILESS_MAIN(bench_alert_query)
#include "bench_alert_query.moc"
