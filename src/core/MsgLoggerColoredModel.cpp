/*
 * Adds the severity colours and the sort order to the log table, leaving the buffer's own data as
 * it is. A background request for the severity column fetches the number from the buffer and maps
 * it to a brush; other requests pass through.
 */
#include "MsgLoggerColoredModel.h"

#include "MsgLoggerEnums.h"

#include <QBrush>

namespace {
// Must match the column in which MsgLoggerModel::data() answers the severity.
const int SeverityColumn = 1;
}

MsgLoggerColoredModel::MsgLoggerColoredModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{
    // By shown text, "Error" would sort between "Debug" and "Info"; by number it is 3, above
    // Warning.
    setSortRole(Qt::EditRole);
}

QVariant MsgLoggerColoredModel::data(const QModelIndex& index, int role) const
{
    QVariant value = QSortFilterProxyModel::data(index, role);
    if (role != Qt::BackgroundRole || index.column() != SeverityColumn) {
        return value;
    }
    // The buffer answers the bare severity for the background; it is turned into a colour here.
    const QColor color = colorOfSeverity(value.toInt());
    if (!color.isValid()) {
        return value;
    }
    return QBrush(color);
}

QColor MsgLoggerColoredModel::colorOfSeverity(int severity)
{
    static const QColor warningColor(255, 255, 192);
    static const QColor criticalColor(255, 192, 192);
    switch (severity) {
    case MsgLoggerEnums::Warning:
        return warningColor;
    case MsgLoggerEnums::Critical:
        return criticalColor;
    default:
        return QColor();
    }
}
