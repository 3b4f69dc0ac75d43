#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <Qt>

class QAbstractItemModel;

// A model's top-level rows as one text to compare in one QCOMPARE: the cells of a row separated by blanks, the rows
// by " | ", e.g. "A B C | D". Only the given columns when any are given. An empty model gives an empty text.
QString modelRowsText(const QAbstractItemModel* model, int role = Qt::DisplayRole, const QVector<int>& columns = {});

// The display texts of a table's top-level cells, row by row, a cell without text as "-" (the empty cells of a grid).
QStringList modelCellTexts(const QAbstractItemModel& model);

// Records the row and data signals a model emits, as text to compare in one QCOMPARE: entries separated by "; ",
// e.g. "removed 2-4; inserted 7-8; changed 3-5" (first-last row). Also "moved 1-2 to 5", "reset", "layout".
// Listens from its construction on; takes() hands the text over and starts anew.
class ModelSignalLog : public QObject
{
    Q_OBJECT

public:
    explicit ModelSignalLog(QAbstractItemModel* model);

    QString text() const { return m_entries.join(QStringLiteral("; ")); }
    QString take();
    // Adds an entry of the test's own, e.g. for a signal of the model's class, in the order of the signals.
    void note(const QString& entry) { m_entries << entry; }

private:
    QStringList m_entries;
};
