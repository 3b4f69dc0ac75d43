/*
 * Tests LiveValuesSource, which gathers alarms through addRequest(), reads the values of their
 * elements in groups and hands them out by signal. Most tests replace timer and runtime by
 * explicit steps: tick() starts the reads, deliver() dispatches the simulated answers, and a
 * Recorder keeps what was emitted. Only timerSleepsWhenIdle() lets the real timer run. The sizes
 * of the reads are taken from the debug log, so the log is part of what is tested and has to be
 * cleared before a measurement.
 */
#include "AlarmIdent.h"
#include "AlarmModelConfiguration.h"
#include "LiveValuesSource.h"
#include "SimTestProject.h"
#include "TestLog.h"

#include <ErrHdl.h>
#include <Manager.h>
#include <SimAnswerFault.h>
#include <SimRuntime.h>

#include <QJsonObject>
#include <QtTest>

// Lets the type be used as a column of a data table. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(SimAnswerFault)

namespace {

const QDateTime alarmTime(QDate(2026, 3, 1), QTime(12, 0));

// The identity of an alarm of the element's first alert range, the n-th of that element.
AlarmIdent alarmOf(const QString& element, int n = 0)
{
    DpIdentifier id;
    if (!Manager::getId(element.toLatin1().constData(), id))
        qWarning("unknown test element %s", qPrintable(element));
    id.setConfig(DpIdentifier::ConfigAlertHdl);
    id.setDetail(1);
    return AlarmIdent(id, alarmTime.addSecs(n), 0);
}

// What the source handed out: one entry per liveValueArrived, and the signals of the cycle.
struct Recorder
{
    struct Value
    {
        QList<AlarmIdent> alarmIds;
        QVariant raw;
        QString formatted;
    };

    // The connections have no context object and last as long as the source. The lambdas hold a
    // pointer to this recorder, so it must stay alive, and must not be copied or moved, while the
    // source can still emit.
    explicit Recorder(LiveValuesSource& source)
    {
        QObject::connect(&source, &LiveValuesSource::liveValueArrived,
            [this](QList<AlarmIdent> ids, QVariant raw, QString formatted, QDateTime time) {
                values.append({ ids, raw, formatted });
                times.append(time);
            });
        QObject::connect(&source, &LiveValuesSource::updateBatchDone, [this]() { ++batchesDone; });
        QObject::connect(&source, &LiveValuesSource::updatePeriodGone, [this]() { ++periodsGone; });
    }

    // The value given to the alarm; an invalid raw value when none arrived.
    Value valueOf(const AlarmIdent& alarmId) const
    {
        for (const Value& value : values) {
            if (value.alarmIds.contains(alarmId))
                return value;
        }
        return Value();
    }
    // Counts alarms and not signals: one signal for two alarms of the same element counts as 2.
    int alarmCount() const
    {
        int count = 0;
        for (const Value& value : values)
            count += value.alarmIds.size();
        return count;
    }

    QList<Value> values;
    QList<QDateTime> times;
    int batchesDone = 0;
    int periodsGone = 0;
};

// Calls the timer's slot by name and at once. The tests that use it do not spin the event loop
// themselves, so the number of ticks is in their hands.
void tick(LiveValuesSource& source)
{
    QVERIFY(QMetaObject::invokeMethod(&source, "timerTick", Qt::DirectConnection));
}

// Dispatches until nothing is left, so that answers which come in several steps are all handled.
void deliver()
{
    while (Manager::dispatch(0) > 0) { }
}

} // namespace

class tst_LiveValuesSource : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanupTestCase();

    void readsPerTick_data();
    void readsPerTick();
    void alarmsOfOneElementShareARead();
    void formattedValue_data();
    void formattedValue();
    void unusableAnswers_data();
    void unusableAnswers();
    void refusedRead_data();
    void refusedRead();
    void refreshPeriods();
    void answerAfterTheSourceIsGone();
    void timerSleepsWhenIdle_data();
    void timerSleepsWhenIdle();

private:
    // The sizes of the reads started since the log was last cleared.
    QList<int> readSizes();

    // Comes before the configuration, which is initialised with its address and destroyed first.
    TestLog m_log;
    AlarmModelConfiguration m_configuration { &m_log };
};

void tst_LiveValuesSource::init()
{
    SimTestProject::install();
    ErrHdl::clearReported();
    // A new object for each row, because timerSleepsWhenIdle() parses other settings into it.
    m_configuration = AlarmModelConfiguration(&m_log);
    QVERIFY(m_configuration.parse({ QStringLiteral("<root>") }, QJsonObject()));
    // Last, so that messages from the set-up do not get into the exact lists of messages that the
    // tests compare.
    m_log.clear();
}

void tst_LiveValuesSource::cleanupTestCase()
{
    SimRuntime::instance().reset();
}

// Reads the element count out of each debug message about a started read, in the order of the
// reads. The pattern depends on the exact wording of that message; if it changes, the list comes
// back empty.
QList<int> tst_LiveValuesSource::readSizes()
{
    QList<int> sizes;
    const QRegularExpression started(QStringLiteral("^starting request for (\\d+) DPE\\(s\\)$"));
    for (const QString& text : m_log.texts(MsgLoggerEnums::Debug)) {
        const QRegularExpressionMatch match = started.match(text);
        if (match.hasMatch())
            sizes.append(match.captured(1).toInt());
    }
    // Clearing makes each call return only the reads since the call before, which lets
    // readsPerTick() look at its two ticks separately.
    m_log.clear();
    return sizes;
}

// The rows show three limits: a read takes at most 128 elements, covers one system, and a tick
// starts at most 16 reads. 300 elements split into 128 + 128 + 44 within one tick; 20 systems need
// 20 reads, 16 in the first tick and 4 in the second.
void tst_LiveValuesSource::readsPerTick_data()
{
    QTest::addColumn<int>("systems");
    QTest::addColumn<int>("elementsPerSystem");
    QTest::addColumn<QList<int>>("firstTick");
    QTest::addColumn<QList<int>>("secondTick");

    QTest::newRow("300 elements of one system") << 1 << 300 << QList<int> { 128, 128, 44 } << QList<int>();
    QTest::newRow("128 elements of one system") << 1 << 128 << QList<int> { 128 } << QList<int>();
    QList<int> sixteenSingles;
    for (int i = 0; i < 16; ++i)
        sixteenSingles.append(1);
    QTest::newRow("20 systems of one element") << 20 << 1 << sixteenSingles << QList<int> { 1, 1, 1, 1 };
}

void tst_LiveValuesSource::readsPerTick()
{
    QFETCH(int, systems);
    QFETCH(int, elementsPerSystem);
    QFETCH(QList<int>, firstTick);
    QFETCH(QList<int>, secondTick);

    SimProjectBuilder builder;
    builder.addType(QStringLiteral("Meter"), { { QStringLiteral("value"), INTEGER_VAR } });
    for (int system = 1; system <= systems; ++system) {
        const QString name = QStringLiteral("Sys%1").arg(system);
        builder.addSystem(system, name, system == 1);
        for (int dp = 0; dp < elementsPerSystem; ++dp) {
            builder.addDp(QStringLiteral("m%1").arg(dp), QStringLiteral("Meter"), name);
            // Each element holds its own index, so a value given to the wrong alarm can be
            // noticed.
            builder.setValue(QStringLiteral("%1:m%2.value").arg(name).arg(dp), dp);
        }
    }
    // Removes the project installed by init(), since this test brings its own systems.
    SimRuntime::instance().reset();
    QString error;
    QVERIFY2(builder.install(&error), qPrintable(error));

    LiveValuesSource source(m_configuration);
    Recorder recorder(source);
    QList<AlarmIdent> alarms;
    for (int system = 1; system <= systems; ++system) {
        for (int dp = 0; dp < elementsPerSystem; ++dp)
            alarms.append(alarmOf(QStringLiteral("Sys%1:m%2.value").arg(system).arg(dp)));
    }
    for (const AlarmIdent& alarm : alarms)
        source.addRequest(alarm);
    m_log.clear();

    tick(source);
    QCOMPARE(readSizes(), firstTick);
    deliver();
    // The batch is done only when the queue is empty and all answers are in. With 20 systems, 4
    // elements still wait after the first tick, so no signal may have come yet.
    QCOMPARE(recorder.batchesDone, secondTick.isEmpty() ? 1 : 0);
    tick(source);
    QCOMPARE(readSizes(), secondTick);
    deliver();

    // Still 1 in the rows where the second tick had nothing to read: an idle tick does not report
    // another batch.
    QCOMPARE(recorder.batchesDone, 1);
    QCOMPARE(recorder.alarmCount(), alarms.size());
    // The last element of a system has the highest index, for example 299 of 300 elements.
    QCOMPARE(recorder.valueOf(alarms.last()).raw, QVariant(elementsPerSystem - 1));
    QCOMPARE(recorder.valueOf(alarms.last()).formatted, QString::number(elementsPerSystem - 1));
}

void tst_LiveValuesSource::alarmsOfOneElementShareARead()
{
    LiveValuesSource source(m_configuration);
    Recorder recorder(source);
    const AlarmIdent first = alarmOf(QStringLiteral("System1:pump1.state"), 1);
    const AlarmIdent second = alarmOf(QStringLiteral("System1:pump1.state"), 2);
    const AlarmIdent other = alarmOf(QStringLiteral("System1:pump2.state"));
    source.addRequest(first);
    source.addRequest(other);
    // Requested after the other element on purpose: alarms are joined by element, not by being
    // neighbours in the queue.
    source.addRequest(second);
    m_log.clear();

    tick(source);
    // Three alarms, but two elements to read.
    QCOMPARE(readSizes(), QList<int> { 2 });
    deliver();
    QCOMPARE(recorder.values.size(), 2);
    // Both alarms come in one signal, in the order of their requests.
    QCOMPARE(recorder.valueOf(first).alarmIds, (QList<AlarmIdent> { first, second }));
    QCOMPARE(recorder.valueOf(first).raw, QVariant(1));
    QCOMPARE(recorder.valueOf(other).raw, QVariant(0));
    QCOMPARE(recorder.batchesDone, 1);
}

void tst_LiveValuesSource::formattedValue_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<bool>("refuseFormat");
    QTest::addColumn<QString>("formatted");
    QTest::addColumn<QStringList>("critical");

    QTest::newRow("format and unit") << "%.2f"
                                     << "rpm" << false << "1450.50 rpm" << QStringList();
    // The width of 9 pads the 7 characters of "1450.50" with two leading spaces, and these are
    // kept.
    QTest::newRow("format, no unit") << "%9.2f"
                                     << "" << false << "  1450.50" << QStringList();
    QTest::newRow("neither") << ""
                             << "" << false << "1450.5" << QStringList();
    // The raw value still arrives. Only the text stays empty, without the unit, and a critical
    // message names the element.
    QTest::newRow("format not readable") << "%.2f"
                                         << "rpm" << true << ""
                                         << QStringList {
                                                "Failed to get format for System1:pump1.speed:_online.._value"
                                            };
}

void tst_LiveValuesSource::formattedValue()
{
    QFETCH(QString, format);
    QFETCH(QString, unit);
    QFETCH(bool, refuseFormat);
    QFETCH(QString, formatted);
    QFETCH(QStringList, critical);

    SimRuntime::instance().reset();
    QString error;
    QVERIFY2(SimTestProject::builder()
                 .setFormat(QStringLiteral("pump1.speed"), format)
                 .setUnit(QStringLiteral("pump1.speed"), unit)
                 .install(&error),
        qPrintable(error));
    // Set after the project is installed and before the tick, so that the refusal hits the query
    // for the format of this element.
    if (refuseFormat)
        SimRuntime::instance().faults().refuse(SimCall::DpGetFormat);

    LiveValuesSource source(m_configuration);
    Recorder recorder(source);
    const AlarmIdent alarm = alarmOf(QStringLiteral("System1:pump1.speed"));
    source.addRequest(alarm);
    tick(source);
    deliver();

    QCOMPARE(recorder.valueOf(alarm).raw.toDouble(), 1450.5);
    QCOMPARE(recorder.valueOf(alarm).formatted, formatted);
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Critical), critical);
}

// "spoiled" names the element that has to end with the placeholders; it is empty where the answer
// is usable in spite of the error. "errorsReported" counts the entries that reach ErrHdl, which
// are expected only for an error of the whole answer.
void tst_LiveValuesSource::unusableAnswers_data()
{
    QTest::addColumn<SimAnswerFault>("fault");
    QTest::addColumn<QString>("spoiled");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<int>("errorsReported");

    const QString element = QStringLiteral("System1:pump1.state");
    const QString text = QStringLiteral("System1:pump1.state:_online.._value");
    SimAnswerFault null;
    null.nullValueElements = element;
    QTest::newRow("no value") << null << element << QStringList { "NULL value pointer in callback data for " + text }
                              << 0;
    SimAnswerFault flagged;
    flagged.flaggedElements = element;
    QTest::newRow("flagged item") << flagged << element << QStringList { "No live value arrived for " + text } << 0;
    SimAnswerFault missing;
    missing.missingElements = element;
    QTest::newRow("no item") << missing << element << QStringList { "No live value arrived for " + text } << 0;
    SimAnswerFault errorGroup;
    errorGroup.errorGroup = SimAnswerFault::ErrorGroup::First;
    QTest::newRow("error group, items still used")
        << errorGroup << QString() << QStringList { "callback for dpGet() brought error: simulated error" } << 1;
    QTest::newRow("system not connected")
        << SimAnswerFault() << QStringLiteral("System3:pump9.state")
        << QStringList { "callback for dpGet() brought error: system System3 is not connected",
               "No live value arrived for System3:pump9.state:_online.._value" }
        << 1;
}

void tst_LiveValuesSource::unusableAnswers()
{
    QFETCH(SimAnswerFault, fault);
    QFETCH(QString, spoiled);
    QFETCH(QStringList, warnings);
    QFETCH(int, errorsReported);

    SimRuntime::instance().faults().shapeAnswers(SimCall::DpGet, fault);
    LiveValuesSource source(m_configuration);
    Recorder recorder(source);
    QStringList elements { "System1:pump1.state", "System1:pump2.state" };
    // Adds the element of the system that is not connected; the spoiled elements of the other rows
    // are in the list already.
    if (!spoiled.isEmpty() && !elements.contains(spoiled))
        elements.append(spoiled);
    QMap<QString, AlarmIdent> alarms;
    for (const QString& element : elements) {
        alarms.insert(element, alarmOf(element));
        source.addRequest(alarms.value(element));
    }
    tick(source);
    deliver();

    // Each requested alarm gets an entry, with or without a usable value, so that nobody keeps
    // waiting for it.
    QCOMPARE(recorder.alarmCount(), elements.size());
    for (const QString& element : elements) {
        const Recorder::Value value = recorder.valueOf(alarms.value(element));
        const bool placeholder = element == spoiled;
        // Compares in both directions: the spoiled element must have the placeholder and the
        // others must not.
        QCOMPARE(value.raw == LiveValuesSource::missingRawValue(), placeholder);
        QCOMPARE(value.formatted == LiveValuesSource::missingFormattedValue(), placeholder);
    }
    // An unusable item does not harm its neighbour in the same read: pump2 keeps its real value of
    // 0.
    QCOMPARE(recorder.valueOf(alarms.value("System1:pump2.state")).raw, QVariant(0));
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Warning), warnings);
    QCOMPARE(ErrHdl::reported().size(), errorsReported);
    QCOMPARE(recorder.batchesDone, 1);
}

void tst_LiveValuesSource::refusedRead_data()
{
    QTest::addColumn<QString>("refused");
    QTest::addColumn<int>("batchesAtTheTick");

    QTest::newRow("the only read") << "System1:*" << 1;
    QTest::newRow("one of two reads") << "System2:*" << 0;
}

void tst_LiveValuesSource::refusedRead()
{
    QFETCH(QString, refused);
    QFETCH(int, batchesAtTheTick);

    LiveValuesSource source(m_configuration);
    Recorder recorder(source);
    const AlarmIdent own = alarmOf(QStringLiteral("System1:pump1.state"));
    const AlarmIdent remote = alarmOf(QStringLiteral("System2:pump1.state"));
    source.addRequest(own);
    // The second alarm belongs to another system and so needs a read of its own, which makes the
    // refused read one of two.
    if (batchesAtTheTick == 0)
        source.addRequest(remote);
    // Only one matching call is refused, so the repeated request below gets through.
    SimRuntime::instance().faults().refuse(SimCall::DpGet, refused, 1);

    tick(source);
    // Nothing has been dispatched yet. The placeholders are handed out within the tick, as no
    // answer will follow a refused read.
    const AlarmIdent refusedAlarm = refused.startsWith(QStringLiteral("System1")) ? own : remote;
    QCOMPARE(recorder.valueOf(refusedAlarm).raw, LiveValuesSource::missingRawValue());
    QCOMPARE(recorder.valueOf(refusedAlarm).formatted, LiveValuesSource::missingFormattedValue());
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Critical),
        QStringList { "dpGet() call failed for DPE(s): " + refused.chopped(1) + "pump1.state:_online.._value" });
    // With a single read the batch ends in the tick itself; with two it has to wait for the answer
    // to the other one.
    QCOMPARE(recorder.batchesDone, batchesAtTheTick);
    deliver();
    QCOMPARE(recorder.batchesDone, 1);

    // The refused read is not waited for: the next cycle runs and completes.
    source.addRequest(refusedAlarm);
    tick(source);
    deliver();
    QCOMPARE(recorder.batchesDone, 2);
    // Taken from the end, because valueOf() would find the placeholder of the first cycle. The
    // values are 1 on System1 and 7 on System2.
    QCOMPARE(recorder.values.last().raw, QVariant(refusedAlarm == own ? 1 : 7));
}

void tst_LiveValuesSource::refreshPeriods()
{
    LiveValuesSource source(m_configuration);
    Recorder recorder(source);
    // The first tick ends a period at once; the next one within the period does not.
    tick(source);
    QCOMPARE(recorder.periodsGone, 1);
    tick(source);
    QCOMPARE(recorder.periodsGone, 1);

    // An alarm without data point identifier is not read.
    m_log.clear();
    source.addRequest(AlarmIdent(alarmTime, 0, 1));
    tick(source);
    QCOMPARE(readSizes(), QList<int>());
    // Such an alarm gets no signal at all, not even the placeholder.
    QCOMPARE(recorder.values.size(), 0);
}

void tst_LiveValuesSource::answerAfterTheSourceIsGone()
{
    // Held by pointer so that the source can be destroyed between the read and its answer.
    auto source = std::make_unique<LiveValuesSource>(m_configuration);
    Recorder recorder(*source);
    source->addRequest(alarmOf(QStringLiteral("System1:pump1.state")));
    tick(*source);
    source.reset();
    deliver();
    QCOMPARE(recorder.values.size(), 0);
    // Shows that the answer was really dispatched after the source had gone, and did not just stay
    // in the queue.
    QCOMPARE(SimRuntime::instance().pendingEvents(), 0);
}

void tst_LiveValuesSource::timerSleepsWhenIdle_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::newRow("no live values") << "none";
    QTest::newRow("filtered") << "filtered";
    QTest::newRow("all") << "all";
}

// The timer ticks every 100 ms only while elements are queued; otherwise it waits for the end of the refresh period,
// or, without live values, does not run at all.
void tst_LiveValuesSource::timerSleepsWhenIdle()
{
    QFETCH(QString, trigger);
    const bool wanted = trigger != QLatin1String("none");
    QVERIFY(m_configuration.parse(
        { QStringLiteral("<root>") }, QJsonObject { { QStringLiteral("liveValuesTriggerType"), trigger } }));
    LiveValuesSource source(m_configuration);
    Recorder recorder(source);
    // Finds the timer as a child object of the source; a source that keeps it without a parent
    // would fail the next check.
    auto* timer = source.findChild<QTimer*>();
    QVERIFY(timer);
    // The first period ends at once; without live values nobody waits for it.
    QCOMPARE(timer->isActive(), wanted);
    if (wanted) {
        QTRY_COMPARE(recorder.periodsGone, 1);
        QVERIFY(timer->isActive());
        // More than a second left tells the long wait for the end of the period from the 100 ms
        // tick.
        QVERIFY(timer->remainingTime() > 1000);
    }

    // A queued element wakes it; once the read is sent it sleeps again.
    source.addRequest(alarmOf(QStringLiteral("System1:pump1.state")));
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 100);
    QList<int> sizes;
    // readSizes() empties the log with each call, and the macro evaluates its expression again
    // after it has become true. Adding up in "sizes" keeps a read that was seen in an earlier
    // evaluation.
    QTRY_VERIFY(!(sizes += readSizes()).isEmpty());
    QCOMPARE(sizes, QList<int> { 1 });
    QCOMPARE(timer->isActive(), wanted);
    if (wanted)
        QVERIFY(timer->remainingTime() > 1000);
    deliver();
    QCOMPARE(recorder.values.size(), 1);
    QCOMPARE(recorder.batchesDone, 1);
    QCOMPARE(timer->isActive(), wanted);
    // Without live values this is the period ended by the first tick after the request; in the
    // other rows it was counted before the request and no second one has passed.
    QCOMPARE(recorder.periodsGone, 1);
}

QTEST_GUILESS_MAIN(tst_LiveValuesSource)
#include "tst_LiveValuesSource.moc"
