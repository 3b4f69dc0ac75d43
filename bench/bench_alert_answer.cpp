/*
 * Times three ways of handling one simulated answer: parsing it in place, converting its bare
 * cells, and sending it through a source's callback, thread pool and posted events. initTestCase
 * builds the answer and the prepared query builder once. parseAnswer has to run before the other
 * two, because they report their figures against the median it leaves in m_parseMs; Qt Test calls
 * the slots in the order of their declaration. Every test also checks how many alarms it ended up
 * with, so an incomplete result cannot pass as a fast one.
 */
#include "AlarmInstance.h"
#include "AlarmSourceConfiguration.h"
#include "AlarmSourceProject.h"
#include "BenchReport.h"
#include "QueryBuilder.h"
#include "QueryBuilderFactory.h"
#include "SourceAndFilter.h"
#include "ctrlExtract.h"

#include <AnswerGroup.h>
#include <AnyTypeVar.h>
#include <DpMsgAnswer.h>
#include <DynVar.h>
#include <ErrClass.h>
#include <ExtTimeVar.h>
#include <IntegerVar.h>
#include <Manager.h>
#include <MsgLoggingOwner.h>
#include <SimAlertAnswer.h>
#include <SimAlertRecord.h>
#include <SimProjectBuilder.h>
#include <SimRuntime.h>

#include <QElapsedTimer>
#include <QtTest>

#include <algorithm>

// Parsing a 10 000-alert answer of an online connection (rows per second), against a baseline that only converts
// every cell to a QVariant, and what the UI thread pays to hand the answer to the parsing pool and to take the
// parsed batch back.
class bench_alert_answer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void parseAnswer();
    void baselineCellConversion();
    void uiThreadHandOver();

private:
    // Its getQueryProps decides both the columns written into the answer and the converters that
    // read them back, so prepareQuery must have succeeded first.
    QSharedPointer<QueryBuilder> m_builder;
    // Fed to every run of all three tests, so nothing may change it on the way.
    DpMsgAnswer m_answer;
    double m_parseMs = 0;
    double m_baselineMs = 0;
};

namespace {

const int alertCount = 10000;
const int runs = 9; // the median is reported

class Log : public MsgLoggingOwner
{
public:
    Log()
    {
        setLogThreshold(MsgLoggerEnums::Critical);
        setLogUserLogThreshold(MsgLoggerEnums::Critical);
    }
};
Log& benchLog()
{
    // Built on first use and kept until the process ends, so the configurations can hold its
    // address.
    static Log log;
    return log;
}

// Takes the parsed batches in the UI thread and keeps the last one, as a model that takes the objects would.
class TimedSource : public AlarmSourceProject
{
public:
    explicit TimedSource(const AlarmSourceConfiguration& configuration)
        : AlarmSourceProject(configuration, {}, Constants::Online)
    {
        // One worker keeps the pool time comparable with the single-threaded parseAnswer.
        threadPool().setMaxThreadCount(1);
    }

    // The connection and filter methods are inert: uiThreadHandOver calls the hot link itself and
    // connects to no system.
    bool connectToSystem(const AlarmSourceTarget*, const QString&) override { return false; }
    bool connectToSystems(const AlarmSourceTarget*, const QStringList&) override { return false; }
    bool disconnectFromSystem(const AlarmSourceTarget*, const QString&) override { return false; }
    QStringList getConnectedSystems() const override { return {}; }
    bool connectToDps(const AlarmSourceTarget*, const QStringList&) override { return false; }
    bool disconnectFromDps(const AlarmSourceTarget*) override { return false; }
    QString validateFilter(const SourceAndFilter&) const override { return {}; }
    bool newFilterWillResetData(const SourceAndFilter&) const override { return true; }
    QStringList tryFilter(const SourceAndFilter&) override { return {}; }
    void applyFilter(const SourceAndFilter&) override { }

    using AlarmSourceProject::threadPool;
    // Holding the batch keeps the destruction of its alarms out of the delivery time;
    // uiThreadHandOver clears it before the clock starts.
    AlarmMap taken;

protected:
    SourceAndFilter getFilter() const override { return SourceAndFilter(this); }
    void processNewAlarms(const QString&, AlarmMap& alarms) override { taken = alarms; }
    void processRequestError(const QString&) override { }

private:
    QStringList disconnectForReconnect() override { return {}; }
    void reconnect(const QStringList&) override { }
};

// TZ as the process was started with it: the library may set it when it loads.
QString startZone()
{
    // On Linux this holds the environment from process start, as NAME=value entries separated by
    // zero bytes. If it cannot be opened, the current value of TZ has to do.
    QFile environment(QStringLiteral("/proc/self/environ"));
    if (!environment.open(QIODevice::ReadOnly)) {
        return qEnvironmentVariable("TZ");
    }
    for (const QByteArray& entry : environment.readAll().split('\0')) {
        if (entry.startsWith("TZ=")) {
            return QString::fromLocal8Bit(entry.mid(3));
        }
    }
    return QString();
}

// Works on a copy, so the caller's list keeps its order. Nine runs give index 4, the fifth
// smallest value, which a single slow run can hardly shift; an even count would give the upper of
// the two middle values. The list must not be empty.
double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

void bench_alert_answer::initTestCase()
{
    SimRuntime::instance().reset();
    SimProjectBuilder builder;
    builder.addSystem(1, QStringLiteral("Sys1"), true)
        .addType(QStringLiteral("Pump"), { { QStringLiteral("state"), INTEGER_VAR } });
    for (int dp = 0; dp < 100; ++dp)
        builder.addDp(QStringLiteral("pump%1").arg(dp), QStringLiteral("Pump"));
    QString error;
    QVERIFY2(builder.install(&error), qPrintable(error));

    const AlarmSourceConfiguration configuration(&benchLog());
    m_builder = QueryBuilderFactory::create(Constants::Online, configuration, {});
    QStringList warnings;
    QVERIFY(m_builder->prepareQuery(SourceAndFilter(&benchLog()), QStringLiteral("Sys1"), warnings));

    // Half CAME, half WENT with a partner, over 100 elements; every attribute of the query filled.
    QVector<SimAlertRecord> records;
    // Two neighbouring records share a second and differ in count, so all keys are distinct and
    // the parsed map can reach alertCount entries. For i = 7 the key is pump7.state, second
    // 1700000003, count 1, and the direction is WENT.
    for (int i = 0; i < alertCount; ++i) {
        SimAlertRecord record;
        DpIdentifier id;
        QVERIFY(Manager::getId(qPrintable(QStringLiteral("pump%1.state").arg(i % 100)), id));
        id.setConfig(23);
        id.setDetail(1);
        record.key.id = id;
        record.key.seconds = 1700000000 + i / 2;
        record.key.count = quint16(i % 2);
        record.direction = i % 2 == 0;
        if (!record.direction) {
            record.partnerSeconds = record.key.seconds;
            record.partnerIndex = 0;
        }
        record.text = LangText(CharString::fromQString(QStringLiteral("pump alarm %1").arg(i)));
        record.abbr = LangText(CharString("H"));
        record.prior = 60;
        record.ackable = true;
        record.alertColor = QStringLiteral("alarmCame");
        record.comments = QStringList { QStringLiteral("checked") };
        record.value = std::make_shared<IntegerVar>(i);
        records.append(record);
    }
    // The columns keep the order of getQueryProps; baselineCellConversion relies on it when it
    // pairs column 2 + c with property c.
    QVector<AlertAttribute::Id> attributes;
    for (const AlarmProp& prop : m_builder->getQueryProps())
        attributes.append(AlertAttribute::fromName(prop.getAttrName()));
    // These are addresses into records, which must not grow from here on: an append could move its
    // elements.
    QVector<const SimAlertRecord*> pointers;
    for (const SimAlertRecord& record : records)
        pointers.append(&record);
    SimAlertAnswer::fillAnswer(m_answer, attributes, pointers);
}

void bench_alert_answer::cleanupTestCase()
{
    m_builder.reset();
    SimRuntime::instance().reset();
}

void bench_alert_answer::parseAnswer()
{
    AlarmMap alarms;
    QElapsedTimer timer;
    QVector<double> ms;
    for (int run = 0; run < runs; ++run) {
        // Emptied before the clock starts; otherwise the assignment below would also pay for
        // freeing the previous alarms.
        alarms.clear();
        timer.start();
        QVector<ErrClass> errors;
        alarms = ctrlExtract::parseAnswer(m_builder, m_answer, errors);
        ms.append(timer.nsecsElapsed() / 1e6);
    }
    QCOMPARE(alarms.size(), alertCount);
    m_parseMs = median(ms);
    // Milliseconds become rows per second: 50 ms would give 10 000 / 0.05 = 200 000 rows/s.
    qInfo("parse: %.1f ms per answer, %.0f rows/s", m_parseMs, alertCount / (m_parseMs / 1000));
}

void bench_alert_answer::baselineCellConversion()
{
    // The least any parser does: the identity of every row and every cell converted by its property's converter,
    // kept per row, without alarm objects, property maps or display texts.
    const auto* rows = static_cast<const DynVar*>(m_answer.getGroup(0)->getItem(0)->getValuePtr());
    const QList<AlarmProp> props = m_builder->getQueryProps();
    QVector<QPair<AlarmIdent, QVariantList>> converted;
    QElapsedTimer timer;
    QVector<double> ms;
    for (int run = 0; run < runs; ++run) {
        converted.clear();
        timer.start();
        converted.reserve(int(rows->getNumberOfItems()));
        // Row 0 is the header, so the table has alertCount + 1 rows and the alerts start at 1.
        // Within a row, column 1 holds the alert time and the property cells begin at column 2.
        // The casts are unchecked, so this loop must follow any change of that layout.
        for (unsigned r = 1; r < rows->getNumberOfItems(); ++r) {
            const auto* row = static_cast<const DynVar*>(rows->getAt(r));
            const auto* time = static_cast<const AnyTypeVar*>(row->getAt(1))->getVar();
            QVariantList cells;
            cells.reserve(props.size());
            for (int c = 0; c < props.size(); ++c) {
                const auto* cell = static_cast<const AnyTypeVar*>(row->getAt(unsigned(2 + c)));
                cells.append(props.at(c).fromVariable(&benchLog(), cell->getVar()));
            }
            converted.append(qMakePair(AlarmIdent::create(*static_cast<const ExtTimeVar*>(time)), cells));
        }
        ms.append(timer.nsecsElapsed() / 1e6);
    }
    QCOMPARE(converted.size(), alertCount);
    m_baselineMs = median(ms);
    qInfo("baseline: %.1f ms per answer, %.0f rows/s; parsing takes %.2f times the baseline", m_baselineMs,
        alertCount / (m_baselineMs / 1000), m_parseMs / m_baselineMs);
    // The key becomes parse.tz or parse.notz, which keeps the results of runs with and without a
    // time zone apart.
    const QString zone = startZone();
    BenchReport::line(QStringLiteral("parse.") + (zone.isEmpty() ? "notz" : "tz"),
        QStringLiteral("online answer parsing, %1 (one core)").arg(zone.isEmpty() ? "TZ not set" : "TZ=" + zone),
        alertCount / (m_parseMs / 1000), alertCount / (m_baselineMs / 1000), "rows/s");
}

void bench_alert_answer::uiThreadHandOver()
{
    const AlarmSourceConfiguration configuration(&benchLog());
    const QSharedPointer<TimedSource> source(new TimedSource(configuration));
    QStringList warnings;
    // The source brings its own builder, which has to be prepared like m_builder before an answer
    // arrives.
    QVERIFY(source->getQueryBuilder()->prepareQuery(SourceAndFilter(&benchLog()), QStringLiteral("Sys1"), warnings));
    AlarmSourceProject::AlarmsQueryHotLink link(QStringLiteral("Sys1"), source);

    QVector<double> callback;
    QVector<double> delivery;
    QVector<double> pool;
    QElapsedTimer timer;
    for (int run = 0; run < runs; ++run) {
        source->taken.clear();
        // UI thread: the platform's callback copies the answer and starts the runnable.
        timer.start();
        link.hotLinkCallBack(m_answer);
        callback.append(timer.nsecsElapsed() / 1e6);
        // Covers what is left once the callback has returned; parsing the worker did before that
        // is not in this figure.
        timer.start();
        // Once this returns, the worker has finished and its result is queued. Without the wait,
        // sendPostedEvents could run too early and taken would still be empty.
        source->threadPool().waitForDone();
        pool.append(timer.nsecsElapsed() / 1e6);
        // UI thread: the queued result reaches the source's slot.
        timer.start();
        // No event loop runs inside a test function, so the queued result has to be delivered by
        // hand.
        QCoreApplication::sendPostedEvents();
        delivery.append(timer.nsecsElapsed() / 1e6);
        QCOMPARE(source->taken.size(), alertCount);
    }
    // A callback of 1 ms and a delivery of 2 ms against 50 ms of parsing would be reported as 6.0
    // %.
    const double ui = median(callback) + median(delivery);
    BenchReport::line(QStringLiteral("handover"),
        QStringLiteral("UI-thread hand-over of a %1-alert answer, against parsing it").arg(alertCount), ui, m_parseMs,
        "ms");
    qInfo("UI thread: callback %.2f ms + delivery %.2f ms = %.1f %% of parsing in place; the pool meanwhile %.1f ms",
        median(callback), median(delivery), 100 * ui / m_parseMs, median(pool));
}

QTEST_GUILESS_MAIN(bench_alert_answer)
#include "bench_alert_answer.moc"
