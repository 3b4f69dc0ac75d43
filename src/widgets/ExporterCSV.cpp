/*
 * Walks the model of a tree view and writes its rows as separated text. Both exportToCsv()
 * variants run prepare(), which fixes the model, grouping depth and columns in members, then
 * writeContent() for header and rows, then finish(), which drops that state again. The file
 * variant puts openExportFile() in between and closes the file afterwards. Failures travel up as
 * false, with the text in m_error. Since the state lives in members, one exporter can run only one
 * export at a time.
 */
#include "ExporterCSV.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTreeView>

ExporterCSV::ExporterCSV(const MsgLoggingProducer* producer)
    : MsgLoggingProducer(producer)
    , m_lastDirectory(QDir::homePath())
{
}

ExporterCSV::~ExporterCSV() = default;

// finish() runs on failure too, so no columns or model stay behind; it leaves m_error alone for
// getError(). The caller's stream is not closed.
bool ExporterCSV::exportToCsv(QTextStream& stream, QTreeView* view, int groupingDepth, bool allRows, bool headers,
    bool grouping, const QStringList& columnTitles)
{
    const bool ok
        = prepare(view, groupingDepth, columnTitles) && writeContent(stream, view, allRows, headers, grouping);
    finish();
    return ok;
}

bool ExporterCSV::exportToCsv(QTreeView* view, int groupingDepth, const QString& fileName, bool allRows, bool headers,
    bool grouping, const QStringList& columnTitles)
{
    if (!prepare(view, groupingDepth, columnTitles)) {
        finish();
        return false;
    }
    const FileChoice choice = openExportFile(view, fileName);
    if (choice != FileChoice::Opened) {
        finish();
        // Cancelling counts as success; only Failed comes with an error text.
        return choice == FileChoice::Cancelled;
    }
    bool ok = writeContent(m_outStream, view, allRows, headers, grouping);
    // Closed on every way out, so that a failed export leaves no open file behind for the next one.
    if (m_outFile.isOpen()) {
        // Flushed before the check, because a write error may show only when buffered text reaches
        // the device.
        m_outStream.flush();
        ok = ok && checkStream(m_outStream);
        m_outStream.setDevice(nullptr);
        m_outFile.close();
    } else {
        // checkStream() has already closed the file after a write error; the stream still has to
        // let go of it.
        m_outStream.setDevice(nullptr);
    }
    finish();
    return ok;
}

void ExporterCSV::setSeparatorCSV(const QString& separator)
{
    if (separator.length() != 1) {
        MSG_WARNING(this) << "CSV separator must be exactly 1 character long";
        return;
    }
    m_separator = separator.at(0);
}

// The error of an earlier export is cleared only once view and model are there. The model is
// remembered before chooseColumns(), which reads its columns and headers through m_model.
bool ExporterCSV::prepare(QTreeView* view, int groupingDepth, const QStringList& columnTitles)
{
    if (view == nullptr) {
        m_error = tr("NULL tree view passed to exportToCsv() method");
        return false;
    }
    if (view->model() == nullptr) {
        m_error = tr("tree view without model passed to exportToCsv() method");
        return false;
    }
    m_error.clear();
    m_rowSelection.clear();
    m_columns.clear();
    m_groupingDepth = groupingDepth;
    m_model = view->model();
    return chooseColumns(view, columnTitles);
}

// Without titles the visible columns are taken in model order: with grouping, four columns and
// column 2 hidden, that gives 1 and 3. With titles their order decides, a hidden column can be
// chosen, and a title given twice is written twice. Of several columns with the same title the
// first one wins.
bool ExporterCSV::chooseColumns(const QTreeView* view, const QStringList& columnTitles)
{
    // Column 0 of a grouped model holds the group texts.
    const int firstColumn = m_groupingDepth > 0 ? 1 : 0;
    const int columnCount = m_model->columnCount();
    if (columnTitles.isEmpty()) {
        for (int column = firstColumn; column < columnCount; ++column) {
            if (!view->isColumnHidden(column)) {
                m_columns.append(column);
            }
        }
        return true;
    }
    for (const QString& title : columnTitles) {
        int found = -1;
        for (int column = firstColumn; column < columnCount && found < 0; ++column) {
            if (m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString() == title) {
                found = column;
            }
        }
        if (found < 0) {
            m_error = tr("unknown column title '%1' for exporting to CSV").arg(title);
            return false;
        }
        m_columns.append(found);
    }
    return true;
}

ExporterCSV::FileChoice ExporterCSV::openExportFile(QTreeView* view, const QString& fileName)
{
    QString name = fileName;
    if (name.isEmpty()) {
        // On the heap and guarded: the view (the dialog's parent) or its model may go while the dialog waits.
        const QPointer<QTreeView> viewGuard(view);
        const QPointer<QFileDialog> dialog
            = new QFileDialog(view, tr("Please select output CSV file"), m_lastDirectory, tr("CSV files (*.csv)"));
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setDefaultSuffix(QStringLiteral("csv"));
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setViewMode(QFileDialog::Detail);
        const int result = dialog->exec();
        // The dialog is a child of the view and dies with it, in which case the guarded pointer is
        // null and deleting it does nothing.
        const QStringList files = dialog ? dialog->selectedFiles() : QStringList();
        delete dialog.data();
        if (viewGuard.isNull()) {
            m_error = tr("NULL tree view passed to exportToCsv() method");
            return FileChoice::Failed;
        }
        if (result != QDialog::Accepted) {
            return FileChoice::Cancelled;
        }
        // The columns were chosen from m_model before the dialog opened, so they mean nothing for
        // a model set in the meantime.
        if (m_model.isNull() || view->model() != m_model) {
            m_error = tr("tree view without model passed to exportToCsv() method");
            return FileChoice::Failed;
        }
        if (files.isEmpty()) {
            m_error = tr("no output file selected for export");
            return FileChoice::Failed;
        }
        name = files.first();
    }

    m_outFile.setFileName(name);
    // Not in text mode: lines end with a single line feed on every platform.
    if (!m_outFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_error = tr("failed to open file for writing: error %1 for file %2").arg(m_outFile.errorString(), name);
        return FileChoice::Failed;
    }
    // Remembered only after the file could be opened; the next file dialog starts there.
    m_lastDirectory = QFileInfo(m_outFile).absolutePath();
    m_outStream.setDevice(&m_outFile);
    // The stream is reused, and an error state left by an earlier export would fail the first cell
    // of this one.
    m_outStream.resetStatus();
    return FileChoice::Opened;
}

// The header is written before the selection is looked at, so an export of selected rows without a
// selection gives just the header line and succeeds.
bool ExporterCSV::writeContent(QTextStream& stream, QTreeView* view, bool allRows, bool headers, bool grouping)
{
    if (headers && !exportHeader(stream, grouping)) {
        return false;
    }
    if (!allRows) {
        const QItemSelectionModel* selectionModel = view->selectionModel();
        const QModelIndexList selected
            = selectionModel != nullptr ? selectionModel->selectedRows(0) : QModelIndexList();
        if (selected.isEmpty()) {
            return true;
        }
        // Reached only with a real selection: m_rowSelection as cleared by prepare() is what the
        // export of all rows passes on.
        m_rowSelection.init(selected);
    }
    return exportAllRows(stream, m_rowSelection, 0, QModelIndex(), grouping);
}

void ExporterCSV::finish()
{
    m_rowSelection.clear();
    m_columns.clear();
    m_model = nullptr;
}

// The title of column 0 is repeated for each group level. With depth 2, title Group and columns A
// and B the line is Group,Group,A,B.
bool ExporterCSV::exportHeader(QTextStream& stream, bool grouping)
{
    if (!addGroupingColumns(stream, m_model->headerData(0, Qt::Horizontal, Qt::DisplayRole), grouping)) {
        return false;
    }
    bool separate = grouping && m_groupingDepth > 0;
    for (const int column : qAsConst(m_columns)) {
        if (separate) {
            stream << m_separator;
        }
        separate = true;
        if (!addCell(stream, m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole))) {
            return false;
        }
    }
    return endLine(stream);
}

// Recurses through the group levels until depth reaches m_groupingDepth; rows there are data rows,
// and their own children are not visited. A row without a child selection is skipped with
// everything below it.
bool ExporterCSV::exportAllRows(
    QTextStream& stream, const ModelRowSelection& selection, int depth, const QModelIndex& parent, bool grouping)
{
    for (int row = 0; row < m_model->rowCount(parent); ++row) {
        const ModelRowSelection* below = selection.getChildRowSelection(row);
        if (below == nullptr) {
            continue;
        }
        const QModelIndex index = m_model->index(row, 0, parent);
        if (!index.isValid()) {
            m_error = tr("failed to get valid index for row %1").arg(row);
            return false;
        }
        if (depth >= m_groupingDepth) {
            if (!exportRow(stream, row, parent, grouping)) {
                return false;
            }
            continue;
        }
        if (grouping) {
            // One separator per level above puts the text in its level's column: a group at depth
            // 1 gives ",text". The line ends there, without empty data cells.
            for (int level = 0; level < depth; ++level) {
                stream << m_separator;
            }
            if (!addCell(stream, index.data(Qt::DisplayRole)) || !endLine(stream)) {
                return false;
            }
        }
        // Descends also without group lines, since the data rows lie below the groups either way.
        if (!exportAllRows(stream, *below, depth + 1, index, grouping)) {
            return false;
        }
    }
    return true;
}

// The grouping cells stay empty, so data lines up with the header: depth 2 and the values x and y
// give ",,x,y".
bool ExporterCSV::exportRow(QTextStream& stream, int row, const QModelIndex& parent, bool grouping)
{
    if (!addGroupingColumns(stream, QVariant(), grouping)) {
        return false;
    }
    bool separate = grouping && m_groupingDepth > 0;
    for (const int column : qAsConst(m_columns)) {
        const QModelIndex index = m_model->index(row, column, parent);
        if (!index.isValid()) {
            m_error = tr("model returned invalid index for row %1").arg(row);
            return false;
        }
        if (separate) {
            stream << m_separator;
        }
        separate = true;
        if (!addCell(stream, index.data(Qt::DisplayRole))) {
            return false;
        }
    }
    return endLine(stream);
}

// Puts separators only between its cells; the caller writes the one before the first data cell.
// True means that no write failed, also when there was nothing to write.
bool ExporterCSV::addGroupingColumns(QTextStream& stream, const QVariant& value, bool grouping)
{
    if (!grouping) {
        return true;
    }
    for (int level = 0; level < m_groupingDepth; ++level) {
        if (level > 0) {
            stream << m_separator;
        }
        if (!addCell(stream, value)) {
            return false;
        }
    }
    return true;
}

bool ExporterCSV::addCell(QTextStream& stream, const QVariant& value)
{
    stream << escaped(value);
    return checkStream(stream);
}

bool ExporterCSV::endLine(QTextStream& stream)
{
    // Qt::endl also flushes, so the check that follows sees a device error no later than the end
    // of the line.
    stream << Qt::endl;
    return checkStream(stream);
}

bool ExporterCSV::checkStream(QTextStream& stream)
{
    if (stream.status() == QTextStream::Ok) {
        return true;
    }
    // The stream's own device says why; for the file export that is the output file.
    const QIODevice* device = stream.device();
    // The text is taken before the file is closed, because closing a device clears its error
    // string. Closing here also tells exportToCsv() that nothing is left to flush.
    m_error = tr("writing to file failed: %1").arg(device != nullptr ? device->errorString() : m_outFile.errorString());
    if (m_outFile.isOpen()) {
        m_outFile.close();
    }
    return false;
}

// An invalid value gives an empty cell. With ';' as separator "a;b" becomes "a\;b", while "a,b"
// stays as it is.
QString ExporterCSV::escaped(const QVariant& value) const
{
    if (!value.isValid()) {
        return QString();
    }
    return value.toString().replace(m_separator, QString(QLatin1Char('\\')) + m_separator);
}
