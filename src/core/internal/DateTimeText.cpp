#include "DateTimeText.h"

#include "AlarmProp.h"

#include <QLocale>

namespace {

QChar* putDigits(QChar* out, int value, int digits)
{
    for (int i = digits - 1; i >= 0; --i) {
        out[i] = QLatin1Char(char('0' + value % 10));
        value /= 10;
    }
    return out + digits;
}

} // namespace

QString DateTimeText::format(const QDateTime& time)
{
    if (!time.isValid()) {
        return time.toString(AlarmProp::getDateTimeFormat());
    }
    const QDate date = time.date();
    const QTime clock = time.time();
    const int year = date.year();
    // Qt writes the digits of the system locale; the locale of a process does not change.
    static const bool latinDigits = QLocale::system().zeroDigit() == QLatin1Char('0');
    if (year < 1000 || year > 9999 || !latinDigits) {
        // Signs, short years and other digits as Qt writes them.
        return time.toString(AlarmProp::getDateTimeFormat());
    }
    QString text(23, Qt::Uninitialized);
    QChar* out = text.data();
    out = putDigits(out, year, 4);
    *out++ = QLatin1Char('.');
    out = putDigits(out, date.month(), 2);
    *out++ = QLatin1Char('.');
    out = putDigits(out, date.day(), 2);
    *out++ = QLatin1Char(' ');
    out = putDigits(out, clock.hour(), 2);
    *out++ = QLatin1Char(':');
    out = putDigits(out, clock.minute(), 2);
    *out++ = QLatin1Char(':');
    out = putDigits(out, clock.second(), 2);
    *out++ = QLatin1Char('.');
    putDigits(out, clock.msec(), 3);
    return text;
}
