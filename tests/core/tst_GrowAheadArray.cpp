#include "GrowAheadArray.h"

#include <QRandomGenerator>
#include <QSharedPointer>
#include <QVariant>
#include <QVector>
#include <QtTest>

#include <algorithm>

class tst_GrowAheadArray : public QObject
{
    Q_OBJECT

private slots:
    void randomEditsMatchVector_data();
    void randomEditsMatchVector();
    void successorReadyBeforeFull_data();
    void successorReadyBeforeFull();
    void demandPacesOwnerLaidOutArrays();
    void jumpLeavesRoom();
    void sharedPointersKeepTheirCounts();
};

void tst_GrowAheadArray::randomEditsMatchVector_data()
{
    QTest::addColumn<int>("seed");
    QTest::addColumn<int>("rounds");
    QTest::newRow("short") << 1 << 300;
    QTest::newRow("long") << 2 << 3000;
}

// Values that own memory (texts in variants), moved by every growth, insertion and removal: the array holds what a
// vector given the same edits holds.
void tst_GrowAheadArray::randomEditsMatchVector()
{
    QFETCH(int, seed);
    QFETCH(int, rounds);
    QRandomGenerator random { quint32(seed) };
    GrowAheadArray<QVariant> array;
    QVector<QVariant> expected;
    int next = 0;
    for (int round = 0; round < rounds; ++round) {
        const int size = expected.size();
        const int count = int(random.bounded(1, 40));
        QString step;
        switch (random.bounded(5)) {
        case 0: {
            const QVariant value(QStringLiteral("text %1").arg(next++));
            array.append(value);
            expected.append(value);
            step = QStringLiteral("append");
            break;
        }
        case 1: {
            const int at = int(random.bounded(size + 1));
            const QVariant value(QStringLiteral("inserted %1").arg(next++));
            array.insert(at, count, value);
            expected.insert(at, count, value);
            step = QStringLiteral("insert %1 at %2").arg(count).arg(at);
            break;
        }
        case 2: {
            const int at = int(random.bounded(size + 1));
            const int removed = qMin(count, size - at);
            array.remove(at, removed);
            expected.remove(at, removed);
            step = QStringLiteral("remove %1 at %2").arg(removed).arg(at);
            break;
        }
        case 3: {
            const int to = qMax(0, size + int(random.bounded(-count, 3 * count)));
            const QVariant value(next++);
            array.resize(to, value);
            while (expected.size() < to) {
                expected.append(value);
            }
            expected.resize(to);
            step = QStringLiteral("resize to %1").arg(to);
            break;
        }
        default: {
            if (size > 0) {
                const int at = int(random.bounded(size));
                array[at] = QVariant(QStringLiteral("set %1").arg(next));
                expected[at] = QVariant(QStringLiteral("set %1").arg(next++));
            }
            step = QStringLiteral("set");
            break;
        }
        }
        QVERIFY2(array.size() == expected.size(), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(step)));
        QVERIFY(array.capacity() >= array.size());
        const int differs
            = int(std::mismatch(expected.cbegin(), expected.cend(), array.cbegin()).first - expected.cbegin());
        QVERIFY2(differs == expected.size(),
            qPrintable(QStringLiteral("round %1: %2: element %3").arg(round).arg(step).arg(differs)));
    }
    array.clear();
    QCOMPARE(array.size(), 0);
}

void tst_GrowAheadArray::successorReadyBeforeFull_data()
{
    QTest::addColumn<int>("step"); // elements appended at a time
    QTest::newRow("one at a time") << 1;
    QTest::newRow("batches") << 1000;
}

// Appending in steps: from seven eighths of the capacity on, the successor is there, and by the time the array is
// full every page the move writes was touched; the growth then takes the successor's capacity.
void tst_GrowAheadArray::successorReadyBeforeFull()
{
    QFETCH(int, step);
    GrowAheadArray<qint64> array;
    array.resize(1 << 16);
    const int capacity = array.capacity();
    QVERIFY(!array.hasSuccessor() || array.size() > capacity - capacity / 8);
    qint64 touched = 0;
    while (array.size() + step <= capacity) {
        array.resize(array.size() + step, 7);
        QCOMPARE(array.capacity(), capacity);
        QCOMPARE(array.hasSuccessor(), array.size() > capacity - capacity / 8);
        QVERIFY(array.touchedAhead() >= touched); // in slices, never twice
        touched = array.touchedAhead();
    }
    array.resize(capacity);
    QVERIFY(array.touchedAhead() >= qint64(sizeof(qint64)) * capacity);
    const int next = array.nextCapacity();
    QCOMPARE(next, 2 * capacity);
    array.append(-1);
    QCOMPARE(array.capacity(), next);
    QVERIFY(!array.hasSuccessor());
    QCOMPARE(array.touchedAhead(), qint64(0));
    QCOMPARE(array.at(0), qint64(0));
    QCOMPARE(array.at(1 << 16), qint64(7));
    QCOMPARE(array.at(capacity), qint64(-1));
}

// An owner that lays its contents out over the whole array: its size does not pace the successor, its demand does,
// and the whole successor is made resident.
void tst_GrowAheadArray::demandPacesOwnerLaidOutArrays()
{
    GrowAheadArray<int> laid(GrowAheadArray<int>::Pacing::ByDemand);
    laid.resizeForOverwrite(4096);
    const int capacity = laid.capacity();
    QCOMPARE(laid.size(), 4096);
    laid.resizeForOverwrite(capacity);
    QVERIFY(!laid.hasSuccessor());
    laid.anticipate(capacity / 2);
    QVERIFY(!laid.hasSuccessor());
    laid.anticipate(capacity - capacity / 16);
    QVERIFY(laid.hasSuccessor());
    const qint64 half = laid.touchedAhead();
    QVERIFY(half > 0);
    laid.anticipate(capacity);
    QVERIFY(laid.touchedAhead() > half);
    QVERIFY(laid.touchedAhead() >= qint64(sizeof(int)) * laid.nextCapacity());
    laid[7] = 7;
    laid.resizeForOverwrite(laid.nextCapacity());
    QCOMPARE(laid.capacity(), 2 * capacity);
    QCOMPARE(laid.at(7), 7);
}

// A size far past the capacity (a view laid out over many rows at once) leaves room for the rows that follow.
void tst_GrowAheadArray::jumpLeavesRoom()
{
    GrowAheadArray<char> flags;
    flags.fill(1, 100000);
    QCOMPARE(flags.size(), 100000);
    QCOMPARE(flags.capacity(), 150000);
    QVERIFY(!flags.hasSuccessor());
    QCOMPARE(int(std::count(flags.cbegin(), flags.cend(), 1)), 100000);
}

// Elements moved by memcpy keep their reference counts: nothing is copied, nothing leaks or goes twice.
void tst_GrowAheadArray::sharedPointersKeepTheirCounts()
{
    struct Counted
    {
        int* destroyed;
        ~Counted() { ++*destroyed; }
    };
    int destroyed = 0;
    QSharedPointer<Counted> shared(new Counted { &destroyed });
    {
        GrowAheadArray<QSharedPointer<Counted>> array;
        for (int i = 0; i < 5000; ++i) {
            array.append(i % 2 ? shared : QSharedPointer<Counted>(new Counted { &destroyed }));
        }
        array.remove(10, 4000);
        array.insert(3, 100, shared);
        QCOMPARE(array.size(), 1100);
        QCOMPARE(array.at(1099), shared);
        QCOMPARE(destroyed, 2000);
    }
    QCOMPARE(destroyed, 2500);
    shared.reset();
    QCOMPARE(destroyed, 2501);
}

QTEST_GUILESS_MAIN(tst_GrowAheadArray)
#include "tst_GrowAheadArray.moc"
