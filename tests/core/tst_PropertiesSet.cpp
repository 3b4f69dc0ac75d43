/*
 * Tests of PropertyKey and of PropertiesSet, a map from such keys to values that also carries a
 * source mode and a logging parent. The key tests fix the order and the text form, on which the
 * later iteration checks depend. The set tests cover lookup of current and old values, merging,
 * and copies that must stay independent although they may share data. The longest one builds maps
 * one after another on the same thread, where squeezing one affects how the next is built, so the
 * order of its steps matters.
 */
#include "PropertiesSet.h"
#include "PropertyKey.h"
#include "TestLog.h"

#include <QtTest>

namespace {

// A key written as { id, role, old } in the test tables.
PropertyKey key(const QVariantList& parts)
{
    // Expects exactly this order and at least three entries, as at() asserts on a missing one. The
    // role passes through the list as an integer.
    return PropertyKey(parts.at(0).toString(), Qt::ItemDataRole(parts.at(1).toInt()), parts.at(2).toBool());
}

} // namespace

class tst_PropertiesSet : public QObject
{
    Q_OBJECT

private slots:
    void keyOrdering_data();
    void keyOrdering();
    void keyText_data();
    void keyText();
    void storage_data();
    void storage();
    void copyProperties();
    void copiesShareUntilWritten();
    void iterationInKeyOrder();
    void mapsBuiltAfterASqueezedOne_data();
    void mapsBuiltAfterASqueezedOne();
    void checkIfOldValuesMatter_data();
    void checkIfOldValuesMatter();

private:
    // Logging parent of the sets in these tests; a set's getLogBuffer() leads to its buffer.
    TestLog m_log;
};

// In each row a must sort before b. Where an earlier part decides, the later parts point the other
// way, so that comparing in the wrong order fails.
void tst_PropertiesSet::keyOrdering_data()
{
    QTest::addColumn<QVariantList>("a");
    QTest::addColumn<QVariantList>("b");

    // Role 9 against 0 and old against current would both put a last; the id alone puts it first.
    QTest::newRow("id first") << QVariantList { "A", Qt::ForegroundRole, true }
                              << QVariantList { "B", Qt::DisplayRole, false };
    // Upper case sorts before lower case by character code, 'Z' being 90 and 'a' 97. An order that
    // ignores case would reverse the two.
    QTest::newRow("ids compare by case") << QVariantList { "Z", Qt::DisplayRole, false }
                                         << QVariantList { "a", Qt::DisplayRole, false };
    // Edit role 2 comes before background role 8 although a is the old value.
    QTest::newRow("then role") << QVariantList { "A", Qt::EditRole, true }
                               << QVariantList { "A", Qt::BackgroundRole, false };
    QTest::newRow("then current before old")
        << QVariantList { "A", Qt::EditRole, false } << QVariantList { "A", Qt::EditRole, true };
}

void tst_PropertiesSet::keyOrdering()
{
    QFETCH(QVariantList, a);
    QFETCH(QVariantList, b);

    // These checks are what a sorted map needs of its keys: one direction holds, the reverse does
    // not, no key is less than itself, and different keys are not equal.
    QVERIFY(key(a) < key(b));
    QVERIFY(!(key(b) < key(a)));
    QVERIFY(!(key(a) == key(b)));
    QVERIFY(!(key(a) < key(a)));
    QVERIFY(key(a) == key(a));
}

void tst_PropertiesSet::keyText_data()
{
    QTest::addColumn<QVariantList>("key");
    QTest::addColumn<QString>("text");

    // The text is the id, the number of the role (2 for edit) and 0 for current or 1 for old.
    QTest::newRow("current") << QVariantList { "Text", Qt::EditRole, false } << "Text 2 0";
    QTest::newRow("old") << QVariantList { "Text", Qt::BackgroundRole, true } << "Text 8 1";
    // Filling placeholders one after another would replace the %2 inside the id as well and give
    // "rate0 0" at the start instead of "rate%2 0".
    QTest::newRow("id holding a placeholder") << QVariantList { "rate%2", Qt::DisplayRole, true } << "rate%2 0 1";
}

void tst_PropertiesSet::keyText()
{
    QFETCH(QVariantList, key);
    QFETCH(QString, text);

    // The leading :: is needed because the fetched variable of the same name hides the helper
    // function.
    QCOMPARE(::key(key).toString(), text);
}

// The rows query the set that storage() fills; an invalid QVariant stands for no value.
void tst_PropertiesSet::storage_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("old");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("current display") << "Text" << int(Qt::DisplayRole) << false << QVariant(QStringLiteral("new"));
    QTest::newRow("current edit, replaced") << "Text" << int(Qt::EditRole) << false << QVariant(2);
    QTest::newRow("background colour") << "Text" << int(Qt::BackgroundRole) << false
                                       << QVariant(QStringLiteral("_3DFace"));
    QTest::newRow("old that differs") << "Text" << int(Qt::DisplayRole) << true << QVariant(QStringLiteral("old"));
    // Current and old edit values are both 2, so asking for the old one yields nothing, although
    // the entry is stored.
    QTest::newRow("old equal to current is not reported") << "Text" << int(Qt::EditRole) << true << QVariant();
    // With no current value to compare with, the old one is reported.
    QTest::newRow("old without current") << "Comment" << int(Qt::DisplayRole) << true << QVariant(QStringLiteral("c"));
    QTest::newRow("current missing where only old is stored")
        << "Comment" << int(Qt::DisplayRole) << false << QVariant();
    QTest::newRow("role not stored") << "Text" << int(Qt::ForegroundRole) << false << QVariant();
    QTest::newRow("unknown id") << "Priority" << int(Qt::DisplayRole) << false << QVariant();
}

void tst_PropertiesSet::storage()
{
    QFETCH(QString, id);
    QFETCH(int, role);
    QFETCH(bool, old);
    QFETCH(QVariant, expected);

    PropertiesSet set(&m_log, Constants::ArchiveOracle);
    set.setProperty(QStringLiteral("Text"), QStringLiteral("new"), Qt::DisplayRole, false);
    set.setProperty(QStringLiteral("Text"), QStringLiteral("old"), Qt::DisplayRole, true);
    set.setProperty(QStringLiteral("Text"), 1, Qt::EditRole, false);
    // Replaces the 1 set just before under the same key.
    set.setProperty(QStringLiteral("Text"), 2, Qt::EditRole, false);
    set.setProperty(QStringLiteral("Text"), 2, Qt::EditRole, true);
    set.setProperty(QStringLiteral("Text"), QStringLiteral("_3DFace"), Qt::BackgroundRole, false);
    set.setProperty(QStringLiteral("Comment"), QStringLiteral("c"), Qt::DisplayRole, true);

    // Seven calls leave six entries, because one of them replaced a value. The old edit value
    // counts although getProperty() doesn't report it.
    QCOMPARE(set.size(), 6);
    QCOMPARE(set.getProperty(id, Qt::ItemDataRole(role), old), expected);
    QCOMPARE(set.getSourceMode(), Constants::ArchiveOracle);
}

// Copying merges: the other set wins where both have a key, keys found just in the target stay,
// and the target keeps its source mode.
void tst_PropertiesSet::copyProperties()
{
    PropertiesSet target(&m_log, Constants::Online);
    target.setProperty(QStringLiteral("Text"), QStringLiteral("mine"), Qt::DisplayRole, false);
    target.setProperty(QStringLiteral("Sum"), true, Qt::DisplayRole, false);
    PropertiesSet other(&m_log, Constants::ArchiveValarch);
    other.setProperty(QStringLiteral("Text"), QStringLiteral("theirs"), Qt::DisplayRole, false);
    other.setProperty(QStringLiteral("Text"), QStringLiteral("was"), Qt::DisplayRole, true);

    target.copyProperties(other);

    // The shared current "Text", the target's "Sum" and the added old "Text" make three.
    QCOMPARE(target.size(), 3);
    QCOMPARE(target.getProperty(QStringLiteral("Text"), Qt::DisplayRole, false), QVariant(QStringLiteral("theirs")));
    QCOMPARE(target.getProperty(QStringLiteral("Text"), Qt::DisplayRole, true), QVariant(QStringLiteral("was")));
    QCOMPARE(target.getProperty(QStringLiteral("Sum"), Qt::DisplayRole, false), QVariant(true));
    // Unlike assignment, which takes over the source mode, as copiesShareUntilWritten() shows.
    QCOMPARE(target.getSourceMode(), Constants::Online);
}

void tst_PropertiesSet::copiesShareUntilWritten()
{
    PropertiesSet original(&m_log, Constants::ArchiveValarch);
    original.setProperty(QStringLiteral("Text"), QStringLiteral("a"), Qt::DisplayRole, false);

    PropertiesSet copy(original);
    // Writing to the copy must separate it first, or the original would change to "b" as well.
    copy.setProperty(QStringLiteral("Text"), QStringLiteral("b"), Qt::DisplayRole, false);
    // Starts with another mode so that the check below shows the assignment replacing it.
    PropertiesSet assigned(&m_log, Constants::None);
    assigned = original;

    QCOMPARE(original.getProperty(QStringLiteral("Text"), Qt::DisplayRole, false), QVariant(QStringLiteral("a")));
    QCOMPARE(copy.getProperty(QStringLiteral("Text"), Qt::DisplayRole, false), QVariant(QStringLiteral("b")));
    QCOMPARE(copy.getSourceMode(), Constants::ArchiveValarch);
    QCOMPARE(assigned.getSourceMode(), Constants::ArchiveValarch);
    QCOMPARE(assigned.getProperty(QStringLiteral("Text"), Qt::DisplayRole, false), QVariant(QStringLiteral("a")));
    QCOMPARE(copy.getLogBuffer(), m_log.getLogBuffer());
}

void tst_PropertiesSet::iterationInKeyOrder()
{
    // Ids met for the first time here, in an order unlike their text order; one arrives after the set holds values.
    PropertiesSet set(&m_log, Constants::Online);
    set.setProperty(QStringLiteral("orderTestZulu"), 1, Qt::DisplayRole, false);
    set.setProperty(QStringLiteral("orderTestAlpha"), 2, Qt::EditRole, true);
    set.setProperty(QStringLiteral("orderTestAlpha"), 3, Qt::EditRole, false);
    set.setProperty(QStringLiteral("orderTestMike"), 4, Qt::DisplayRole, false);
    set.setProperty(QStringLiteral("orderTestAlpha"), 5, Qt::DisplayRole, false);
    // Taken before the removals, so it must keep all five entries whatever happens to set.
    PropertiesSet shared(set);
    // Returns the number of entries removed: 1 the first time, 0 once the key is gone.
    QCOMPARE(set.remove(PropertyKey(QStringLiteral("orderTestMike"), Qt::DisplayRole, false)), 1);
    QCOMPARE(set.remove(PropertyKey(QStringLiteral("orderTestMike"), Qt::DisplayRole, false)), 0);
    set.setProperty(QStringLiteral("orderTestBravo"), 6, Qt::DisplayRole, false);

    QStringList keys;
    for (auto it = set.constBegin(); it != set.constEnd(); ++it) {
        keys << it.key().toString() + QStringLiteral("=") + it.value().toString();
    }
    // Sorted by id text, then role, then current before old. The old value 2 was set before the
    // current 3 but comes after it, and the late "orderTestBravo" falls between the others.
    QCOMPARE(keys.join(QStringLiteral("; ")),
        QStringLiteral("orderTestAlpha 0 0=5; orderTestAlpha 2 0=3; orderTestAlpha 2 1=2; orderTestBravo 0 0=6; "
                       "orderTestZulu 0 0=1"));
    QCOMPARE(shared.size(), 5);
    QVERIFY(shared.contains(PropertyKey(QStringLiteral("orderTestMike"), Qt::DisplayRole, false)));
    // Both hold five entries at this point, one with "orderTestMike" and the other with
    // "orderTestBravo", so the sizes alone can't tell them apart. The cast selects the comparison
    // of the maps.
    QVERIFY(shared != static_cast<const PropertyMap&>(set));
    set.remove(PropertyKey(QStringLiteral("orderTestBravo"), Qt::DisplayRole, false));
    set.setProperty(QStringLiteral("orderTestMike"), 4, Qt::DisplayRole, false);
    // Equal again after undoing the changes: the order in which entries were added or removed
    // doesn't count.
    QVERIFY(shared == static_cast<const PropertyMap&>(set));
}

// The rows relate the new keys to the squeezed "shareB", "shareD" and "shareF": the same, a part
// of them, an extension, or departing from them at the start, middle or end.
void tst_PropertiesSet::mapsBuiltAfterASqueezedOne_data()
{
    QTest::addColumn<QStringList>("ids"); // set in this order, each to its position

    QTest::newRow("the same keys") << QStringList { "shareB", "shareD", "shareF" };
    QTest::newRow("fewer keys") << QStringList { "shareB", "shareD" };
    QTest::newRow("more keys") << QStringList { "shareB", "shareD", "shareF", "shareH" };
    QTest::newRow("a key between") << QStringList { "shareB", "shareC", "shareD", "shareF" };
    // Sorts first but is set last, when three matching keys are already in place.
    QTest::newRow("a key before, set last") << QStringList { "shareB", "shareD", "shareF", "shareA" };
    // Agrees for two keys and then departs from the squeezed map, whose third key must not show up
    // here.
    QTest::newRow("another key at the end") << QStringList { "shareB", "shareD", "shareG" };
    QTest::newRow("none of the keys") << QStringList { "shareE" };
}

void tst_PropertiesSet::mapsBuiltAfterASqueezedOne()
{
    // Maps built on one thread start from and share the keys of the last one squeezed: neither may see the other's.
    QFETCH(QStringList, ids);
    PropertiesSet first(&m_log, Constants::Online);
    for (const QString& id : QStringList { "shareB", "shareD", "shareF" }) {
        first.setProperty(id, id, Qt::DisplayRole, false);
    }
    // Makes the keys of this map the ones that the following maps start from.
    first.squeeze();
    const PropertiesSet firstCopy = first;

    PropertiesSet set(&m_log, Constants::Online);
    set.reserve(8);
    // Nothing of the earlier keys may be visible before a value is set, not even after reserve().
    QVERIFY(set.isEmpty());
    QVERIFY(set.constBegin() == set.constEnd());
    for (int i = 0; i < ids.size(); ++i) {
        set.setProperty(ids.at(i), i, Qt::DisplayRole, false);
    }
    // Compares a map with ids through size, iteration, keys() and a key that was not set. A failed
    // check leaves just the lambda, so the test carries on but counts as failed.
    const auto expect = [&ids](const PropertiesSet& map) {
        QStringList sorted = ids;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(map.size(), ids.size());
        QStringList seen;
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            seen << it.key().getPropertyId();
            // The value is the position in ids, not in the sorted order: "shareA" in its row is
            // seen first and holds 3.
            QCOMPARE(it.value(), QVariant(ids.indexOf(it.key().getPropertyId())));
        }
        QCOMPARE(seen, sorted);
        QCOMPARE(map.keys().size(), ids.size());
        QVERIFY(!map.contains(PropertyKey(QStringLiteral("shareZ"), Qt::DisplayRole, false)));
    };
    expect(set);
    // Squeezing must not change the contents, and it lets next below start from keys equal to its
    // own.
    set.squeeze();
    expect(set);

    PropertiesSet next(&m_log, Constants::Online);
    // Less than the rows with three or four ids need, so the map has to grow while being filled.
    next.reserve(2);
    for (int i = 0; i < ids.size(); ++i) {
        next.setProperty(ids.at(i), i, Qt::DisplayRole, false);
    }
    // Compared before and after squeezing, so a squeezed map equals an unsqueezed one with the
    // same contents.
    QVERIFY(next == static_cast<const PropertyMap&>(set));
    next.squeeze();
    QVERIFY(next == static_cast<const PropertyMap&>(set));

    // The same map appended in key order, over the keys it starts from; a key set afterwards goes between.
    QStringList sorted = ids;
    // appendInOrder() takes keys in ascending order, so the ids are sorted first, while the values
    // still come from their positions in ids.
    std::sort(sorted.begin(), sorted.end());
    PropertiesSet appended(&m_log, Constants::Online);
    // Leaves room for the extra key set below.
    appended.reserve(ids.size() + 1);
    for (const QString& id : qAsConst(sorted)) {
        appended.appendInOrder(PropertyKey(id, Qt::DisplayRole, false), QVariant(ids.indexOf(id)));
    }
    expect(appended);
    QVERIFY(appended == static_cast<const PropertyMap&>(set));
    // A new entry in most rows; where ids already contains "shareC" it replaces the value. No
    // position is -1, so the change is noticeable.
    appended.setProperty(QStringLiteral("shareC"), -1, Qt::DisplayRole, false);
    appended.squeeze();
    // Removes a key that the other maps also hold; the checks that follow show that they still
    // have it.
    QCOMPARE(next.remove(PropertyKey(ids.first(), Qt::DisplayRole, false)), 1);
    set.setProperty(QStringLiteral("shareC"), -1, Qt::DisplayRole, false);
    // Grows by one, except in the row where "shareC" was there already: 4 stays 4 there, while 3
    // becomes 4 in the first row.
    QCOMPARE(set.size(), ids.size() + (ids.contains(QStringLiteral("shareC")) ? 0 : 1));
    QVERIFY(appended == static_cast<const PropertyMap&>(set));
    QCOMPARE(next.size(), ids.size() - 1);
    QVERIFY(!next.contains(PropertyKey(ids.first(), Qt::DisplayRole, false)));
    // The first map must be untouched by everything built after it. As its copy may share the same
    // data, the next checks use fixed values too.
    QVERIFY(first == static_cast<const PropertyMap&>(firstCopy));
    QCOMPARE(first.keys().size(), 3);
    QCOMPARE(first.getProperty(QStringLiteral("shareF"), Qt::DisplayRole, false), QVariant(QStringLiteral("shareF")));
}

// found lists the keys of the result afterwards, in sorted order and including "Seen", which was
// there before the call; anyDiffers is the return value.
void tst_PropertiesSet::checkIfOldValuesMatter_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("found");
    QTest::addColumn<bool>("anyDiffers");

    QTest::newRow("differing display values") << QStringList { "Text" } << QStringList { "Seen", "Text" } << true;
    QTest::newRow("equal values") << QStringList { "Panel" } << QStringList { "Seen" } << false;
    // An old value without a current one counts as a difference.
    QTest::newRow("only an old value") << QStringList { "Comment" } << QStringList { "Comment", "Seen" } << true;
    QTest::newRow("neither value") << QStringList { "Priority" } << QStringList { "Seen" } << false;
    // "AckState" has an old value under the edit role alone; the comparison looks at the display
    // role.
    QTest::newRow("old value of another role only") << QStringList { "AckState" } << QStringList { "Seen" } << false;
    // "Panel" has equal values and "Priority" has none, so "Text" alone is added, and that is
    // enough for true.
    QTest::newRow("several") << QStringList { "Panel", "Priority", "Text" } << QStringList { "Seen", "Text" } << true;
}

void tst_PropertiesSet::checkIfOldValuesMatter()
{
    QFETCH(QStringList, ids);
    QFETCH(QStringList, found);
    QFETCH(bool, anyDiffers);

    PropertiesSet set(&m_log, Constants::ArchiveOracle);
    set.setProperty(QStringLiteral("Text"), QStringLiteral("now"), Qt::DisplayRole, false);
    set.setProperty(QStringLiteral("Text"), QStringLiteral("then"), Qt::DisplayRole, true);
    set.setProperty(QStringLiteral("Panel"), QStringLiteral("p.pnl"), Qt::DisplayRole, false);
    set.setProperty(QStringLiteral("Panel"), QStringLiteral("p.pnl"), Qt::DisplayRole, true);
    set.setProperty(QStringLiteral("Comment"), QStringLiteral("c"), Qt::DisplayRole, true);
    set.setProperty(QStringLiteral("AckState"), 1, Qt::EditRole, true);
    QMap<QString, bool> candidates;
    for (const QString& id : ids) {
        candidates.insert(id, true);
    }
    // Filled beforehand to show that the call adds to the result without clearing it, and that an
    // entry already there doesn't make it return true.
    QMap<QString, bool> result { { QStringLiteral("Seen"), true } };

    // Has to run before the keys are compared, since it fills result.
    QCOMPARE(set.checkIfOldValuesMatter(candidates, result), anyDiffers);
    QCOMPARE(result.keys(), found);
}

// Runs without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(tst_PropertiesSet)
#include "tst_PropertiesSet.moc"
