#include "AlertQueryText.h"

#include <QRegularExpression>
#include <QVector>

#include <algorithm>

namespace {

struct Placeholder
{
    int start; // position of "%"
    int length;
    int number;
    QChar quote; // the quote of the template part it stands in; null when bare
};

// Placeholders as QString::arg sees them: "%" and one or two digits (1 to 99), optionally "%L".
QVector<Placeholder> findPlaceholders(const QString& text)
{
    QVector<Placeholder> found;
    QChar quote;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            if (quote.isNull())
                quote = c;
            else if (quote == c)
                quote = QChar();
            continue;
        }
        if (c != QLatin1Char('%'))
            continue;
        int digits = i + 1;
        if (digits < text.size() && text.at(digits) == QLatin1Char('L'))
            ++digits;
        if (digits >= text.size() || !text.at(digits).isDigit())
            continue;
        int number = text.at(digits).digitValue();
        int end = digits + 1;
        if (end < text.size() && text.at(end).isDigit()) {
            number = number * 10 + text.at(end).digitValue();
            ++end;
        }
        if (number < 1)
            continue;
        found.append(Placeholder { i, end - i, number, quote });
        i = end - 1;
    }
    return found;
}

} // namespace

bool AlertQueryText::fillTemplate(const QString& text, const QStringList& values, QString& result, QString& error)
{
    const QVector<Placeholder> placeholders = findPlaceholders(text);
    QVector<int> numbers;
    for (const Placeholder& placeholder : placeholders)
        numbers.append(placeholder.number);
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());

    QString filled;
    int copied = 0;
    for (const Placeholder& placeholder : placeholders) {
        const int index = int(numbers.indexOf(placeholder.number));
        if (index >= values.size())
            continue;
        const QString& value = values.at(index);
        QString written;
        if (placeholder.quote.isNull()) {
            if (isNumber(value)) {
                written = value;
            } else if (!quotedString(value, written)) {
                error = QStringLiteral("the query filter value %1 holds a double quote").arg(value);
                return false;
            }
        } else if (value.contains(placeholder.quote)) {
            error = QStringLiteral("the query filter value %1 holds the quote that encloses it").arg(value);
            return false;
        } else {
            written = value;
        }
        filled += text.midRef(copied, placeholder.start - copied);
        filled += written;
        copied = placeholder.start + placeholder.length;
    }
    filled += text.midRef(copied);
    result = filled;
    return true;
}

bool AlertQueryText::quotedName(const QString& name, QString& result)
{
    if (name.contains(QLatin1Char('\'')))
        return false;
    result = QLatin1Char('\'') + name + QLatin1Char('\'');
    return true;
}

bool AlertQueryText::quotedString(const QString& value, QString& result)
{
    if (value.contains(QLatin1Char('"')))
        return false;
    result = QLatin1Char('"') + value + QLatin1Char('"');
    return true;
}

bool AlertQueryText::isNumber(const QString& value)
{
    static const QRegularExpression number(QStringLiteral("^-?\\d+(\\.\\d+)?([eE][+-]?\\d+)?$"));
    return number.match(value).hasMatch();
}
