/*
 * Checks how the systems listed by a SysConnectMonitor are shown and operated in a tick-box grid
 * model, in the dialog that holds this model, and in a map of coloured squares. A test calls
 * install() first: it builds a simulated project, takes the monitor's first answer and puts an
 * AlarmsProxyModel over a fake source, on which models, dialogs and maps are then built.
 * Reachability changes enter through SimRuntime and Manager::dispatch(0), new names through
 * processSysConnectDist(), connections through the proxy. Results are read from cells, signal
 * spies, the fake source's call list and grabbed pixels. cleanup() takes the shared objects down
 * in a fixed order.
 */
#include "AlarmsProxyModel.h"
#include "ConnectionMapWidget.h"
#include "DialogSystemConnections.h"
#include "FakeAlarmSource.h"
#include "ModelText.h"
#include "ProxyModelConfiguration.h"
#include "SysConnectModel.h"
#include "SysConnectMonitor.h"
#include "TestLog.h"

#include <Manager.h>
#include <SimProjectBuilder.h>
#include <SimRuntime.h>

#include <QAbstractItemModelTester>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTableView>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>

namespace {

// "Sys01" ... in number order.
QStringList numberedNames(int count)
{
    QStringList names;
    for (int i = 1; i <= count; ++i) {
        // Padding to two digits makes text order equal number order up to 99; unpadded, "Sys10"
        // would sort before "Sys2" and the lists expected by the tests would be wrong.
        names << QStringLiteral("Sys%1").arg(i, 2, 10, QLatin1Char('0'));
    }
    return names;
}

// Numbered backwards, so that the display's name order is not the number order.
QStringList backwardNames(int count)
{
    QStringList names = numberedNames(count);
    std::reverse(names.begin(), names.end());
    return names;
}

// Searches row by row and gives the first cell with this text. An unknown name gives an invalid
// index, whose data() is an invalid QVariant.
QModelIndex cellOf(const QAbstractItemModel& model, const QString& name)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int column = 0; column < model.columnCount(); ++column) {
            if (model.index(row, column).data().toString() == name) {
                return model.index(row, column);
            }
        }
    }
    return QModelIndex();
}

// A missing name also reads as Qt::Unchecked, because toInt() of an invalid QVariant is 0. A test
// that expects Unchecked therefore proves more when it also checks the cell texts.
Qt::CheckState checkOf(const QAbstractItemModel& model, const QString& name)
{
    return Qt::CheckState(cellOf(model, name).data(Qt::CheckStateRole).toInt());
}

bool hasIcon(const QAbstractItemModel& model, const QString& name)
{
    return cellOf(model, name).data(Qt::DecorationRole).isValid();
}

// The map is handed straight to the monitor's processSysConnectDist(), so a test can announce a
// system that the simulated project does not contain.
QVariantMap connectionNotice(uint system, const QString& name)
{
    return { { "reason", "connected" }, { "system", system }, { "systemName", name } };
}

// The centre of square `position` (name order) of a map whose squares have side `side`, `perRow` to a row.
QPoint squareCentre(int position, int side, int perRow)
{
    // Position 5 with side 30 and four to a row is column 1, row 1, so the centre is (45, 45).
    return QPoint(side * (position % perRow) + side / 2, side * (position / perRow) + side / 2);
}

} // namespace

class tst_SystemConnectionDisplay : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs init() and cleanup() around every data row, not just once for each test
    // function, so each row starts with its own fakes, monitor and proxy.
    void init();
    void cleanup();

    // SysConnectModel
    void gridShape_data();
    void gridShape();
    void tickingAsksTheProxy_data();
    void tickingAsksTheProxy();
    void reachability_data();
    void reachability();
    void newSystemsResetAndStaySorted();
    void goneProxyReadsAsNone();

    // DialogSystemConnections
    void dialogForm();
    void dialogFitsColumnsWhenASystemIsLost();
    void dialogClosesWithTheProxy();

    // ConnectionMapWidget
    void mapRows_data();
    void mapRows();
    void mapColours_data();
    void mapColours();
    void mapFollowsChanges();
    void mapClicks_data();
    void mapClicks();
    void mapKeys_data();
    void mapKeys();
    void mapTooltip();

private:
    // Systems numbered 1, 2, ... with these names (the first one the own system), the unreachable ones by number;
    // then the monitor's first answer and a proxy over a fake source.
    void install(const QStringList& names, const QList<uint>& unreachable = {});
    SysConnectModel* model();
    // The map shown at width 700 and the given height, with the proxy as its model.
    void showMap(ConnectionMapWidget& map, int height);
    QRgb pixel(ConnectionMapWidget& map, const QPoint& point) const;

    TestLog m_log;
    // Must be in place before install() creates the proxy and outlive it, so cleanup() resets it
    // only after deleting the proxy.
    QScopedPointer<FakeAlarmSource::Install> m_fakes;
    // A QPointer turns null when a test deletes the proxy itself, so the delete in cleanup() then
    // does nothing.
    QPointer<AlarmsProxyModel> m_proxy; // owned by the test unless a test deletes it
    SysConnectMonitor* m_monitor = nullptr; // owned by the test
    // Keeps the models alive after model() has returned a plain pointer; that pointer is good
    // until cleanup() clears the list.
    QList<QSharedPointer<SysConnectModel>> m_models;
};

void tst_SystemConnectionDisplay::init()
{
    m_log.clear();
    m_fakes.reset(new FakeAlarmSource::Install());
}

void tst_SystemConnectionDisplay::cleanup()
{
    // The models go first, while the proxy and the monitor they work with still exist.
    m_models.clear();
    delete m_proxy;
    m_fakes.reset();
    SimRuntime::instance().reset(); // closes the monitor's connection first
    delete m_monitor;
    m_monitor = nullptr;
}

// A system's number is its place in the list plus one, whatever its name says: with
// backwardNames(9), system 1 is "Sys09". The numbers in `unreachable` follow this count too.
void tst_SystemConnectionDisplay::install(const QStringList& names, const QList<uint>& unreachable)
{
    SimRuntime::instance().reset();
    SimProjectBuilder builder;
    for (int i = 0; i < names.size(); ++i) {
        const uint number = uint(i + 1);
        builder.addSystem(number, names.at(i), i == 0, !unreachable.contains(number));
    }
    QString error;
    QVERIFY2(builder.install(&error), qPrintable(error));
    m_monitor = SysConnectMonitor::getInstance(&m_log);
    // Delivers the monitor's answer before the proxy or a model exists, so tests start from a
    // settled state and their spies see only later changes.
    Manager::dispatch(0);
    m_proxy = new AlarmsProxyModel(ProxyModelConfiguration(&m_log), nullptr);
    // Tests use last()->calls without a check of their own, so the source must exist from here on.
    QVERIFY(FakeAlarmSource::last());
}

SysConnectModel* tst_SystemConnectionDisplay::model()
{
    // Created without a parent, so that the shared pointer is the only owner.
    auto made = QSharedPointer<SysConnectModel>::create(m_proxy.data(), nullptr);
    // The tester watches the model through all later changes and reports broken model rules as
    // test failures. As a child of the model it is deleted with it.
    new QAbstractItemModelTester(made.data(), QAbstractItemModelTester::FailureReportingMode::QtTest, made.data());
    m_models << made;
    return made.data();
}

// ---- SysConnectModel ----

void tst_SystemConnectionDisplay::gridShape_data()
{
    QTest::addColumn<int>("systems");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");

    // The expected shapes fit one column for each full ten systems, at least one and at most four,
    // with the rows rounded up. 41 systems give 4 columns and 11 rows: 44 cells, of which 3 stay
    // empty.
    QTest::newRow("9 systems: one column") << 9 << 1 << 9;
    QTest::newRow("19 systems: still one column") << 19 << 1 << 19;
    QTest::newRow("20 systems: two columns") << 20 << 2 << 10;
    QTest::newRow("25 systems: last row half empty") << 25 << 2 << 13;
    QTest::newRow("30 systems: three columns") << 30 << 3 << 10;
    QTest::newRow("41 systems: four columns, three empty cells") << 41 << 4 << 11;
    QTest::newRow("60 systems: no more than four columns") << 60 << 4 << 15;
}

void tst_SystemConnectionDisplay::gridShape()
{
    QFETCH(int, systems);
    QFETCH(int, columns);
    QFETCH(int, rows);

    // With the names running against the numbers, a grid that kept the number order would fail the
    // comparison below.
    install(backwardNames(systems));
    SysConnectModel* grid = model();

    QCOMPARE(grid->columnCount(), columns);
    QCOMPARE(grid->rowCount(), rows);
    QStringList expected = numberedNames(systems);
    // Cells beyond the last system are expected as "-" in the list from modelCellTexts().
    while (expected.size() < rows * columns) {
        expected << QStringLiteral("-");
    }
    QCOMPARE(modelCellTexts(*grid), expected);

    // Starts the record afresh, so that the check at the end shows that neither the empty cells
    // nor the headers made the proxy ask its source for anything.
    FakeAlarmSource::last()->calls.clear();
    for (int item = systems; item < rows * columns; ++item) {
        // The grid fills row by row. For 41 systems in 4 columns, items 41 to 43 are row 10,
        // columns 1 to 3.
        const QModelIndex empty = grid->index(item / columns, item % columns);
        QVERIFY(!empty.data(Qt::DecorationRole).isValid());
        QVERIFY(!empty.data(Qt::CheckStateRole).isValid());
        QVERIFY(!grid->setData(empty, Qt::Checked, Qt::CheckStateRole));
    }
    for (int column = 0; column < columns; ++column) {
        QCOMPARE(grid->headerData(column, Qt::Horizontal).toString(), QStringLiteral("System"));
    }
    QVERIFY(FakeAlarmSource::last()->calls.isEmpty());
}

void tst_SystemConnectionDisplay::tickingAsksTheProxy_data()
{
    QTest::addColumn<bool>("connectedBefore");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<int>("checkAfter");

    // `calls` is what the fake source must have recorded after the edit, and `checkAfter` what the
    // cell shows once the proxy has reported. Only Qt::Checked connects; a partly checked value
    // counts as not checked and disconnects.
    QTest::newRow("tick connects") << false << int(Qt::CheckStateRole) << QVariant(Qt::Checked) << true
                                   << QStringList { "connect Sys02" } << int(Qt::Checked);
    QTest::newRow("untick disconnects") << true << int(Qt::CheckStateRole) << QVariant(Qt::Unchecked) << true
                                        << QStringList { "disconnect Sys02" } << int(Qt::Unchecked);
    QTest::newRow("partly checked disconnects") << true << int(Qt::CheckStateRole) << QVariant(Qt::PartiallyChecked)
                                                << true << QStringList { "disconnect Sys02" } << int(Qt::Unchecked);
    QTest::newRow("another role is refused")
        << false << int(Qt::EditRole) << QVariant(Qt::Checked) << false << QStringList() << int(Qt::Unchecked);
}

void tst_SystemConnectionDisplay::tickingAsksTheProxy()
{
    QFETCH(bool, connectedBefore);
    QFETCH(int, role);
    QFETCH(QVariant, value);
    QFETCH(bool, accepted);
    QFETCH(QStringList, calls);
    QFETCH(int, checkAfter);

    install(numberedNames(3));
    SysConnectModel* grid = model();
    const QString system = QStringLiteral("Sys02");
    if (connectedBefore) {
        QVERIFY(m_proxy->connectToSystem(system));
    }
    const Qt::CheckState checkBefore = connectedBefore ? Qt::Checked : Qt::Unchecked;
    QCOMPARE(checkOf(*grid, system), checkBefore);
    // Drops the connect call made by the setup above, leaving only what setData() causes.
    FakeAlarmSource::last()->calls.clear();
    QSignalSpy changed(grid, &QAbstractItemModel::dataChanged);

    {
        // The proxy changes at once, but its report is held back: the cell must wait for it.
        const QSignalBlocker holdReport(m_proxy.data());
        QCOMPARE(grid->setData(cellOf(*grid, system), value, role), accepted);
        QCOMPARE(FakeAlarmSource::last()->calls, calls);
        QCOMPARE(checkOf(*grid, system), checkBefore);
        QCOMPARE(changed.count(), 0);
    }
    // Stands in for the lost report, now that the blocker has gone out of scope.
    emit m_proxy->connectedSystemsChanged();
    QCOMPARE(int(checkOf(*grid, system)), checkAfter);
    // A report that leaves the tick as it was must not signal a change. This is the refused role's
    // case: Unchecked before and after gives 0 signals, the other rows give 1.
    QCOMPARE(changed.count(), checkAfter == checkBefore ? 0 : 1);
    QCOMPARE(checkOf(*grid, QStringLiteral("Sys03")), Qt::Unchecked);
}

void tst_SystemConnectionDisplay::reachability_data()
{
    QTest::addColumn<uint>("system");
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<int>("widthSignals");

    // `reachable` is the state the system changes to. Gaining the icon may need a wider column, so
    // one width signal is due; losing it asks for none.
    QTest::newRow("lost system gets the icon and widens") << 2u << false << 1;
    QTest::newRow("system back loses the icon") << 3u << true << 0;
}

void tst_SystemConnectionDisplay::reachability()
{
    QFETCH(uint, system);
    QFETCH(bool, reachable);
    QFETCH(int, widthSignals);

    install(numberedNames(4), { 3 });
    SysConnectModel* grid = model();
    QPixmap red(8, 8);
    red.fill(Qt::red);
    const QIcon icon(red);
    grid->setNoConnectIcon(icon);
    const QString name = numberedNames(4).at(int(system) - 1);
    // The system starts in the opposite state and the icon marks unreachable systems, so having an
    // icon now equals `reachable` later: system 2 has none and is about to be lost, system 3 has
    // one and is about to come back.
    QCOMPARE(hasIcon(*grid, name), reachable);
    QCOMPARE(hasIcon(*grid, QStringLiteral("Sys03")), true);
    // Copies of a QIcon share their cache key, so equal keys show that the cell returns the very
    // icon that was set.
    QCOMPARE(
        cellOf(*grid, QStringLiteral("Sys03")).data(Qt::DecorationRole).value<QIcon>().cacheKey(), icon.cacheKey());

    QSignalSpy width(grid, &SysConnectModel::columnWidhtCanChange);
    QSignalSpy changed(grid, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(grid, &QAbstractItemModel::modelReset);
    SimRuntime::instance().setSystemConnected(system, reachable);
    // The change made in the runtime reaches the monitor, and through it the grid, while this call
    // runs.
    Manager::dispatch(0);

    QCOMPARE(hasIcon(*grid, name), !reachable);
    QCOMPARE(width.count(), widthSignals);
    // One system's change must touch just its own cell. A reset would make views drop their
    // selection and scroll position.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex(), cellOf(*grid, name));
    QCOMPARE(reset.count(), 0);
    QCOMPARE(hasIcon(*grid, QStringLiteral("Sys04")), false);
}

void tst_SystemConnectionDisplay::newSystemsResetAndStaySorted()
{
    install({ "Mid", "Zed", "Alpha" });
    SysConnectModel* grid = model();
    QCOMPARE(modelCellTexts(*grid), QStringList({ "Alpha", "Mid", "Zed" }));
    // The view asked for the system before the monitor knew it.
    QVERIFY(m_proxy->connectToSystem(QStringLiteral("Beta")));
    QSignalSpy reset(grid, &QAbstractItemModel::modelReset);
    QSignalSpy width(grid, &SysConnectModel::columnWidhtCanChange);

    m_monitor->processSysConnectDist(connectionNotice(7, "Beta"));
    // A new name can shift all cells after it and add a row or column, so the grid resets instead
    // of reporting single cells.
    QCOMPARE(reset.count(), 1);
    QCOMPARE(width.count(), 1);
    QCOMPARE(modelCellTexts(*grid), QStringList({ "Alpha", "Beta", "Mid", "Zed" }));
    QCOMPARE(checkOf(*grid, QStringLiteral("Beta")), Qt::Checked);
    QVERIFY(!hasIcon(*grid, QStringLiteral("Beta")));

    // System 3 takes another name: the monitor no longer lists "Alpha", the grid keeps it.
    m_monitor->processSysConnectDist(connectionNotice(3, "Gamma"));
    QVERIFY(!m_monitor->isSystemKnown(QStringLiteral("Alpha")));
    QCOMPARE(reset.count(), 2);
    QCOMPARE(modelCellTexts(*grid), QStringList({ "Alpha", "Beta", "Gamma", "Mid", "Zed" }));
}

void tst_SystemConnectionDisplay::goneProxyReadsAsNone()
{
    install(numberedNames(3));
    SysConnectModel* grid = model();
    QVERIFY(m_proxy->connectToSystem(QStringLiteral("Sys02")));
    QCOMPARE(checkOf(*grid, QStringLiteral("Sys02")), Qt::Checked);
    // The grid outlives the proxy here because m_models owns it, and it still hears the monitor.
    delete m_proxy; // gives its systems up on the way

    QCOMPARE(checkOf(*grid, QStringLiteral("Sys02")), Qt::Unchecked);
    QVERIFY(!grid->setData(cellOf(*grid, QStringLiteral("Sys03")), Qt::Checked, Qt::CheckStateRole));
    // Names come from the monitor and ticks from the proxy, so the grid still grows without a
    // proxy but its cells read as unchecked.
    m_monitor->processSysConnectDist(connectionNotice(9, "Sys09"));
    QCOMPARE(modelCellTexts(*grid), QStringList({ "Sys01", "Sys02", "Sys03", "Sys09" }));
    QCOMPARE(checkOf(*grid, QStringLiteral("Sys09")), Qt::Unchecked);
}

// ---- DialogSystemConnections ----

void tst_SystemConnectionDisplay::dialogForm()
{
    install(numberedNames(3), { 3 });
    // The dialog deletes itself on closing, so a QPointer is needed to see that it has gone.
    QPointer<DialogSystemConnections> dialog = new DialogSystemConnections(m_proxy.data(), nullptr);
    QCOMPARE(dialog->objectName(), QStringLiteral("DialogSystemConnections"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("System Connections"));
    QCOMPARE(dialog->size(), QSize(400, 300));
    QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(dialog->findChild<QVBoxLayout*>(QStringLiteral("verticalLayout")));
    auto* table = dialog->findChild<QTableView*>(QStringLiteral("tableView"));
    QVERIFY(table);
    QVERIFY(table->verticalHeader()->isHidden());
    auto* grid = qobject_cast<SysConnectModel*>(table->model());
    QVERIFY(grid);
    // The dialog makes its own model, which does not pass through model(), so the tester is
    // attached here.
    new QAbstractItemModelTester(grid, QAbstractItemModelTester::FailureReportingMode::QtTest, grid);
    QCOMPARE(modelCellTexts(*grid), QStringList({ "Sys01", "Sys02", "Sys03" }));
    const QIcon stop = dialog->style()->standardIcon(QStyle::SP_BrowserStop);
    const QIcon shown = cellOf(*grid, QStringLiteral("Sys03")).data(Qt::DecorationRole).value<QIcon>();
    // Compared as images because the two icons come from separate standardIcon() calls and need
    // not share a cache key.
    QCOMPARE(shown.pixmap(16).toImage(), stop.pixmap(16).toImage());

    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QVERIFY(buttons);
    QCOMPARE(buttons->orientation(), Qt::Horizontal);
    QPushButton* close = buttons->button(QDialogButtonBox::Close);
    QVERIFY(close);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.data()));
    QTest::mouseClick(close, Qt::LeftButton);
    // Deletion on close is deferred to the event loop, which this macro keeps running while it
    // waits.
    QTRY_VERIFY(dialog.isNull());
}

void tst_SystemConnectionDisplay::dialogFitsColumnsWhenASystemIsLost()
{
    install(numberedNames(3));
    // This test does not close the dialog, so the scoped pointer deletes it, before cleanup()
    // removes the proxy.
    QScopedPointer<DialogSystemConnections> dialog(new DialogSystemConnections(m_proxy.data(), nullptr));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.data()));
    auto* table = dialog->findChild<QTableView*>(QStringLiteral("tableView"));
    const int fitted = table->columnWidth(0);
    // QTableView makes sizeHintForColumn() protected, but it is public in QAbstractItemView; hence
    // the cast.
    QCOMPARE(fitted, static_cast<QAbstractItemView*>(table)->sizeHintForColumn(0));
    // Squeezes the column so that the width checked below can only come from a new fit, not from
    // the one made on opening.
    table->setColumnWidth(0, 1);
    SimRuntime::instance().setSystemConnected(2, false);
    Manager::dispatch(0);
    QVERIFY(table->columnWidth(0) > fitted); // the icon takes room too
    QCOMPARE(table->columnWidth(0), static_cast<QAbstractItemView*>(table)->sizeHintForColumn(0));
}

void tst_SystemConnectionDisplay::dialogClosesWithTheProxy()
{
    install(numberedNames(3));
    QPointer<DialogSystemConnections> dialog = new DialogSystemConnections(m_proxy.data(), nullptr);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.data()));
    auto* table = dialog->findChild<QTableView*>(QStringLiteral("tableView"));
    // The dialog's end takes this model with it, so the pointer may be used only until the event
    // loop runs again at the end of the test.
    auto* grid = qobject_cast<SysConnectModel*>(table->model());

    delete m_proxy;
    // The dialog hides at once but lives on until its deferred deletion, and in between its model
    // can still be called with the proxy gone.
    QVERIFY(!dialog.isNull()); // deleted from the event loop
    QVERIFY(!dialog->isVisible());
    // Until then a tick or a monitor change must not reach the proxy.
    QVERIFY(!grid->setData(grid->index(0, 0), Qt::Checked, Qt::CheckStateRole));
    m_monitor->processSysConnectDist(connectionNotice(8, "Sys08"));
    QTRY_VERIFY(dialog.isNull());
}

// ---- ConnectionMapWidget ----

void tst_SystemConnectionDisplay::showMap(ConnectionMapWidget& map, int height)
{
    map.setConnectionsModel(m_proxy.data());
    map.resize(700, height);
    map.show();
    QVERIFY(QTest::qWaitForWindowExposed(&map));
    // Square sizes are worked out from the height, so a window system that grants another height
    // must fail here and not in later coordinates.
    QCOMPARE(map.height(), height);
}

QRgb tst_SystemConnectionDisplay::pixel(ConnectionMapWidget& map, const QPoint& point) const
{
    // Grabbing paints the map afresh, so the pixel shows its present state. The mask removes the
    // alpha byte, which is why expected colours are masked as well.
    return map.grab().toImage().pixel(point) & 0xffffff;
}

void tst_SystemConnectionDisplay::mapRows_data()
{
    QTest::addColumn<int>("systems");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("perRow");

    // The pairs 5 and 6, 20 and 21, 45 and 46 sit on both sides of a row change; the limits fit 5
    // times the square of the row count. The squares in a row are rounded up: 46 systems in 4 rows
    // give 12.
    QTest::newRow("5 systems: one row") << 5 << 1 << 5;
    QTest::newRow("6 systems: two rows of three") << 6 << 2 << 3;
    QTest::newRow("20 systems: two rows") << 20 << 2 << 10;
    QTest::newRow("21 systems: three rows") << 21 << 3 << 7;
    QTest::newRow("45 systems: three rows") << 45 << 3 << 15;
    QTest::newRow("46 systems: four rows") << 46 << 4 << 12;
}

void tst_SystemConnectionDisplay::mapRows()
{
    QFETCH(int, systems);
    QFETCH(int, rows);
    QFETCH(int, perRow);

    install(backwardNames(systems));
    ConnectionMapWidget map;
    showMap(map, 121);
    // Height 121 leaves 120 pixels for the squares and one over, and 120 divides evenly by 1 to 4
    // rows. 46 systems have side 30 and width 30 * 12 + 1 = 361; the widest row here needs 601,
    // within the 700 given by showMap().
    const int side = 120 / rows;
    QCOMPARE(map.sizeHint(), QSize(side * perRow + 1, 121));
    QCOMPARE(map.minimumSizeHint(), map.sizeHint());

    QSignalSpy activated(&map, &ConnectionMapWidget::activated);
    QStringList clicked;
    for (int position = 0; position < systems; ++position) {
        QTest::mouseClick(&map, Qt::LeftButton, Qt::NoModifier, squareCentre(position, side, perRow));
        // Taking the record out lets the next click read its own signal from the front of the spy.
        clicked << activated.takeFirst().at(0).toString();
    }
    QCOMPARE(clicked, numberedNames(systems));
}

void tst_SystemConnectionDisplay::mapColours_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QRgb>("colour");

    QTest::newRow("reachable and connected: green") << 0 << qRgb(0, 255, 0);
    QTest::newRow("reachable, not connected: yellow") << 1 << qRgb(255, 255, 0);
    // Being unreachable outranks being connected: Sys03 is connected through the proxy and still
    // has to be red.
    QTest::newRow("unreachable although connected: red") << 2 << qRgb(255, 0, 0);
    QTest::newRow("unreachable: red") << 3 << qRgb(255, 0, 0);
}

void tst_SystemConnectionDisplay::mapColours()
{
    QFETCH(int, position);
    QFETCH(QRgb, colour);

    install(numberedNames(4), { 3, 4 });
    QVERIFY(m_proxy->connectToSystem(QStringLiteral("Sys01")));
    QVERIFY(m_proxy->connectToSystem(QStringLiteral("Sys03")));
    // The map beside a line edit that can take the focus from it.
    QWidget window;
    window.resize(400, 100);
    auto* other = new QLineEdit(&window);
    other->setGeometry(0, 0, 100, 25);
    auto* map = new ConnectionMapWidget(&window);
    map->setGeometry(0, 30, 400, 61);
    map->setConnectionsModel(m_proxy.data());
    window.show();
    window.activateWindow();
    // A widget gets the keyboard focus only in the active window, so the focus steps below depend
    // on this wait.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());

    const int side = 60;
    // Four systems make one row, so at height 61 the side is 60. For position 1 the line is read
    // at (60, 30) and the fill at (90, 30).
    const QPoint corner(side * position, 0);
    QCOMPARE(pixel(*map, squareCentre(position, side, 4)), colour & 0xffffff);
    QCOMPARE(pixel(*map, corner + QPoint(0, side / 2)), qRgb(128, 128, 128) & 0xffffff);

    map->setFocus();
    QTRY_VERIFY(map->hasFocus());
    QCOMPARE(pixel(*map, squareCentre(position, side, 4)), colour & 0xffffff);
    // Focus changes only the lines, from grey to black; the fill keeps telling the system's state.
    QCOMPARE(pixel(*map, corner + QPoint(0, side / 2)), qRgb(0, 0, 0) & 0xffffff);
}

void tst_SystemConnectionDisplay::mapFollowsChanges()
{
    install(numberedNames(3), { 3 });
    ConnectionMapWidget map;
    showMap(map, 61);
    const int side = 60;
    const auto colourOf = [&](int position) { return pixel(map, squareCentre(position, side, 3)); };
    const QRgb green = qRgb(0, 255, 0) & 0xffffff;
    const QRgb yellow = qRgb(255, 255, 0) & 0xffffff;
    const QRgb red = qRgb(255, 0, 0) & 0xffffff;
    // No system is connected yet, so the two reachable ones are yellow.
    QCOMPARE(QList<QRgb>({ colourOf(0), colourOf(1), colourOf(2) }), QList<QRgb>({ yellow, yellow, red }));

    // The two changes take different ways to the map: the connection through the proxy, the
    // reachability through the monitor. Both must repaint it.
    QVERIFY(m_proxy->connectToSystem(QStringLiteral("Sys02")));
    SimRuntime::instance().setSystemConnected(3, true);
    Manager::dispatch(0);
    QCOMPARE(QList<QRgb>({ colourOf(0), colourOf(1), colourOf(2) }), QList<QRgb>({ yellow, green, yellow }));

    // A new system widens the map; a deleted model reads as none.
    m_monitor->processSysConnectDist(connectionNotice(4, "Sys04"));
    QCOMPARE(map.sizeHint(), QSize(4 * side + 1, 61));
    delete m_proxy;
    // Makes the map read its connections again now that the proxy is gone. Sys02 turns from green
    // to yellow: no longer connected, but still reachable.
    map.connectedSystemsChanged();
    QCOMPARE(colourOf(1), yellow);
}

void tst_SystemConnectionDisplay::mapClicks_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QStringList>("activated");

    // 7 systems at height 61: two rows of four squares of side 30, the last place of the second row empty.
    QTest::newRow("left on the first square") << int(Qt::LeftButton) << QPoint(1, 1) << QStringList { "Sys01" };
    // The last pixel inside the square: 89 / 30 is column 2 and 59 / 30 is row 1, so position 1 *
    // 4 + 2 = 6, the seventh name.
    QTest::newRow("left on the last square") << int(Qt::LeftButton) << QPoint(89, 59) << QStringList { "Sys07" };
    // Column 3 of row 1 is position 7, one past the last of the seven systems.
    QTest::newRow("left on the empty place") << int(Qt::LeftButton) << QPoint(100, 45) << QStringList { "" };
    QTest::newRow("left right of the squares") << int(Qt::LeftButton) << QPoint(300, 10) << QStringList { "" };
    QTest::newRow("right on a square") << int(Qt::RightButton) << QPoint(1, 1) << QStringList();
    QTest::newRow("middle on a square") << int(Qt::MiddleButton) << QPoint(1, 1) << QStringList();
}

void tst_SystemConnectionDisplay::mapClicks()
{
    QFETCH(int, button);
    QFETCH(QPoint, point);
    QFETCH(QStringList, activated);

    install(numberedNames(7));
    ConnectionMapWidget map;
    showMap(map, 61);
    QSignalSpy spy(&map, &ConnectionMapWidget::activated);
    // Only a press is sent, with no release, so the map has to react to the press itself.
    QTest::mousePress(&map, Qt::MouseButton(button), Qt::NoModifier, point);
    QStringList names;
    for (const QList<QVariant>& emitted : qAsConst(spy)) {
        names << emitted.at(0).toString();
    }
    QCOMPARE(names, activated);
}

void tst_SystemConnectionDisplay::mapKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<bool>("accepted");

    // Only Key_Enter, the keypad's key, activates the map, and only while it has the focus; the
    // main Return key is left to others.
    QTest::newRow("keypad Enter with focus") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true << true;
    QTest::newRow("Return with focus") << int(Qt::Key_Return) << int(Qt::NoModifier) << true << false;
    QTest::newRow("keypad Enter without focus") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << false << false;
}

void tst_SystemConnectionDisplay::mapKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, focused);
    QFETCH(bool, accepted);

    install(numberedNames(3));
    // The map beside a line edit that can take the focus from it.
    QWidget window;
    window.resize(400, 100);
    auto* other = new QLineEdit(&window);
    other->setGeometry(0, 0, 100, 25);
    auto* map = new ConnectionMapWidget(&window);
    map->setGeometry(0, 30, 400, 61);
    map->setConnectionsModel(m_proxy.data());
    QCOMPARE(map->focusPolicy(), Qt::StrongFocus);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The cast gives both branches of the conditional one common type, which the compiler needs.
    QWidget* target = focused ? static_cast<QWidget*>(map) : other;
    target->setFocus();
    QTRY_VERIFY(target->hasFocus());

    QSignalSpy spy(map, &ConnectionMapWidget::activated);
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
    // Sent straight to the map even when the line edit has the focus, so the map has to check its
    // own focus.
    QApplication::sendEvent(map, &press);
    // A new key event starts out accepted, so the map must ignore it explicitly for the refused
    // rows to pass.
    QCOMPARE(press.isAccepted(), accepted);
    QCOMPARE(spy.count(), accepted ? 1 : 0);
    if (accepted) {
        // The key is not tied to a square, so the signal carries no name.
        QCOMPARE(spy.first().at(0).toString(), QString());
    }
}

void tst_SystemConnectionDisplay::mapTooltip()
{
    install(numberedNames(7));
    ConnectionMapWidget map;
    showMap(map, 61);

    // With side 30 and four to a row, (40, 40) is column 1, row 1: position 5, the sixth name.
    QHelpEvent onSquare(QEvent::ToolTip, QPoint(40, 40), map.mapToGlobal(QPoint(40, 40)));
    QVERIFY(QApplication::sendEvent(&map, &onSquare));
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("Sys06"));

    // The empty eighth place. The event counts as handled but is left unaccepted, and the tip
    // still showing from the first square must go.
    QHelpEvent between(QEvent::ToolTip, QPoint(100, 45), map.mapToGlobal(QPoint(100, 45)));
    QVERIFY(QApplication::sendEvent(&map, &between));
    QVERIFY(!between.isAccepted());
    // A tool tip may go only after a short delay, so this waits instead of checking once.
    QTRY_VERIFY(!QToolTip::isVisible());
}

// With the widgets module in use this creates a QApplication, which the dialog and the map need
// before they can be built.
QTEST_MAIN(tst_SystemConnectionDisplay)
#include "tst_SystemConnectionDisplay.moc"
