/*
 * Tests query builders obtained from QueryBuilderFactory: which modes yield one, what a clone
 * carries over, how the queue of result batches behaves, and how data point names are grouped by
 * system. Tests with a _data partner run once per row, and their expectations sit in those rows.
 * Before each run the shared log is emptied and the simulated project installed, so that warnings
 * can be compared as a complete list. The queue is exercised first by scripted steps on one
 * thread, then with a producer thread feeding the test thread.
 */
#include "AlarmInstance.h"
#include "AlarmSourceConfiguration.h"
#include "QueryBuilder.h"
#include "QueryBuilderFactory.h"
#include "SimTestProject.h"
#include "TestLog.h"

#include <SimRuntime.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QThread>
#include <QtTest>

#include <atomic>

namespace {

using Batch = QueryBuilder::AlarmBatch;

// A batch of `size` new alarms.
Batch batchOf(const MsgLoggingProducer* log, int size)
{
    Batch batch;
    // Each alarm is a separate object, so its address can identify it. A size of 0 would give an
    // empty batch, which a reader could not tell from an empty queue.
    for (int i = 0; i < size; ++i)
        batch.append(QSharedPointer<AlarmInstance>::create(log, Constants::ArchiveOracle));
    return batch;
}

} // namespace

class tst_QueryBuilder : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanupTestCase();

    void factory_data();
    void factory();
    void queryFilterParams();
    void clone();
    void queue_data();
    void queue();
    void queueAcrossThreads_data();
    void queueAcrossThreads();
    void findSystemsForDps_data();
    void findSystemsForDps();

private:
    QSharedPointer<QueryBuilder> make(Constants::SourceMode mode, const QMap<QString, QStringList>& params = {});

    // Shared by every test and handed to configurations and alarms as their log, so it has to
    // outlive them.
    TestLog m_log;
};

// Qt Test calls this before each test function and again before each data row, so no row sees the
// warnings of the one before.
void tst_QueryBuilder::init()
{
    m_log.clear();
    SimTestProject::install();
}

// Runs once, after the last test, whereas the project is installed anew for each run.
void tst_QueryBuilder::cleanupTestCase()
{
    SimRuntime::instance().reset();
}

QSharedPointer<QueryBuilder> tst_QueryBuilder::make(
    Constants::SourceMode mode, const QMap<QString, QStringList>& params)
{
    // This local is gone once make returns, so the builder must not depend on a reference to it.
    const AlarmSourceConfiguration configuration(&m_log);
    return QueryBuilderFactory::create(mode, configuration, params);
}

void tst_QueryBuilder::factory_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("made");
    QTest::addColumn<QStringList>("warnings");

    // The only row without a builder: mode 0 gives a null pointer and one warning.
    QTest::newRow("None") << 0 << false << QStringList { "don't know how to create query builder for mode 0" };
    QTest::newRow("Online") << 1 << true << QStringList();
    QTest::newRow("ArchiveOracle") << 2 << true << QStringList();
    QTest::newRow("ArchiveValarch") << 3 << true << QStringList();
    // No row beyond ArchiveValarch: a SourceMode holds only 0 to 3, and a 7 cast to it is undefined behaviour.
}

void tst_QueryBuilder::factory()
{
    QFETCH(int, mode);
    QFETCH(bool, made);
    QFETCH(QStringList, warnings);

    const QSharedPointer<QueryBuilder> builder = make(Constants::SourceMode(mode));
    QCOMPARE(!builder.isNull(), made);
    // The null result of mode 0 must not be dereferenced; its row is checked through the log
    // alone.
    if (builder) {
        QCOMPARE(int(builder->getSourceMode()), mode);
        QVERIFY(builder->isValid());
        QCOMPARE(builder->getQueryId(), 0u);
        QCOMPARE(builder->getPendingBatchCount(), 0);
    }
    // Compares the whole list, so an unexpected extra warning fails too. The debug check below
    // only asks that its line is among the others.
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Warning), warnings);
    QVERIFY(m_log.textsOfSeverity(MsgLoggerEnums::Debug)
                .contains(QStringLiteral("query builder requested for mode %1").arg(mode)));
}

void tst_QueryBuilder::queryFilterParams()
{
    const QSharedPointer<QueryBuilder> builder = make(Constants::Online, { { "onlineWhere", { "a" } } });
    QCOMPARE(builder->getQueryFilterParams(QStringLiteral("onlineWhere")), QStringList { "a" });
    // A name that was never set yields an empty list.
    QCOMPARE(builder->getQueryFilterParams(QStringLiteral("onlineFrom")), QStringList());
    builder->setQueryFilterParams(QStringLiteral("onlineFrom"), { "x", "y" });
    // Setting replaces rather than appends: after { "x", "y" } and then { "z" }, only "z" is left.
    builder->setQueryFilterParams(QStringLiteral("onlineFrom"), { "z" });
    QCOMPARE(builder->getQueryFilterParams(QStringLiteral("onlineFrom")), QStringList { "z" });
}

void tst_QueryBuilder::clone()
{
    AlarmSourceConfiguration configuration(&m_log);
    QVERIFY(configuration.parse({ QStringLiteral("<root>") },
        QJsonDocument::fromJson(R"({"queryFilter": {"onlineWhere": "'_alert_hdl.._prior' > 10"},
                                    "maxThreadCount": 3})")
            .object()));
    for (Constants::SourceMode mode : { Constants::Online, Constants::ArchiveOracle, Constants::ArchiveValarch }) {
        const QSharedPointer<QueryBuilder> original
            = QueryBuilderFactory::create(mode, configuration, { { "onlineWhere", { "p" } } });
        // Give the original a raised id, a pending batch and the running flag, so that the zero
        // and false values checked on the copy show that run state is not cloned, while filters,
        // parameters and thread count are.
        original->raiseQueryId();
        original->addResultBatch(batchOf(&m_log, 1));
        original->setRunning(true);

        // clone returns a raw pointer that the caller owns.
        const QScopedPointer<QueryBuilder> copy(original->clone());
        QCOMPARE(copy->getSourceMode(), mode);
        QCOMPARE(
            copy->getQueryFilter(AlarmSourceConfiguration::onlineWhere()), QStringLiteral("'_alert_hdl.._prior' > 10"));
        QCOMPARE(copy->getMaxThreadCount(), 3);
        QCOMPARE(copy->getQueryFilterParams(QStringLiteral("onlineWhere")), QStringList { "p" });
        // The Oracle text says why it cannot run.
        const QString unprepared
            = mode == Constants::ArchiveOracle ? QStringLiteral("INTERNAL: no query prepared: ") : QString();
        QCOMPARE(copy->getQueryText(), unprepared);
        QCOMPARE(copy->getQueryId(), 0u);
        QCOMPARE(copy->getPendingBatchCount(), 0);
        QVERIFY(!copy->isRunning());
    }
}

void tst_QueryBuilder::queue_data()
{
    // Steps: "add N" offers a batch of N alarms, "abort" sets the abort flag, "resume" clears it,
    // "take" takes one batch and records its size (0 for none).
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<int>>("taken");
    QTest::addColumn<int>("pendingAtEnd");

    QTest::newRow("empty take") << QStringList { "take" } << QList<int> { 0 } << 0;
    QTest::newRow("first in, first out") << QStringList { "add 1", "add 2", "add 3", "take", "take", "take", "take" }
                                         << QList<int> { 1, 2, 3, 0 } << 0;
    QTest::newRow("abort empties the queue")
        << QStringList { "add 1", "add 2", "abort", "take" } << QList<int> { 0 } << 0;
    QTest::newRow("a batch offered while aborted is dropped")
        << QStringList { "abort", "add 4", "take" } << QList<int> { 0 } << 0;
    // Batch 1 goes with the abort and batch 2 is refused. After resuming, 3 and 4 queue up, the
    // take returns 3, and 4 stays as the one pending batch.
    QTest::newRow("after resuming batches queue again")
        << QStringList { "add 1", "abort", "add 2", "resume", "add 3", "add 4", "take" } << QList<int> { 3 } << 1;
}

void tst_QueryBuilder::queue()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, taken);
    QFETCH(int, pendingAtEnd);

    const QSharedPointer<QueryBuilder> builder = make(Constants::ArchiveOracle);
    QList<int> sizes;
    for (const QString& step : steps) {
        // The number follows the four characters of "add ", so "add 3" offers three alarms. Any
        // step that is not an add, abort or resume counts as a take.
        if (step.startsWith(QLatin1String("add ")))
            builder->addResultBatch(batchOf(&m_log, step.mid(4).toInt()));
        else if (step == QLatin1String("abort"))
            builder->setAborted(true);
        else if (step == QLatin1String("resume"))
            builder->setAborted(false);
        else
            sizes.append(builder->takeResultBatch().size());
    }
    QCOMPARE(sizes, taken);
    QCOMPARE(builder->getPendingBatchCount(), pendingAtEnd);
}

void tst_QueryBuilder::queueAcrossThreads_data()
{
    QTest::addColumn<int>("abortAfter"); // batches taken before the UI side aborts; -1: never

    QTest::newRow("every batch arrives once, in order") << -1;
    // The producer still offers all 4000 batches. Those queued at the abort are discarded and
    // later ones dropped, so exactly 500 are received.
    QTest::newRow("nothing arrives after an abort") << 500;
}

void tst_QueryBuilder::queueAcrossThreads()
{
    QFETCH(int, abortAfter);
    const int batchCount = 4000;
    const QSharedPointer<QueryBuilder> builder = make(Constants::ArchiveOracle);

    // Each batch holds one alarm whose address tells the batches apart.
    QVector<AlarmInstance*> offered(batchCount, nullptr);
    std::atomic<bool> producerDone { false };
    QScopedPointer<QThread> producer(QThread::create([&]() {
        for (int i = 0; i < batchCount; ++i) {
            const Batch batch = batchOf(&m_log, 1);
            // Noted before the batch is offered. The test thread reads this list only after
            // waiting for the producer to finish.
            offered[i] = batch.first().data();
            builder->addResultBatch(batch);
        }
        producerDone.store(true);
    }));
    producer->start();

    QVector<AlarmInstance*> received;
    QVector<QSharedPointer<AlarmInstance>> keep; // no address is reused while the test compares them
    bool aborted = false;
    int takenAfterAbort = 0;
    while (true) {
        // Read the flag before taking. If it was already set and the take is still empty, no batch
        // can follow; read afterwards, a batch added between the two calls could be missed.
        const bool done = producerDone.load();
        const Batch batch = builder->takeResultBatch();
        if (batch.isEmpty()) {
            if (done)
                break;
            QThread::yieldCurrentThread();
            continue;
        }
        QCOMPARE(batch.size(), 1);
        keep.append(batch.first());
        received.append(batch.first().data());
        // Checked before the abort below, so the batch that triggers it is not counted as taken
        // after it.
        if (aborted)
            ++takenAfterAbort;
        // The size is never -1, so that row never aborts and drains all 4000 batches.
        if (received.size() == abortAfter) {
            builder->setAborted(true);
            aborted = true;
        }
    }
    // Gives up after 30 seconds. Once it succeeds, nothing can be added any more and the checks
    // below see a final state.
    QVERIFY(producer->wait(30000));

    QCOMPARE(takenAfterAbort, 0);
    QCOMPARE(builder->getPendingBatchCount(), 0);
    QCOMPARE(received.size(), abortAfter < 0 ? batchCount : abortAfter);
    // Taken once each, in the order offered.
    QCOMPARE(received, offered.mid(0, received.size()));
}

void tst_QueryBuilder::findSystemsForDps_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("expected"); // "System: dp dp; System: dp"
    QTest::addColumn<QStringList>("warnings");

    // A name without a system belongs to System1 here, so both spellings mean the same data point
    // and it is listed once.
    QTest::newRow("same data point twice")
        << QStringList { "pump1", "System1:pump1" } << "System1: pump1" << QStringList();
    // The element and everything after it are cut off: both names reduce to pump1.
    QTest::newRow("two elements of one data point")
        << QStringList { "pump1.state", "pump1.speed:_online.._value" } << "System1: pump1" << QStringList();
    // System2 is named first but printed second, because the map is sorted by key. Within System1,
    // pump2 stays ahead of pump1 as in the input.
    QTest::newRow("order of first appearance per system, systems in name order") << QStringList { "System2:pump1.state",
        "pump2.state", "pump1.state" } << "System1: pump2 pump1; System2: pump1" << QStringList();
    // An unknown name costs a warning and is skipped; the names after it are still resolved.
    QTest::newRow("unknown name") << QStringList { "nowhere.state", "pump2" } << "System1: pump2"
                                  << QStringList { "unknown DP name: nowhere.state" };
    QTest::newRow("nothing") << QStringList() << "" << QStringList();
}

void tst_QueryBuilder::findSystemsForDps()
{
    QFETCH(QStringList, names);
    QFETCH(QString, expected);
    QFETCH(QStringList, warnings);

    const QSharedPointer<QueryBuilder> builder = make(Constants::Online);
    const QMap<QString, QStringList> systems = builder->findSystemsForDps(names);
    // Flatten the map into one string, such as "System1: pump2 pump1; System2: pump1", so a row
    // can state it as text. An empty map gives an empty string.
    QStringList parts;
    for (auto it = systems.cbegin(); it != systems.cend(); ++it)
        parts.append(it.key() + QStringLiteral(": ") + it.value().join(QLatin1Char(' ')));
    QCOMPARE(parts.join(QStringLiteral("; ")), expected);
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Warning), warnings);
}

// Runs with a QCoreApplication, so no display is needed. The moc output is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_QueryBuilder)
#include "tst_QueryBuilder.moc"
