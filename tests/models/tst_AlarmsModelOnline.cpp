#include "AbstractAlarmSource.h"
#include "AlarmInstance.h"
#include "AlarmModelConfiguration.h"
#include "AlarmSourceOnline.h"
#include "AlarmsModel.h"
#include "AlarmsModelInspector.h"
#include "SimTestProject.h"
#include "SystemConnectionsControl.h"
#include "TestLog.h"

#include <Manager.h>
#include <SimAlerts.h>
#include <SimRuntime.h>

#include <QAbstractItemModelTester>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// A consumer of a model, as a view would be.
class Consumer : public SystemConnectionsControl
{
public:
    explicit Consumer(const MsgLoggingProducer* producer)
        : SystemConnectionsControl(producer)
    {
    }

protected:
    QString instanceTypeName() const override { return QStringLiteral("Consumer"); }
};

SimElementAlertConfig oneRange()
{
    SimElementAlertConfig config;
    SimElementAlertConfig::Range range;
    range.detail = 1;
    range.text = LangText(CharString("high"));
    range.prior = 60;
    config.ranges.append(range);
    return config;
}

void deliver()
{
    while (Manager::dispatch(0) > 0) { }
}

// The parsing pool of a source, reached as a class derived from it would reach it.
struct PoolAccess : AlarmSourceProject
{
    using AlarmSourceProject::threadPool;
};

// Waits until the source has parsed every answer delivered so far; their results then wait for the UI thread
// together.
void waitForParsing(const AlarmsModel& model)
{
    auto* source = dynamic_cast<AlarmSourceProject*>(AlarmsModelInspector::source(model).data());
    QVERIFY(source);
    QThreadPool& (AlarmSourceProject::*pool)() = &PoolAccess::threadPool;
    (source->*pool)().waitForDone();
}

QString elementsOf(const AlarmsModel& model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names.append(model.getAlarmAtRow(row)->getIdent().getDataPointName(Qt::DisplayRole).toString());
    return names.join(QLatin1Char(' '));
}

} // namespace

// The shared models over the online source that getInstance makes for them, fed by the simulated alerts.
class tst_AlarmsModelOnline : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanupTestCase();

    void twoModelsShareOneConnection();
    void alertsOfOneMillisecondInArrivalOrder();

private:
    QSharedPointer<AlarmsModel> model(const QString& json);

    TestLog m_log;
};

void tst_AlarmsModelOnline::init()
{
    SimRuntime::instance().reset();
    QString error;
    QVERIFY2(SimTestProject::builder()
                 .setAlertConfig(QStringLiteral("pump1.state"), oneRange())
                 .setAlertConfig(QStringLiteral("pump2.state"), oneRange())
                 .install(&error),
        qPrintable(error));
    m_log.clear();
}

void tst_AlarmsModelOnline::cleanup()
{
    SimAlerts::instance().setFixedTime(0);
}

void tst_AlarmsModelOnline::cleanupTestCase()
{
    SimRuntime::instance().reset();
}

QSharedPointer<AlarmsModel> tst_AlarmsModelOnline::model(const QString& json)
{
    AlarmModelConfiguration configuration(&m_log);
    if (!configuration.parse({ QStringLiteral("<root>") }, QJsonDocument::fromJson(json.toUtf8()).object()))
        qWarning("bad test configuration: %s", qPrintable(configuration.getError()));
    return AlarmsModel::getInstance(configuration, {}, Constants::Online);
}

void tst_AlarmsModelOnline::twoModelsShareOneConnection()
{
    const QString system = QStringLiteral("System1");
    Consumer viewA(&m_log);
    Consumer viewB(&m_log);
    QVERIFY(SimAlerts::instance().came(QStringLiteral("pump1.state"), 1));

    const QSharedPointer<AlarmsModel> a = model(QStringLiteral("{}"));
    QVERIFY(a);
    QAbstractItemModelTester testerA(a.data(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    a->addConsumer(&viewA);
    QVERIFY(a->connectToSystem(&viewA, system));
    QCOMPARE(SimAlerts::instance().connectionCount(), 1);
    deliver();
    QTRY_COMPARE(a->rowCount(), 1);

    // Another buffering time: another model, the same source, and the same connection.
    const QSharedPointer<AlarmsModel> b = model(QStringLiteral(R"({"blockingTime": 50})"));
    QVERIFY(b && b != a);
    QAbstractItemModelTester testerB(b.data(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    b->addConsumer(&viewB);
    QVERIFY(b->connectToSystem(&viewB, system));
    QCOMPARE(SimAlerts::instance().connectionCount(), 1);
    QTRY_COMPARE(b->rowCount(), 1);

    // A change reaches both.
    QVERIFY(SimAlerts::instance().came(QStringLiteral("pump2.state"), 1));
    deliver();
    QTRY_COMPARE(a->rowCount(), 2);
    QTRY_COMPARE(b->rowCount(), 2);

    // The other model still wishes the system: the connection stays and keeps feeding it.
    QVERIFY(a->disconnectFromSystem(&viewA, system));
    QCOMPARE(a->rowCount(), 0);
    QCOMPARE(SimAlerts::instance().connectionCount(), 1);
    QVERIFY(SimAlerts::instance().went(QStringLiteral("pump2.state")));
    deliver();
    QTRY_COMPARE(b->rowCount(), 3);

    // The last one closes it.
    QVERIFY(b->disconnectFromSystem(&viewB, system));
    QCOMPARE(SimAlerts::instance().connectionCount(), 0);
    QCOMPARE(b->rowCount(), 0);

    a->removeConsumer(&viewA);
    b->removeConsumer(&viewB);
}

// Two alerts of the same millisecond, pump2 before pump1, each its own update: their rows come in that order, as
// when each update was a batch of its own.
void tst_AlarmsModelOnline::alertsOfOneMillisecondInArrivalOrder()
{
    Consumer view(&m_log);
    const QSharedPointer<AlarmsModel> shared = model(QStringLiteral("{}"));
    QVERIFY(shared);
    QAbstractItemModelTester tester(shared.data(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    shared->addConsumer(&view);
    QVERIFY(shared->connectToSystem(&view, QStringLiteral("System1")));
    deliver();
    waitForParsing(*shared);
    QCoreApplication::processEvents();
    QCOMPARE(shared->rowCount(), 0);

    SimAlerts::instance().setFixedTime(QDateTime(QDate(2026, 12, 18), QTime(6, 0), Qt::UTC).toMSecsSinceEpoch());
    QVERIFY(SimAlerts::instance().came(QStringLiteral("pump2.state"), 1));
    QVERIFY(SimAlerts::instance().came(QStringLiteral("pump1.state"), 1));
    deliver();
    waitForParsing(*shared);
    QTRY_COMPARE(shared->rowCount(), 2);
    QCOMPARE(elementsOf(*shared), QStringLiteral("pump2 pump1"));

    shared->removeConsumer(&view);
}

QTEST_GUILESS_MAIN(tst_AlarmsModelOnline)
#include "tst_AlarmsModelOnline.moc"
