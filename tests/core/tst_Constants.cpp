/*
 * Pins the names, lookup tables and enumeration metadata that Constants provides. The name tests
 * feed plain numbers through data tables, so renumbering an enumerator fails here just as renaming
 * one does. For ValueSource and ColumnVisibility the way back from name to value is checked as
 * well.
 */
#include "Constants.h"

#include <QMetaEnum>
#include <QtTest>

class tst_Constants : public QObject
{
    Q_OBJECT

private slots:
    void valueSourceName_data();
    void valueSourceName();
    void valueSourceRulesRoundTrip();
    void columnVisibilityName_data();
    void columnVisibilityName();
    void orderedColumnVisibilityNames();
    void sourceStateVisibleName_data();
    void sourceStateVisibleName();
    void isHistoryMode_data();
    void isHistoryMode();
    void registeredEnumerations();
};

void tst_Constants::valueSourceName_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("name");
    QTest::newRow("this") << 0 << "this";
    QTest::newRow("partner") << 1 << "partner";
    QTest::newRow("came") << 2 << "came";
    QTest::newRow("went") << 3 << "went";
    // No row past "went": the enumeration holds only 0 to 3, so a 4 or -1 cast to it is undefined behaviour.
    // The name of an unnamed value is checked with ColumnVisibility, whose range holds 5.
}

void tst_Constants::valueSourceName()
{
    QFETCH(int, value);
    QFETCH(QString, name);
    QCOMPARE(Constants::getValueSourceName(static_cast<Constants::ValueSource>(value)), name);
}

void tst_Constants::valueSourceRulesRoundTrip()
{
    const QMap<QString, Constants::ValueSource>& rules = Constants::getValueSourceNameRules();
    // QMap keeps its keys sorted, so this list is alphabetical and not in the order of the values.
    QCOMPARE(rules.keys(), QStringList({ "came", "partner", "this", "went" }));
    QCOMPARE(rules.value("went"), Constants::Went);
    for (auto it = rules.cbegin(); it != rules.cend(); ++it)
        QCOMPARE(Constants::getValueSourceName(it.value()), it.key());
    // JSON names are case-sensitive.
    QVERIFY(!rules.contains("Went"));
    QVERIFY(!rules.contains("THIS"));
}

void tst_Constants::columnVisibilityName_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("name");
    QTest::newRow("never") << 0 << "never";
    QTest::newRow("always") << 1 << "always";
    QTest::newRow("online") << 2 << "online";
    QTest::newRow("history") << 3 << "history";
    QTest::newRow("oldmeta") << 4 << "oldmeta";
    // A value without a name yields "unknown" and its number, not an empty text.
    QTest::newRow("past the end") << 5 << "unknown 5";
}

void tst_Constants::columnVisibilityName()
{
    QFETCH(int, value);
    QFETCH(QString, name);
    const auto visibility = static_cast<Constants::ColumnVisibility>(value);
    QCOMPARE(Constants::getColumnVisibilityName(visibility), name);
    // Leaves out the row for 5, whose generated text is not a key of the table.
    if (value <= Constants::VisibleOldMeta) {
        // Needed before the lookup: value() returns 0 for a missing key, which would pass
        // unnoticed in the "never" row.
        QVERIFY(Constants::getColumnVisibilityNameRules().contains(name));
        QCOMPARE(int(Constants::getColumnVisibilityNameRules().value(name)), value);
    }
}

void tst_Constants::orderedColumnVisibilityNames()
{
    // The order is part of the result and differs from the numeric one: "always" (1) comes before
    // "never" (0).
    QCOMPARE(Constants::getOrderedColumnVisibilityNames(),
        QStringList({ "always", "never", "online", "history", "oldmeta" }));
    QCOMPARE(Constants::getOrderedReducedColumnVisibilityNames(), QStringList({ "never", "online" }));
}

void tst_Constants::sourceStateVisibleName_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("name");
    QTest::newRow("Invalid") << 0 << "Invalid";
    QTest::newRow("Idle") << 1 << "Idle";
    // The visible text is separate from the enumerator name: state 2 shows as "Preparing", while
    // its metadata key stays "Prepare".
    QTest::newRow("Prepare") << 2 << "Preparing";
    QTest::newRow("Connect") << 3 << "Connecting";
    QTest::newRow("Connected") << 4 << "Connected";
    QTest::newRow("Query") << 5 << "Query running";
    QTest::newRow("QueryResult") << 6 << "Processing query results";
    QTest::newRow("QueryFinished") << 7 << "Query completed";
    QTest::newRow("QueryFailed") << 8 << "Query failed";
    QTest::newRow("QueryAborted") << 9 << "Query aborted";
    // The states end at 9; the number after them gives an empty text, unlike ColumnVisibility with
    // its "unknown 5".
    QTest::newRow("outside") << 10 << "";
}

void tst_Constants::sourceStateVisibleName()
{
    QFETCH(int, state);
    QFETCH(QString, name);
    QCOMPARE(Constants::getSourceStateVisibleName(static_cast<Constants::SourceState>(state)), name);
}

void tst_Constants::isHistoryMode_data()
{
    // Uses the enumeration itself as column type, which works only because Qt's meta-type system
    // knows it.
    QTest::addColumn<Constants::SourceMode>("mode");
    QTest::addColumn<bool>("history");
    QTest::newRow("None") << Constants::None << false;
    QTest::newRow("Online") << Constants::Online << false;
    QTest::newRow("ArchiveOracle") << Constants::ArchiveOracle << true;
    QTest::newRow("ArchiveValarch") << Constants::ArchiveValarch << true;
}

void tst_Constants::isHistoryMode()
{
    QFETCH(Constants::SourceMode, mode);
    QFETCH(bool, history);
    QCOMPARE(Constants::isHistoryMode(mode), history);
}

// Configuration readers look the source kind and state up by enumerator name.
void tst_Constants::registeredEnumerations()
{
    // fromType() compiles only for an enumeration registered with Qt's meta-object system, so
    // losing the registration breaks the build, not just this test.
    const QMetaEnum modes = QMetaEnum::fromType<Constants::SourceMode>();
    QCOMPARE(modes.keyToValue("ArchiveValarch"), int(Constants::ArchiveValarch));
    QCOMPARE(QByteArray(modes.valueToKey(Constants::None)), QByteArray("None"));
    const QMetaEnum states = QMetaEnum::fromType<Constants::SourceState>();
    // Counts the states 0 to 9; a new state must be added here and as a row in
    // sourceStateVisibleName_data.
    QCOMPARE(states.keyCount(), 10);
    QCOMPARE(QByteArray(states.valueToKey(Constants::Prepare)), QByteArray("Prepare"));
}

// Creates no application object, which is enough because these tests use neither events nor queued
// signals.
QTEST_APPLESS_MAIN(tst_Constants)
#include "tst_Constants.moc"
