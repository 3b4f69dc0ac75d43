/*
 * Feeds hand-built platform messages to hot links and checks what comes out at an alarm source. A
 * hot link compares its query ID with the source's, the source's thread pool handles the message,
 * and the result comes back as a posted event on the test's thread, where a recording subclass
 * turns it into a line of text. The tests compare those lines and the log with exact lists, so a
 * dropped or merged result shows as a missing or changed entry. The last test takes the same path
 * through a simulated platform connection.
 */
#include "AlarmInstance.h"
#include "AlarmSourceConfiguration.h"
#include "AlarmSourceProject.h"
#include "PropertyId.h"
#include "QueryBuilder.h"
#include "SimAlertRows.h"
#include "SimTestProject.h"
#include "SourceAndFilter.h"
#include "TestLog.h"

#include <AnswerGroup.h>
#include <DpHLGroup.h>
#include <DpMsgAnswer.h>
#include <ErrClass.h>
#include <Manager.h>
#include <SimAlerts.h>
#include <SimRuntime.h>

#include <QSemaphore>
#include <QtTest>

namespace {

const qint64 t0 = 1700000000; // seconds

// A project source that records what reaches it: "<system> <alarm count>" per batch, "error <system>" per error.
class RecordingSource : public AlarmSourceProject
{
public:
    RecordingSource(const AlarmSourceConfiguration& configuration, int threads)
        : AlarmSourceProject(configuration, {}, Constants::Online)
    {
        // With one thread the pool handles messages strictly one after another. Tests that compare
        // the order of several results depend on it.
        threadPool().setMaxThreadCount(threads);
    }

    // These overrides return fixed values and connect nothing. The tests create the hot links
    // themselves and call them directly.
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

    // Filled in order of arrival by the two process functions below. A dropped result leaves no
    // entry, so an empty list means that nothing got through.
    QStringList results;
    // Replaced by each new batch, so it shows the latest one and not a running total.
    AlarmMap lastBatch;
    // Handed to the base class through mergesUpdates(). Set it before the first message goes in.
    bool merges = false;

protected:
    SourceAndFilter getFilter() const override { return SourceAndFilter(this); }
    bool mergesUpdates() const override { return merges; }
    void processNewAlarms(const QString& system, AlarmMap& alarms) override
    {
        // One entry per call, not per message: updates with 2, 3 and 4 alarms that were merged
        // give the single entry "System1 9".
        results.append(system + QLatin1Char(' ') + QString::number(alarms.size()));
        lastBatch = alarms;
    }
    void processRequestError(const QString& system) override { results.append(QStringLiteral("error ") + system); }

private:
    QStringList disconnectForReconnect() override { return {}; }
    void reconnect(const QStringList&) override { }
};

using HotLink = AlarmSourceProject::AlarmsQueryHotLink;

// The alerts of `count` rows, one second apart from `first`.
QVector<SimAlertRecord> rows(int count, qint64 first = t0)
{
    QVector<SimAlertRecord> records;
    // A count of 3 from t0 gives t0, t0 + 1 and t0 + 2. Calls with ranges that don't overlap give
    // different alarms; calls with the same start give the same ones again.
    for (int i = 0; i < count; ++i)
        records.append(SimAlertRows::record(first + i));
    return records;
}

// Every runnable started so far has run and every result has reached the source.
void settle(RecordingSource& source)
{
    // The order matters: once the pool is idle its results are posted, and only then can
    // sendPostedEvents() deliver them all. The other way round, results of runnables still at work
    // would be missed.
    source.threadPool().waitForDone();
    QCoreApplication::sendPostedEvents();
}

} // namespace

// Qt Test runs init() and cleanup() around each test function, and around each row of a function
// with a matching _data() table. The log and the rows builder therefore start fresh for every row,
// while the simulation runtime is reset once, after the last test.
class tst_AlarmSourceProject : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanupTestCase();

    void oneThreadKeepsTheOrderOfAnswers();
    void staleAnswerDroppedAtTheHotLink_data();
    void staleAnswerDroppedAtTheHotLink();
    void staleResultDroppedAtTheSlot_data();
    void staleResultDroppedAtTheSlot();
    void errorInOneGroupDropsTheWholeAnswer();
    void updateWithAnError();
    void resultsThatWaitTogether_data();
    void resultsThatWaitTogether();
    void lateCallbackAfterTheSourceIsGone();
    void liveConnectionThroughThePlatform();

private:
    QSharedPointer<RecordingSource> makeSource(int threads = 1);
    void answer(HotLink& link, int rowCount, qint64 first = t0);

    // Sources keep working with a pointer to this log through their configuration. As a member it
    // outlives them, since they are local to the tests.
    TestLog m_log;
    QSharedPointer<QueryBuilder> m_rowsBuilder; // knows the query properties the rows are made for
};

void tst_AlarmSourceProject::init()
{
    SimTestProject::install();
    m_rowsBuilder = SimAlertRows::preparedOnlineBuilder(&m_log);
    // Comes last, so that messages from the preparation don't end up in the lists the tests
    // compare.
    m_log.clear();
}

void tst_AlarmSourceProject::cleanup()
{
    m_rowsBuilder.reset();
}

void tst_AlarmSourceProject::cleanupTestCase()
{
    SimRuntime::instance().reset();
}

QSharedPointer<RecordingSource> tst_AlarmSourceProject::makeSource(int threads)
{
    const AlarmSourceConfiguration configuration(&m_log);
    QSharedPointer<RecordingSource> source(new RecordingSource(configuration, threads));
    // Its builder parses the rows: it must know the query properties, as after a real preparation.
    QStringList warnings;
    // The query ID is still 0 afterwards. The stale tests rely on this: one raiseQueryId() gives
    // the "queryId 0" against "ID 1" in their expected texts.
    source->getQueryBuilder()->prepareQuery(SourceAndFilter(&m_log), QString(), warnings);
    return source;
}

void tst_AlarmSourceProject::answer(HotLink& link, int rowCount, qint64 first)
{
    DpMsgAnswer message;
    SimAlertRows::fillAnswer(message, *m_rowsBuilder, rows(rowCount, first));
    // The message is gone when this function returns, while the pool may still have the work
    // waiting. Whatever is needed later has to be taken during the callback.
    link.hotLinkCallBack(message);
}

void tst_AlarmSourceProject::oneThreadKeepsTheOrderOfAnswers()
{
    const QSharedPointer<RecordingSource> source = makeSource(1);
    HotLink one(QStringLiteral("System1"), source);
    HotLink two(QStringLiteral("System2"), source);
    QStringList expected;
    // Sizes fall from 39 to 1 and start times are 100 seconds apart, so no two answers share an
    // alarm. Odd numbers go to System1, even ones to System2; both links use the pool of the one
    // source.
    for (int i = 1; i <= 20; ++i) {
        // Large answers first, so that a later small one would overtake them on a second thread.
        const int size = 41 - 2 * i;
        answer(i % 2 ? one : two, size, t0 + 100 * i);
        expected.append(QStringLiteral("%1 %2").arg(i % 2 ? "System1" : "System2").arg(size));
    }
    // Waits for the number of results first, so that the comparison below sees the complete list
    // and judges the order alone.
    QTRY_COMPARE(source->results.size(), 20);
    QCOMPARE(source->results, expected);
}

void tst_AlarmSourceProject::staleAnswerDroppedAtTheHotLink_data()
{
    QTest::addColumn<bool>("update");
    QTest::addColumn<QString>("info");

    QTest::newRow("first answer") << false
                                  << "hotLinkCallBack DpMsgAnswer from System1 for queryId 0 while source has ID 1";
    QTest::newRow("update") << true << "hotLinkCallBack DpHLGroup from System1 for queryId 0 while source has ID 1";
}

void tst_AlarmSourceProject::staleAnswerDroppedAtTheHotLink()
{
    QFETCH(bool, update);
    QFETCH(QString, info);

    const QSharedPointer<RecordingSource> source = makeSource();
    HotLink link(QStringLiteral("System1"), source);
    // The link was created under ID 0, and the source now has ID 1. Raising the ID before creating
    // the link would make the message current again.
    source->getQueryBuilder()->raiseQueryId();
    if (update) {
        DpHLGroup group;
        SimAlertRows::fillGroup(group, *m_rowsBuilder, rows(3));
        link.hotLinkCallBack(group);
    } else {
        answer(link, 3);
    }
    settle(*source);
    QCOMPARE(source->results, QStringList());
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Info), QStringList { info });
    // Dropped unparsed.
    QVERIFY(!m_log.texts(MsgLoggerEnums::Debug).contains(QStringLiteral("dynDynVar parsed into 3 alarms")));
}

void tst_AlarmSourceProject::staleResultDroppedAtTheSlot_data()
{
    QTest::addColumn<bool>("error");
    QTest::addColumn<QString>("info");

    QTest::newRow("alarms") << false << "asyncResultReady() is called with queryId 0 while my query builder has ID 1";
    QTest::newRow("error") << true << "asyncResultError() is called with queryId 0 while my query builder has ID 1";
}

void tst_AlarmSourceProject::staleResultDroppedAtTheSlot()
{
    QFETCH(bool, error);
    QFETCH(QString, info);

    const QSharedPointer<RecordingSource> source = makeSource(1);
    HotLink link(QStringLiteral("System1"), source);
    // Hold the only pool thread, so that the answer waits, already past the hot link's check.
    QSemaphore running;
    // Both semaphores are captured by reference, so the blocking runnable has to end before this
    // function does; settle() sees to that.
    QSemaphore release;
    source->threadPool().start([&running, &release]() {
        running.release();
        release.acquire();
    });
    // Returns once the blocker occupies the thread, so the message below can't be worked on before
    // the ID is raised.
    running.acquire();
    DpMsgAnswer message;
    SimAlertRows::fillAnswer(message, *m_rowsBuilder, rows(3));
    // With an error in its group the same message ends in asyncResultError() instead of
    // asyncResultReady(), so both slots get their check tested.
    if (error)
        message.getGroup(0)->setError(ErrClass(ErrClass::PRIO_SEVERE, 1, "lost"));
    // The ID is still 0 here, so the hot link accepts the message.
    link.hotLinkCallBack(message);

    source->getQueryBuilder()->raiseQueryId();
    // Must come before settle(), which would otherwise wait forever for the blocked thread.
    release.release();
    settle(*source);

    QCOMPARE(source->results, QStringList());
    // Exactly one text, and it is the slot's. A drop at the hot link would have logged a
    // hotLinkCallBack text instead.
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Info), QStringList { info });
}

void tst_AlarmSourceProject::errorInOneGroupDropsTheWholeAnswer()
{
    const QSharedPointer<RecordingSource> source = makeSource();
    HotLink link(QStringLiteral("System1"), source);
    DpMsgAnswer message;
    // This first group is sound and has two alarms. They must not appear as "System1 2" once the
    // second group brings an error.
    SimAlertRows::fillAnswer(message, *m_rowsBuilder, rows(2));
    auto* failed = new AnswerGroup;
    const ErrClass error(ErrClass::PRIO_SEVERE, 7, "system lost");
    failed->setError(error);
    message.appendGroup(failed);
    link.hotLinkCallBack(message);
    settle(*source);

    QCOMPARE(source->results, QStringList { "error System1" });
    // Here the error is followed by "; ", unlike in the text for an update, which ends with the
    // error itself.
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Critical),
        QStringList { "Errors reported in an answer received from the Event Manager of System1. Please consider "
                      "manually reconnecting to the system. Errors: "
            + error.toString().toQString() + "; " });
}

void tst_AlarmSourceProject::updateWithAnError()
{
    const QSharedPointer<RecordingSource> source = makeSource();
    HotLink link(QStringLiteral("System2"), source);
    DpHLGroup group;
    // The group carries two good rows as well as the error; the error wins and the rows are not
    // reported.
    SimAlertRows::fillGroup(group, *m_rowsBuilder, rows(2));
    const ErrClass error(ErrClass::PRIO_SEVERE, 7, "system lost");
    group.setError(error);
    link.hotLinkCallBack(group);
    settle(*source);

    QCOMPARE(source->results, QStringList { "error System2" });
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Critical),
        QStringList { "Error reported in an update received from the Event Manager of System2. Consider manually "
                      "reconnecting to the system. Errors: "
            + error.toString().toQString() });
}

void tst_AlarmSourceProject::resultsThatWaitTogether_data()
{
    QTest::addColumn<bool>("merges");
    // "1u3": an update of System1 with 3 new alarms; "1u3=": the same alarms as its last update; "2a3": a first
    // answer of System2; "1e": an update of System1 with an error.
    QTest::addColumn<QStringList>("arrivals");
    QTest::addColumn<QString>("batches");

    // 2 + 3 + 4 = 9 alarms in one call.
    QTest::newRow("updates of one system: one batch") << true << QStringList { "1u2", "1u3", "1u4" } << "System1 9";
    // The second update repeats the alarms of the first and so can't join its batch. It opens a
    // new one, which the third update joins: 2 + 1 = 3.
    QTest::newRow("an alarm in two updates: a batch each, in order")
        << true << QStringList { "1u2", "1u2=", "1u1" } << "System1 2, System1 3";
    QTest::newRow("a first answer stays alone")
        << true << QStringList { "1a2", "1u3", "1u1" } << "System1 2, System1 4";
    // Only neighbours merge. The first update of System1 stays apart from the last two, which add
    // up to 2, so the order between systems is kept.
    QTest::newRow("another system between")
        << true << QStringList { "1u2", "2u3", "1u1", "1u1" } << "System1 2, System2 3, System1 2";
    QTest::newRow("an error between") << true << QStringList { "1u2", "1e", "1u1" }
                                      << "System1 2, error System1, System1 1";
    QTest::newRow("a source that does not merge") << false << QStringList { "1u2", "1u3" } << "System1 2, System1 3";
}

void tst_AlarmSourceProject::resultsThatWaitTogether()
{
    QFETCH(bool, merges);
    QFETCH(QStringList, arrivals);
    QFETCH(QString, batches);

    const QSharedPointer<RecordingSource> source = makeSource(1);
    source->merges = merges;
    HotLink one(QStringLiteral("System1"), source);
    HotLink two(QStringLiteral("System2"), source);
    QMap<QChar, qint64> last; // first alarm time of each system's last update
    qint64 next = t0;
    // The UI thread handles no event meanwhile: every result waits for the same hand-over.
    for (const QString& arrival : arrivals) {
        HotLink& link = arrival.at(0) == QLatin1Char('1') ? one : two;
        const QChar kind = arrival.at(1);
        // For "1u2=" this reads "2=", strips the sign and gives 2. For "1e" nothing is left and
        // the count is 0.
        const int count = arrival.mid(2).remove(QLatin1Char('=')).toInt();
        // An arrival with "=" needs an earlier update of the same system in its row, otherwise the
        // start time falls back to 0.
        const qint64 first = arrival.endsWith(QLatin1Char('=')) ? last.value(arrival.at(0)) : next;
        // Moves on after a repeat too. Counts stay far below 100, so alarms are shared only where
        // "=" asks for it.
        next += 100;
        if (kind == QLatin1Char('a')) {
            answer(link, count, first);
            // Skips the bookkeeping below: a first answer is not remembered, so "=" refers to
            // updates alone.
            continue;
        }
        last.insert(arrival.at(0), first);
        DpHLGroup group;
        // An error arrival has count 0 but still gets one row, so that its group isn't empty.
        SimAlertRows::fillGroup(group, *m_rowsBuilder, rows(qMax(1, count), first));
        if (kind == QLatin1Char('e'))
            group.setError(ErrClass(ErrClass::PRIO_SEVERE, 7, "system lost"));
        link.hotLinkCallBack(group);
    }
    settle(*source);

    QCOMPARE(source->results.join(QStringLiteral(", ")), batches);
}

void tst_AlarmSourceProject::lateCallbackAfterTheSourceIsGone()
{
    QSharedPointer<RecordingSource> source = makeSource();
    auto* link = new HotLink(QStringLiteral("System1"), source);
    // Drops the pointer this test holds; the link lives on and must cope without a source.
    source.reset();
    m_log.clear();

    answer(*link, 2);
    DpHLGroup group;
    link->hotLinkCallBack(group);
    // Deleted before the events are sent, so that anything still posted would be delivered with
    // both source and link gone, and could show up in the log.
    delete link;
    QCoreApplication::sendPostedEvents();
    QCOMPARE(m_log.messages(), QStringList());
}

void tst_AlarmSourceProject::liveConnectionThroughThePlatform()
{
    // pump1.state with one alert range, so that the simulation makes alerts.
    SimElementAlertConfig config;
    SimElementAlertConfig::Range range;
    range.detail = 1;
    range.text = LangText(CharString("high"));
    range.prior = 60;
    range.ackable = true;
    config.ranges.append(range);
    QString error;
    // Installs the project again, now with the alert range. This has to happen before the query
    // connects and the alert is raised.
    QVERIFY2(SimTestProject::builder().setAlertConfig(QStringLiteral("pump1.state"), config).install(&error),
        qPrintable(error));

    const QSharedPointer<RecordingSource> source = makeSource(2);
    QStringList warnings;
    // Prepares the builder a second time, now for System1. The query text used for the connection
    // below comes from this call.
    QVERIFY(source->getQueryBuilder()->prepareQuery(SourceAndFilter(&m_log), QStringLiteral("System1"), warnings));
    HotLink link(QStringLiteral("System1"), source);
    unsigned connId = 0;
    QVERIFY(Manager::dpQueryConnectSingle(CharString(source->getQueryBuilder()->getQueryText().toLocal8Bit()), connId,
        true, Manager::eventId, &link, false));
    while (Manager::dispatch(0) > 0) { }
    // The first answer holds no alarms yet but is still passed on, as a batch of size 0.
    QTRY_COMPARE(source->results, QStringList { "System1 0" });

    QVERIFY(SimAlerts::instance().came(QStringLiteral("pump1.state"), 1));
    while (Manager::dispatch(0) > 0) { }
    QTRY_COMPARE(source->results.size(), 2);
    QCOMPARE(source->results.last(), QStringLiteral("System1 1"));
    // The size check above has already ended the test if the batch were empty, so first() has an
    // element to return.
    const QSharedPointer<AlarmInstance> alarm = source->lastBatch.first();
    QCOMPARE(alarm->getPropertyOfAlert(PropertyId::Text, Qt::DisplayRole, false), QVariant("high"));
    QCOMPARE(alarm->getPropertyOfAlert(PropertyId::Direction, Qt::DisplayRole, false), QVariant("CAME"));
    // The platform was given the address of a local link, so the connection is closed while the
    // link still exists.
    QCOMPARE(Manager::dpQueryDisconnect(connId, Manager::eventId, &link), 1);
}

// Provides a QCoreApplication without a GUI, which the posted events and the QTRY_ macros need.
QTEST_GUILESS_MAIN(tst_AlarmSourceProject)
#include "tst_AlarmSourceProject.moc"
