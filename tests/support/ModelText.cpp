/*
 * Turns model contents and model signals into strings. The text functions read top-level rows
 * through index() and data(), while ModelSignalLog appends one entry per signal until take()
 * empties the list. The log is the context object of its connections, so they end with the model
 * or the log, whichever is destroyed first.
 */
#include "ModelText.h"

#include <QAbstractItemModel>

QString modelRowsText(const QAbstractItemModel* model, int role, const QVector<int>& columns)
{
    QVector<int> shown = columns;
    // An empty list means all columns, so a caller cannot ask for none.
    if (shown.isEmpty()) {
        for (int column = 0; column < model->columnCount(); ++column) {
            shown << column;
        }
    }
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column : qAsConst(shown)) {
            cells << model->index(row, column).data(role).toString();
        }
        rows << cells.join(QLatin1Char(' '));
    }
    return rows.join(QStringLiteral(" | "));
}

namespace {
// Both ends are inclusive, as the signals give them: a single row 3 reads "3-3".
QString span(int first, int last)
{
    return QStringLiteral("%1-%2").arg(first).arg(last);
}
} // namespace

ModelSignalLog::ModelSignalLog(QAbstractItemModel* model)
{
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int last) {
        m_entries << QStringLiteral("removed ") + span(first, last);
    });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        m_entries << QStringLiteral("inserted ") + span(first, last);
    });
    // The destination is counted before the move: rows 1 and 2 put behind row 4 read "moved 1-2 to
    // 5".
    connect(model, &QAbstractItemModel::rowsMoved, this,
        [this](const QModelIndex&, int first, int last, const QModelIndex&, int destination) {
            m_entries << QStringLiteral("moved %1 to %2").arg(span(first, last)).arg(destination);
        });
    connect(model, &QAbstractItemModel::dataChanged, this,
        [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
            m_entries << QStringLiteral("changed ") + span(topLeft.row(), bottomRight.row());
        });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { m_entries << QStringLiteral("reset"); });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] { m_entries << QStringLiteral("layout"); });
}

QString ModelSignalLog::take()
{
    const QString result = text();
    m_entries.clear();
    return result;
}

QStringList modelCellTexts(const QAbstractItemModel& model)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int column = 0; column < model.columnCount(); ++column) {
            const QVariant text = model.index(row, column).data();
            // Only an invalid variant becomes "-"; a cell holding an empty string stays an empty
            // entry.
            texts << (text.isValid() ? text.toString() : QStringLiteral("-"));
        }
    }
    return texts;
}
