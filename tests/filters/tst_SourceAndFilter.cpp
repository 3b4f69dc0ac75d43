/*
 * Checks when two query definitions count as equal, by source part (mode, time range, systems, dp
 * names) and by filter, and what copies of a definition share. The table test builds both sides
 * from compact strings through setSource(), while the filter tests parse JSON through read().
 * Every test function that needs a log or definitions creates its own, so the tests can run in any
 * order. The source setters are called on const definitions, so const does not mean here that the
 * source part stays fixed.
 */
#include "AlarmInstance.h"
#include "FilterRuleContainer.h"
#include "SourceAndFilter.h"
#include "TestLog.h"

#include <QtTest>

namespace {

// One rules set holding one filter, which the count checks and the description text rely on. The
// set names no type, and description() expects it to come out as include.
const char* const PumpsOnly
    = R"({"filterRulesSets": [{"filters": [{"filter": {"valueId": "Text", "pattern": "pump*"}}]}]})";

SourceAndFilter read(const WildcardConfig& config, const char* text)
{
    QString error;
    // The error text is dropped here, so a test that depends on a successful parse has to check
    // isNull() itself, as filterEquality() does.
    return FilterRuleContainer::createFromJson(config, QString::fromLatin1(text), error);
}

// Source part of one definition: "mode|range type|count|systems|dp names", names separated by ",", "-" for none.
void setSource(const SourceAndFilter& definition, const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('|'));
    definition.setSourceMode(Constants::SourceMode(parts.at(0).toInt()));
    // Changes a copy of the current range and stores it back, so that whatever the string does not
    // cover keeps its value.
    TimeRange range = definition.getTimeRange();
    range.setType(TimeRange::RangeType(parts.at(1).toInt()));
    range.setValueCount(parts.at(2).toInt());
    definition.setTimeRange(range);
    // Must come before setDpNames(), because setting systems switches the definition back from the
    // dp list to systems.
    definition.setSystems(parts.at(3).split(QLatin1Char(','), Qt::SkipEmptyParts));
    if (parts.at(4) != QLatin1String("-"))
        definition.setDpNames(parts.at(4).split(QLatin1Char(','), Qt::SkipEmptyParts));
}

} // namespace

// The source part of a query and filter definition and the comparisons that decide whether a query must run again.
class tst_SourceAndFilter : public QObject
{
    Q_OBJECT

private slots:
    void sourceEquality_data();
    void sourceEquality();
    void arbitraryRangesCompareInstants();
    void filterEquality();
    void copiesShareTheFilter();
    void nameListSwitches();
    void description();
};

void tst_SourceAndFilter::sourceEquality_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("equal");

    // Range type 0 against 7 and system A against B make no difference in mode 1; only the mode
    // itself has to match.
    QTest::newRow("online ignores range and systems") << "1|0|1|A|-"
                                                      << "1|7|1|B|-" << true;
    QTest::newRow("value archive ignores range and systems") << "3|0|1|A,B|-"
                                                             << "3|2|5|C|-" << true;
    QTest::newRow("oracle compares range type") << "2|0|1|A|-"
                                                << "2|1|1|A|-" << false;
    QTest::newRow("oracle compares the count") << "2|0|1|A|-"
                                               << "2|0|2|A|-" << false;
    QTest::newRow("oracle compares systems") << "2|0|1|A|-"
                                             << "2|0|1|B|-" << false;
    QTest::newRow("oracle, systems in other order") << "2|4|1|A,B|-"
                                                    << "2|4|1|B,A|-" << true;
    // The count is compared even where the range type makes no use of it, so 1 against 7 is enough
    // to make the sources differ.
    QTest::newRow("oracle, count of uncounted kind") << "2|5|1|A|-"
                                                     << "2|5|7|A|-" << false;
    QTest::newRow("modes differ") << "2|0|1|A|-"
                                  << "3|0|1|A|-" << false;
    QTest::newRow("dp list against systems") << "1|0|1|A|P1"
                                             << "1|0|1|A|-" << false;
    QTest::newRow("dp lists compared in every mode") << "1|0|1|A|P1,P2"
                                                     << "1|0|1|A|P2,P3" << false;
    QTest::newRow("dp lists in other order") << "3|0|1|-|P1,P2"
                                             << "3|0|1|-|P2,P1" << true;
    // Both sides use a dp list, so A against B is not looked at and the equal P1 decides.
    QTest::newRow("dp list decides, not systems") << "2|0|1|A|P1"
                                                  << "2|0|1|B|P1" << true;
    // Names are looked up one way only.
    QTest::newRow("duplicate name against two names") << "2|0|1|A,A|-"
                                                      << "2|0|1|A,B|-" << true;
    // The names of the first side are looked up in the second: B is missing from A,A, so the
    // result is false. In the row above, both A entries are found in A,B. Swapping a and b can
    // therefore change the result.
    QTest::newRow("two names against duplicate name") << "2|0|1|A,B|-"
                                                      << "2|0|1|A,A|-" << false;
    QTest::newRow("names are case-sensitive") << "2|0|1|System1|-"
                                              << "2|0|1|system1|-" << false;
}

void tst_SourceAndFilter::sourceEquality()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, equal);

    // Declared before the definitions that receive its address, so it is destroyed after them.
    TestLog log;
    const SourceAndFilter first(&log);
    const SourceAndFilter second(&log);
    setSource(first, a);
    setSource(second, b);
    QCOMPARE(first.isSourceEqual(second), equal);
    // Neither side has a filter, and two missing filters count as equal, so isEqual() must give
    // the same answer as the source comparison alone.
    QCOMPARE(first.isEqual(second), equal);
}

void tst_SourceAndFilter::arbitraryRangesCompareInstants()
{
    TestLog log;
    const SourceAndFilter first(&log);
    const SourceAndFilter second(&log);
    const QDateTime start(QDate(2024, 3, 1), QTime(0, 0));
    // Iterates over pointers because a copied definition has its own source part, and settings
    // made on a copy would not reach first and second.
    for (const SourceAndFilter* definition : { &first, &second }) {
        definition->setSourceMode(Constants::ArchiveOracle);
        TimeRange range(&log, Qt::LocalTime);
        range.setType(TimeRange::Arbitrary);
        range.setStartTime(start);
        range.setEndTime(start.addDays(1));
        definition->setTimeRange(range);
    }
    QVERIFY(first.isSourceEqual(second));

    // Only the end moves, from 2 March to 3 March, so the difference must come from the instants
    // and not from the range type.
    TimeRange later = second.getTimeRange();
    later.setEndTime(start.addDays(2));
    second.setTimeRange(later);
    QVERIFY(!first.isSourceEqual(second));

    // A frozen window is another query than a live one.
    const SourceAndFilter live(&log);
    const SourceAndFilter frozen(&log);
    live.setSourceMode(Constants::ArchiveOracle);
    frozen.setSourceMode(Constants::ArchiveOracle);
    // Works on the range returned by getTimeRange() without storing it back, so the check below
    // holds only if the getter gives access to the definition's own range and not to a copy.
    frozen.getTimeRange().setRangeFrozen(true);
    QVERIFY(!live.isSourceEqual(frozen));
}

void tst_SourceAndFilter::filterEquality()
{
    TestLog log;
    WildcardConfig config(&log);
    const SourceAndFilter none(&log);
    const SourceAndFilter otherNone(&log);
    const SourceAndFilter empty = read(config, R"({"filterRulesSets": []})");
    const SourceAndFilter pumps = read(config, PumpsOnly);
    const SourceAndFilter otherPumps = read(config, PumpsOnly);
    // Without this check a failed parse could leave empty as a null definition, and the
    // comparisons of none with empty would pass without testing an empty rules list.
    QVERIFY(!empty.isNull() && !pumps.isNull());

    QVERIFY(none.isFilterEqual(otherNone));
    QVERIFY(none.isFilterEqual(empty));
    QVERIFY(empty.isFilterEqual(none));
    QVERIFY(!none.isFilterEqual(pumps));
    QVERIFY(!pumps.isFilterEqual(none));
    // The two filters come from separate parse calls, so equality has to rest on their content and
    // not on a shared object.
    QVERIFY(pumps.isFilterEqual(otherPumps));
    QVERIFY(pumps.isEqual(otherPumps));

    // Equal filters, other sources.
    otherPumps.setSourceMode(Constants::ArchiveValarch);
    QVERIFY(!pumps.isEqual(otherPumps));

    QVERIFY(none.isEmpty());
    QCOMPARE(none.getFilterCount(), 0);
    // A definition without a filter lets an alarm through instead of rejecting it.
    QVERIFY(none.alarmMatches(QSharedPointer<AlarmInstance>(new AlarmInstance(&log, Constants::Online))));
    QVERIFY(!pumps.isEmpty());
    QCOMPARE(pumps.getFilterCount(), 1);
}

void tst_SourceAndFilter::copiesShareTheFilter()
{
    TestLog log;
    WildcardConfig config(&log);
    const SourceAndFilter original = read(config, PumpsOnly);
    original.setSystems({ QStringLiteral("System1") });

    SourceAndFilter copy(original);
    // The same pointer on both sides shows that copying does not clone the filter, so the
    // setMatchCase() call below is visible through original as well.
    QCOMPARE(copy.data(), original.data());
    copy->setMatchCase(true);
    QVERIFY(original->isMatchCase());

    // The source part is the copy's own.
    copy.setSystems({ QStringLiteral("System2") });
    QCOMPARE(original.getSystems(), QStringList { QStringLiteral("System1") });

    // From here on copy is not used again; moved must carry both the shared filter and the System2
    // list that was set on copy alone.
    SourceAndFilter moved(std::move(copy));
    QCOMPARE(moved.data(), original.data());
    QCOMPARE(moved.getSystems(), QStringList { QStringLiteral("System2") });

    SourceAndFilter assigned(&log);
    assigned = original;
    QCOMPARE(assigned.data(), original.data());
    QCOMPARE(assigned.getSystems(), QStringList { QStringLiteral("System1") });
}

void tst_SourceAndFilter::nameListSwitches()
{
    TestLog log;
    const SourceAndFilter definition(&log);
    QCOMPARE(definition.getSourceMode(), Constants::Online);
    QVERIFY(!definition.isUseDpList());
    definition.setDpNames({ QStringLiteral("Pump1.state") });
    QVERIFY(definition.isUseDpList());
    definition.setSystems({ QStringLiteral("System1") });
    // The last setter called decides which list is in use. The dp names stay stored, as the next
    // check shows, but no longer count as the source.
    QVERIFY(!definition.isUseDpList());
    QCOMPARE(definition.getDpNames(), QStringList { QStringLiteral("Pump1.state") });
}

void tst_SourceAndFilter::description()
{
    TestLog log;
    WildcardConfig config(&log);
    const SourceAndFilter none(&log);
    none.setSystems({ QStringLiteral("A"), QStringLiteral("B") });
    // Pins the defaults as well: mode 1, a range of the last hour and no dp list. Two systems are
    // set so that the separator in A|B shows up.
    QCOMPARE(none.toString(),
        QStringLiteral("SourceAndFilter: contains 0 filters in 0 rules sets\nthe mode is: 1, time range Last 1 hour, "
                       "useDpList 0 system(s) 2 (A|B) DP(s) 0 ()"));

    const SourceAndFilter pumps = read(config, PumpsOnly);
    // Compares only the beginning, which leaves open how the rule itself is written out after the
    // name Text.
    QVERIFY(pumps.toString().startsWith(QStringLiteral(
        "SourceAndFilter: contains 1 filters in 1 rules sets###############################################\n"
        "===================== Rule set of type include:\nrule for 'Text': ")));
}

// Provides a main() without a GUI application. The moc include below is needed because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_SourceAndFilter)
#include "tst_SourceAndFilter.moc"
