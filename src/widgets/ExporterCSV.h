#pragma once

#include "AlarmModelsExport.h"
#include "ModelRowSelection.h"
#include "MsgLoggingProducer.h"

#include <QChar>
#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QVector>

class QAbstractItemModel;
class QModelIndex;
class QTreeView;
class QVariant;

// Writes the display texts of a QTreeView's model as CSV: all rows or the view's selected ones, with or without a
// header line and, for a model whose top levels are group nodes, with or without the group lines. Column 0 holds the
// group texts when the model is grouped and is then never written as a data column.
//
// Not RFC 4180: cells are never quoted; a separator inside a value is written as a backslash followed by the
// separator; nothing else is escaped, so a line break inside a value is written as it is. Lines end with a single line
// feed; a file is written in the locale's encoding.
//
// UI thread only; the file dialog is modal. The view and its model belong to the caller and are only used during an
// export call; the output file and stream are the exporter's own and closed at the end of each file export.
class ALARMMODELS_EXPORT ExporterCSV : public MsgLoggingProducer
{
    Q_DECLARE_TR_FUNCTIONS(ExporterCSV)

public:
    // Logs into producer's buffer; producer must not be null.
    explicit ExporterCSV(const MsgLoggingProducer* producer);
    ~ExporterCSV() override;

    ExporterCSV(const ExporterCSV&) = delete;
    ExporterCSV& operator=(const ExporterCSV&) = delete;

    // Writes to a stream the caller owns. False on a failure, whose text getError() gives.
    bool exportToCsv(QTextStream& stream, QTreeView* view, int groupingDepth, bool allRows, bool headers, bool grouping,
        const QStringList& columnTitles);
    // Writes to a file; an empty fileName asks the user, and cancelling that question is no failure (true, nothing
    // written). False on a failure, whose text getError() gives.
    bool exportToCsv(QTreeView* view, int groupingDepth, const QString& fileName, bool allRows, bool headers,
        bool grouping, const QStringList& columnTitles);

    // Only a text of exactly one character replaces the separator; another is logged and ignored.
    void setSeparatorCSV(const QString& separator);
    QString getSeparatorCSV() const { return QString(m_separator); }
    QString getError() const { return m_error; }

private:
    enum class FileChoice { Opened, Cancelled, Failed };

    bool prepare(QTreeView* view, int groupingDepth, const QStringList& columnTitles);
    bool chooseColumns(const QTreeView* view, const QStringList& columnTitles);
    FileChoice openExportFile(QTreeView* view, const QString& fileName);
    bool writeContent(QTextStream& stream, QTreeView* view, bool allRows, bool headers, bool grouping);
    void finish();

    bool exportHeader(QTextStream& stream, bool grouping);
    bool exportAllRows(
        QTextStream& stream, const ModelRowSelection& selection, int depth, const QModelIndex& parent, bool grouping);
    bool exportRow(QTextStream& stream, int row, const QModelIndex& parent, bool grouping);
    // The grouping cells of a line; whether any were written.
    bool addGroupingColumns(QTextStream& stream, const QVariant& value, bool grouping);
    bool addCell(QTextStream& stream, const QVariant& value);
    bool endLine(QTextStream& stream);
    bool checkStream(QTextStream& stream);
    QString escaped(const QVariant& value) const;

    QChar m_separator = QLatin1Char(',');
    QString m_lastDirectory;
    QFile m_outFile;
    QTextStream m_outStream;
    QString m_error;
    ModelRowSelection m_rowSelection;
    QVector<int> m_columns;
    QPointer<QAbstractItemModel> m_model; // not owned: the view's model during an export
    int m_groupingDepth = 0;
};
