// A scripted alarm flood from an alarm source through the shared model into two views and a filter statistics:
// what each of them shows and counts at the end is worked out from the script alone. The online source is driven
// by a stand-in source here; the batches it hands on are what the online source hands on, one system per batch.
#include "AlarmTokens.h"
#include "AlarmViewColumn.h"
#include "AlarmsModel.h"
#include "AlarmsProxyModel.h"
#include "FakeAlarmSource.h"
#include "FilterRuleContainer.h"
#include "FilterStatistics.h"
#include "PropertyId.h"
#include "ProxyModelConfiguration.h"
#include "SortingColumn.h"
#include "TestLog.h"
#include "UserSettings.h"
#include "WildcardConfig.h"

#include <SimRuntime.h>

#include <QAbstractItemModelTester>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSet>
#include <QtTest>

namespace {

const QString pumpFilter
    = QStringLiteral(R"({"filterRulesSets": [{"filters": [{"filter": {"valueId": "Text", "pattern": "pump*"}}]}]})");
const QString columns = QStringLiteral(R"("columns": [{"id": "Text", "title": "Message"},
    {"id": "Priority", "title": "Prio"}, {"id": "SystemName", "title": "System"}])");

// One alarm of the script: element letter and number, text and priority, and how far its life went.
struct ScriptAlarm
{
    QChar letter;
    int number = 0;
    bool valve = false;
    int priority = 0;
    bool acknowledged = false;
    bool went = false;

    QString name(bool came) const { return QStringLiteral("%1%2%3").arg(letter).arg(number).arg(came ? 'c' : 'w'); }
    QString system() const { return AlarmTokens::systemOf(letter); }
    QString cameToken() const
    {
        return QStringLiteral("%1/%2n%3%4:%5")
            .arg(name(true), went ? "p" : "", acknowledged ? "k" : "", valve ? "v" : "")
            .arg(priority);
    }
    QString wentToken() const { return QStringLiteral("%1/p%2:%3").arg(name(false), valve ? "v" : "").arg(priority); }
};

} // namespace

class tst_AlarmFlow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void floodIntoTwoViewsAndStatistics_data();
    void floodIntoTwoViewsAndStatistics();

private:
    TestLog m_log;
};

void tst_AlarmFlow::initTestCase()
{
    QString error;
    QVERIFY2(AlarmTokens::installProject(&error), qPrintable(error));
    m_log.setLogUserLogThreshold(MsgLoggerEnums::Warning);
}

void tst_AlarmFlow::cleanupTestCase()
{
    SimRuntime::instance().reset();
}

void tst_AlarmFlow::floodIntoTwoViewsAndStatistics_data()
{
    QTest::addColumn<int>("blockingTime");
    QTest::newRow("every batch at once") << 0;
    QTest::newRow("batches folded by the model's buffer") << 150;
}

void tst_AlarmFlow::floodIntoTwoViewsAndStatistics()
{
    QFETCH(int, blockingTime);
    FakeAlarmSource::Install fakes;
    AlarmTokens tokens(&m_log);

    // The script: every alarm comes; about half are acknowledged, about half go, in a random interleaving.
    QRandomGenerator random(31337);
    QVector<ScriptAlarm> alarms;
    QVector<QPair<int, int>> events; // alarm, step (0 came, 1 acknowledged, 2 went)
    for (const QChar letter : QStringLiteral("abcdefghxyz")) {
        for (int number = 0; number < 30; ++number) {
            ScriptAlarm alarm;
            alarm.letter = letter;
            alarm.number = number;
            alarm.valve = random.bounded(3) == 0;
            alarm.priority = random.bounded(5);
            const int index = alarms.size();
            alarms << alarm;
            events << qMakePair(index, 0);
            if (random.bounded(2) == 0) {
                events << qMakePair(index, 1);
            }
            if (random.bounded(2) == 0) {
                events << qMakePair(index, 2);
            }
        }
    }
    // Shuffle while keeping each alarm's own steps in order.
    QVector<QPair<int, int>> script;
    QVector<QVector<QPair<int, int>>> pending(alarms.size());
    for (const auto& event : qAsConst(events)) {
        pending[event.first] << event;
    }
    QVector<int> open;
    for (int i = 0; i < alarms.size(); ++i) {
        open << i;
    }
    while (!open.isEmpty()) {
        const int pick = random.bounded(open.size());
        script << pending[open.at(pick)].takeFirst();
        if (pending[open.at(pick)].isEmpty()) {
            open.removeAt(pick);
        }
    }

    // Two views over one shared model, and a statistics cell.
    ProxyModelConfiguration config(&m_log);
    QVERIFY(config.parse({ QStringLiteral("<root>") },
        QJsonDocument::fromJson(QStringLiteral(R"({"AlarmModelConfiguration": {"blockingTime": %1}, %2})")
                                    .arg(blockingTime)
                                    .arg(columns)
                                    .toUtf8())
            .object()));
    AlarmsProxyModel pumps(config, nullptr);
    AlarmsProxyModel valves(config, nullptr);
    QAbstractItemModelTester pumpsTester(&pumps, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester valvesTester(&valves, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(pumps.getAlarmsModel(), valves.getAlarmsModel());

    UserSettings pumpSettings(&m_log);
    pumpSettings.addColumn(QSharedPointer<AlarmViewColumn>::create(&m_log, "Message", 100, Constants::VisibleAlways));
    pumpSettings.addSort(QSharedPointer<SortingColumn>::create(&m_log, "Prio", false));
    QString error;
    QVERIFY2(pumps.applyUserSettings(pumpSettings, error), qPrintable(error));
    QVERIFY(pumps.connectToSystem(QStringLiteral("Sys1")));
    pumps.applyFilters(FilterRuleContainer::createFromJson(WildcardConfig(&m_log), pumpFilter, error), true);

    UserSettings valveSettings(&m_log);
    valveSettings.addColumn(QSharedPointer<AlarmViewColumn>::create(&m_log, "Message", 100, Constants::VisibleAlways));
    valveSettings.setSingleRowPerPair(true);
    QVERIFY2(valves.applyUserSettings(valveSettings, error), qPrintable(error));
    QVERIFY(valves.connectToSystem(QStringLiteral("Sys1")));
    QVERIFY(valves.connectToSystem(QStringLiteral("Sys2")));
    QuickCellFilter quick(&m_log);
    quick.setString(QStringLiteral("valve"));
    valves.setQuickFilter(quick);

    FilterStatistics statistics(&m_log, QStringLiteral("pumps"),
        FilterRuleContainer::createFromJson(WildcardConfig(&m_log), pumpFilter, error), false);
    statistics.setModel(pumps.getAlarmsModel());

    // The flood: consecutive slices of the script, each split into one batch per system.
    for (int start = 0; start < script.size();) {
        const int size = 1 + random.bounded(40);
        QMap<QString, QStringList> bySystem;
        for (int i = start; i < qMin(start + size, script.size()); ++i) {
            ScriptAlarm& alarm = alarms[script.at(i).first];
            switch (script.at(i).second) {
            case 0:
                bySystem[alarm.system()] << alarm.cameToken();
                break;
            case 1:
                alarm.acknowledged = true;
                bySystem[alarm.system()] << alarm.cameToken();
                break;
            default:
                alarm.went = true;
                bySystem[alarm.system()] << alarm.cameToken() << alarm.wentToken();
                break;
            }
        }
        for (auto it = bySystem.cbegin(); it != bySystem.cend(); ++it) {
            FakeAlarmSource::last()->updateAlarms(it.key(), tokens.batch(it.value().join(QLatin1Char(' '))));
        }
        start += size;
    }

    // What the script says: a pair whose CAME was acknowledged is gone, any other alarm stays, with its WENT half
    // once it went.
    QStringList expectedPumps;
    QStringList expectedValves;
    int pumpCounts[5] = { 0, 0, 0, 0, 0 }; // total, came, went, not acknowledged, new
    int sys1Alarms = 0;
    int sys1And2Alarms = 0;
    for (const ScriptAlarm& alarm : qAsConst(alarms)) {
        if (alarm.went && alarm.acknowledged) {
            continue;
        }
        QStringList shown { alarm.name(true) };
        if (alarm.went) {
            shown << alarm.name(false);
        }
        ++sys1And2Alarms; // one row per pair: a pair counts once
        if (alarm.system() == QLatin1String("Sys1")) {
            sys1Alarms += shown.size();
        }
        if (!alarm.valve) {
            pumpCounts[0] += shown.size();
            pumpCounts[1] += 1;
            pumpCounts[2] += alarm.went ? 1 : 0;
            pumpCounts[3] += alarm.acknowledged ? 0 : 1; // the WENT half needs no acknowledgement
            pumpCounts[4] += 1; // no comments
            if (alarm.system() == QLatin1String("Sys1")) {
                expectedPumps << shown;
            }
        } else {
            expectedValves << (alarm.went ? alarm.name(false) : alarm.name(true));
        }
    }

    auto shownNames = [&tokens](const AlarmsProxyModel& view) {
        QStringList names;
        for (int row = 0; row < view.rowCount(); ++row) {
            names << tokens.name(view.getAlarmAtRow(view.index(row, 0)));
        }
        return names;
    };
    auto sorted = [](QStringList list) {
        list.sort();
        return list;
    };
    QTRY_COMPARE_WITH_TIMEOUT(sorted(shownNames(pumps)), sorted(expectedPumps), 5000);
    QCOMPARE(sorted(shownNames(valves)), sorted(expectedValves));
    QCOMPARE(pumps.getAlarmsCount(), expectedPumps.size());
    QCOMPARE(pumps.getTotalAlarmsCount(), sys1Alarms);
    QCOMPARE(valves.getAlarmsCount(), expectedValves.size());
    QCOMPARE(valves.getTotalAlarmsCount(), sys1And2Alarms);
    QCOMPARE(statistics.getAlarmCount(FilterStatistics::Total), pumpCounts[0]);
    QCOMPARE(statistics.getAlarmCount(FilterStatistics::Came), pumpCounts[1]);
    QCOMPARE(statistics.getAlarmCount(FilterStatistics::Went), pumpCounts[2]);
    QCOMPARE(statistics.getAlarmCount(FilterStatistics::NotAck), pumpCounts[3]);
    QCOMPARE(statistics.getAlarmCount(FilterStatistics::New), pumpCounts[4]);

    // The pump view is sorted by priority, highest first.
    int previous = 99;
    for (int row = 0; row < pumps.rowCount(); ++row) {
        const int priority = pumps.getAlarmAtRow(pumps.index(row, 0))
                                 ->getProperty(PropertyId::Priority, Qt::DisplayRole, false)
                                 .toInt();
        QVERIFY2(priority <= previous, qPrintable(QStringLiteral("row %1").arg(row)));
        previous = priority;
    }
}

QTEST_MAIN(tst_AlarmFlow)
#include "tst_AlarmFlow.moc"
