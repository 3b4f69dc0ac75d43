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
    }

    AlarmStatsLeaders::Item item(int i) const { return AlarmStatsLeaders::itemOf(idents[size_t(i)], datas[size_t(i)]); }

    std::vector<AlarmIdent> idents;
    std::vector<Data> datas;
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
    AlarmStatsLeaders leaders { Type(type), AlarmStatsLeaders::Order(order) };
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
            const int i = int(leaders.first()->data - pool.datas.data());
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
        const int first = leaders.first() ? int(leaders.first()->data - pool.datas.data()) : -1;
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

QTEST_MAIN(tst_AlarmStatsLeaders)
#include "tst_AlarmStatsLeaders.moc"
