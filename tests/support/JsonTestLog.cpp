/*
 * Flattens the log's buffer model into one string per row, severity from column 1, a blank, then
 * the text from column 2, so expected logs can be compared as lists.
 */
#include "JsonTestLog.h"

#include "MsgLoggerModel.h"

JsonTestLog::JsonTestLog()
{
    setLogThreshold(MsgLoggerEnums::Critical);
    setLogUserLogThreshold(MsgLoggerEnums::Debug);
}

QStringList JsonTestLog::messages() const
{
    const QSharedPointer<MsgLoggerModel> buffer = getLogBuffer();
    QStringList result;
    for (int row = 0; row < buffer->rowCount(); ++row) {
        result << buffer->data(buffer->index(row, 1), Qt::EditRole).toString() + QLatin1Char(' ')
                + buffer->data(buffer->index(row, 2)).toString();
    }
    return result;
}

void JsonTestLog::clear()
{
    getLogBuffer()->clear();
}
