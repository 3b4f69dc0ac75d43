/*
 * Reads the log buffer back as string lists. The public getters differ only in the severity test
 * and in whether the number is put in front; collect() does the reading row by row and changes
 * nothing in the buffer.
 */
#include "TestLog.h"

#include "MsgLoggerModel.h"

TestLog::TestLog()
{
    setLogThreshold(MsgLoggerEnums::Critical);
    setLogUserLogThreshold(MsgLoggerEnums::Debug);
}

template <typename Keep> QStringList TestLog::collect(Keep keep, bool withSeverity) const
{
    const QSharedPointer<MsgLoggerModel> buffer = getLogBuffer();
    QStringList result;
    for (int row = 0; row < buffer->rowCount(); ++row) {
        // Column 1 gives the severity as a number under EditRole; column 2 holds the text.
        const int severity = buffer->data(buffer->index(row, 1), Qt::EditRole).toInt();
        if (!keep(severity))
            continue;
        const QString text = buffer->data(buffer->index(row, 2)).toString();
        result << (withSeverity ? QString::number(severity) + QLatin1Char(' ') + text : text);
    }
    return result;
}

QStringList TestLog::messages() const
{
    return collect([](int) { return true; }, true);
}

QStringList TestLog::texts(MsgLoggerEnums::LogSeverity atLeast) const
{
    // Relies on the severity values rising with importance.
    return collect([atLeast](int severity) { return severity >= atLeast; }, false);
}

QStringList TestLog::textsOfSeverity(MsgLoggerEnums::LogSeverity severity) const
{
    return collect([severity](int stored) { return stored == severity; }, false);
}

void TestLog::clear()
{
    getLogBuffer()->clear();
}
