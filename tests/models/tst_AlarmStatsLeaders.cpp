#include "AlarmStatsLeaders.h"

#include <QRandomGenerator>
#include <QtTest>

#include <limits>
#include <vector>

using Type = FilterStatistics::StatisticsType;
using Data = FilterStatistics::AlarmStatsData;

namespace {

const QDateTime baseTime = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);

// 500 alarms of 5 priorities (the extremes of int among them) and 23 times, some invalid and some the same instants
// in another time spec, so that ranks and times are shared by many; identities all differ.
struct Pool
{
    Pool()
    {
        const int priorities[] = { std::numeric_limits<int>::min(), -1, 0, 1, std::numeric_limits<int>::max() };
        for (int i = 0; i < 500; ++i) {
            const QDateTime identTime = baseTime.addSecs((i * 7) % 23);
            QDateTime time = identTime;
            if (i % 31 == 0) {
                time = QDateTime();
            } else if (i % 3 == 0) {
                time = time.toOffsetFromUtc(3600);
            }
            idents.emplace_back(
                DpIdentifier(1, DpIdType(1 + i % 50), 1, DpIdentifier::ConfigAlertHdl, 1), identTime, i / 50);
            Data data;
            data.empty = false;
            data.time = time;
            data.priority = priorities[i % 5];
            data.backColor = QString::number(i);
            const bool came = (i * 5) % 4 != 0;
            data.memberOf[FilterStatistics::Total] = true;
            data.memberOf[FilterStatistics::Came] = came;
            data.memberOf[FilterStatistics::Went] = !came;
            data.memberOf[FilterStatistics::NotAck] = i % 5 < 2;
            data.memberOf[FilterStatistics::New] = came && i % 7 != 0;
            datas.push_back(data);
        }
        for (size_t i = 0; i < idents.size(); ++i) {
            items.push_back(AlarmStatsLeaders::itemOf(idents[i], datas[i]));
        }
    }

    // Where the leaders find it, as long as the pool lives.
    const AlarmStatsLeaders::Item& item(int i) const { return items[size_t(i)]; }
    int indexOf(const AlarmStatsLeaders::Item* item) const { return item ? int(item - items.data()) : -1; }

    std::vector<AlarmIdent> idents;
    std::vector<Data> datas;
    std::vector<AlarmStatsLeaders::Item> items;
};

// The alarm a walk over the stored ones picks: the highest rank (priority, then CAME, then not acknowledged) or the
// latest time, then the smallest identity; -1 for none of the type.
int walk(const Pool& pool, const QVector<int>& stored, AlarmStatsLeaders::Order order, Type type)
{
    int best = -1;
    for (const int i : stored) {
        const Data& data = pool.datas[size_t(i)];
        if (!data.memberOf[type]) {
            continue;
        }
        if (best < 0) {
            best = i;
            continue;
        }
        const Data& held = pool.datas[size_t(best)];
        int cmp = 0; // > 0: i goes first
        if (order == AlarmStatsLeaders::Worst) {
            cmp = data.isWorseThan(held) ? 1 : held.isWorseThan(data) ? -1 : 0;
        } else if (data.time.isValid() != held.time.isValid()) {
            cmp = data.time.isValid() ? 1 : -1;
        } else {
            cmp = data.time == held.time ? 0 : (held.time < data.time ? 1 : -1);
        }
        if (cmp > 0 || (cmp == 0 && pool.idents[size_t(i)] < pool.idents[size_t(best)])) {
            best = i;
        }
    }
    return best;
}

} // namespace

class tst_AlarmStatsLeaders : public QObject
{
    Q_OBJECT

private slots:
    void firstIsWhatAWalkPicks_data();
    void firstIsWhatAWalkPicks();
    void equalRanksInIdentityOrder_data();
    void equalRanksInIdentityOrder();
};

// Random stores and removals; in "drain", after 450 stores, three steps in four take the first alarm away, so that
// the leaders run out and must be refilled by a walk again and again.
void tst_AlarmStatsLeaders::firstIsWhatAWalkPicks_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("drain");

    for (const bool drain : { false, true }) {
        for (const int order : { AlarmStatsLeaders::Worst, AlarmStatsLeaders::Newest }) {
            for (const Type type : { FilterStatistics::Total, FilterStatistics::Came, FilterStatistics::Went,
                     FilterStatistics::NotAck, FilterStatistics::New }) {
                QTest::addRow("%s %s type %d", drain ? "drain" : "random",
                    order == AlarmStatsLeaders::Worst ? "worst" : "newest", type)
                    << order << int(type) << drain;
            }
        }
    }
}

void tst_AlarmStatsLeaders::firstIsWhatAWalkPicks()
{
    QFETCH(int, order);
    QFETCH(int, type);
    QFETCH(bool, drain);

    const Pool pool;
    // Fewer leaders than alarms, so that some fall off and the drain needs refills.
    AlarmStatsLeaders leaders { Type(type), AlarmStatsLeaders::Order(order), 64 };
    QVector<int> stored;
    QVector<int> free;
    for (int i = 0; i < 500; ++i) {
        free << i;
    }
    QRandomGenerator random(uint(order * 10 + type + (drain ? 100 : 0)));
    int refills = 0;
    for (int step = 0; step < 3000; ++step) {
        bool store = false;
        if (free.isEmpty()) {
            store = false;
        } else if (stored.isEmpty() || (drain && step < 450)) {
            store = true;
        } else {
            store = drain ? random.bounded(4) == 0 : random.bounded(3) != 0;
        }
        if (store) {
            const int i = free.takeAt(int(random.bounded(quint32(free.size()))));
            stored << i;
            leaders.added(pool.item(i));
        } else if (drain && leaders.first()) {
            const int i = pool.indexOf(leaders.first());
            stored.removeOne(i);
            free << i;
            leaders.removed(pool.item(i));
        } else {
            const int i = stored.takeAt(int(random.bounded(quint32(stored.size()))));
            free << i;
            leaders.removed(pool.item(i));
        }
        if (leaders.needsRefill()) {
            ++refills;
            leaders.beginRefill();
            for (const int i : qAsConst(stored)) {
                leaders.offer(pool.item(i));
            }
            leaders.endRefill();
        }
        const int expected = walk(pool, stored, AlarmStatsLeaders::Order(order), Type(type));
        const int first = pool.indexOf(leaders.first());
        QVERIFY2(first == expected,
            qPrintable(QStringLiteral("step %1: %2 instead of %3").arg(step).arg(first).arg(expected)));
    }
    if (drain) {
        QVERIFY(refills > 0);
    }
    leaders.clear();
    QVERIFY(!leaders.first());
    QVERIFY(!leaders.needsRefill());
}

// Alarms of one rank, each with its own colour: the worst is the first identity, and a named identity (an archived
// alarm whose data point was deleted) orders before every identifier whatever the times. Stored one by one, and
// found by a refill.
void tst_AlarmStatsLeaders::equalRanksInIdentityOrder_data()
{
    QTest::addColumn<QStringList>("alarms"); // "name:seconds" (named) or "number:seconds"
    QTest::addColumn<QString>("worst");

    QTest::newRow("named, newer than the identifier") << QStringList { "7:10", "Sys1:gone.x:20" } << "Sys1:gone.x";
    QTest::newRow("named, older than the identifier") << QStringList { "Sys1:gone.x:5", "7:10" } << "Sys1:gone.x";
    QTest::newRow("named, at the same time") << QStringList { "7:10", "Sys1:gone.x:10" } << "Sys1:gone.x";
    QTest::newRow("two named: the older") << QStringList { "Sys1:a.x:30", "Sys1:b.x:20", "7:1" } << "Sys1:b.x";
    QTest::newRow("two named at one time: by name") << QStringList { "Sys1:b.x:20", "Sys1:a.x:20" } << "Sys1:a.x";
    QTest::newRow("identifiers: the older") << QStringList { "7:30", "9:20", "8:25" } << "9";
}

void tst_AlarmStatsLeaders::equalRanksInIdentityOrder()
{
    QFETCH(QStringList, alarms);
    QFETCH(QString, worst);

    std::vector<AlarmIdent> idents;
    std::vector<Data> datas;
    idents.reserve(size_t(alarms.size()));
    datas.reserve(size_t(alarms.size()));
    for (const QString& alarm : qAsConst(alarms)) {
        const QString name = alarm.section(QLatin1Char(':'), 0, -2);
        const QDateTime time = baseTime.addSecs(alarm.section(QLatin1Char(':'), -1).toInt());
        bool number = false;
        const int dp = name.toInt(&number);
        if (number) {
            idents.emplace_back(DpIdentifier(1, DpIdType(dp), 1, DpIdentifier::ConfigAlertHdl, 1), time, 0);
        } else {
            idents.emplace_back(time, 0, 0);
            idents.back().setNames(name, QStringLiteral("ExampleDP_Float"));
        }
        Data data;
        data.empty = false;
        data.time = time;
        data.priority = 60;
        data.backColor = name;
        data.memberOf[FilterStatistics::Total] = true;
        data.memberOf[FilterStatistics::Came] = true;
        datas.push_back(data);
    }
    std::vector<AlarmStatsLeaders::Item> items;
    for (size_t i = 0; i < idents.size(); ++i) {
        items.push_back(AlarmStatsLeaders::itemOf(idents[i], datas[i]));
    }
    const auto itemAt = [&items](size_t i) -> const AlarmStatsLeaders::Item& { return items[i]; };

    AlarmStatsLeaders stored { FilterStatistics::Total, AlarmStatsLeaders::Worst };
    AlarmStatsLeaders refilled { FilterStatistics::Total, AlarmStatsLeaders::Worst };
    refilled.beginRefill();
    for (size_t i = 0; i < idents.size(); ++i) {
        stored.added(itemAt(i));
        refilled.offer(itemAt(i));
    }
    refilled.endRefill();
    QVERIFY(stored.first() && refilled.first());
    QCOMPARE(stored.first()->data.backColor, worst);
    QCOMPARE(refilled.first()->data.backColor, worst);
}

QTEST_MAIN(tst_AlarmStatsLeaders)
#include "tst_AlarmStatsLeaders.moc"
