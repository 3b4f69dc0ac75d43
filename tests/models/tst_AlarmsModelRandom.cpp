/*
 * Plays random alert operations on the simulated project and checks after each round that
 * AlarmsModel shows the same alerts as SimAlerts. The project is installed once; each data row
 * clears the alerts, makes a model over a fake source and runs 300 rounds from its own seed. A
 * round changes the simulation under a fixed, advancing clock, turns the changed records into
 * alarms, hands them to the source and compares sets of identity keys. m_seen carries the
 * delivered states from round to round, so it has to be emptied whenever the model loses its rows.
 */
#include "AlarmsModel.h"
#include "FakeAlarmSource.h"
#include "PropertyId.h"
#include "TestLog.h"

#include <SimAlerts.h>
#include <SimElementAlertConfig.h>
#include <SimProjectBuilder.h>
#include <SimRuntime.h>

#include <QAbstractItemModelTester>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QtTest>

using AlarmPtr = QSharedPointer<AlarmInstance>;

namespace {

// Used both to create the data points e0 to e5 and to draw an element at random, so a drawn name
// has a configured element behind it.
const int elementCount = 6;
const qint64 startMs = 1700000000000;

QString elementName(int index)
{
    return QStringLiteral("System1:e%1.state").arg(index);
}

// In UTC: a local time looks the time zone up on every conversion.
QDateTime timeOf(qint64 seconds, quint32 nanoseconds)
{
    // The integer division drops what lies below a millisecond: 5 s and 1999999 ns become 5001 ms.
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000 + nanoseconds / 1000000, Qt::UTC);
}

AlarmIdent identOf(const SimAlertRecord& record)
{
    return AlarmIdent(record.key.id, timeOf(record.key.seconds, record.key.nanoseconds), record.key.count);
}

// A short key of an identity; the identity's own text looks names up.
QString keyOf(const DpIdentifier& id, qint64 ms, int count)
{
    return QStringLiteral("%1.%2/%3/%4").arg(id.getDp()).arg(id.getDetail()).arg(ms).arg(count);
}

QString keyOf(const AlarmIdent& ident)
{
    // Has to give the same text as the overload for records, because shown and expected rows are
    // compared by it. The edit role supplies the values themselves, which convert back to a time
    // and a number.
    return keyOf(ident.getDpIdentifier(), ident.getTime(Qt::EditRole).toDateTime().toMSecsSinceEpoch(),
        ident.getIndex(Qt::EditRole).toInt());
}

QString keyOf(const SimAlertRecord& record)
{
    return keyOf(record.key.id, record.timeMs(), record.key.count);
}

// What an alert row tells the model, as the answer parser would store it.
QString stateText(const SimAlertRecord& record)
{
    // changedRows() delivers an alert again when one of these values differs; a change that shows
    // in none of them sends nothing.
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
        .arg(record.direction)
        .arg(record.ackState)
        .arg(record.ackable)
        .arg(record.partnerSeconds)
        .arg(record.partnerNanoseconds)
        .arg(record.partnerIndex)
        .arg(record.obsolete);
}

} // namespace

// Random came, went, acknowledge and system removal on the simulated alerts; after every batch the model's rows must
// be exactly the alerts that the simulation itself holds as current (active, or waiting for an acknowledgement).
class tst_AlarmsModelRandom : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void rowsFollowTheAlerts_data();
    void rowsFollowTheAlerts();

private:
    AlarmPtr toAlarm(const SimAlertRecord& record) const;
    // The rows changed since the last call, as one batch.
    AlarmMap changedRows();

    TestLog m_log;
    // Emptied together with the model's rows: a leftover entry would keep an alert from being
    // delivered again.
    QMap<QString, QString> m_seen; // alert identity text -> state text
};

// QtTest runs this once before the data rows and skips them if it fails. The rows therefore share
// one project and clear just the alerts between them.
void tst_AlarmsModelRandom::initTestCase()
{
    // Debug lines of every rowCount() would dominate the run.
    m_log.setLogUserLogThreshold(MsgLoggerEnums::Warning);
    SimProjectBuilder builder;
    builder.addSystem(1, QStringLiteral("System1"), true)
        .addType(QStringLiteral("Pump"), { { QStringLiteral("state"), INTEGER_VAR } });
    for (int i = 0; i < elementCount; ++i) {
        builder.addDp(QStringLiteral("e%1").arg(i), QStringLiteral("Pump"));
        SimElementAlertConfig config;
        // Range 1 waits for an acknowledgement, range 2 does not; the types differ per element.
        SimElementAlertConfig::Range ackable;
        ackable.detail = 1;
        // Gives the types 1, 2, 3, 1, 2, 3 to the six elements.
        ackable.ackType = 1 + i % 3;
        ackable.ackable = true;
        // The copy keeps the element's acknowledgement type. Its detail 2 and the detail 1 above
        // are the two ranges that the rounds pass to came().
        SimElementAlertConfig::Range plain = ackable;
        plain.detail = 2;
        plain.ackable = false;
        config.ranges = { ackable, plain };
        builder.setAlertConfig(QStringLiteral("e%1.state").arg(i), config);
    }
    QString error;
    QVERIFY2(builder.install(&error), qPrintable(error));
}

void tst_AlarmsModelRandom::cleanupTestCase()
{
    SimAlerts::instance().setFixedTime(0);
    SimRuntime::instance().reset();
}

AlarmPtr tst_AlarmsModelRandom::toAlarm(const SimAlertRecord& record) const
{
    const AlarmIdent ident = identOf(record);
    AlarmPtr alarm(new AlarmInstance(&m_log, ident, Constants::Online));
    if (record.hasPartner()) {
        // The partner's identity is derived from the alarm's own, with the partner's time and
        // index put in.
        alarm->setPartnerId(
            AlarmIdent::create(ident, timeOf(record.partnerSeconds, record.partnerNanoseconds), record.partnerIndex));
    }
    alarm->setProperty(PropertyId::Direction, record.direction, Qt::EditRole, false);
    alarm->setProperty(PropertyId::Ackable, record.ackable, Qt::DisplayRole, false);
    alarm->setProperty(PropertyId::AckState, record.ackState, Qt::EditRole, false);
    alarm->setProperty(PropertyId::AckType, record.ackType, Qt::DisplayRole, false);
    alarm->setProperty(PropertyId::Obsolete, record.obsolete, Qt::DisplayRole, false);
    alarm->setProperty(PropertyId::Sum, record.sum, Qt::DisplayRole, false);
    alarm->setProperty(PropertyId::Destination, record.dest, Qt::DisplayRole, false);
    return alarm;
}

// Records each new state while collecting, so a second call without a change in between gives an
// empty batch. It reads the history rather than the current alerts because an alert that stops
// being current has to reach the model once more, or its row would stay.
AlarmMap tst_AlarmsModelRandom::changedRows()
{
    AlarmMap batch;
    for (const SimAlertRecord& record : SimAlerts::instance().history(QStringLiteral("System1"))) {
        const QString key = keyOf(record);
        const QString state = stateText(record);
        // An unseen key yields an empty string. No state text equals that, because of its
        // separating blanks, so new alerts count as changed.
        if (m_seen.value(key) != state) {
            m_seen.insert(key, state);
            const AlarmPtr alarm = toAlarm(record);
            batch.insert(alarm->getIdent(), alarm);
        }
    }
    return batch;
}

void tst_AlarmsModelRandom::rowsFollowTheAlerts_data()
{
    QTest::addColumn<QString>("configuration");
    QTest::addColumn<bool>("buffered"); // batches wait for the timer tick
    QTest::addColumn<quint32>("seed");

    // The seeds are fixed so that a failing round can be repeated; this row and the last one
    // differ by the seed alone.
    QTest::newRow("direct") << "{}" << false << 1u;
    QTest::newRow("direct, partners repainted") << R"({"notifyPartner": true})" << false << 2u;
    QTest::newRow("buffered") << R"({"blockingTime": 60000})" << true << 3u;
    QTest::newRow("direct, other seed") << "{}" << false << 4u;
}

void tst_AlarmsModelRandom::rowsFollowTheAlerts()
{
    QFETCH(QString, configuration);
    QFETCH(bool, buffered);
    QFETCH(quint32, seed);

    SimAlerts& alerts = SimAlerts::instance();
    alerts.clearAlerts();
    // The clock starts at startMs again for each data row, so identities can repeat. A state
    // remembered from the previous row would hold such an alert back.
    m_seen.clear();
    const FakeAlarmSource::Install fakes;
    AlarmModelConfiguration config(&m_log);
    QVERIFY(config.parse({ QStringLiteral("<root>") }, QJsonDocument::fromJson(configuration.toUtf8()).object()));
    const QSharedPointer<AlarmsModel> model = AlarmsModel::getInstance(config, {}, Constants::Online);
    QVERIFY(model);
    // Checks the model's signals and indexes during every change and reports a violation as a test
    // failure. Declared after the model, it is destroyed before it.
    QAbstractItemModelTester tester(model.data(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QSharedPointer<FakeAlarmSource> source = FakeAlarmSource::last();

    QRandomGenerator random(seed);
    qint64 now = startMs;
    QStringList steps;
    for (int round = 0; round < 300; ++round) {
        const int operations = 1 + random.bounded(4);
        bool removed = false;
        for (int i = 0; i < operations; ++i) {
            const QString element = elementName(random.bounded(elementCount));
            // Moves on by 1 to 1500 ms, so no two operations share a time.
            now += 1 + random.bounded(1500);
            alerts.setFixedTime(now);
            // Three values out of ten each give came, went and acknowledge; one gives a removal,
            // which is carried out once after the batch however often it was drawn.
            switch (random.bounded(10)) {
            case 0:
            case 1:
            case 2:
                alerts.came(element, 1 + random.bounded(2));
                steps << QStringLiteral("came ") + element;
                break;
            case 3:
            case 4:
            case 5:
                alerts.went(element);
                steps << QStringLiteral("went ") + element;
                break;
            case 6:
            case 7:
            case 8:
                alerts.acknowledge(element);
                steps << QStringLiteral("ack ") + element;
                break;
            default:
                removed = true;
                steps << QStringLiteral("remove system");
                break;
            }
        }
        if (removed) {
            // As before a reconnect: the system's rows go, then the current alerts come again.
            model->removeSystem(QStringLiteral("System1"), false);
            QCOMPARE(model->rowCount(), 0);
            // Emptied here and refilled by changedRows() below, whose result is dropped: the call
            // marks the whole history as seen, so the next round sends changes and not alerts that
            // had already ended.
            m_seen.clear();
            AlarmMap current;
            for (const SimAlertRecord& record : alerts.currentAlerts(QStringLiteral("System1"))) {
                const AlarmPtr alarm = toAlarm(record);
                current.insert(alarm->getIdent(), alarm);
            }
            changedRows(); // only the current rows are delivered again
            source->updateAlarms(QStringLiteral("System1"), current);
        } else {
            source->updateAlarms(QStringLiteral("System1"), changedRows());
        }
        if (buffered) {
            // Called by name through the meta-object, and directly because the model lives in this
            // thread. The waiting batch must be in the rows before they are compared.
            QMetaObject::invokeMethod(model.data(), "timerTick");
        }

        QSet<QString> expected;
        for (const SimAlertRecord& record : alerts.currentAlerts(QStringLiteral("System1"))) {
            expected.insert(keyOf(record));
        }
        QSet<QString> shown;
        for (int row = 0; row < model->rowCount(); ++row) {
            const AlarmPtr alarm = model->getAlarmAtRow(row);
            QCOMPARE(alarm->getModelRow(), row);
            QCOMPARE(model->getAlarmByIdent(alarm->getIdent()), alarm);
            const QString key = keyOf(alarm->getIdent());
            // Checked before the insertion, since a set would swallow a second row of the same
            // alert.
            QVERIFY2(!shown.contains(key),
                qPrintable(QStringLiteral("shown twice: %1 after %2").arg(key, steps.join(", "))));
            shown.insert(key);
        }
        if (shown != expected) {
            const QStringList lost = QStringList((expected - shown).values());
            const QStringList extra = QStringList((shown - expected).values());
            // Names the last twelve steps: of 30 steps those from index 18 on, of five steps all
            // of them.
            QFAIL(qPrintable(QStringLiteral("round %1, lost [%2], extra [%3] after: %4")
                                 .arg(round)
                                 .arg(lost.join(QLatin1String("; ")), extra.join(QLatin1String("; ")),
                                     steps.mid(qMax(0, steps.size() - 12)).join(QLatin1String(", ")))));
        }
        QCOMPARE(model->getAlarmMap().size(), model->rowCount()); // nothing is kept hidden here
    }
}

QTEST_GUILESS_MAIN(tst_AlarmsModelRandom)
#include "tst_AlarmsModelRandom.moc"
