/*
 * Checks how live values travel from LiveValuesSource into one column of AlarmsModel and which
 * repaints they cause. A simulated project supplies the elements, and a fake alarm source supplies
 * the alarms that make up the rows. A typical test shows alarms, calls the source's timer slot by
 * hand and dispatches the pending answers, then compares cell contents with the recorded signals.
 * No test waits for a real timer, so the order of these steps decides what has arrived at each
 * check. The model and its spies are rebuilt for each test, while the simulated project is
 * installed once.
 */
#include "AlarmsModel.h"
#include "AlarmsModelInspector.h"
#include "FakeAlarmSource.h"
#include "LiveValuesSource.h"
#include "PropertyId.h"
#include "TestLog.h"

#include <Manager.h>
#include <SimFaults.h>
#include <SimProjectBuilder.h>
#include <SimRuntime.h>

#include <QAbstractItemModelTester>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using AlarmPtr = QSharedPointer<AlarmInstance>;
using ModelPtr = QSharedPointer<AlarmsModel>;

namespace {

const QDateTime baseTime = QDateTime::fromMSecsSinceEpoch(1700000000000);
// The position of a letter here fixes its alarm time in show(), and with it the row order the
// tests rely on.
const QString letters = QStringLiteral("abc");

// Gives the full element name, so 'b' becomes "Sys1:b.state".
QString elementOf(QChar letter)
{
    return QStringLiteral("Sys1:%1.state").arg(letter);
}

// Repeats as long as dispatch returns a positive value, so that answers needing more than one
// dispatch have also arrived when the test goes on to its checks.
void deliverAnswers()
{
    while (Manager::dispatch(0) > 0) { }
}

} // namespace

// The model's live-value column, fed by its own LiveValuesSource over the simulated project.
class tst_AlarmsModelLiveValues : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void valueReachesTheRowOnce();
    void unchangedValueIsNotRepainted();
    void refusedReadGivesPlaceholders();
    void noTriggerAsksNothing();
    void rowsRemovedBeforeTheBatchEnd();

private:
    // Shows CAME alarms of the given letters, one row each in letter order; gone: their WENT partners arrive without
    // acknowledgement pending, which removes the rows.
    void show(const QString& shown, bool gone = false);
    void tick();
    QVariant live(int row, int role) const;

    // Passed to the configuration and the alarms, and read back by noTriggerAsksNothing. Declared
    // first, so it is destroyed after the other members.
    TestLog m_log;
    QScopedPointer<FakeAlarmSource::Install> m_fakes;
    ModelPtr m_model;
    QScopedPointer<QAbstractItemModelTester> m_tester;
    QScopedPointer<QSignalSpy> m_changed;
    QScopedPointer<QSignalSpy> m_batchesDone;
};

void tst_AlarmsModelLiveValues::initTestCase()
{
    SimProjectBuilder builder;
    builder.addSystem(1, QStringLiteral("Sys1"), true)
        .addType(QStringLiteral("Pump"), { { QStringLiteral("state"), INTEGER_VAR } });
    for (const QChar letter : letters) {
        builder.addDp(QString(letter), QStringLiteral("Pump"), QStringLiteral("Sys1"));
        builder.setValue(elementOf(letter), 7);
    }
    QString error;
    QVERIFY2(builder.install(&error), qPrintable(error));
}

void tst_AlarmsModelLiveValues::cleanupTestCase()
{
    SimRuntime::instance().reset();
}

// Builds a new model for each test. The spies come last, after the first tick, so that batch
// counts in the tests start at zero.
void tst_AlarmsModelLiveValues::init()
{
    m_log.clear();
    m_fakes.reset(new FakeAlarmSource::Install());
    // The project outlives a single test, and unchangedValueIsNotRepainted leaves element b at 9.
    // Writing 7 again keeps the tests independent of their order.
    for (const QChar letter : letters)
        QVERIFY(SimRuntime::instance().setValue(elementOf(letter), 7));

    // The trigger type depends on the name of the running test function. Renaming
    // noTriggerAsksNothing without changing this string would run it with "all".
    const QString trigger = QTest::currentTestFunction() == QByteArray("noTriggerAsksNothing") ? "none" : "all";
    AlarmModelConfiguration config(&m_log);
    const QString json = QStringLiteral(R"({"liveValuesTriggerType": "%1"})").arg(trigger);
    QVERIFY(config.parse({ QStringLiteral("<root>") }, QJsonDocument::fromJson(json.toUtf8()).object()));
    m_model = AlarmsModel::getInstance(config, {}, Constants::Online);
    QVERIFY(m_model);
    QVERIFY(AlarmsModelInspector::liveValueColumn(*m_model) >= 0);
    m_tester.reset(
        new QAbstractItemModelTester(m_model.data(), QAbstractItemModelTester::FailureReportingMode::QtTest));
    // The first tick ends the first period while nothing is held: the next period is seconds away.
    tick();
    m_changed.reset(new QSignalSpy(m_model.data(), &QAbstractItemModel::dataChanged));
    m_batchesDone.reset(
        new QSignalSpy(AlarmsModelInspector::liveValues(*m_model).data(), &LiveValuesSource::updateBatchDone));
}

// Takes things down in reverse order of init(): the spies and the tester let go of the model
// before it is released, and the fake source installation goes last.
void tst_AlarmsModelLiveValues::cleanup()
{
    m_batchesDone.reset();
    m_changed.reset();
    m_tester.reset();
    m_model.reset();
    m_fakes.reset();
}

void tst_AlarmsModelLiveValues::show(const QString& shown, bool gone)
{
    // Taken before the update, because the final check is relative: with three rows, removing "bc"
    // must leave 3 - 2 = 1.
    const int rowsBefore = m_model->rowCount();
    AlarmMap batch;
    for (const QChar letter : shown) {
        DpIdentifier id;
        QVERIFY(Manager::getId(elementOf(letter).toLatin1().constData(), id));
        id.setConfig(DpIdentifier::ConfigAlertHdl);
        id.setDetail(1);
        // Uses the index in letters, not in shown, so a letter gets the same time in every call: a
        // at 0 s, b at 1000 s, c at 2000 s after baseTime. That lets a later call with gone set
        // address the alarms shown earlier.
        const QDateTime cameTime = baseTime.addSecs(1000 * letters.indexOf(letter));
        const AlarmIdent came(id, cameTime, 0);
        const AlarmIdent went(id, cameTime.addSecs(30), 1);
        // With gone set, the CAME alarm is sent again together with its WENT partner, now with
        // Ackable false on both.
        for (const AlarmIdent& ident : gone ? QList<AlarmIdent> { came, went } : QList<AlarmIdent> { came }) {
            AlarmPtr alarm(new AlarmInstance(&m_log, ident, Constants::Online));
            alarm->setPartnerId(ident == came ? went : came);
            alarm->setProperty(PropertyId::Direction, ident == came, Qt::EditRole, false);
            alarm->setProperty(PropertyId::Ackable, !gone, Qt::DisplayRole, false);
            alarm->setProperty(PropertyId::AckType, 1, Qt::DisplayRole, false);
            alarm->setProperty(PropertyId::Text, QStringLiteral("pump"), Qt::DisplayRole, false);
            batch.insert(ident, alarm);
        }
    }
    FakeAlarmSource::last()->updateAlarms(QStringLiteral("Sys1"), batch);
    QCOMPARE(m_model->rowCount(), rowsBefore + (gone ? -shown.size() : shown.size()));
}

// Runs the timer slot synchronously, so its direct effects are visible on return. The slot is
// looked up by name at run time, so a renamed slot shows up as a failed check here, not as a build
// error.
void tst_AlarmsModelLiveValues::tick()
{
    QVERIFY(QMetaObject::invokeMethod(
        AlarmsModelInspector::liveValues(*m_model).data(), "timerTick", Qt::DirectConnection));
}

QVariant tst_AlarmsModelLiveValues::live(int row, int role) const
{
    return m_model->data(m_model->index(row, AlarmsModelInspector::liveValueColumn(*m_model)), role);
}

void tst_AlarmsModelLiveValues::valueReachesTheRowOnce()
{
    show(QStringLiteral("abc"));
    // Drops signals caused by adding the rows, leaving only those of the live values to be
    // counted.
    m_changed->clear();

    tick();
    deliverAnswers();

    QCOMPARE(m_batchesDone->count(), 1);
    QCOMPARE(live(0, Qt::EditRole), QVariant(7));
    QCOMPARE(live(2, Qt::EditRole), QVariant(7));
    QVERIFY(!live(1, Qt::DisplayRole).toString().isEmpty());
    // One repaint over the changed rows, whole rows, only the value roles.
    QCOMPARE(m_changed->count(), 1);
    const QList<QVariant> changed = m_changed->takeFirst();
    QCOMPARE(changed.at(0).toModelIndex(), m_model->index(0, 0));
    QCOMPARE(changed.at(1).toModelIndex(), m_model->index(2, m_model->columnCount() - 1));
    QCOMPARE(changed.at(2).value<QVector<int>>(), (QVector<int> { Qt::DisplayRole, Qt::EditRole }));
}

void tst_AlarmsModelLiveValues::unchangedValueIsNotRepainted()
{
    show(QStringLiteral("abc"));
    tick();
    deliverAnswers();
    QCOMPARE(m_batchesDone->count(), 1);
    m_changed->clear();

    // Same value again for every row: no alarm counts, nothing is repainted.
    for (int row = 0; row < 3; ++row)
        AlarmsModelInspector::liveValues(*m_model)->addRequest(m_model->getAlarmAtRow(row)->getIdent());
    tick();
    deliverAnswers();
    QCOMPARE(m_batchesDone->count(), 2);
    QCOMPARE(AlarmsModelInspector::liveUpdatedCount(*m_model), 0);
    QCOMPARE(m_changed->count(), 0);

    // Only the row whose value changed is repainted.
    QVERIFY(SimRuntime::instance().setValue(elementOf(QLatin1Char('b')), 9));
    // Requests all three rows again although only b differs, which shows that the repaint follows
    // changed values and not requested ones.
    for (int row = 0; row < 3; ++row)
        AlarmsModelInspector::liveValues(*m_model)->addRequest(m_model->getAlarmAtRow(row)->getIdent());
    tick();
    deliverAnswers();
    QCOMPARE(m_batchesDone->count(), 3);
    QCOMPARE(live(1, Qt::EditRole), QVariant(9));
    QCOMPARE(m_changed->count(), 1);
    QCOMPARE(m_changed->at(0).at(0).toModelIndex(), m_model->index(1, 0));
    QCOMPARE(m_changed->at(0).at(1).toModelIndex(), m_model->index(1, m_model->columnCount() - 1));
}

void tst_AlarmsModelLiveValues::refusedReadGivesPlaceholders()
{
    show(QStringLiteral("a"));
    m_changed->clear();
    SimRuntime::instance().faults().refuse(SimCall::DpGet, QStringLiteral("Sys1:*"), 1);

    // No answer will come: the placeholders and the repaint arrive within the tick.
    tick();
    // Checked before deliverAnswers(), which proves that the refused request ended its batch
    // inside the tick itself.
    QCOMPARE(m_batchesDone->count(), 1);
    QCOMPARE(live(0, Qt::EditRole), LiveValuesSource::missingRawValue());
    QCOMPARE(live(0, Qt::DisplayRole), QVariant(LiveValuesSource::missingFormattedValue()));
    QCOMPARE(m_changed->count(), 1);
    // Dispatching afterwards must not add a second repaint.
    deliverAnswers();
    QCOMPARE(m_changed->count(), 1);
}

void tst_AlarmsModelLiveValues::noTriggerAsksNothing()
{
    show(QStringLiteral("ab"));
    // Removes what init() and show() logged, so the loop below judges only messages from this
    // tick.
    m_log.clear();
    tick();
    deliverAnswers();
    for (const QString& text : m_log.texts(MsgLoggerEnums::Debug))
        QVERIFY2(!text.startsWith(QStringLiteral("starting request")), qPrintable(text));
    // An invalid QVariant: the cell stays empty and does not get the placeholder of a refused
    // read.
    QCOMPARE(live(0, Qt::EditRole), QVariant());
    QCOMPARE(m_batchesDone->count(), 0);
}

void tst_AlarmsModelLiveValues::rowsRemovedBeforeTheBatchEnd()
{
    show(QStringLiteral("abc"));
    // Identifiers are fetched while three rows exist, since row 2 is gone after the removal.
    const AlarmIdent last = m_model->getAlarmAtRow(2)->getIdent();
    const AlarmIdent first = m_model->getAlarmAtRow(0)->getIdent();
    m_changed->clear();

    // Values of rows 0 and 2 arrive in one answer, the rows go before the cycle ends: the repaint stays in the table.
    AlarmsModelInspector::newLiveDpeValue(
        *m_model, { first, last }, 5, QStringLiteral("5"), QDateTime::currentDateTime());
    // Removes b and c, leaving a as row 0. The changed range, which covered rows 0 to 2, must then
    // shrink to row 0 alone.
    show(QStringLiteral("bc"), true);
    m_changed->clear();
    // Ends the cycle by hand, as the values were also handed in directly without a tick.
    AlarmsModelInspector::updateLiveValuesBatchDone(*m_model);
    QCOMPARE(m_changed->count(), 1);
    QCOMPARE(m_changed->at(0).at(0).toModelIndex(), m_model->index(0, 0));
    QCOMPARE(m_changed->at(0).at(1).toModelIndex(), m_model->index(0, m_model->columnCount() - 1));
    // The 5 comes from the direct call above; the simulated element still holds 7, so the value
    // was not read from there.
    QCOMPARE(live(0, Qt::EditRole), QVariant(5));
}

QTEST_MAIN(tst_AlarmsModelLiveValues)
#include "tst_AlarmsModelLiveValues.moc"
