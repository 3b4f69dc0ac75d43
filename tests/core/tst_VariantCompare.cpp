/*
 * Checks the order VariantCompare puts on QVariants of different types. Chosen pairs pin down
 * single rules in both directions, every triple of a mixed set is tested against the axioms of a
 * strict weak order, and finally a long mixed vector is sorted. The axioms matter because
 * std::sort has undefined behaviour with a predicate that breaks them.
 */
#include "VariantCompare.h"

#include <QDateTime>
#include <QtTest>

#include <algorithm>
#include <limits>

namespace {

// The tests rely on the sign of compare() alone, so any negative result becomes -1 and any
// positive one 1 before they are compared.
int sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// Values of every kind the alarm properties carry, including the awkward ones.
QVector<QVariant> mixedValues()
{
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);
    // The two 64-bit extremes have no exact double. QVariant() is invalid, while
    // QVariant(QString()) and QVariant(QDateTime()) are valid variants around a null or invalid
    // value, so they exercise different rules.
    return {
        QVariant(),
        QVariant(0),
        QVariant(-3),
        QVariant(2.5),
        QVariant(std::numeric_limits<double>::quiet_NaN()),
        QVariant(true),
        QVariant(false),
        QVariant(qulonglong(18446744073709551615ULL)),
        QVariant(qlonglong(-9223372036854775807LL)),
        QVariant(QStringLiteral("1")),
        QVariant(QStringLiteral("abc")),
        QVariant(QStringLiteral("Abc")),
        QVariant(QString()),
        QVariant(time),
        QVariant(QDateTime()),
        QVariant(time.addSecs(-1)),
        QVariant(QDate(2023, 11, 14)),
        QVariant(QTime(12, 0)),
        QVariant(QTime()),
        QVariant(QStringList { QStringLiteral("x") }),
    };
}

} // namespace

class tst_VariantCompare : public QObject
{
    Q_OBJECT

private slots:
    void pairs_data();
    void pairs();
    void strictWeakOrderOverMixedValues();
    void sortsWithInvalidValuesWithoutFault();
};

void tst_VariantCompare::pairs_data()
{
    QTest::addColumn<QVariant>("left");
    QTest::addColumn<QVariant>("right");
    QTest::addColumn<int>("expected");

    const QDateTime time = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);
    const double nan = std::numeric_limits<double>::quiet_NaN();

    QTest::newRow("invalid before any value") << QVariant() << QVariant(-100) << -1;
    QTest::newRow("two invalid values are equal") << QVariant() << QVariant() << 0;
    QTest::newRow("numbers by value across types") << QVariant(2) << QVariant(1.5) << 1;
    QTest::newRow("int equals double of the same value") << QVariant(1) << QVariant(1.0) << 0;
    QTest::newRow("bool counts as number") << QVariant(true) << QVariant(1) << 0;
    // Converted to unsigned, -1 becomes 18446744073709551615, and the two would wrongly count as
    // equal.
    QTest::newRow("negative signed before large unsigned")
        << QVariant(qlonglong(-1)) << QVariant(qulonglong(18446744073709551615ULL)) << -1;
    // The left value is 2^53 + 1, which a double rounds to 2^53. Compared as doubles, the two
    // would be equal.
    QTest::newRow("64-bit values exactly")
        << QVariant(qlonglong(9007199254740993LL)) << QVariant(qlonglong(9007199254740992LL)) << 1;
    // The built-in < is false for NaN on either side. NaN would then be equivalent to both 1 and 2
    // although 1 < 2, which breaks the order, so it needs a fixed place.
    QTest::newRow("NaN after every number") << QVariant(nan) << QVariant(1e300) << 1;
    QTest::newRow("NaN equals NaN") << QVariant(nan) << QVariant(nan) << 0;
    QTest::newRow("numbers before texts") << QVariant(1000) << QVariant(QStringLiteral("1")) << -1;
    // B is code 66 and a is 97, so the capital comes first. Ignoring case would turn the result
    // round.
    QTest::newRow("texts case-sensitively") << QVariant(QStringLiteral("B")) << QVariant(QStringLiteral("a")) << -1;
    QTest::newRow("texts by code point, not by number")
        << QVariant(QStringLiteral("10")) << QVariant(QStringLiteral("9")) << -1;
    QTest::newRow("earlier time first") << QVariant(time) << QVariant(time.addMSecs(1)) << -1;
    // toLocalTime() changes how the instant is expressed, not the instant itself.
    QTest::newRow("same instant in other zones is equal") << QVariant(time) << QVariant(time.toLocalTime()) << 0;
    QTest::newRow("invalid time before valid time") << QVariant(QDateTime()) << QVariant(time) << -1;
    // startOfDay() without arguments means midnight in local time, so the row holds in whatever
    // zone the test runs.
    QTest::newRow("date as its day's start")
        << QVariant(QDate(2023, 11, 14)) << QVariant(QDate(2023, 11, 14).startOfDay()) << 0;
    QTest::newRow("times of day") << QVariant(QTime(8, 0)) << QVariant(QTime(7, 59)) << 1;
}

void tst_VariantCompare::pairs()
{
    QFETCH(QVariant, left);
    QFETCH(QVariant, right);
    QFETCH(int, expected);

    QCOMPARE(sign(VariantCompare::compare(left, right)), expected);
    // The swapped call must give the opposite sign, and 0 stays 0, so each row tests its pair in
    // both directions.
    QCOMPARE(sign(VariantCompare::compare(right, left)), -expected);
}

// Irreflexive, antisymmetric, transitive, and equivalence transitive: what std::sort and QMap keys rely on.
void tst_VariantCompare::strictWeakOrderOverMixedValues()
{
    const QVector<QVariant> values = mixedValues();
    // The set has 20 values, so the three loops visit 8000 triples, including those that repeat a
    // value.
    for (const QVariant& a : values) {
        QVERIFY(!VariantCompare::lessThan(a, a));
        for (const QVariant& b : values) {
            QCOMPARE(sign(VariantCompare::compare(a, b)), -sign(VariantCompare::compare(b, a)));
            for (const QVariant& c : values) {
                const int ab = VariantCompare::compare(a, b);
                const int bc = VariantCompare::compare(b, c);
                const int ac = VariantCompare::compare(a, c);
                if (ab < 0 && bc < 0) {
                    QVERIFY2(ac < 0, qPrintable(a.toString() + " < " + b.toString() + " < " + c.toString()));
                }
                // Equivalence has to carry over as well. If a equals b and b equals c while a
                // differs from c, sorted ranges and map lookups become inconsistent.
                if (ab == 0 && bc == 0) {
                    QCOMPARE(ac, 0);
                }
            }
        }
    }
}

void tst_VariantCompare::sortsWithInvalidValuesWithoutFault()
{
    // 40 rounds of 20 values give 800 entries with many duplicates. Common std::sort
    // implementations treat very short ranges differently, so a single round would exercise less
    // of the algorithm.
    QVector<QVariant> values;
    for (int round = 0; round < 40; ++round) {
        values += mixedValues();
    }
    std::sort(values.begin(), values.end(), &VariantCompare::lessThan);
    QVERIFY(std::is_sorted(values.begin(), values.end(), &VariantCompare::lessThan));
    // Invalid variants come before everything else, so one of the 40 must be at the front.
    QVERIFY(!values.first().isValid());
}

QTEST_GUILESS_MAIN(tst_VariantCompare)
#include "tst_VariantCompare.moc"
