/*
 * Checks that an AlarmMap can travel between threads as the argument of a queued signal. The first
 * test looks the type up by its name. The second fills a map in a pool thread, emits it through
 * one helper object and reads what the other helper stored in the test's own thread.
 */
#include "AlarmInstance.h"
#include "AlarmMap.h"
#include "PropertyId.h"
#include "TestLog.h"

#include <QThreadPool>
#include <QtTest>

namespace {

// Sends what a pool thread parsed, as an answer-parsing task does.
class ResultSender : public QObject
{
    Q_OBJECT

signals:
    void resultReady(const QString& systemName, const AlarmMap& alarms);
};

class ResultReceiver : public QObject
{
    Q_OBJECT

public slots:
    void asyncResultReady(const QString& systemName, const AlarmMap& alarms)
    {
        // Records where the slot ran; with a queued connection that is the thread the receiver
        // lives in, not the emitting one.
        m_thread = QThread::currentThread();
        m_systemName = systemName;
        m_alarms = alarms;
    }

public:
    QThread* m_thread = nullptr;
    QString m_systemName;
    AlarmMap m_alarms;
};

} // namespace

class tst_AlarmMap : public QObject
{
    Q_OBJECT

private slots:
    void registeredByName();
    void travelsFromPoolThread();

private:
    TestLog m_log;
};

void tst_AlarmMap::registeredByName()
{
    // Known by name before anything here asks for the type.
    const int byName = QMetaType::type("AlarmMap");
    QVERIFY(byName != QMetaType::UnknownType);
    // This call would register the type itself, so the lookup by name has to come first.
    QCOMPARE(byName, qMetaTypeId<AlarmMap>());
    QCOMPARE(qRegisterMetaType<AlarmMap>("AlarmMap"), byName);
}

void tst_AlarmMap::travelsFromPoolThread()
{
    ResultSender sender;
    ResultReceiver receiver;
    // Connected by signature, so the queued call finds the argument type by its registered name.
    QVERIFY(connect(&sender, SIGNAL(resultReady(QString, AlarmMap)), &receiver,
        SLOT(asyncResultReady(QString, AlarmMap)), Qt::QueuedConnection));

    QThreadPool pool;
    QThread* poolThread = nullptr;
    QList<AlarmInstance*> built;
    pool.start([&] {
        poolThread = QThread::currentThread();
        AlarmMap alarms;
        // Inserts 3, 2, 1, so insertion order differs from the key order checked at the end.
        for (int count = 3; count >= 1; --count) {
            const AlarmIdent ident(QDateTime::fromMSecsSinceEpoch(1700000000000), count, 0);
            QSharedPointer<AlarmInstance> alarm(new AlarmInstance(&m_log, ident, Constants::Online));
            alarm->setProperty(PropertyId::Comment, QStringLiteral("a<>b"), Qt::DisplayRole, false);
            alarm->postProcess(Constants::Online);
            built << alarm.data();
            alarms.insert(alarm->getIdent(), alarm);
        }
        emit sender.resultReady(QStringLiteral("Sys1"), alarms);
    });
    // Blocks without running the event loop; the queued call is delivered only while QTRY_COMPARE
    // below processes events.
    QVERIFY(pool.waitForDone(10000));

    QTRY_COMPARE(receiver.m_alarms.size(), 3);
    QCOMPARE(receiver.m_thread, QThread::currentThread());
    QVERIFY(poolThread != QThread::currentThread());
    QCOMPARE(receiver.m_systemName, QStringLiteral("Sys1"));
    QList<AlarmInstance*> received;
    for (const QSharedPointer<AlarmInstance>& alarm : receiver.m_alarms) {
        received.prepend(alarm.data()); // built from the highest count down
        QCOMPARE(alarm->getProperty(PropertyId::CommentsCount, Qt::EditRole, false), QVariant(2));
        QCOMPARE(alarm->getProperty(PropertyId::AckStateSummary, Qt::DisplayRole, false), QVariant(QString()));
    }
    // Comparing addresses shows that the map shares its instances across threads instead of
    // cloning them.
    QCOMPARE(received, built);
    QCOMPARE(receiver.m_alarms.firstKey().getIndex(Qt::EditRole), QVariant(1));
}

// Queued delivery needs the QCoreApplication this macro creates.
QTEST_GUILESS_MAIN(tst_AlarmMap)
#include "tst_AlarmMap.moc"
