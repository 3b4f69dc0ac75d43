/*
 * Tests the export of a tree view to CSV, both into a text stream and into a file. Small trees
 * with zero, one or two group levels hold the same four data rows, so the expected texts differ
 * only by layout, columns and selection. Most content tests go through exportText(), which also
 * checks that the returned result and getError() agree. The file tests compare bytes on disk and
 * cover the save dialog, a view or model deleted while it is open, and failures to open or write.
 * Every test function and data row starts with a new model, view, exporter and temporary folder
 * from init().
 */
#include "ExporterCSV.h"
#include "ModelTesters.h"
#include "TestLog.h"
#include "WhenModal.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include <functional>

namespace {

// The trees built here have these three columns. Column 0 carries the group texts and is an
// ordinary data column only when there are no groups.
const QStringList Headers { "Group", "Name", "Value" };

// A data row: column 0 holds a text that a grouped export must leave out.
QList<QStandardItem*> leaf(const QString& name, const QString& value)
{
    return { new QStandardItem(QStringLiteral("col0-") + name), new QStandardItem(name), new QStandardItem(value) };
}

// Returns a full row: the node with its children plus two blank items, which makes group rows as
// wide as data rows. The items belong to whoever appends the row to a model or parent item.
QList<QStandardItem*> group(const QString& text, const QList<QList<QStandardItem*>>& rows)
{
    auto* node = new QStandardItem(text);
    for (const QList<QStandardItem*>& row : rows)
        node->appendRow(row);
    return { node, new QStandardItem, new QStandardItem };
}

// The same four data rows p1..p4 (values 1..4) under 0, 1 or 2 levels of group nodes.
void fillTree(QStandardItemModel& model, int depth)
{
    // A depth other than 0 or 1 builds the two-level tree: A holds A1 (p1, p2) and A2 (p3), B
    // holds B1 (p4).
    model.setHorizontalHeaderLabels(Headers);
    const auto p = [](int n) { return leaf(QStringLiteral("p%1").arg(n), QString::number(n)); };
    QList<QList<QStandardItem*>> rows;
    if (depth == 0)
        rows = { p(1), p(2), p(3), p(4) };
    else if (depth == 1)
        rows = { group("A", { p(1), p(2), p(3) }), group("B", { p(4) }) };
    else
        rows = { group("A", { group("A1", { p(1), p(2) }), group("A2", { p(3) }) }),
            group("B", { group("B1", { p(4) }) }) };
    for (const QList<QStandardItem*>& row : rows)
        model.appendRow(row);
}

// Ends every line with a line break, the last one included, as the exporter does. An empty list
// gives an empty text rather than a single line break.
QString lines(const QStringList& list)
{
    return list.isEmpty() ? QString() : list.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Walks down from the root by row numbers, always in column 0. In the two-level tree "0.1.0" goes
// to A, then A2, then p3.
QModelIndex atPath(const QAbstractItemModel& model, const QString& path)
{
    QModelIndex index;
    for (const QString& row : path.split(QLatin1Char('.')))
        index = model.index(row.toInt(), 0, index);
    return index;
}

// The marker keeps a file that cannot be read apart from an empty one. Opening without the Text
// flag leaves line ends as they are, so they are compared byte for byte.
QByteArray fileContent(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

// Qt Test runs the private slots as tests, calling init() before and cleanup() after each one and
// each of its data rows. A slot ending in _data supplies the rows for the slot of the same name.
class tst_ExporterCSV : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void cellEscaping_data();
    void cellEscaping();
    void layout_data();
    void layout();
    void columns_data();
    void columns();
    void selectedRows_data();
    void selectedRows();
    void noUsableView_data();
    void noUsableView();

    void toFile();
    void fileChosenInDialogThenCancelled();
    void goneWhileDialogOpen_data();
    void goneWhileDialogOpen();
    void fileCannotBeOpened_data();
    void fileCannotBeOpened();
    void writeFailureClosesTheFile();
    void rowFailureClosesTheFile();

    void separator_data();
    void separator();

private:
    // Exports the view through the stream overload; the text written, or "<failed: error>".
    QString exportText(int depth, bool allRows, bool headers, bool grouping, const QStringList& titles = {});
    void setUpView(int depth);

    // A plain member that lasts through all the tests, unlike the objects below; the exporter
    // keeps logging to it, and init() empties it.
    TestLog m_log;
    QStandardItemModel* m_model = nullptr;
    QTreeView* m_view = nullptr;
    ExporterCSV* m_exporter = nullptr;
    QTemporaryDir* m_dir = nullptr;
};

void tst_ExporterCSV::init()
{
    // Removes the messages of earlier tests, since separator() compares the complete list of
    // warnings.
    m_log.clear();
    m_log.setLogFunc(MsgLoggerEnums::NoFuncName);
    m_model = new QStandardItemModel;
    // Attached while the model is still empty, so the testers are in place when the tests fill it.
    attachModelTesters(m_model);
    m_view = new QTreeView;
    m_view->setModel(m_model);
    m_exporter = new ExporterCSV(&m_log);
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
}

void tst_ExporterCSV::cleanup()
{
    // The exporter and the view go before the model they work with. goneWhileDialogOpen() sets a
    // pointer to null after deleting its object, which makes the second delete here harmless.
    delete m_exporter;
    delete m_view;
    delete m_model;
    delete m_dir;
}

void tst_ExporterCSV::setUpView(int depth)
{
    fillTree(*m_model, depth);
    // Has to follow fillTree(), as only existing nodes can be expanded. The export itself does not
    // need it: rowFailureClosesTheFile() leaves the groups collapsed and still gets the rows below
    // them.
    m_view->expandAll();
}

QString tst_ExporterCSV::exportText(int depth, bool allRows, bool headers, bool grouping, const QStringList& titles)
{
    QString text;
    QTextStream stream(&text);
    const bool ok = m_exporter->exportToCsv(stream, m_view, depth, allRows, headers, grouping, titles);
    stream.flush();
    // Success must come with an empty error and failure with a message. A mismatch returns a text
    // no test expects, such as "<result 1 with error '...'>", so each caller checks this as well.
    if (ok != m_exporter->getError().isEmpty())
        return QStringLiteral("<result %1 with error '%2'>").arg(ok).arg(m_exporter->getError());
    // On failure, whatever was written before the error follows the message, so tests can also see
    // how far the export got. Passing both texts in one arg() call keeps a percent sign in the
    // error from being taken as a marker.
    return ok ? text : QStringLiteral("<failed: %1>%2").arg(m_exporter->getError(), text);
}

void tst_ExporterCSV::cellEscaping_data()
{
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("line");

    // Escaping puts a backslash before each separator inside a cell, so the value a,b is written
    // as a\,b. The leading x is the first cell of the row.
    QTest::newRow("separator escaped") << "," << QVariant("a,b") << "x,a\\,b";
    QTest::newRow("every separator escaped") << "," << QVariant(",a,,") << "x,\\,a\\,\\,";
    QTest::newRow("other separator: comma kept") << ";" << QVariant("a,b") << "x;a,b";
    QTest::newRow("semicolon separator escaped") << ";" << QVariant("a;b") << "x;a\\;b";
    QTest::newRow("no quoting") << "," << QVariant("say \"hi\"") << "x,say \"hi\"";
    // A backslash in the data is not doubled, and the quotes above and the line break below are
    // also written unchanged.
    QTest::newRow("backslash kept") << "," << QVariant("a\\b") << "x,a\\b";
    QTest::newRow("line break kept") << "," << QVariant("two\nlines") << "x,two\nlines";
    QTest::newRow("number") << "," << QVariant(42) << "x,42";
    // The cell is empty, but the separator before it is still written, so the row keeps its two
    // columns.
    QTest::newRow("invalid value empty") << "," << QVariant() << "x,";
}

void tst_ExporterCSV::cellEscaping()
{
    QFETCH(QString, separator);
    QFETCH(QVariant, value);
    QFETCH(QString, line);

    // The header contains the separator too, which shows that titles are escaped by the same rule
    // as cells.
    m_model->setHorizontalHeaderLabels({ "Name", "Va" + separator + "lue" });
    auto* const item = new QStandardItem;
    // The role must be named because setData() uses a different one by default. Setting a QVariant
    // also allows numbers and invalid values, which the text constructor does not.
    item->setData(value, Qt::DisplayRole);
    m_model->appendRow({ new QStandardItem("x"), item });
    m_exporter->setSeparatorCSV(separator);

    QCOMPARE(exportText(0, true, true, false), lines({ "Name" + separator + "Va\\" + separator + "lue", line }));
}

void tst_ExporterCSV::layout_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("headers");
    QTest::addColumn<bool>("grouping");
    QTest::addColumn<QStringList>("expected");

    const QStringList flat { "p1,1", "p2,2", "p3,3", "p4,4" };
    // Without group levels, column 0 is exported like the others, and asking for grouping adds
    // nothing.
    QTest::newRow("depth 0") << 0 << true << true
                             << QStringList { "Group,Name,Value", "col0-p1,p1,1", "col0-p2,p2,2", "col0-p3,p3,3",
                                    "col0-p4,p4,4" };
    QTest::newRow("depth 0, no header") << 0 << false << false
                                        << QStringList { "col0-p1,p1,1", "col0-p2,p2,2", "col0-p3,p3,3",
                                               "col0-p4,p4,4" };
    // Each group node gets a line of its own. Its data rows start with one empty cell in place of
    // column 0, so the "col0-" texts do not appear.
    QTest::newRow("depth 1, grouping") << 1 << true << true
                                       << QStringList { "Group,Name,Value", "A", ",p1,1", ",p2,2", ",p3,3", "B",
                                              ",p4,4" };
    // Without grouping, column 0 and the group lines are dropped. The parentheses join the header
    // and the rows into one list; without them the second list would be streamed as a further test
    // column.
    QTest::newRow("depth 1, no grouping") << 1 << true << false << (QStringList { "Name,Value" } << flat);
    // The title of column 0 is repeated once per level. A node is indented by its level and a data
    // row by the full depth: "A", then ",A1", then ",,p1,1".
    QTest::newRow("depth 2, grouping") << 2 << true << true
                                       << QStringList { "Group,Group,Name,Value", "A", ",A1", ",,p1,1", ",,p2,2", ",A2",
                                              ",,p3,3", "B", ",B1", ",,p4,4" };
    QTest::newRow("depth 2, grouping, no header")
        << 2 << false << true << QStringList { "A", ",A1", ",,p1,1", ",,p2,2", ",A2", ",,p3,3", "B", ",B1", ",,p4,4" };
    QTest::newRow("depth 2, no grouping") << 2 << true << false << (QStringList { "Name,Value" } << flat);
    QTest::newRow("depth 2, nothing but rows") << 2 << false << false << flat;
}

void tst_ExporterCSV::layout()
{
    QFETCH(int, depth);
    QFETCH(bool, headers);
    QFETCH(bool, grouping);
    QFETCH(QStringList, expected);

    setUpView(depth);
    QCOMPARE(exportText(depth, true, headers, grouping), lines(expected));
}

void tst_ExporterCSV::columns_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<QList<int>>("hidden");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("expected");

    // The group column stays in front, and of the remaining columns only Value is left.
    QTest::newRow("hidden column skipped")
        << 1 << QList<int> { 1 } << QStringList() << lines({ "Group,Value", "A", ",1", ",2", ",3", "B", ",4" });
    QTest::newRow("hidden column 0 of a flat model")
        << 0 << QList<int> { 0 } << QStringList() << lines({ "Name,Value", "p1,1", "p2,2", "p3,3", "p4,4" });
    // The titles select and order the data columns; the group column still comes first without
    // being listed.
    QTest::newRow("titles in their order")
        << 1 << QList<int>() << QStringList { "Value", "Name" }
        << lines({ "Group,Value,Name", "A", ",1,p1", ",2,p2", ",3,p3", "B", ",4,p4" });
    QTest::newRow("title repeated") << 0 << QList<int>() << QStringList { "Name", "Name" }
                                    << lines({ "Name,Name", "p1,p1", "p2,p2", "p3,p3", "p4,p4" });
    // A column named in the titles is exported even if the view hides it.
    QTest::newRow("title of a hidden column")
        << 0 << QList<int> { 2 } << QStringList { "Value" } << lines({ "Value", "1", "2", "3", "4" });
    QTest::newRow("column 0 by title, flat") << 0 << QList<int>() << QStringList { "Group" }
                                             << lines({ "Group", "col0-p1", "col0-p2", "col0-p3", "col0-p4" });
    // With groups, column 0 cannot be chosen by title and is reported as unknown. Nothing follows
    // the message in the expected text, so the titles are checked before the header is written.
    QTest::newRow("column 0 by title, grouped") << 1 << QList<int>() << QStringList { "Name", "Group" }
                                                << "<failed: unknown column title 'Group' for exporting to CSV>";
    // Titles are matched with case: "value" does not find "Value".
    QTest::newRow("unknown title") << 0 << QList<int>() << QStringList { "Name", "value" }
                                   << "<failed: unknown column title 'value' for exporting to CSV>";
}

void tst_ExporterCSV::columns()
{
    QFETCH(int, depth);
    QFETCH(QList<int>, hidden);
    QFETCH(QStringList, titles);
    QFETCH(QString, expected);

    setUpView(depth);
    // The columns exist only after setUpView() has filled the model, so hiding comes second.
    for (const int column : hidden)
        m_view->setColumnHidden(column, true);
    QCOMPARE(exportText(depth, true, true, true, titles), expected);
}

void tst_ExporterCSV::selectedRows_data()
{
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<bool>("headers");
    QTest::addColumn<QStringList>("expected");

    const QString header = "Group,Group,Name,Value";
    // No selection is not an error: the header is written if asked for, otherwise the text is
    // empty.
    QTest::newRow("nothing selected") << QStringList() << true << QStringList { header };
    QTest::newRow("nothing selected, no header") << QStringList() << false << QStringList();
    QTest::newRow("one row with the groups above it")
        << QStringList { "0.1.0" } << true << QStringList { header, "A", ",A2", ",,p3,3" };
    // The output follows the order of the model, not that of the selection: B1's row is selected
    // first but written last.
    QTest::newRow("rows in two groups") << QStringList { "1.0.0", "0.0.0" } << false
                                        << QStringList { "A", ",A1", ",,p1,1", "B", ",B1", ",,p4,4" };
    // A selected group with no selected row below it stands for all its rows, here p1 and p2 of
    // A1.
    QTest::newRow("group node takes its rows")
        << QStringList { "0.0" } << false << QStringList { "A", ",A1", ",,p1,1", ",,p2,2" };
    // Once a row inside the group is selected as well, only that row counts, so p1 is left out.
    QTest::newRow("group node and one of its rows")
        << QStringList { "0.0", "0.0.1" } << false << QStringList { "A", ",A1", ",,p2,2" };
    // This also works across levels: selecting B brings in B1 and its row p4.
    QTest::newRow("top group") << QStringList { "1" } << false << QStringList { "B", ",B1", ",,p4,4" };
}

void tst_ExporterCSV::selectedRows()
{
    QFETCH(QStringList, selected);
    QFETCH(bool, headers);
    QFETCH(QStringList, expected);

    setUpView(2);
    for (const QString& path : selected) {
        const QModelIndex index = atPath(*m_model, path);
        QVERIFY2(index.isValid(), qPrintable(path));
        // Select without Clear adds to the selection, so several paths pile up. Going through the
        // selection model is not limited by the view's selection mode.
        m_view->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QCOMPARE(exportText(2, false, headers, true), lines(expected));
    // Every row again, whatever is selected.
    QCOMPARE(exportText(2, true, false, false), lines({ "p1,1", "p2,2", "p3,3", "p4,4" }));
}

void tst_ExporterCSV::noUsableView_data()
{
    QTest::addColumn<bool>("withView");
    QTest::addColumn<QString>("error");

    QTest::newRow("null view") << false << "NULL tree view passed to exportToCsv() method";
    QTest::newRow("view without model") << true << "tree view without model passed to exportToCsv() method";
}

void tst_ExporterCSV::noUsableView()
{
    QFETCH(bool, withView);
    QFETCH(QString, error);

    // A view that never had a model set, as opposed to no view at all.
    QTreeView bare;
    QTreeView* const view = withView ? &bare : nullptr;
    QString text;
    QTextStream stream(&text);
    QVERIFY(!m_exporter->exportToCsv(stream, view, 0, true, true, false, {}));
    QCOMPARE(m_exporter->getError(), error);
    stream.flush();
    QCOMPARE(text, QString());

    const QString path = m_dir->filePath("out.csv");
    QVERIFY(!m_exporter->exportToCsv(view, 0, path, true, true, false, {}));
    QCOMPARE(m_exporter->getError(), error);
    // The view is checked before the file is opened, so a bad call leaves no empty file behind.
    QVERIFY(!QFile::exists(path));

    // The next good export clears the error.
    setUpView(0);
    // exportText() would return its mismatch text if the earlier error were still set after this
    // success.
    QCOMPARE(exportText(0, true, false, false, { "Name" }), lines({ "p1", "p2", "p3", "p4" }));
}

void tst_ExporterCSV::toFile()
{
    setUpView(1);
    const QString path = m_dir->filePath("out.csv");
    {
        // The old content is 500 bytes long and the new one 45, so leftover bytes would show if
        // the file were not truncated. The block closes the file before the exporter opens it.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(500, 'o'));
    }
    m_exporter->setSeparatorCSV(";");
    QVERIFY(m_exporter->exportToCsv(m_view, 1, path, true, true, true, {}));
    QCOMPARE(m_exporter->getError(), QString());
    QCOMPARE(fileContent(path), QByteArray("Group;Name;Value\nA\n;p1;1\n;p2;2\n;p3;3\nB\n;p4;4\n"));

    // Unknown title: the file is not touched.
    QVERIFY(!m_exporter->exportToCsv(m_view, 1, path, true, true, true, { "Nope" }));
    QCOMPARE(m_exporter->getError(), QStringLiteral("unknown column title 'Nope' for exporting to CSV"));
    QCOMPARE(fileContent(path), QByteArray("Group;Name;Value\nA\n;p1;1\n;p2;2\n;p3;3\nB\n;p4;4\n"));

    // Selected rows, none selected: the header only.
    QVERIFY(m_exporter->exportToCsv(m_view, 1, path, false, true, true, {}));
    // The file shrinks to the header line, which shows that each export replaces the content
    // instead of appending.
    QCOMPARE(fileContent(path), QByteArray("Group;Name;Value\n"));
}

void tst_ExporterCSV::fileChosenInDialogThenCancelled()
{
    setUpView(0);
    QString seen;
    // An empty path makes the exporter ask for a file. The callback must be set up first, because
    // the export does not return while the dialog is open.
    whenModal(this, [&](QWidget* modal) {
        auto* const dialog = qobject_cast<QFileDialog*>(modal);
        // Closing an unexpected dialog lets the export return. As cancelling counts as success, it
        // is the empty "seen" that then fails the test.
        if (dialog == nullptr) {
            modal->close();
            return;
        }
        seen = QStringList { dialog->windowTitle(), dialog->nameFilters().join('|'), dialog->defaultSuffix(),
            QString::number(dialog->acceptMode()), QString::number(dialog->fileMode()),
            QString::number(dialog->parentWidget() == m_view), QDir(dialog->directory()).canonicalPath() }
                   .join(QLatin1Char('|'));
        // Chosen without an extension; the default suffix turns it into chosen.csv, the file read
        // below.
        dialog->selectFile(m_dir->filePath("chosen"));
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog hides its override
    });
    QVERIFY(m_exporter->exportToCsv(m_view, 0, QString(), true, false, false, { "Value" }));
    // Before any file has been chosen the dialog starts in the home folder. Both sides use
    // canonical paths, so symbolic links in them do not matter.
    QCOMPARE(seen,
        QStringLiteral("Please select output CSV file|CSV files (*.csv)|csv|%1|%2|1|%3")
            .arg(QFileDialog::AcceptSave)
            .arg(QFileDialog::AnyFile)
            .arg(QDir(QDir::homePath()).canonicalPath()));
    QCOMPARE(fileContent(m_dir->filePath("chosen.csv")), QByteArray("1\n2\n3\n4\n"));

    // Offered again in the directory of the last file; cancelling writes nothing and is no failure.
    seen.clear();
    whenModal(this, [&](QWidget* modal) {
        if (auto* const dialog = qobject_cast<QFileDialog*>(modal))
            seen = QDir(dialog->directory()).canonicalPath();
        modal->close();
    });
    QVERIFY(m_exporter->exportToCsv(m_view, 0, QString(), true, true, false, {}));
    QCOMPARE(seen, QDir(m_dir->path()).canonicalPath());
    QCOMPARE(m_exporter->getError(), QString());
    // Only the file of the first export exists, so the cancelled one created nothing.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList { "chosen.csv" });
}

void tst_ExporterCSV::goneWhileDialogOpen_data()
{
    QTest::addColumn<bool>("view");
    QTest::addColumn<QString>("error");

    // The outcome is the same as for calls made with a null view or a view without a model, so
    // both are checked again after the dialog returns.
    QTest::newRow("view closed") << true << "NULL tree view passed to exportToCsv() method";
    QTest::newRow("model deleted") << false << "tree view without model passed to exportToCsv() method";
}

void tst_ExporterCSV::goneWhileDialogOpen()
{
    QFETCH(bool, view);
    QFETCH(QString, error);

    setUpView(0);
    QTreeView* const exported = m_view;
    whenModal(this, [&](QWidget* modal) {
        if (view) {
            // The dialog is a child of the view and is deleted along with it, so this branch needs
            // no accept() or close().
            delete m_view;
            // Keeps cleanup() from deleting the view a second time; the model pointer below is
            // reset for the same reason.
            m_view = nullptr;
        } else {
            delete m_model;
            m_model = nullptr;
            // Chosen after the model went: nothing is written.
            auto* const dialog = qobject_cast<QFileDialog*>(modal);
            if (dialog == nullptr) {
                modal->close();
                return;
            }
            dialog->selectFile(m_dir->filePath("out.csv"));
            static_cast<QDialog*>(dialog)->accept(); // QFileDialog hides its override
        }
    });
    QVERIFY(!m_exporter->exportToCsv(exported, 0, QString(), true, true, false, {}));
    QCOMPARE(m_exporter->getError(), error);
    // The model row did choose out.csv, so an empty folder shows that the check comes before the
    // file is opened.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList());
}

void tst_ExporterCSV::fileCannotBeOpened_data()
{
    QTest::addColumn<QString>("name");

    // One path lies in a folder that does not exist, the other is itself a folder; neither can be
    // opened for writing.
    QTest::newRow("missing folder") << "missing/out.csv";
    QTest::newRow("a folder") << "folder";
}

void tst_ExporterCSV::fileCannotBeOpened()
{
    QFETCH(QString, name);

    setUpView(0);
    QVERIFY(QDir(m_dir->path()).mkdir("folder"));
    const QString path = m_dir->filePath(name);
    QFile probe(path);
    // Tries the same path directly to obtain the error text of this system, which the exporter's
    // message has to contain.
    QVERIFY(!probe.open(QIODevice::WriteOnly | QIODevice::Truncate));

    QVERIFY(!m_exporter->exportToCsv(m_view, 0, path, true, true, false, {}));
    QCOMPARE(m_exporter->getError(),
        QStringLiteral("failed to open file for writing: error %1 for file %2").arg(probe.errorString(), path));
}

void tst_ExporterCSV::writeFailureClosesTheFile()
{
    // On Linux this device can be opened, but writing to it fails as on a full disk. Systems
    // without it skip the test.
    if (!QFile::exists("/dev/full"))
        QSKIP("needs /dev/full");
    setUpView(0);
    QVERIFY(!m_exporter->exportToCsv(m_view, 0, "/dev/full", true, true, false, {}));
    QFile full("/dev/full");
    QVERIFY(full.open(QIODevice::WriteOnly));
    full.write("x");
    // write() only fills the buffer of QFile; the failure appears on flushing. This repeats the
    // exporter's situation to get the error text expected below.
    QVERIFY(!full.flush());
    QCOMPARE(m_exporter->getError(), QStringLiteral("writing to file failed: %1").arg(full.errorString()));

    // Nothing of the failed export reaches the next file.
    const QString path = m_dir->filePath("after.csv");
    // Uses the same exporter again, so text or an open file left from the failed export would show
    // up in after.csv.
    QVERIFY(m_exporter->exportToCsv(m_view, 0, path, true, false, false, { "Name" }));
    QCOMPARE(fileContent(path), QByteArray("p1\np2\np3\np4\n"));
}

void tst_ExporterCSV::rowFailureClosesTheFile()
{
    // The rows of group B have no "Value" column: a tree whose levels differ in width.
    m_model->setHorizontalHeaderLabels(Headers);
    m_model->appendRow(group("A", { leaf("p1", "1") }));
    auto* const narrow = new QStandardItem("B");
    // Only two columns below B, so asking for the third gives an invalid index.
    narrow->appendRow({ new QStandardItem("col0-p2"), new QStandardItem("p2") });
    m_model->appendRow({ narrow, new QStandardItem, new QStandardItem });

    // The row number counts within the parent, so p2 is row 0 of B. Its Name cell is already
    // written when Value fails, hence the unfinished last line after the message.
    QCOMPARE(exportText(1, true, true, true),
        QStringLiteral("<failed: model returned invalid index for row 0>Group,Name,Value\nA\n,p1,1\nB\n,p2"));

    const QString failed = m_dir->filePath("failed.csv");
    QVERIFY(!m_exporter->exportToCsv(m_view, 1, failed, true, true, true, {}));
    QCOMPARE(m_exporter->getError(), QStringLiteral("model returned invalid index for row 0"));
    // The file keeps what was written up to the failure; it is neither removed nor emptied.
    QCOMPARE(fileContent(failed), QByteArray("Group,Name,Value\nA\n,p1,1\nB\n,p2"));

    // The failed export's file is closed: the next one writes its own file.
    const QString path = m_dir->filePath("after.csv");
    // Asks for Name alone, a column that the rows of both groups have, so the same tree now
    // exports without error.
    QVERIFY2(
        m_exporter->exportToCsv(m_view, 1, path, true, false, false, { "Name" }), qPrintable(m_exporter->getError()));
    QCOMPARE(fileContent(path), QByteArray("p1\np2\n"));
}

void tst_ExporterCSV::separator_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QStringList>("warnings");

    // Empty and longer texts both give this single warning, and the separator afterwards is a
    // comma.
    const QStringList warned { "CSV separator must be exactly 1 character long" };
    QTest::newRow("one character") << ";"
                                   << ";" << QStringList();
    QTest::newRow("tab") << "\t"
                         << "\t" << QStringList();
    QTest::newRow("empty") << ""
                           << "," << warned;
    QTest::newRow("two characters") << ";;"
                                    << "," << warned;
}

void tst_ExporterCSV::separator()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(QStringList, warnings);

    // A new exporter starts with a comma; init() creates one for every data row.
    QCOMPARE(m_exporter->getSeparatorCSV(), QStringLiteral(","));
    m_exporter->setSeparatorCSV(text);
    QCOMPARE(m_exporter->getSeparatorCSV(), separator);
    // Compares the complete list, so an unexpected warning for a valid separator fails as well.
    QCOMPARE(m_log.textsOfSeverity(MsgLoggerEnums::Warning), warnings);

    setUpView(0);
    // Shows that the separator reported by the getter is also the one used in the output.
    QCOMPARE(exportText(0, true, false, false, { "Name", "Value" }),
        lines({ "p1" + separator + "1", "p2" + separator + "2", "p3" + separator + "3", "p4" + separator + "4" }));
}

QTEST_MAIN(tst_ExporterCSV)
#include "tst_ExporterCSV.moc"
