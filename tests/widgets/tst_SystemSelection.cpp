/*
 * Tests a checkable grid of system names with a wildcard filter, and the popup that shows it. The
 * model tests put SystemSelectionModel on a private list and watch its signals, while
 * QAbstractItemModelTester checks the general model rules alongside. popupFollowsArchive() runs
 * the longer path instead: a schema value in the simulated runtime reaches SysOracleArchive and
 * from there the popup's grid and labels. That path needs the project installed by initTestCase(),
 * and a Manager::dispatch(0) between setting a value and reading the result.
 */
#include "ModelText.h"
#include "SysConnectMonitor.h"
#include "SysOracleArchive.h"
#include "SystemSelectionModel.h"
#include "SystemSelectionTable.h"
#include "TestLog.h"

#include <Manager.h>
#include <SimProjectBuilder.h>
#include <SimRuntime.h>

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {

// A model over a list of its own instead of the process-wide archive map, so that systems can also leave.
class ListSelectionModel : public SystemSelectionModel
{
public:
    explicit ListSelectionModel(int columns, const QStringList& systems = {})
        : SystemSelectionModel(nullptr, columns)
    {
        // Done in the body because a virtual call made during the base constructor could not reach
        // currentSystems() of this class, and m_systems would not exist yet.
        setSystems(systems);
    }

    // Replaces the names and makes the model take them over at once. A failing QVERIFY leaves just
    // this function, so the calling test still runs on.
    void setSystems(const QStringList& systems)
    {
        // The list must be stored first: the slot is called directly within the same thread,
        // before invokeMethod() returns, and has to find the new names.
        m_systems = systems;
        // The slot is looked up by its name at run time, so renaming it breaks this check and not
        // the build.
        QVERIFY(QMetaObject::invokeMethod(this, "systemListChanged"));
    }

protected:
    QStringList currentSystems() const override { return m_systems; }

private:
    QStringList m_systems;
};

// Names of the cells with the given role set (background or a checked state).
QStringList cellsWith(const QAbstractItemModel& model, int role)
{
    // Cells are visited row by row, so the names come out in grid order, whatever order they were
    // selected in.
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int column = 0; column < model.columnCount(); ++column) {
            const QModelIndex index = model.index(row, column);
            const QVariant value = index.data(role);
            // Check states need a value test of their own, because an unchecked cell also has a
            // valid value. A cell without a check state gives 0 from toInt(), which is
            // Qt::Unchecked, and is left out.
            if (role == Qt::CheckStateRole ? value.toInt() == Qt::Checked : value.isValid())
                names << index.data().toString();
        }
    }
    return names;
}

// Finds the cell that shows the name, comparing case-sensitively, or returns an invalid index.
QModelIndex cellOf(const QAbstractItemModel& model, const QString& name)
{
    // match() searches just the column of its start index. With FilterSystems in four columns it
    // finds SYS1 and sysA, which stand in column 0.
    const QModelIndexList found = model.match(model.index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly);
    if (!found.isEmpty())
        return found.first();
    // The other columns need a search of their own: in the same grid mysys stands at row 0, column
    // 2.
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int column = 0; column < model.columnCount(); ++column) {
            if (model.index(row, column).data().toString() == name)
                return model.index(row, column);
        }
    }
    return QModelIndex();
}

// Five names for the filter tests: SYS1 is the beginning of SYS10, mysys has the common part at
// its end, and other lacks it. In four columns they take two rows and leave three cells without a
// system.
const QStringList FilterSystems { "SYS1", "SYS10", "mysys", "other", "sysA" };

} // namespace

// Qt Test runs the private slots in the order of their declaration and calls a test once for each
// row of the _data slot with the same name.
class tst_SystemSelection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void gridShape_data();
    void gridShape();
    void wildcardFilter_data();
    void wildcardFilter();
    void selectMatching();
    void checkCells();
    void explicitSelection_data();
    void explicitSelection();
    void initialSelectionOnce_data();
    void initialSelectionOnce();
    void systemsLeavingTheMap();

    void popupFollowsArchive();

private:
    // Its address goes to the archive, the popup and the monitor, so it is a member that lasts
    // through cleanupTestCase().
    TestLog m_log;
};

void tst_SystemSelection::initTestCase()
{
    // The runtime is one shared instance, so the project is installed into a cleared one.
    SimRuntime::instance().reset();
    QString error;
    // Two systems are added to the project but the schema value names four. The archive's list is
    // expected to have all four, so it has to come from the schema entries. They are unsorted on
    // purpose of the order check in popupFollowsArchive().
    QVERIFY2(SimProjectBuilder()
                 .addSystem(1, QStringLiteral("SYS1"), true)
                 .addSystem(2, QStringLiteral("sysA"))
                 .addType(QStringLiteral("_RDBArchive"), { { QStringLiteral("schema"), DYNTEXT_VAR } })
                 .addDp(QStringLiteral("_RDBArchive"), QStringLiteral("_RDBArchive"))
                 .setValue(QStringLiteral("_RDBArchive.schema"),
                     QStringList { "1:SYS1:A", "2:sysA:A", "3:mysys:B", "4:SYS10:B" })
                 .install(&error),
        qPrintable(error));
}

void tst_SystemSelection::cleanupTestCase()
{
    SimRuntime::instance().reset();
    // The monitor is a single shared instance without an owner here. It is deleted while m_log,
    // which is passed to it, still exists.
    delete SysConnectMonitor::getInstance(&m_log);
}

// The row count is the number of systems divided by the columns, rounded up.
void tst_SystemSelection::gridShape_data()
{
    QTest::addColumn<int>("systems");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columnCount");

    // Three rows of four make 12 cells, so two stay without a system. This is the row that reaches
    // the empty-cell checks.
    QTest::newRow("ten in four columns") << 10 << 4 << 3 << 4;
    QTest::newRow("eight fill two rows") << 8 << 4 << 2 << 4;
    // A column count of 0 is raised to 1, so three names stand below each other.
    QTest::newRow("no column becomes one") << 3 << 0 << 3 << 1;
    // Without systems there are no rows, but the columns and their headers remain.
    QTest::newRow("no systems") << 0 << 4 << 0 << 4;
}

void tst_SystemSelection::gridShape()
{
    QFETCH(int, systems);
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(int, columnCount);

    // Two digits with a leading zero, S00 to S09, keep alphabetical order and creation order the
    // same.
    QStringList names;
    for (int i = 0; i < systems; ++i)
        names << QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0'));
    ListSelectionModel model(columns, names);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

    QCOMPARE(model.rowCount(), rows);
    QCOMPARE(model.columnCount(), columnCount);
    QCOMPARE(model.getTotalCount(), systems);
    // Cells behind the last system show a dash: ten names in 3 x 4 cells are followed by two of
    // them.
    QStringList expected = names;
    while (expected.size() < rows * columnCount)
        expected << QStringLiteral("-");
    QCOMPARE(modelCellTexts(model), expected);
    QCOMPARE(model.headerData(columnCount - 1, Qt::Horizontal).toString(), QStringLiteral("System"));

    // The last cell of the grid is the one sure to be empty when the names do not fill it. It has
    // no check state and refuses one, so a dash cannot get into the selection.
    if (rows * columnCount > systems) {
        const QModelIndex empty = model.index(rows - 1, columnCount - 1);
        QVERIFY(!empty.data(Qt::CheckStateRole).isValid());
        QVERIFY(!model.setData(empty, Qt::Checked, Qt::CheckStateRole));
        QVERIFY(model.getSelectedSystems().isEmpty());
    }
    // A cell with a system can be checked by the user, but its name is read-only: setData()
    // accepts the check state and refuses the edit role.
    if (systems > 0) {
        QCOMPARE(model.index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QVERIFY(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsUserCheckable));
        QVERIFY(!model.setData(model.index(0, 0), QStringLiteral("renamed"), Qt::EditRole));
    }
}

// The pattern has to cover the whole name and ignores case. An empty or invalid pattern matches
// nothing, not everything.
void tst_SystemSelection::wildcardFilter_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("matching");
    QTest::addColumn<QStringList>("highlighted");

    QTest::newRow("empty") << "" << 0 << QStringList();
    QTest::newRow("whole name, any case") << "sys*" << 3 << QStringList { "SYS1", "SYS10", "sysA" };
    // The question mark stands for exactly one character, so SYS10 with its two characters after
    // the prefix drops out.
    QTest::newRow("one character") << "sys?" << 2 << QStringList { "SYS1", "sysA" };
    // The leading asterisk lets mysys in, which "sys*" leaves out.
    QTest::newRow("inside a name") << "*sys*" << 4 << QStringList { "SYS1", "SYS10", "mysys", "sysA" };
    QTest::newRow("no match") << "none" << 0 << QStringList();
    // The bracket opens a character set that is not closed, which makes the pattern invalid.
    QTest::newRow("invalid") << "[" << 0 << QStringList();
}

void tst_SystemSelection::wildcardFilter()
{
    QFETCH(QString, pattern);
    QFETCH(int, matching);
    QFETCH(QStringList, highlighted);

    ListSelectionModel model(4, FilterSystems);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Created after the model is filled, so it records just what setFilter() emits.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    QCOMPARE(model.setFilter(pattern), matching);
    QCOMPARE(cellsWith(model, Qt::BackgroundRole), highlighted);
    // One signal is expected for the whole grid, even if nothing matches, since an earlier
    // highlight may have to be removed.
    QCOMPARE(changed.count(), 1);
    // The third signal argument lists the changed roles. Naming just the background tells views
    // that texts and check states are unchanged.
    QCOMPARE(changed.at(0).at(2).value<QVector<int>>(), QVector<int> { Qt::BackgroundRole });
    if (!highlighted.isEmpty())
        QCOMPARE(cellOf(model, highlighted.first()).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::cyan));
}

// setSelection() adds or removes the systems that match the filter and leaves the others as they
// are.
void tst_SystemSelection::selectMatching()
{
    ListSelectionModel model(4, FilterSystems);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy selection(&model, &SystemSelectionModel::selectionChanged);

    model.setSelection(true);
    QVERIFY2(model.getSelectedSystems().isEmpty(), "no filter, no group selection");
    model.setFilter(QStringLiteral("["));
    model.setSelection(true);
    QVERIFY2(model.getSelectedSystems().isEmpty(), "an invalid filter selects nothing");
    QCOMPARE(selection.count(), 0);

    // Checked by hand before the group selection, to show that an earlier choice keeps its place.
    model.setData(cellOf(model, QStringLiteral("sysA")), Qt::Checked, Qt::CheckStateRole);
    model.setFilter(QStringLiteral("SYS*"));
    model.setSelection(true);
    // The selection keeps the order of choosing: sysA came first, SYS1 and SYS10 are appended, and
    // sysA is not entered twice although it matches too.
    QCOMPARE(model.getSelectedSystems(), QStringList({ "sysA", "SYS1", "SYS10" }));
    // The signal carries the number of selected systems and the total, here 3 of 5.
    QCOMPARE(selection.constLast(), QVariantList({ 3, 5 }));
    QCOMPARE(cellsWith(model, Qt::CheckStateRole), QStringList({ "SYS1", "SYS10", "sysA" }));

    // Selecting the same systems again changes nothing and must stay silent.
    const int signalsBefore = selection.count();
    model.setSelection(true);
    QCOMPARE(selection.count(), signalsBefore);

    // This filter matches SYS1 and SYS10, so unselecting takes those two away and leaves sysA, 1
    // of 5.
    model.setFilter(QStringLiteral("sys1*"));
    model.setSelection(false);
    QCOMPARE(model.getSelectedSystems(), QStringList { "sysA" });
    QCOMPARE(selection.constLast(), QVariantList({ 1, 5 }));
}

void tst_SystemSelection::checkCells()
{
    ListSelectionModel model(2, FilterSystems);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy selection(&model, &SystemSelectionModel::selectionChanged);
    // The index can be kept for the whole test because checking cells does not reset the model.
    const QModelIndex mysys = cellOf(model, QStringLiteral("mysys"));

    QVERIFY(model.setData(mysys, Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(selection.count(), 1);
    QCOMPARE(selection.constLast(), QVariantList({ 1, 5 }));
    QCOMPARE(mysys.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    // The return value says that the request was accepted, not that something changed. The signal
    // count stays at 1.
    QVERIFY2(model.setData(mysys, Qt::Checked, Qt::CheckStateRole), "checking a checked cell is no failure");
    QCOMPARE(selection.count(), 1);

    QVERIFY(model.setData(mysys, Qt::Unchecked, Qt::CheckStateRole));
    QCOMPARE(selection.constLast(), QVariantList({ 0, 5 }));
    QVERIFY(model.setData(mysys, Qt::Unchecked, Qt::CheckStateRole));
    // Four accepted calls make two signals: one for the check and one for the uncheck.
    QCOMPARE(selection.count(), 2);
}

void tst_SystemSelection::explicitSelection_data()
{
    QTest::addColumn<QStringList>("systems");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("selected");

    // The selection that explicitSelection() makes beforehand; rows expecting it back are those
    // where the call changes nothing.
    const QStringList before { "other" };
    QTest::newRow("known, in the given order")
        << QStringList { "sysA", "SYS1" } << QString() << QStringList { "sysA", "SYS1" };
    QTest::newRow("duplicates once") << QStringList { "SYS1", "sysA", "SYS1" } << QString()
                                     << QStringList { "SYS1", "sysA" };
    // Names are compared with case here, unlike in the filter, so sys1 is unknown although SYS1
    // exists. One unknown name rejects the whole list, including the valid SYS1 before it.
    QTest::newRow("unknown: first one named, nothing changes")
        << QStringList { "SYS1", "sys1", "nope" } << "Unknwon system name: sys1" << before;
    // An empty list is accepted without error but does not clear the selection.
    QTest::newRow("empty list keeps the selection") << QStringList() << QString() << before;
}

void tst_SystemSelection::explicitSelection()
{
    QFETCH(QStringList, systems);
    QFETCH(QString, error);
    QFETCH(QStringList, selected);

    ListSelectionModel model(4, FilterSystems);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Set before the spy exists, so that this change is not counted.
    QCOMPARE(model.setSelectedSystems({ "other" }), QString());
    QSignalSpy selection(&model, &SystemSelectionModel::selectionChanged);

    QCOMPARE(model.setSelectedSystems(systems), error);
    QCOMPARE(model.getSelectedSystems(), selected);
    // A new selection gives one signal for the whole list, not one per system; an unchanged one
    // gives none.
    QCOMPARE(selection.count(), selected == QStringList { "other" } ? 0 : 1);
}

// An initial selection counts once, and not at all after systems were set explicitly.
void tst_SystemSelection::initialSelectionOnce_data()
{
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<bool>("explicitFirst");
    QTest::addColumn<QStringList>("selected");

    QTest::newRow("first initial list wins") << QStringList { "SYS1" } << false << QStringList { "SYS1" };
    // The empty list uses up the one chance, so the later sysA and SYS10 are ignored and nothing
    // is selected.
    QTest::newRow("an empty first list also counts") << QStringList() << false << QStringList();
    QTest::newRow("explicit systems come first") << QStringList { "mysys" } << true << QStringList { "mysys" };
}

void tst_SystemSelection::initialSelectionOnce()
{
    QFETCH(QStringList, first);
    QFETCH(bool, explicitFirst);
    QFETCH(QStringList, selected);

    ListSelectionModel model(4, FilterSystems);
    if (explicitFirst)
        QCOMPARE(model.setSelectedSystems(first), QString());
    else
        QCOMPARE(model.setInitial(first), QString());
    // A late initial list is ignored without an error, as the empty return text shows.
    QCOMPARE(model.setInitial({ "sysA", "SYS10" }), QString());
    QCOMPARE(model.getSelectedSystems(), selected);
    // Even an unknown name is no error at this point, since the list no longer has an effect.
    QCOMPARE(model.setInitial({ "unknown" }), QString());
}

void tst_SystemSelection::systemsLeavingTheMap()
{
    ListSelectionModel model(4, { "A", "B", "C", "D" });
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Selected in an order unlike the grid's, with systems that stay and systems that leave mixed.
    QCOMPARE(model.setSelectedSystems({ "D", "B", "A", "C" }), QString());
    QSignalSpy selection(&model, &SystemSelectionModel::selectionChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    // B and D leave and E is new. Taking D and B out of D, B, A, C leaves A, C.
    model.setSystems({ "A", "C", "E" });
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model.getSelectedSystems(), QStringList({ "A", "C" }));
    // Losing two selected systems is reported once, with the new total: 2 of 3. The new system E
    // starts unchecked.
    QCOMPARE(selection.count(), 1);
    QCOMPARE(selection.constLast(), QVariantList({ 2, 3 }));
    QCOMPARE(cellsWith(model, Qt::CheckStateRole), QStringList({ "A", "C" }));
}

void tst_SystemSelection::popupFollowsArchive()
{
    SysOracleArchive::init(&m_log);
    // The archive gets its schema value through the dispatch, so the systems are read after it.
    Manager::dispatch(0);
    // Sorted by character code, capitals before small letters, unlike the order of the schema
    // entries.
    QCOMPARE(SysOracleArchive::getSystems(), QStringList({ "SYS1", "SYS10", "mysys", "sysA" }));

    SystemSelectionTable popup(&m_log, nullptr);
    // The texts are the object names of the widgets; findChild() gives null for a name it does not
    // find.
    auto* counts = popup.findChild<QLabel*>(QStringLiteral("labelCounts"));
    auto* matches = popup.findChild<QLabel*>(QStringLiteral("labelMatchCount"));
    auto* selectAll = popup.findChild<QToolButton*>(QStringLiteral("buttonSelectAll"));
    auto* unselectAll = popup.findChild<QToolButton*>(QStringLiteral("buttonUnselectAll"));
    auto* filter = popup.findChild<QLineEdit*>(QStringLiteral("lineEditFilter"));
    QAbstractItemModel* model = popup.findChild<QTableView*>(QStringLiteral("tableView"))->model();
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(counts->text(), QStringLiteral("Selected 0/4"));
    QCOMPARE(matches->text(), QStringLiteral("Matching 0"));
    // Both buttons work on the matching systems, so they are disabled while nothing matches.
    QVERIFY(!selectAll->isEnabled());
    QVERIFY(!unselectAll->isEnabled());

    QSignalSpy selection(&popup, &SystemSelectionTable::selectionChanged);
    // Typed key by key without Return, so the filter has to follow the text as it is edited. The
    // last character brings the matches: "SYS" alone covers no whole name.
    QTest::keyClicks(filter, QStringLiteral("SYS*"));
    QCOMPARE(matches->text(), QStringLiteral("Matching 3"));
    QVERIFY(selectAll->isEnabled());
    QVERIFY(unselectAll->isEnabled());
    selectAll->click();
    QCOMPARE(popup.getSelectedSystems(), QStringList({ "SYS1", "SYS10", "sysA" }));
    QCOMPARE(counts->text(), QStringLiteral("Selected 3/4"));
    QCOMPARE(selection.constLast(), QVariantList({ 3, 4 }));

    // A fifth entry arrives while the popup exists. After the dispatch the grid grows to a second
    // row, and the three selected systems stay selected.
    QVERIFY(SimRuntime::instance().setValue(QStringLiteral("_RDBArchive.schema"),
        QStringList { "1:SYS1:A", "2:sysA:A", "3:mysys:B", "4:SYS10:B", "5:new:C" }));
    Manager::dispatch(0);
    QCOMPARE(popup.getTotalSystemCount(), 5);
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(counts->text(), QStringLiteral("Selected 3/5"));

    QCOMPARE(popup.setSelectedSystems({ "gone" }), QStringLiteral("Unknwon system name: gone"));
    QCOMPARE(popup.getSelectedSystems().size(), 3);
    // The field is emptied with keys, as a user would do it. Three systems are still selected, yet
    // the buttons are disabled, because they depend on the matches.
    filter->selectAll();
    QTest::keyClick(filter, Qt::Key_Delete);
    QCOMPARE(matches->text(), QStringLiteral("Matching 0"));
    QVERIFY(!unselectAll->isEnabled());

    // A window that was not shown yet counts as hidden, so without show() the last check would
    // pass whatever the close button does.
    popup.show();
    popup.findChild<QToolButton*>(QStringLiteral("buttonClose"))->click();
    QVERIFY(popup.isHidden());
}

// Supplies main() with an application object. The .moc file is included below because a class with
// Q_OBJECT is defined in this .cpp file.
QTEST_MAIN(tst_SystemSelection)
#include "tst_SystemSelection.moc"
