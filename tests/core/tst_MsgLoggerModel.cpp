/*
 * Tests a log buffer that is also a three-column table model: which severities it lets through,
 * how it drops its oldest rows at 4096 messages, and how it behaves when several threads log into
 * it. A test feeds messages in through addMessage, then compares rows, answers and the recorded
 * signal text with exact expectations, while a QAbstractItemModelTester watches the model for
 * inconsistent row signals. Calls made in the buffer's own thread change the rows before they
 * return. Calls from pool threads change them only when the event loop of the buffer's thread
 * runs, so those tests wait with QTRY macros before they read.
 */
#include "ModelText.h"
#include "MsgLoggerModel.h"
#include "MsgLoggingOwner.h"
#include "MsgLoggingProducer.h"

#include <QAbstractItemModelTester>
#include <QPointer>
#include <QThreadPool>
#include <QtTest>

#include <atomic>

using Severity = MsgLoggerEnums::LogSeverity;

// The using-declarations make the two threshold setters public here, so a test can call them on an
// owner directly.
class TestOwner : public MsgLoggingOwner
{
public:
    using MsgLoggingOwner::setLogThreshold;
    using MsgLoggingOwner::setLogUserLogThreshold;
};

// Signals of a buffer as text: "removed 0-0; inserted 4095-4095; content 4096 3".
class BufferTrace : public ModelSignalLog
{
public:
    explicit BufferTrace(MsgLoggerModel* buffer)
        : ModelSignalLog(buffer)
    {
        // The severity is noted as its number, from Debug 0 to Critical 3, so "content 2 1" means
        // two rows of which the highest is Info.
        connect(buffer, &MsgLoggerModel::contentChanged, this,
            [this](int count, Severity max) { note(QString("content %1 %2").arg(count).arg(int(max))); });
    }
};

// Each text is the message's index, which shows after an eviction which row went. Only message 0
// gets the severity "first", so dropping that single row can change the highest severity of the
// buffer.
static void fill(MsgLoggerModel& buffer, Severity first, Severity rest, int count)
{
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < count; ++i)
        buffer.addMessage(now, i == 0 ? first : rest, QString::number(i));
}

class tst_MsgLoggerModel : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void temporaryThreshold();
    void temporaryThresholdAboveUserThreshold();
    void temporaryThresholdLapsesOnceAcrossThreads();
    void firstMessage();
    void fullBuffer_data();
    void fullBuffer();
    void clear();
    void lastOfSeverity_data();
    void lastOfSeverity();
    void table_data();
    void table();
    void headers();
    void slotMayLogIntoItsBuffer();
    void poolThreadsLogWhileViewed();
    void bufferMadeOnPoolThread();
    void clearFromOtherThread();
};

void tst_MsgLoggerModel::defaults()
{
    MsgLoggerModel buffer;
    QAbstractItemModelTester tester(&buffer);
    QVERIFY(buffer.isLogged(MsgLoggerEnums::Warning));
    QVERIFY(buffer.isLogged(MsgLoggerEnums::Critical));
    QVERIFY(!buffer.isLogged(MsgLoggerEnums::Info));
    QVERIFY(!buffer.isLogged(MsgLoggerEnums::Debug));
    QCOMPARE(buffer.getThreshold(), MsgLoggerEnums::Warning);
    QCOMPARE(buffer.getUserLogThreshold(), MsgLoggerEnums::Warning);
    QCOMPARE(buffer.getLogFunc(), MsgLoggerEnums::NoFuncName);
    QVERIFY(!buffer.isAddTime());
    // An empty buffer answers with the lowest severity, so the first message above Debug raises
    // it.
    QCOMPARE(buffer.getMaxSeverity(), MsgLoggerEnums::Debug);
    QCOMPARE(buffer.rowCount(), 0);
    QCOMPARE(buffer.columnCount(), 3);
    QCOMPARE(buffer.rowCount(buffer.index(0, 0)), 0);
}

void tst_MsgLoggerModel::temporaryThreshold()
{
    MsgLoggerModel buffer;
    QAbstractItemModelTester tester(&buffer);
    QSignalSpy settings(&buffer, &MsgLoggerModel::settingsChanged);
    // 60000 cannot run out while the next checks run, so the answers below come from the temporary
    // threshold and not from the Warning it covers.
    buffer.temporaryChangeLogThreshold(MsgLoggerEnums::Debug, 60000);
    QCOMPARE(settings.count(), 1);
    QCOMPARE(buffer.getThreshold(), MsgLoggerEnums::Debug);
    QVERIFY(buffer.isLogged(MsgLoggerEnums::Debug));
    // A second call replaces the first: this one lapses at once.
    buffer.temporaryChangeLogThreshold(MsgLoggerEnums::Debug, 1);
    QCOMPARE(settings.count(), 2);
    // Asks isLogged again and again until the threshold has lapsed. The lapse counts as a change
    // of settings and sends the third settingsChanged.
    QTRY_VERIFY(!buffer.isLogged(MsgLoggerEnums::Debug));
    QCOMPARE(settings.count(), 3);
    QCOMPARE(buffer.getThreshold(), MsgLoggerEnums::Warning);
    QVERIFY(buffer.isLogged(MsgLoggerEnums::Warning));
    // The questions asked since the lapse sent no further signal: a lapse is told once, not on
    // each later call.
    QCOMPARE(settings.count(), 3);
}

// The temporary threshold replaces both others while it lasts.
void tst_MsgLoggerModel::temporaryThresholdAboveUserThreshold()
{
    TestOwner owner;
    // With Info as the user threshold, Warning passes at first. The temporary Critical is stricter
    // than that and still wins, so Warning is refused until it lapses.
    owner.setLogUserLogThreshold(MsgLoggerEnums::Info);
    const QSharedPointer<MsgLoggerModel> buffer = owner.getLogBuffer();
    QAbstractItemModelTester tester(buffer.data());
    QVERIFY(buffer->isLogged(MsgLoggerEnums::Warning));
    buffer->temporaryChangeLogThreshold(MsgLoggerEnums::Critical, 60000);
    QVERIFY(!buffer->isLogged(MsgLoggerEnums::Warning));
    QVERIFY(buffer->isLogged(MsgLoggerEnums::Critical));
    // The user threshold is only overridden, not overwritten, so its getter still answers Info.
    QCOMPARE(buffer->getUserLogThreshold(), MsgLoggerEnums::Info);
}

// Producers of several threads ask isLogged while the temporary threshold lapses: exactly one of them notices.
void tst_MsgLoggerModel::temporaryThresholdLapsesOnceAcrossThreads()
{
    MsgLoggerModel buffer;
    QAbstractItemModelTester tester(&buffer);
    std::atomic<int> lapses { 0 };
    // The signal is sent by whichever pool thread notices the lapse. A direct connection counts it
    // in that thread at once; a queued one would leave the count at 0 until the event loop ran,
    // after the comparison below. The counter is atomic because more than one thread could reach
    // it.
    connect(
        &buffer, &MsgLoggerModel::settingsChanged, &buffer, [&lapses] { ++lapses; }, Qt::DirectConnection);
    QThreadPool pool;
    pool.setMaxThreadCount(4);
    buffer.temporaryChangeLogThreshold(MsgLoggerEnums::Debug, 50);
    // Setting the temporary threshold sends settingsChanged itself, so the counter starts again
    // from 0 to count the lapse alone.
    lapses = 0;
    for (int i = 0; i < 4; ++i) {
        // Each worker spins until Debug is refused, so up to four threads are asking at the moment
        // the threshold runs out.
        pool.start(QRunnable::create([&buffer] {
            while (buffer.isLogged(MsgLoggerEnums::Debug)) { }
        }));
    }
    pool.waitForDone();
    QCOMPARE(lapses.load(), 1);
    QCOMPARE(buffer.getThreshold(), MsgLoggerEnums::Warning);
}

void tst_MsgLoggerModel::firstMessage()
{
    MsgLoggerModel buffer;
    QAbstractItemModelTester tester(&buffer);
    BufferTrace trace(&buffer);
    // The answer is the number of rows after the call. Info is stored although the default
    // threshold is Warning: addMessage does not filter by it, so a caller has to ask isLogged
    // first.
    QCOMPARE(buffer.addMessage(QDateTime::currentDateTime(), MsgLoggerEnums::Info, "i"), 1);
    QCOMPARE(trace.take(), QString("inserted 0-0; content 1 1"));
    QCOMPARE(buffer.addMessage(QDateTime::currentDateTime(), MsgLoggerEnums::Info, "j"), 2);
    // take() returns what was noted since the last take. While the buffer is not yet full,
    // contentChanged follows the second message too, although the highest severity stays Info.
    QCOMPARE(trace.take(), QString("inserted 1-1; content 2 1"));
}

// The 4097th message pushes the oldest out. Once full, contentChanged tells a change of the highest severity and
// every stored critical message (which the log label announces).
void tst_MsgLoggerModel::fullBuffer_data()
{
    QTest::addColumn<Severity>("first");
    QTest::addColumn<Severity>("rest");
    QTest::addColumn<Severity>("added");
    QTest::addColumn<QString>("content");

    using E = MsgLoggerEnums;
    // Highest severity Info before and after, and nothing critical added: the empty text means
    // that only the row signals are expected.
    QTest::newRow("same severity") << E::Info << E::Info << E::Info << "";
    // The only critical message is the oldest one; dropping it lowers the highest severity from 3
    // to 1.
    QTest::newRow("only critical dropped") << E::Critical << E::Info << E::Info << "; content 4096 1";
    QTest::newRow("higher severity added") << E::Info << E::Info << E::Warning << "; content 4096 2";
    QTest::newRow("critical while critical stored") << E::Critical << E::Critical << E::Critical << "; content 4096 3";
    // One critical message leaves and another comes, so the highest severity is 3 before and
    // after. The signal is due to the new critical message alone.
    QTest::newRow("critical replaces only critical") << E::Critical << E::Info << E::Critical << "; content 4096 3";
}

void tst_MsgLoggerModel::fullBuffer()
{
    QFETCH(Severity, first);
    QFETCH(Severity, rest);
    QFETCH(Severity, added);
    QFETCH(QString, content);

    MsgLoggerModel buffer;
    // Filled to the limit before the trace is connected, so the trace holds only the signals of
    // the one message that overflows.
    fill(buffer, first, rest, MsgLoggerModel::MaxMessages);
    QAbstractItemModelTester tester(&buffer);
    BufferTrace trace(&buffer);
    QCOMPARE(buffer.addMessage(QDateTime::currentDateTime(), added, "new"), 4096);
    // The oldest row goes first, then the new one is inserted at the last index. A view therefore
    // never sees more than 4096 rows, and the new row is 4095 and not 4096.
    QCOMPARE(trace.take(), "removed 0-0; inserted 4095-4095" + content);
    QCOMPARE(buffer.rowCount(), 4096);
    // Message "0" was dropped, so the former row 1 has moved up to row 0.
    QCOMPARE(buffer.index(0, 2).data().toString(), QString("1"));
    QCOMPARE(buffer.index(4095, 2).data().toString(), QString("new"));
    // "first" belongs to the dropped message and no longer counts: with Critical, Info and Info
    // the result is Info.
    QCOMPARE(buffer.getMaxSeverity(), std::max(rest, added));
}

void tst_MsgLoggerModel::clear()
{
    MsgLoggerModel buffer;
    QAbstractItemModelTester tester(&buffer);
    BufferTrace trace(&buffer);
    buffer.clear();
    // Clearing an empty buffer sends no signal at all.
    QCOMPARE(trace.take(), QString());
    fill(buffer, MsgLoggerEnums::Critical, MsgLoggerEnums::Info, 3);
    trace.take();
    buffer.clear();
    // All rows go as one range, followed by a single contentChanged with no rows and the lowest
    // severity.
    QCOMPARE(trace.take(), QString("removed 0-2; content 0 0"));
    QCOMPARE(buffer.getMaxSeverity(), MsgLoggerEnums::Debug);
    QString text;
    QVERIFY(!buffer.getLastOfSeverity(MsgLoggerEnums::Critical, QDateTime(), text).isValid());
}

void tst_MsgLoggerModel::lastOfSeverity_data()
{
    QTest::addColumn<int>("afterSecond"); // -1: no bound
    QTest::addColumn<QString>("found");
    // Messages: second 1 Critical "c1", 2 Warning "w2", 3 Critical "c3", 4 Warning "w4".
    QTest::newRow("no bound") << -1 << "c3";
    QTest::newRow("newer than 2") << 2 << "c3";
    // The bound is exclusive: "c3" is at second 3 and so not newer than 3, and "c1" is older
    // still.
    QTest::newRow("newest critical not newer") << 3 << "";
    QTest::newRow("after everything") << 4 << "";
}

void tst_MsgLoggerModel::lastOfSeverity()
{
    QFETCH(int, afterSecond);
    QFETCH(QString, found);

    const QDateTime base(QDate(2024, 5, 1), QTime(12, 0));
    MsgLoggerModel buffer;
    QAbstractItemModelTester tester(&buffer);
    buffer.addMessage(base.addSecs(1), MsgLoggerEnums::Critical, "c1");
    buffer.addMessage(base.addSecs(2), MsgLoggerEnums::Warning, "w2");
    buffer.addMessage(base.addSecs(3), MsgLoggerEnums::Critical, "c3");
    buffer.addMessage(base.addSecs(4), MsgLoggerEnums::Warning, "w4");
    // A preset text shows whether the call writes to its output argument; when nothing is found it
    // must stay as it was.
    QString text = "untouched";
    // An invalid time stands for no lower bound.
    const QDateTime after = afterSecond < 0 ? QDateTime() : base.addSecs(afterSecond);
    const QDateTime time = buffer.getLastOfSeverity(MsgLoggerEnums::Critical, after, text);
    // An invalid returned time is how the caller learns that no message matched.
    QCOMPARE(time.isValid(), !found.isEmpty());
    QCOMPARE(text, found.isEmpty() ? QString("untouched") : found);
    if (time.isValid())
        QCOMPARE(time, base.addSecs(3));
}

void tst_MsgLoggerModel::table_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("value");
    const QDateTime time(QDate(2024, 5, 1), QTime(12, 3, 4, 56));
    QTest::newRow("time display") << 0 << int(Qt::DisplayRole) << QVariant("2024.05.01 12:03:04.056");
    // The edit role hands out the QDateTime itself, while the display role gives text with the
    // milliseconds padded to three digits, 56 as ".056".
    QTest::newRow("time edit") << 0 << int(Qt::EditRole) << QVariant(time);
    QTest::newRow("time background") << 0 << int(Qt::BackgroundRole) << QVariant();
    // Critical is shown under the name "Error", while its edit value stays the number 3.
    QTest::newRow("severity display") << 1 << int(Qt::DisplayRole) << QVariant("Error");
    QTest::newRow("severity edit") << 1 << int(Qt::EditRole) << QVariant(3);
    // The background role carries the severity number and not a brush, so whatever paints the cell
    // has to turn it into a colour.
    QTest::newRow("severity background") << 1 << int(Qt::BackgroundRole) << QVariant(3);
    QTest::newRow("severity tooltip") << 1 << int(Qt::ToolTipRole) << QVariant();
    QTest::newRow("text display") << 2 << int(Qt::DisplayRole) << QVariant("broken");
    QTest::newRow("text edit") << 2 << int(Qt::EditRole) << QVariant("broken");
}

void tst_MsgLoggerModel::table()
{
    QFETCH(int, column);
    QFETCH(int, role);
    QFETCH(QVariant, value);
    MsgLoggerModel buffer;
    QAbstractItemModelTester tester(&buffer);
    buffer.addMessage(QDateTime(QDate(2024, 5, 1), QTime(12, 3, 4, 56)), MsgLoggerEnums::Critical, "broken");
    QCOMPARE(buffer.data(buffer.index(0, column), role), value);
    QVERIFY(!buffer.index(1, column).isValid());
}

void tst_MsgLoggerModel::headers()
{
    MsgLoggerModel buffer;
    QAbstractItemModelTester tester(&buffer);
    QCOMPARE(buffer.headerData(0, Qt::Horizontal).toString(), QString("Time"));
    QCOMPARE(buffer.headerData(1, Qt::Horizontal).toString(), QString("Severity"));
    QCOMPARE(buffer.headerData(2, Qt::Horizontal).toString(), QString("Message"));
    // Row headers count from 1, so section 1 reads 2.
    QCOMPARE(buffer.headerData(1, Qt::Vertical), QVariant(2));
    QCOMPARE(buffer.headerData(1, Qt::Horizontal, Qt::ToolTipRole), QVariant());
}

// A view's slot that logs into the buffer it follows must neither deadlock nor see a half-done change.
void tst_MsgLoggerModel::slotMayLogIntoItsBuffer()
{
    MsgLoggerModel buffer;
    QAbstractItemModelTester tester(&buffer);
    BufferTrace trace(&buffer);
    // Logs only for the insertion at row 0. Its own message arrives at row 1 and must not trigger
    // another one, or the slot would go on logging without end.
    connect(&buffer, &QAbstractItemModel::rowsInserted, this, [&buffer](const QModelIndex&, int first) {
        if (first == 0)
            buffer.addMessage(QDateTime::currentDateTime(), MsgLoggerEnums::Warning, "from slot");
    });
    buffer.addMessage(QDateTime::currentDateTime(), MsgLoggerEnums::Info, "first");
    // The slot runs during the first insertion, yet its row appears after "content 1 1": the
    // nested message waits until the signals of the first are finished. Both are in place when the
    // outer addMessage returns.
    QCOMPARE(trace.take(), QString("inserted 0-0; content 1 1; inserted 1-1; content 2 2"));
    QCOMPARE(buffer.index(1, 2).data().toString(), QString("from slot"));
}

// Pool threads log into a buffer that the user-interface thread shows: every row change reaches the view in the
// buffer's thread, the table stays consistent, and the order of each thread's messages is kept.
void tst_MsgLoggerModel::poolThreadsLogWhileViewed()
{
    TestOwner owner;
    owner.setLogThreshold(MsgLoggerEnums::Critical); // keep the console quiet
    const QSharedPointer<MsgLoggerModel> buffer = owner.getLogBuffer();
    QAbstractItemModelTester tester(buffer.data());
    std::atomic<int> foreignSignals { 0 };
    QThread* const uiThread = QThread::currentThread();
    const auto checkThread = [&] {
        if (QThread::currentThread() != uiThread)
            ++foreignSignals;
    };
    // Direct connections run the check in the thread that sends the signal. A queued one would run
    // it in this thread each time and could not notice a foreign sender.
    connect(buffer.data(), &QAbstractItemModel::rowsAboutToBeInserted, this, checkThread, Qt::DirectConnection);
    connect(buffer.data(), &QAbstractItemModel::rowsAboutToBeRemoved, this, checkThread, Qt::DirectConnection);
    connect(buffer.data(), &MsgLoggerModel::contentChanged, this, checkThread, Qt::DirectConnection);

    // 4 times 1500 makes 6000 messages for 4096 rows, so the buffer must overflow and drop 1904 of
    // them.
    const int threads = 4;
    const int perThread = 1500;
    QThreadPool pool;
    pool.setMaxThreadCount(threads);
    std::atomic<int> finished { 0 };
    for (int t = 0; t < threads; ++t) {
        pool.start(QRunnable::create([&owner, &finished, t] {
            const MsgLoggingProducer producer(&owner);
            // Every message is Warning or Critical and so passes the buffer's default threshold;
            // the text "t i" lets the check below put each row back to its thread and place.
            for (int i = 0; i < perThread; ++i)
                MSG_LOG(&producer, i % 100 == 0 ? MsgLoggerEnums::Critical : MsgLoggerEnums::Warning) << t << " " << i;
            ++finished;
        }));
    }
    // The view keeps reading while the threads write, and reads at least once: on a loaded machine the threads may
    // all be done before the first read.
    int reads = 0;
    QElapsedTimer guard;
    guard.start();
    // The time limit ends the loop should a worker hang; the checks below then fail instead of the
    // test standing still.
    while ((finished < threads || reads == 0) && guard.elapsed() < 60000) {
        // Rows logged by the workers enter the table only while this thread handles its events, so
        // without this call rowCount would not grow.
        QCoreApplication::processEvents();
        for (int row = 0; row < buffer->rowCount(); row += 97)
            reads += buffer->index(row, 2).data().toString().isEmpty() ? 0 : 1;
    }
    // When the workers are done, rows may still be waiting to be handed over; the wait keeps the
    // event loop running until the table is full.
    QTRY_COMPARE_WITH_TIMEOUT(buffer->rowCount(), 4096, 60000);
    QVERIFY(reads > 0);
    QCOMPARE(foreignSignals.load(), 0);

    // The buffer drops the oldest messages of all threads, so what is left of each thread is its newest messages, in
    // order and without a gap. How much is left of each depends on the interleaving: a thread that ran ahead may have
    // nothing left.
    QVector<int> lastOfThread(threads, -1);
    for (int row = 0; row < buffer->rowCount(); ++row) {
        const QStringList parts = buffer->index(row, 2).data().toString().split(' ');
        QCOMPARE(parts.size(), 2);
        const int t = parts.at(0).toInt();
        const int i = parts.at(1).toInt();
        QVERIFY2(t >= 0 && t < threads, qPrintable(QString("row %1 from no thread").arg(row)));
        // -1 means that no row of this thread was met yet, so its first row may carry any number.
        // From then on the numbers rise by one: after "2 700" the next row of thread 2 is "2 701".
        if (lastOfThread.at(t) >= 0)
            QVERIFY2(i == lastOfThread.at(t) + 1, qPrintable(QString("row %1 out of order or after a gap").arg(row)));
        lastOfThread[t] = i;
    }
    for (int t = 0; t < threads; ++t) {
        if (lastOfThread.at(t) >= 0)
            QCOMPARE(lastOfThread.at(t), perThread - 1);
    }
    // A critical message must be left: the last one of each thread is number 1400, so 4 times
    // 1401, or 5604, messages would have to go before none remained, and only 1904 do.
    QCOMPARE(buffer->getMaxSeverity(), MsgLoggerEnums::Critical);
}

// A buffer made by a pool thread still hands its rows over in the application thread and dies there.
void tst_MsgLoggerModel::bufferMadeOnPoolThread()
{
    QSharedPointer<MsgLoggerModel> buffer;
    QThreadPool pool;
    // The worker writes the captured pointer and this thread reads it only after waitForDone, so
    // the two never touch it at the same time.
    pool.start(QRunnable::create([&buffer] {
        buffer = MsgLoggerModel::create();
        buffer->addMessage(QDateTime::currentDateTime(), MsgLoggerEnums::Warning, "made on pool");
    }));
    pool.waitForDone();
    QCOMPARE(buffer->thread(), QThread::currentThread());
    QAbstractItemModelTester tester(buffer.data());
    // The message was added on the pool thread, so its row appears only once the event loop runs
    // here.
    QTRY_COMPARE(buffer->rowCount(), 1);

    QPointer<MsgLoggerModel> watch(buffer.data());
    QThread* diedIn = nullptr;
    // Connected directly, the lambda runs in the thread that destroys the buffer and records that
    // thread.
    connect(
        buffer.data(), &QObject::destroyed, this, [&diedIn] { diedIn = QThread::currentThread(); },
        Qt::DirectConnection);
    // The runnable takes over this test's reference and drops it in the pool thread. The deletion
    // must still happen in the buffer's own thread, which is why the wait below has to run the
    // event loop.
    pool.start(QRunnable::create([last = std::move(buffer)]() mutable { last.reset(); }));
    pool.waitForDone();
    QTRY_VERIFY(watch.isNull());
    QCOMPARE(diedIn, QThread::currentThread());
}

void tst_MsgLoggerModel::clearFromOtherThread()
{
    MsgLoggerModel buffer;
    QAbstractItemModelTester tester(&buffer);
    fill(buffer, MsgLoggerEnums::Warning, MsgLoggerEnums::Warning, 5);
    QSignalSpy content(&buffer, &MsgLoggerModel::contentChanged);
    QThreadPool pool;
    pool.start(QRunnable::create([&buffer] {
        buffer.clear();
        buffer.addMessage(QDateTime::currentDateTime(), MsgLoggerEnums::Info, "after clear");
    }));
    pool.waitForDone();
    // waitForDone handles no events, so the table still shows the old five rows although the
    // worker has already cleared and added.
    QCOMPARE(buffer.rowCount(), 5);
    QTRY_COMPARE(buffer.rowCount(), 1);
    QCOMPARE(buffer.index(0, 2).data().toString(), QString("after clear"));
    // One signal for the clear and one for the new message, in the order of the calls: first 0
    // rows, then 1.
    QCOMPARE(content.count(), 2);
    QCOMPARE(content.at(0).at(0).toInt(), 0);
    QCOMPARE(content.at(1).at(0).toInt(), 1);
}

QTEST_MAIN(tst_MsgLoggerModel)
#include "tst_MsgLoggerModel.moc"
