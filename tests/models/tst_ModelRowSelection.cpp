/*
 * Checks how a selection built from a list of model indexes decides which rows of a tree are
 * admitted at each depth. The tree is refilled before every test, a selection is initialised from
 * indexes in it, and a recursive walk asks the selection row by row which selection applies one
 * level down. A null answer excludes a row with its whole subtree; any other answer is the
 * selection to use for that row's children. A default selection answers with itself and so admits
 * everything, while one initialised from an empty list admits nothing.
 */
#include "ModelRowSelection.h"

#include <QAbstractItemModelTester>
#include <QStandardItemModel>
#include <QtTest>

namespace {

// Six top-level rows (groups); every row has three children, each of those two grandchildren.
void fillTree(QStandardItemModel& model)
{
    for (int row = 0; row < 6; ++row) {
        auto* group = new QStandardItem(QStringLiteral("g%1").arg(row));
        // The subtree is completed before the group joins the model, so the model announces one
        // insertion per top-level row. The texts spell the path: child 1 of row 2 is "g2.1".
        for (int child = 0; child < 3; ++child) {
            auto* item = new QStandardItem(QStringLiteral("g%1.%2").arg(row).arg(child));
            for (int grandchild = 0; grandchild < 2; ++grandchild) {
                item->appendRow(new QStandardItem(QStringLiteral("g%1.%2.%3").arg(row).arg(child).arg(grandchild)));
            }
            group->appendRow(item);
        }
        model.appendRow(group);
    }
}

// Every leaf or subtree the selection admits, walked as the proxy's collection walks: "g2.0 g2.1.1".
QString walk(
    const QStandardItemModel& model, const ModelRowSelection& selection, const QModelIndex& parent = QModelIndex())
{
    QStringList taken;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const ModelRowSelection* below = selection.getChildRowSelection(row);
        if (!below) {
            continue;
        }
        const QModelIndex index = model.index(row, 0, parent);
        if (model.hasChildren(index)) {
            const QString inner = walk(model, *below, index);
            // A group can be admitted although nothing below it is; adding its empty text would
            // leave a stray space in the joined result.
            if (!inner.isEmpty()) {
                taken << inner;
            }
        } else {
            taken << index.data().toString();
        }
    }
    return taken.join(QLatin1Char(' '));
}

QModelIndex at(const QStandardItemModel& model, const QList<int>& path)
{
    QModelIndex index;
    // Starts at the invisible root, so { 2, 1 } is row 1 below top-level row 2. A row that does
    // not exist gives an invalid index, and the next step would then start from the top level
    // again.
    for (const int row : path) {
        index = model.index(row, 0, index);
    }
    return index;
}

} // namespace

class tst_ModelRowSelection : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void selections_data();
    void selections();
    void defaultSelectsEveryRowAtEveryLevel();
    void emptyListSelectsNothing();
    void groupAloneSelectsItsWholeSubtree();
    void copiesAndMovesKeepTheTree();

private:
    QStandardItemModel m_model;
    // Declared after the model it watches, so it is constructed later and destroyed earlier.
    QAbstractItemModelTester m_tester { &m_model };
};

void tst_ModelRowSelection::init()
{
    m_model.clear();
    fillTree(m_model);
}

void tst_ModelRowSelection::selections_data()
{
    QTest::addColumn<QList<QList<int>>>("indices");
    QTest::addColumn<QString>("collected");

    using Paths = QList<QList<int>>;
    QTest::newRow("group and one child: only that child below the group")
        << Paths { { 2 }, { 2, 0 } } << "g2.0.0 g2.0.1";
    QTest::newRow("child listed before its group: the same") << Paths { { 2, 0 }, { 2 } } << "g2.0.0 g2.0.1";
    QTest::newRow("two top-level rows, nothing between them") << Paths { { 0 },
        { 5 } } << "g0.0.0 g0.0.1 g0.1.0 g0.1.1 g0.2.0 g0.2.1 g5.0.0 g5.0.1 g5.1.0 g5.1.1 g5.2.0 g5.2.1";
    QTest::newRow("a grandchild alone creates the path to it") << Paths { { 3, 1, 1 } } << "g3.1.1";
    QTest::newRow("an index listed twice counts once") << Paths { { 1, 2, 0 }, { 1, 2, 0 } } << "g1.2.0";
    // The result follows the model's row order, not the list's: g0.1.0 comes first although it is
    // listed second, and g4.2 brings both its leaves.
    QTest::newRow("rows of several levels and groups")
        << Paths { { 4, 2 }, { 0, 1, 0 }, { 4, 0, 1 } } << "g0.1.0 g4.0.1 g4.2.0 g4.2.1";
}

void tst_ModelRowSelection::selections()
{
    QFETCH(QList<QList<int>>, indices);
    QFETCH(QString, collected);

    QList<QModelIndex> list;
    for (const QList<int>& path : indices) {
        list << at(m_model, path);
    }
    ModelRowSelection selection;
    selection.init(list);
    QCOMPARE(walk(m_model, selection), collected);
}

void tst_ModelRowSelection::defaultSelectsEveryRowAtEveryLevel()
{
    const ModelRowSelection selection;
    QCOMPARE(selection.getChildRowSelection(0), &selection);
    // Row 417 is not in the model: a default selection answers for any row number without looking
    // at one.
    QCOMPARE(selection.getChildRowSelection(417), &selection);
    QCOMPARE(walk(m_model, selection).split(QLatin1Char(' ')).size(), 6 * 3 * 2);
}

void tst_ModelRowSelection::emptyListSelectsNothing()
{
    ModelRowSelection selection;
    selection.init({});
    for (int row = -1; row < 8; ++row) {
        QVERIFY2(!selection.getChildRowSelection(row), qPrintable(QString::number(row)));
    }
    QCOMPARE(walk(m_model, selection), QString());

    // Clearing leads back to the default state, which is the opposite of an empty list: everything
    // is admitted again.
    selection.clear();
    QCOMPARE(selection.getChildRowSelection(3), &selection);
}

void tst_ModelRowSelection::groupAloneSelectsItsWholeSubtree()
{
    ModelRowSelection selection;
    selection.init({ at(m_model, { 2 }) });
    const ModelRowSelection* below = selection.getChildRowSelection(2);
    QVERIFY(below);
    QVERIFY(!selection.getChildRowSelection(1));
    for (int child = 0; child < 3; ++child) {
        // Below a group listed alone the selection answers with itself, as a default one does, so
        // the admission reaches any depth.
        QCOMPARE(below->getChildRowSelection(child), below);
    }
}

void tst_ModelRowSelection::copiesAndMovesKeepTheTree()
{
    ModelRowSelection selection;
    selection.init({ at(m_model, { 2, 0 }) });

    const ModelRowSelection copy(selection);
    QCOMPARE(walk(m_model, copy), QStringLiteral("g2.0.0 g2.0.1"));

    // The copy was taken first, because the move empties its source.
    ModelRowSelection moved(std::move(selection));
    QCOMPARE(walk(m_model, moved), QStringLiteral("g2.0.0 g2.0.1"));
    QCOMPARE(selection.getChildRowSelection(4), &selection); // moved-from: empty, everything selected

    ModelRowSelection assigned;
    assigned = std::move(moved);
    QCOMPARE(walk(m_model, assigned), QStringLiteral("g2.0.0 g2.0.1"));
    QCOMPARE(moved.getChildRowSelection(0), &moved);
}

QTEST_MAIN(tst_ModelRowSelection)
#include "tst_ModelRowSelection.moc"
