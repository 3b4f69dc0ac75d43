#pragma once

#include <QDateTime>
#include <QString>

// The text of a date-time in the alarm time format "yyyy.MM.dd HH:mm:ss.zzz", the same as
// QDateTime::toString(AlarmProp::getDateTimeFormat()) gives, written digit by digit from the stored date and time:
// Qt's formatter reads the format and the system locale on every call, and every parsed alarm writes several times.
// Any thread.
class DateTimeText
{
public:
    static QString format(const QDateTime& time);

    DateTimeText() = delete;
};
