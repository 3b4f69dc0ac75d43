/*
 * Walks the rows of the log buffer model in stored order: column 1 gives the severity as a number
 * in the edit role, column 2 the text, collected where the severity is equal.
 */
#include "ValueFilterTestLog.h"

#include "MsgLoggerModel.h"

ValueFilterTestLog::ValueFilterTestLog()
{
    setLogThreshold(MsgLoggerEnums::Critical);
    setLogUserLogThreshold(MsgLoggerEnums::Info);
}

QStringList ValueFilterTestLog::texts(MsgLoggerEnums::LogSeverity severity) const
{
    const QSharedPointer<MsgLoggerModel> buffer = getLogBuffer();
    QStringList result;
    for (int row = 0; row < buffer->rowCount(); ++row) {
        if (buffer->data(buffer->index(row, 1), Qt::EditRole).toInt() == severity) {
            result << buffer->data(buffer->index(row, 2), Qt::DisplayRole).toString();
        }
    }
    return result;
}

void ValueFilterTestLog::clear()
{
    getLogBuffer()->clear();
}
