/*
 * Reads the stored messages back out of the log's buffer model, where column 1 holds the severity
 * and column 2 the text. Both readers walk the rows in order, so the results keep the buffer's
 * order.
 */
#include "FilterModelTestLog.h"

#include "MsgLoggerModel.h"

FilterModelTestLog::FilterModelTestLog()
{
    setLogThreshold(MsgLoggerEnums::Critical);
    setLogUserLogThreshold(MsgLoggerEnums::Debug);
}

QStringList FilterModelTestLog::messages() const
{
    const QSharedPointer<MsgLoggerModel> buffer = getLogBuffer();
    QStringList result;
    for (int row = 0; row < buffer->rowCount(); ++row) {
        const int severity = buffer->data(buffer->index(row, 1), Qt::EditRole).toInt();
        result << QString::number(severity) + QLatin1Char(' ') + buffer->data(buffer->index(row, 2)).toString();
    }
    return result;
}

QStringList FilterModelTestLog::texts(MsgLoggerEnums::LogSeverity atLeast) const
{
    const QSharedPointer<MsgLoggerModel> buffer = getLogBuffer();
    QStringList result;
    for (int row = 0; row < buffer->rowCount(); ++row) {
        // The edit role gives the severity as a number, and the comparison includes atLeast
        // itself.
        if (buffer->data(buffer->index(row, 1), Qt::EditRole).toInt() >= atLeast)
            result << buffer->data(buffer->index(row, 2)).toString();
    }
    return result;
}

void FilterModelTestLog::clear()
{
    getLogBuffer()->clear();
}
