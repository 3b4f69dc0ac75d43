/*
 * Fills a query template in two steps: a scan finds the placeholders with their positions and
 * surrounding quotes, then one pass copies the template and puts the written values in between.
 * Since values go straight to the result and are never scanned, their content cannot act as a
 * placeholder.
 */
#include "QueryTemplate.h"

#include <QVector>

#include <algorithm>

namespace {

struct Placeholder
{
    int position; // of "%"
    int length;
    int number;
    QChar quote; // the quote of the template part it stands in; null when bare
};

// The placeholders of text in order: "%", an optional "L", one or two digits (1 to 99).
QVector<Placeholder> findPlaceholders(const QString& text)
{
    QVector<Placeholder> found;
    QChar quote;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Only the same quote character closes a quoted part; in 'a"b' the double quote is
            // plain text.
            if (quote.isNull()) {
                quote = c;
            } else if (quote == c) {
                quote = QChar();
            }
            continue;
        }
        if (c != QLatin1Char('%')) {
            continue;
        }
        int digits = i + 1;
        if (digits < text.size() && text.at(digits) == QLatin1Char('L')) {
            ++digits;
        }
        if (digits >= text.size() || !text.at(digits).isDigit()) {
            continue;
        }
        int number = text.at(digits).digitValue();
        int end = digits + 1;
        // At most two digits count: "%123" is placeholder 12 followed by the text "3", and "%05"
        // is placeholder 5.
        if (end < text.size() && text.at(end).isDigit()) {
            number = number * 10 + text.at(end).digitValue();
            ++end;
        }
        if (number < 1) {
            continue;
        }
        found.append({ i, end - i, number, quote });
        // Continues behind the placeholder, as the loop adds one.
        i = end - 1;
    }
    return found;
}

} // namespace

bool QueryTemplate::fill(
    const QString& queryTemplate, const QStringList& parameters, const Writer& write, QString& filled, QString& error)
{
    const QVector<Placeholder> placeholders = findPlaceholders(queryTemplate);
    QVector<int> numbers;
    for (const Placeholder& placeholder : placeholders) {
        numbers.append(placeholder.number);
    }
    std::sort(numbers.begin(), numbers.end());
    // The rank among the distinct numbers selects the parameter. For "%5 %2 %5" the list is 2, 5:
    // "%2" takes parameter 0 and both "%5" take parameter 1.
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());

    QString result;
    int copied = 0;
    for (const Placeholder& placeholder : placeholders) {
        const int index = int(numbers.indexOf(placeholder.number));
        if (index >= parameters.size()) {
            // "copied" stays where it is, so the next copy of template text includes this
            // placeholder unchanged.
            continue;
        }
        QString written;
        if (!write(parameters.at(index), placeholder.quote, written, error)) {
            return false;
        }
        result += queryTemplate.midRef(copied, placeholder.position - copied);
        result += written;
        copied = placeholder.position + placeholder.length;
    }
    result += queryTemplate.midRef(copied);
    // Assigned only after every write succeeded, so a refusal leaves the caller's text alone.
    filled = result;
    return true;
}

QString QueryTemplate::fill(const QString& queryTemplate, const QStringList& parameters)
{
    QString filled;
    QString error;
    fill(
        queryTemplate, parameters,
        [](const QString& value, QChar, QString& written, QString&) {
            written = value;
            return true;
        },
        filled, error);
    return filled;
}
