/*
 * Tests an order that maps the rows of a source to the rows of a view, with filtering and sorting.
 * A fake host supplies rows to the order and builds its own view purely from the announcements it
 * gets back, so a wrong range or a wrong moment shows up as a disagreement. The fake records the
 * first disagreement as text, since it arises inside a callback, and the tests assert on that text
 * after their steps. Most tests also compare the built view with one that a newly made order lays
 * out over the same rows. The fake and the order refer to each other: the order takes the fake in
 * its constructor, and the fake's order pointer has to be set before the order is used.
 */
#include "AlarmsProxyRowOrder.h"

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>

namespace {

// A source of rows with one sort value each, some of them hidden, and a view that follows the announcements as a
// view of a real model would: it holds the rows' identities and checks after each announcement that the order
// shows the same rows and finds each one's row.
class FakeRows : public AlarmsProxyRowOrder::Host
{
public:
    struct Item
    {
        // Stays with the row while insertions and removals change its row number, which is how the
        // view can tell a moved row from a replaced one. The tests count identities from 1.
        int id;
        int key;
        bool shown;
    };

    QVector<Item> items;
    QStringList announced;
    QVector<int> view; // identities in view order, as the announcements built them
    QString problem; // the first disagreement of view and order
    // Not owned. It is set right after the order is constructed over this object; readSortKeys and
    // the row announcements dereference it, so it must be set before rebuild.
    AlarmsProxyRowOrder* order = nullptr;
    int passes = 0;
    bool inPass = false;
    bool textKeys = false; // the first sort value as a text that orders as the number

    int sourceRowCount() const override { return items.size(); }
    void beginFilterPass() override
    {
        check(!inPass, "passes nest");
        inPass = true;
        ++passes;
    }
    // Answers from the item alone, but insists on being asked between beginFilterPass and
    // endFilterPass, so an order that filters without opening a pass is caught here.
    bool acceptsSourceRow(int sourceRow) override
    {
        check(inPass, "filtered outside a pass");
        return items.at(sourceRow).shown;
    }
    void endFilterPass() override { inPass = false; }
    // Fills as many values as the order has sort keys, so keys must have room for keyCount()
    // entries. The first is the item's key. Any further one is the parity of the identity, which
    // splits rows with equal first values while still leaving ties.
    void readSortKeys(int sourceRow, QVariant* keys) override
    {
        for (int key = 0; key < order->keyCount(); ++key) {
            const int value = key == 0 ? items.at(sourceRow).key : items.at(sourceRow).id % 2;
            // Padding to six digits makes text order agree with number order for values from 0 up:
            // 9 and 10 become "000009" and "000010", while the bare texts would sort "10" before
            // "9".
            keys[key] = textKeys && key == 0 ? QVariant(QStringLiteral("%1").arg(value, 6, 10, QLatin1Char('0')))
                                             : QVariant(value);
        }
    }
    void beginRemoveRows(int first, int last) override
    {
        announced << (first == last ? QStringLiteral("removed %1").arg(first)
                                    : QStringLiteral("removed %1-%2").arg(first).arg(last));
        m_first = first;
        m_last = last;
        // Taken before the order changes. With 10 rows and the range 5-6, endRemoveRows expects 8,
        // so an order that dropped the rows before announcing them fails as well as one that has
        // not dropped them by the end.
        m_rowsBefore = order->rowCount();
    }
    void endRemoveRows() override
    {
        check(order->rowCount() == m_rowsBefore - (m_last - m_first + 1), "row count after a removal");
        view.remove(m_first, m_last - m_first + 1);
        compare();
    }
    void beginInsertRows(int first, int last) override
    {
        announced << (first == last ? QStringLiteral("inserted %1").arg(first)
                                    : QStringLiteral("inserted %1-%2").arg(first).arg(last));
        m_first = first;
        m_last = last;
        m_rowsBefore = order->rowCount();
    }
    void endInsertRows() override
    {
        check(order->rowCount() == m_rowsBefore + (m_last - m_first + 1), "row count after an insertion");
        // The order already shows the new rows here, so their identities can be read from it.
        // Going upwards keeps every insertion position valid, because the rows before it are
        // already in the view.
        for (int row = m_first; row <= m_last; ++row) {
            view.insert(row, idAt(row));
        }
        compare();
    }
    void layoutAboutToBeChanged() override { announced << QStringLiteral("moved"); }
    // A move names no rows, so the view is read anew from the order. The comparison that follows
    // therefore mainly tests that proxyRowOf undoes sourceRowAt; whether the sequence itself is
    // right shows when a test compares the view with a fresh one.
    void layoutChanged() override
    {
        view.clear();
        for (int row = 0; row < order->rowCount(); ++row) {
            view.append(idAt(row));
        }
        compare();
    }
    // Records the range and leaves the view alone, since a repaint neither adds nor moves a row.
    void rowsRepainted(int first, int last) override
    {
        announced << (first == last ? QStringLiteral("repainted %1").arg(first)
                                    : QStringLiteral("repainted %1-%2").arg(first).arg(last));
    }
    void logKeyComparison(int, const QVariant&, const QVariant&) override { }
    void logComparisonResult(int, bool) override { }

    // The view as a fresh order over the same rows shows it.
    QVector<int> freshView(bool sorted, Qt::SortOrder direction, const QVector<bool>& keys)
    {
        FakeRows other;
        other.items = items;
        other.textKeys = textKeys;
        AlarmsProxyRowOrder fresh(other);
        other.order = &fresh;
        fresh.setSortKeys(keys);
        fresh.setSorted(sorted, direction);
        fresh.rebuild();
        QVector<int> ids;
        for (int row = 0; row < fresh.rowCount(); ++row) {
            ids.append(items.at(fresh.sourceRowAt(row)).id);
        }
        return ids;
    }

    // The model's removal of these source rows (ascending): the advance notice, then each range from the highest.
    void remove(const QVector<int>& rows, bool notice = true)
    {
        // Without the notice the order still hears of each range before and after its removal, but
        // does not learn the whole set in advance.
        if (notice) {
            order->rowsAboutToBeRemovedTogether(rows);
        }
        for (int last = rows.size() - 1; last >= 0;) {
            // Joins neighbouring row numbers into one range. For rows 2 5 6, the first turn starts
            // at 6, steps back to 5 and removes 5-6; the second removes 2. Going from the highest
            // range down keeps the lower numbers valid. The rows must be ascending without
            // duplicates, or the ranges come out wrong.
            int first = last;
            while (first > 0 && rows.at(first - 1) == rows.at(first) - 1) {
                --first;
            }
            order->sourceRowsAboutToBeRemoved(rows.at(first), rows.at(last));
            items.remove(rows.at(first), last - first + 1);
            order->sourceRowsRemoved(rows.at(first), rows.at(last));
            last = first - 1;
        }
    }

    // Puts the rows in place before telling the order, which reads their filter state and sort
    // values through the callbacks. The added rows must not be empty, as the last row passed on
    // would then lie before the first.
    void insert(int at, const QVector<Item>& added)
    {
        for (int i = 0; i < added.size(); ++i) {
            items.insert(at + i, added.at(i));
        }
        order->sourceRowsInserted(at, at + added.size() - 1);
    }

private:
    // Reads the identity through the order's source row number and the items as they stand now, so
    // an announcement made with outdated numbering shows a wrong identity. A number outside the
    // items gives -1 instead of reading past the vector.
    int idAt(int row) const
    {
        const int source = order->sourceRowAt(row);
        return source >= 0 && source < items.size() ? items.at(source).id : -1;
    }
    void compare()
    {
        // Sizes first, because the loop below reads both sides by the same row number.
        if (view.size() != order->rowCount()) {
            check(false, QStringLiteral("%1 rows shown, %2 in the order").arg(view.size()).arg(order->rowCount()));
            return;
        }
        for (int row = 0; row < view.size(); ++row) {
            if (idAt(row) != view.at(row)) {
                check(false, QStringLiteral("row %1 shows %2 instead of %3").arg(row).arg(idAt(row)).arg(view.at(row)));
                return;
            }
            // The way back must agree too: a view row's source row has to be found at that same
            // view row. This catches an order whose sequence is right but whose reverse lookup is
            // stale.
            if (order->proxyRowOf(order->sourceRowAt(row)) != row) {
                check(false,
                    QStringLiteral("row %1 found at %2").arg(row).arg(order->proxyRowOf(order->sourceRowAt(row))));
                return;
            }
        }
    }
    // Keeps the first problem, as later ones are often its consequences. A QVERIFY here would
    // merely return from the callback and let the test run on, so the tests look at problem
    // themselves.
    void check(bool ok, const QString& what)
    {
        if (!ok && problem.isEmpty()) {
            problem = what;
        }
    }

    // Carries the announced range and the earlier row count from a begin call to its end call. One
    // set is enough as long as the order finishes one announcement before it begins the next.
    int m_first = 0;
    int m_last = 0;
    int m_rowsBefore = 0;
};

// "5 3 -8": three rows with sort values 5, 3 and 8, the last hidden; identities count from 1.
QVector<FakeRows::Item> itemsOf(const QString& text, int firstId)
{
    QVector<FakeRows::Item> items;
    for (const QString& token : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const int key = token.toInt();
        // The sign marks a hidden row and is dropped from the sort value, so the row sorts by 8,
        // not -8, once it is shown. The identity comes from the number of items read so far.
        items.append({ firstId + items.size(), qAbs(key), !token.startsWith(QLatin1Char('-')) });
    }
    return items;
}

// Skipping empty parts makes an empty text give an empty list rather than one row 0.
QVector<int> numbers(const QString& text)
{
    QVector<int> result;
    for (const QString& token : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        result.append(token.toInt());
    }
    return result;
}

// How the random changes pick their rows.
enum Pattern {
    // Insertions, removals, changes and re-filters mixed, at random rows.
    Random,
    NewestFirst, // new rows sort after every row before them, the oldest leave
    ModelBatches, // each round a batch as the shared model makes one
    FloodBatches, // the same with the newest last, the oldest rows and a few others leaving
};

// Writes identities in the same form as the expected texts of the test tables, so a failed
// comparison prints both sides alike.
QString idsText(const QVector<int>& ids)
{
    QStringList texts;
    for (const int id : ids) {
        texts << QString::number(id);
    }
    return texts.join(QLatin1Char(' '));
}

} // namespace

// QtTest runs each private slot as a test, and a slot with a partner named with _data once for
// every row of that partner's table. The tests share no state: each builds its own source and
// order.
class tst_AlarmsProxyRowOrder : public QObject
{
    Q_OBJECT

private slots:
    void announcements_data();
    void announcements();
    void removalWithoutNotice();
    void randomChangesMatchFreshOrder_data();
    void randomChangesMatchFreshOrder();
    void readingChangesNothing();
    void slotsGrowSeldomAndRecentre_data();
    void slotsGrowSeldomAndRecentre();
    void firstLayoutLeavesRoom();
};

void tst_AlarmsProxyRowOrder::announcements_data()
{
    QTest::addColumn<QString>("rows"); // sort values, "-" hidden
    QTest::addColumn<bool>("sorted");
    QTest::addColumn<QString>("change"); // "remove <rows>", "insert <at> <values>", "change <row>=<value> ...",
                                         // "show <rows>" or "hide <rows>" (then a re-filter)
    QTest::addColumn<QString>("announced");
    QTest::addColumn<QString>("shown"); // identities in view order afterwards

    const QString ten = QStringLiteral("1 2 3 4 5 6 7 8 9 10");
    // Source rows 5 and 6 carry identities 6 and 7, and row 2 carries 3. The announcements run
    // from the bottom of the view up, so the numbers of the rows still to leave are not shifted by
    // those already gone.
    QTest::newRow("removal, ranges from the highest") << ten << false << "remove 2 5 6"
                                                      << "removed 5-6; removed 2"
                                                      << "1 2 4 5 8 9 10";
    QTest::newRow("removal of hidden rows is silent") << "1 -2 3 -4" << false << "remove 1 3"
                                                      << ""
                                                      << "1 3";
    // The values sort as 10 15 20 30 35 36 40. The lower group is announced first, at the place
    // before 40 (row 3), then 15 at row 1. Had 15 gone in first, the other range would read 4-5.
    QTest::newRow("insertion between sorted rows") << "10 20 30 40" << true << "insert 4 15 35 36"
                                                   << "inserted 3-4; inserted 1"
                                                   << "1 5 2 3 6 7 4";
    QTest::newRow("insertion of hidden rows is silent") << "10 20" << true << "insert 0 -5 -30"
                                                        << ""
                                                        << "1 2";
    // The value 10 becomes 35, so the first row moves between 30 and 40. The repaint comes after
    // the move and names the new place, row 2.
    QTest::newRow("change that moves a row") << "10 20 30 40" << true << "change 0=35"
                                             << "moved; repainted 2"
                                             << "2 3 1 4";
    // 25 and 26 still lie between 10 and 40 in the same sequence, so no move is announced, and the
    // two neighbouring repaints are joined into one range.
    QTest::newRow("change in place") << "10 20 30 40" << true << "change 1=25 2=26"
                                     << "repainted 1-2"
                                     << "1 2 3 4";
    // The view starts as identities 1 and 3. Row 0 leaves, then identity 2 comes in before 3,
    // again at row 0: removals are announced ahead of insertions.
    QTest::newRow("change that hides and shows") << "10 -20 30" << true << "change 0=-10 1=20"
                                                 << "removed 0; inserted 0"
                                                 << "2 3";
    // The view starts as identities 1 3 5 6. Hiding takes rows 2-3 and then 0, leaving identity 3.
    // Identity 4 then enters behind it at row 1, and identity 2 before it at row 0.
    QTest::newRow("re-filter: rows that leave, then rows that come")
        << "1 -2 3 -4 5 6" << false << "hide 0 4 5 show 1 3"
        << "removed 2-3; removed 0; inserted 1; inserted 0"
        << "2 3 4";
    const QString forty = QStringLiteral("1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 "
                                         "29 30 31 32 33 34 35 36 37 38 39 40");
    // Takes 21 of 40 rows, more than half, in three ranges. The announcements must have the same
    // form as for a small removal.
    QTest::newRow("large removal in one pass")
        << forty << false << "remove 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 30 31 35"
        << "removed 35; removed 30-31; removed 0-17"
        << "19 20 21 22 23 24 25 26 27 28 29 30 33 34 35 37 38 39 40";
    // Nineteen rows join three. Each group is numbered as if the groups above it were not there
    // yet: 40 at row 3, 25 at row 2, the eight values 11 to 18 from row 1, the nine values 1 to 9
    // from row 0.
    QTest::newRow("large insertion in one pass")
        << "10 20 30" << true << "insert 3 1 2 3 4 5 6 7 8 9 11 12 13 14 15 16 17 18 25 40"
        << "inserted 3; inserted 2; inserted 1-8; inserted 0-8"
        << "4 5 6 7 8 9 10 11 12 1 13 14 15 16 17 18 19 20 2 21 3 22";
}

void tst_AlarmsProxyRowOrder::announcements()
{
    QFETCH(QString, rows);
    QFETCH(bool, sorted);
    QFETCH(QString, change);
    QFETCH(QString, announced);
    QFETCH(QString, shown);

    FakeRows source;
    source.items = itemsOf(rows, 1);
    AlarmsProxyRowOrder order(source);
    source.order = &order;
    order.setSortKeys({ true });
    order.setSorted(sorted, Qt::AscendingOrder);
    order.rebuild();
    // The first layout is not among the expected announcements, so the starting view has to be
    // copied from the order by hand. The announcements are then applied on top of it.
    for (int row = 0; row < order.rowCount(); ++row) {
        source.view.append(source.items.at(order.sourceRowAt(row)).id);
    }

    QStringList words = change.split(QLatin1Char(' '));
    const QString verb = words.takeFirst();
    if (verb == QLatin1String("remove")) {
        source.remove(numbers(words.join(' ')));
    } else if (verb == QLatin1String("insert")) {
        const int at = words.takeFirst().toInt();
        // New identities go on after the existing ones, so the expected text can name an added
        // row: with four rows present, the first added one is 5.
        source.insert(at, itemsOf(words.join(' '), source.items.size() + 1));
    } else if (verb == QLatin1String("change")) {
        order.batchRepaintsBegin();
        for (const QString& word : qAsConst(words)) {
            const int row = word.section('=', 0, 0).toInt();
            const int value = word.section('=', 1).toInt();
            source.items[row].key = qAbs(value);
            source.items[row].shown = value >= 0;
            // The item is altered first and the order told afterwards, one call per row. The order
            // has to gather these until batchCompleted, which lets rows 1 and 2 come out as a
            // single repaint.
            order.sourceRowsChanged(row, row);
        }
        QVERIFY(source.announced.isEmpty()); // nothing before the batch ends
        order.batchCompleted();
    } else {
        // The verb sets the state for the rows after it, and a later "show" or "hide" among the
        // words switches it. So "hide 0 4 5 show 1 3" makes both changes before the one re-filter.
        bool show = verb == QLatin1String("show");
        for (const QString& word : qAsConst(words)) {
            if (word == QLatin1String("show") || word == QLatin1String("hide")) {
                show = word == QLatin1String("show");
            } else {
                source.items[word.toInt()].shown = show;
            }
        }
        order.refilter();
    }

    QVERIFY2(source.problem.isEmpty(), qPrintable(source.problem));
    QCOMPARE(source.announced.join(QStringLiteral("; ")), announced);
    QCOMPARE(idsText(source.view), shown);
    QCOMPARE(source.view, source.freshView(sorted, Qt::AscendingOrder, { true }));
    QVERIFY(order.isConsistent());
}

// A view made while the model announced a removal never got its notice: the rows leave once the model removed them.
void tst_AlarmsProxyRowOrder::removalWithoutNotice()
{
    FakeRows source;
    source.items = itemsOf(QStringLiteral("1 2 3 4 5 6 7 8 9 10"), 1);
    AlarmsProxyRowOrder order(source);
    source.order = &order;
    order.rebuild();
    for (int row = 0; row < order.rowCount(); ++row) {
        source.view.append(source.items.at(order.sourceRowAt(row)).id);
    }

    // The rows leave the items before the order hears anything: neither the advance notice nor
    // sourceRowsAboutToBeRemoved is sent. The second range is numbered after the first removal, so
    // 1-2 are identities 2 and 3.
    source.items.remove(4);
    order.sourceRowsRemoved(4, 4);
    source.items.remove(1, 2);
    order.sourceRowsRemoved(1, 2);

    QVERIFY2(source.problem.isEmpty(), qPrintable(source.problem));
    QCOMPARE(source.announced.join(QStringLiteral("; ")), QStringLiteral("removed 4; removed 1-2"));
    QCOMPARE(idsText(source.view), QStringLiteral("1 4 6 7 8 9 10"));
    QCOMPARE(order.rowCount(), 7);
    QVERIFY(order.isConsistent());
}

void tst_AlarmsProxyRowOrder::randomChangesMatchFreshOrder_data()
{
    QTest::addColumn<bool>("sorted");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("maxChange"); // rows per change
    QTest::addColumn<int>("pattern"); // a Pattern
    QTest::addColumn<int>("rounds");
    QTest::addColumn<bool>("textKeys"); // sort values that own memory, moved with their rows
    QTest::newRow("unsorted, small") << false << int(Qt::AscendingOrder) << 4 << int(Random) << 300 << false;
    QTest::newRow("sorted, small") << true << int(Qt::AscendingOrder) << 4 << int(Random) << 300 << false;
    QTest::newRow("sorted, large") << true << int(Qt::AscendingOrder) << 60 << int(Random) << 300 << false;
    QTest::newRow("descending, large") << true << int(Qt::DescendingOrder) << 60 << int(Random) << 300 << false;
    QTest::newRow("descending, large, text keys")
        << true << int(Qt::DescendingOrder) << 60 << int(Random) << 300 << true;
    // Batches of thousands of rows into the middle: the order grows past its room and is laid out again.
    QTest::newRow("sorted, huge") << true << int(Qt::AscendingOrder) << 3000 << int(Random) << 12 << false;
    // A flood under a view of the newest first: new rows go to the top, the oldest leave at the bottom.
    QTest::newRow("newest first, small") << true << int(Qt::DescendingOrder) << 4 << int(NewestFirst) << 300 << false;
    QTest::newRow("newest first, large") << true << int(Qt::DescendingOrder) << 400 << int(NewestFirst) << 60 << false;
    QTest::newRow("oldest first, large") << true << int(Qt::AscendingOrder) << 400 << int(NewestFirst) << 60 << false;
    // The model's batches: removals with their advance notice, rows appended, repaints until the batch ends.
    QTest::newRow("model batches, unsorted")
        << false << int(Qt::AscendingOrder) << 40 << int(ModelBatches) << 150 << false;
    QTest::newRow("model batches, sorted")
        << true << int(Qt::AscendingOrder) << 40 << int(ModelBatches) << 150 << false;
    QTest::newRow("model batches, huge") << true << int(Qt::DescendingOrder) << 1500 << int(ModelBatches) << 12
                                         << false;
    QTest::newRow("model batches, text keys")
        << true << int(Qt::AscendingOrder) << 40 << int(ModelBatches) << 150 << true;
    // A flood under a view of the newest first: each batch takes the oldest rows and a few others, appends new ones
    // and changes some, so that every row above the lowest removed one is renumbered.
    QTest::newRow("flood batches, newest first")
        << true << int(Qt::DescendingOrder) << 60 << int(FloodBatches) << 150 << false;
    QTest::newRow("flood batches, newest first, text keys")
        << true << int(Qt::DescendingOrder) << 60 << int(FloodBatches) << 150 << true;
    QTest::newRow("flood batches, oldest first, huge")
        << true << int(Qt::AscendingOrder) << 1500 << int(FloodBatches) << 12 << true;
    QTest::newRow("flood batches, unsorted")
        << false << int(Qt::AscendingOrder) << 60 << int(FloodBatches) << 150 << false;
}

// Random insertions, removals (with and without notice), changes and re-filters: after each, the view built from
// the announcements is the one a fresh order shows over the same rows.
void tst_AlarmsProxyRowOrder::randomChangesMatchFreshOrder()
{
    QFETCH(bool, sorted);
    QFETCH(int, direction);
    QFETCH(int, maxChange);
    QFETCH(int, pattern);
    QFETCH(int, rounds);
    QFETCH(bool, textKeys);
    const Qt::SortOrder sortOrder = static_cast<Qt::SortOrder>(direction);
    // A fixed seed repeats the same sequence in every run, so the round named in a failure message
    // can be reached again.
    QRandomGenerator random(4711);
    FakeRows source;
    source.textKeys = textKeys;
    AlarmsProxyRowOrder order(source);
    source.order = &order;
    // Two sort keys, so the parity of the identity takes part. With first values from 0 to 19
    // equal ones are common, and the order must settle them the same way after many small changes
    // as in one fresh layout.
    const QVector<bool> keys { true, false };
    order.setSortKeys(keys);
    order.setSorted(sorted, sortOrder);
    order.rebuild();
    int nextId = 1;
    auto item = [&random, &nextId, pattern] {
        // For the two patterns that imitate a flood, the key equals the identity, so a new row
        // sorts after all rows made before it. It is read before the identity is counted up.
        const int key = pattern == NewestFirst || pattern == FloodBatches ? nextId : int(random.bounded(20));
        return FakeRows::Item { nextId++, key, random.bounded(4) != 0 };
    };
    auto randomRows = [&random](int size, int count) {
        QVector<int> rows;
        for (int row = 0; row < size; ++row) {
            // Takes each row with a chance of count in size, so count is the expected number and
            // not a fixed one; the result may be empty. Going through the rows in turn yields them
            // ascending and without duplicates, as FakeRows::remove needs.
            if (int(random.bounded(size)) < count) {
                rows.append(row);
            }
        }
        return rows;
    };
    for (int round = 0; round < rounds; ++round) {
        const int size = source.items.size();
        const int count = int(random.bounded(1, maxChange + 1));
        QString step;
        if (pattern == ModelBatches || pattern == FloodBatches) {
            // As AlarmsModel turns a batch into rows: removals, then new rows at the end, then the repaints.
            QVector<int> gone = size < 10 ? QVector<int>() : randomRows(size, count / 2);
            if (pattern == FloodBatches && size >= 10) {
                for (int row = 0; row < qMin(count / 2, size); ++row) {
                    gone.append(row); // the oldest
                }
                // The random picks may include some of the oldest rows just appended.
                // FakeRows::remove needs ascending, distinct rows: a duplicate would end its range
                // early and remove a second row at the same number.
                std::sort(gone.begin(), gone.end());
                gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
            }
            source.remove(gone);
            QVector<FakeRows::Item> added;
            for (int i = 0; i < count; ++i) {
                added.append(item());
            }
            source.insert(source.items.size(), added);
            order.batchRepaintsBegin();
            const int changes = int(random.bounded(count + 1));
            for (int i = 0; i < changes; ++i) {
                // The same row may be drawn more than once in a batch, so the order also has to
                // cope with repeated change calls for one row.
                const int row = int(random.bounded(source.items.size()));
                // The new value lies below 20 even in a flood, where keys otherwise follow the
                // identities. A changed row thus usually jumps from its place to the far end,
                // among the oldest.
                source.items[row].key = int(random.bounded(20));
                source.items[row].shown = random.bounded(4) != 0;
                order.sourceRowsChanged(row, row);
            }
            order.batchCompleted();
            step = QStringLiteral("batch: %1 removed, %2 added, %3 changed").arg(gone.size()).arg(count).arg(changes);
        } else {
            // With fewer than ten rows the step is always an insertion, which gets an empty source
            // started and keeps the draws below from a range of size 0.
            const int kind = size < 10 ? 0 : int(random.bounded(4));
            // NewestFirst turns changes and re-filters into insertions, so about three steps in
            // four insert and one removes.
            switch (pattern == NewestFirst && kind > 1 ? 0 : kind) {
            case 0: {
                const int at = pattern == NewestFirst ? size : int(random.bounded(size + 1));
                QVector<FakeRows::Item> added;
                for (int i = 0; i < count; ++i) {
                    added.append(item());
                }
                step = QStringLiteral("insert %1 at %2").arg(count).arg(at);
                source.insert(at, added);
                break;
            }
            case 1: {
                QVector<int> rows;
                if (pattern == NewestFirst) {
                    for (int row = 0; row < qMin(count, size); ++row) {
                        rows.append(row); // the oldest
                    }
                } else {
                    rows = randomRows(size, count);
                }
                // About one removal in five omits the advance notice, mixing both ways of removing
                // rows into the same order's history.
                const bool notice = random.bounded(5) != 0;
                step = QStringLiteral("remove %1%2")
                           .arg(idsText(rows), notice ? QString() : QStringLiteral(" unnoticed"));
                source.remove(rows, notice);
                break;
            }
            case 2: {
                order.batchRepaintsBegin();
                for (int i = 0; i < count; ++i) {
                    const int row = int(random.bounded(size));
                    source.items[row].key = int(random.bounded(20));
                    source.items[row].shown = random.bounded(4) != 0;
                    order.sourceRowsChanged(row, row);
                }
                order.batchCompleted();
                step = QStringLiteral("change %1").arg(count);
                break;
            }
            default:
                for (int i = 0; i < count; ++i) {
                    // Alters filter states without telling the order which rows; refilter has to
                    // find the differences by asking for every row again.
                    source.items[int(random.bounded(size))].shown = random.bounded(2) != 0;
                }
                order.refilter();
                step = QStringLiteral("re-filter");
                break;
            }
        }
        const QString context = QStringLiteral("round %1: %2").arg(round).arg(step);
        QVERIFY2(source.problem.isEmpty(), qPrintable(context + ": " + source.problem));
        const QVector<int> fresh = source.freshView(sorted, sortOrder, keys);
        // Prints both sequences on a failure, the built view first and the fresh one below it.
        QVERIFY2(source.view == fresh, qPrintable(context + "\n" + idsText(source.view) + "\n" + idsText(fresh)));
        QVERIFY2(order.isConsistent(), qPrintable(context));
    }
}

// The consistency check and the view's questions only read: an order asked after every step of the model (while its
// removals wait to be renumbered) announces the same as one left alone, and ends with the same rows.
void tst_AlarmsProxyRowOrder::readingChangesNothing()
{
    QRandomGenerator random(815);
    FakeRows asked;
    FakeRows alone;
    AlarmsProxyRowOrder askedOrder(asked);
    AlarmsProxyRowOrder aloneOrder(alone);
    asked.order = &askedOrder;
    alone.order = &aloneOrder;
    QString answers;
    // Both orders get the same setup over empty sources, so the empty views they start with are
    // already right and need no copying.
    for (AlarmsProxyRowOrder* order : { &askedOrder, &aloneOrder }) {
        order->setSortKeys({ true });
        order->setSorted(true, Qt::DescendingOrder);
        order->rebuild();
    }
    int nextId = 1;
    for (int round = 0; round < 40; ++round) {
        QVector<FakeRows::Item> added;
        for (int i = 0; i < 30; ++i) {
            added.append({ nextId++, int(random.bounded(50)), random.bounded(4) != 0 });
        }
        QVector<int> gone;
        for (int row = 0; row < asked.items.size(); ++row) {
            if (random.bounded(8) == 0) {
                gone.append(row);
            }
        }
        for (FakeRows* source : { &asked, &alone }) {
            // Spells out the steps of FakeRows::remove, because the questions have to be asked
            // between the ranges. Both sources get the same rows from one generator, so a
            // difference in the end can only come from the asking.
            source->order->rowsAboutToBeRemovedTogether(gone);
            for (int last = gone.size() - 1; last >= 0;) {
                int first = last;
                while (first > 0 && gone.at(first - 1) == gone.at(first) - 1) {
                    --first;
                }
                source->order->sourceRowsAboutToBeRemoved(gone.at(first), gone.at(last));
                source->items.remove(gone.at(first), last - first + 1);
                source->order->sourceRowsRemoved(gone.at(first), gone.at(last));
                if (source == &asked) {
                    // Between the model's ranges: every question a view or a check may ask.
                    QVERIFY(askedOrder.isConsistent());
                    QStringList rows;
                    for (int row = 0; row < askedOrder.rowCount(); ++row) {
                        const int sourceRow = askedOrder.sourceRowAt(row);
                        // proxyRowOf is asked just for rows that lead to a source row; -2 stands
                        // in the list otherwise.
                        rows << QString::number(sourceRow >= 0 ? askedOrder.proxyRowOf(sourceRow) : -2);
                    }
                    // The count of source rows must follow each removed range at once, even though
                    // renumbering may still be waiting.
                    QCOMPARE(askedOrder.sourceRows(), asked.items.size());
                    for (int row = 0; row < askedOrder.sourceRows(); ++row) {
                        askedOrder.tag(row);
                    }
                    answers = rows.join(QLatin1Char(' '));
                }
                last = first - 1;
            }
            source->insert(source->items.size(), added);
        }
        QVERIFY2(asked.problem.isEmpty(), qPrintable(asked.problem));
        QVERIFY2(alone.problem.isEmpty(), qPrintable(alone.problem));
    }
    // Comparing the announcements as well as the views finds a question that made the order do its
    // waiting work early, even where both end with the same rows.
    QCOMPARE(asked.announced, alone.announced);
    QCOMPARE(asked.view, alone.view);
    QCOMPARE(asked.view, asked.freshView(true, Qt::DescendingOrder, { true }));
}

void tst_AlarmsProxyRowOrder::slotsGrowSeldomAndRecentre_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<QString>("where"); // where the new rows sort: "front", "back" or "both" (alternately)
    QTest::addColumn<int>("batch");
    QTest::newRow("newest first: every batch at the front") << int(Qt::DescendingOrder) << "front" << 97;
    QTest::newRow("oldest first: every batch at the back") << int(Qt::AscendingOrder) << "back" << 97;
    QTest::newRow("both ends in turn") << int(Qt::AscendingOrder) << "both" << 61;
}

// Batches from an empty view to thousands of rows, some of the oldest leaving: the view stays the fresh order, the
// slot array grows only geometrically, and an end that runs out while the other has room is re-centred in place.
void tst_AlarmsProxyRowOrder::slotsGrowSeldomAndRecentre()
{
    QFETCH(int, direction);
    QFETCH(QString, where);
    QFETCH(int, batch);
    const Qt::SortOrder sortOrder = static_cast<Qt::SortOrder>(direction);
    FakeRows source;
    AlarmsProxyRowOrder order(source);
    source.order = &order;
    order.setSortKeys({ true });
    order.setSorted(true, sortOrder);
    order.rebuild();
    int nextId = 1;
    int low = 0;
    int high = 0;
    int growths = 0;
    int recentred = 0;
    for (int round = 0; round < 300; ++round) {
        if (round % 10 == 9) {
            // Every tenth round takes the ten oldest rows, 300 in all. This comes before the slot
            // counts are read below, so those counts reflect the insertion alone.
            source.remove(numbers(QStringLiteral("0 1 2 3 4 5 6 7 8 9")));
        }
        const bool front = where == QLatin1String("front") || (where == QLatin1String("both") && round % 2 == 0);
        QVector<FakeRows::Item> added;
        for (int i = 0; i < batch; ++i) {
            // A lower key sorts first when ascending, last when descending.
            const bool lowKey = front == (sortOrder == Qt::AscendingOrder);
            // Keys run down from -1 and up from 1, so no two are equal and each new row lands
            // beyond all earlier ones at its end. For the front of a descending view, for example,
            // that is the next higher key.
            added.append({ nextId++, lowKey ? --low : ++high, true });
        }
        const bool atFront = front && order.rowCount() > 0; // an empty order takes rows at its back
        const int length = order.slotCount();
        const int before = order.freeSlotsBefore();
        const int after = order.freeSlotsAfter();
        source.insert(source.items.size(), added);
        const QString context = QStringLiteral("round %1").arg(round);
        QVERIFY2(source.problem.isEmpty(), qPrintable(context + ": " + source.problem));
        if (order.slotCount() != length) {
            // A growth must add at least a third: 300 slots have to become 400 or more. Growing by
            // just the missing rows would copy the array again and again as the view fills.
            QVERIFY2(order.slotCount() >= length + length / 3, qPrintable(context));
            ++growths;
        } else if (order.freeSlotsBefore() != before - (atFront ? batch : 0)
            || order.freeSlotsAfter() != after - (atFront ? 0 : batch)) {
            // With an unchanged length, an insertion at an end should use exactly as many free
            // slots there as it has rows. Any other count means the rows were moved, which is
            // allowed only if that end had too little room: 50 free slots for a batch of 97, for
            // instance.
            QVERIFY2(atFront ? before < batch : after < batch, qPrintable(context + ": moved with room to spare"));
            ++recentred;
        }
        QVERIFY2(order.isConsistent(), qPrintable(context));
    }
    QCOMPARE(source.view, source.freshView(true, sortOrder, { true }));
    // All rows are shown, so the count is what was added less the 30 removals of ten: 28800 for
    // batches of 97, 18000 for batches of 61.
    QCOMPARE(order.rowCount(), 300 * batch - 300);
    QVERIFY2(growths <= 10, qPrintable(QString::number(growths)));
    // Batches at one end must use up its room while the other end still has some, so a re-centring
    // has to occur. When the ends alternate they fill alike, and none is required.
    if (where != QLatin1String("both")) {
        QVERIFY(recentred > 0);
    }
}

// A view laid out while none of the rows passed its filter, then shown them all in one re-filter: the flood's next
// batch finds room at the end it lands on and moves no row.
void tst_AlarmsProxyRowOrder::firstLayoutLeavesRoom()
{
    FakeRows source;
    AlarmsProxyRowOrder order(source);
    source.order = &order;
    for (int id = 1; id <= 5000; ++id) {
        source.items.append({ id, id, false });
    }
    order.setSortKeys({ true });
    order.setSorted(true, Qt::DescendingOrder);
    order.rebuild();
    // All 5000 rows are in the source but none is shown, so the order lays itself out with no
    // visible row to measure its room by.
    QCOMPARE(order.rowCount(), 0);
    for (FakeRows::Item& item : source.items) {
        item.shown = true;
    }
    order.refilter();
    QCOMPARE(order.rowCount(), 5000);
    // The room has to come from the re-filter or from a layout that counted the hidden rows too.
    // The test asks for a fifth of the shown rows at either end.
    QVERIFY(order.freeSlotsBefore() >= 1000);
    QVERIFY(order.freeSlotsAfter() >= 1000);
    const int length = order.slotCount();
    const int before = order.freeSlotsBefore();
    QVector<FakeRows::Item> added;
    for (int id = 5001; id <= 5500; ++id) {
        added.append({ id, id, true });
    }
    source.insert(source.items.size(), added);
    QVERIFY2(source.problem.isEmpty(), qPrintable(source.problem));
    QCOMPARE(order.slotCount(), length);
    // The 500 new keys are the highest, and descending order puts them on top. Exactly 500 slots
    // used there, with the length unchanged, shows that the 5000 rows stayed where they were.
    QCOMPARE(order.freeSlotsBefore(), before - 500);
    QCOMPARE(source.view, source.freshView(true, Qt::DescendingOrder, { true }));
}

// Runs the tests with a QCoreApplication, so no display is needed. The include after it supplies
// the meta-object code for the Q_OBJECT class, which is declared in a source file and not in a
// header.
QTEST_GUILESS_MAIN(tst_AlarmsProxyRowOrder)
#include "tst_AlarmsProxyRowOrder.moc"
