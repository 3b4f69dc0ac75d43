#include "QueryTemplate.h"

#include <QMap>
#include <QVector>

namespace {

struct Placeholder
{
    int position;
    int length;
    int number;
};

// The placeholders of text in order: "%", an optional "L", one or two digits.
QVector<Placeholder> findPlaceholders(const QString& text)
{
    QVector<Placeholder> found;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('%')) {
            continue;
        }
        int digits = i + 1;
        if (digits < text.size() && text.at(digits) == QLatin1Char('L')) {
            ++digits;
        }
        if (digits >= text.size() || !text.at(digits).isDigit()) {
            continue;
        }
        int end = digits + 1;
        if (end < text.size() && text.at(end).isDigit()) {
            ++end;
        }
        found.append({ i, end - i, text.midRef(digits, end - digits).toInt() });
        i = end - 1;
    }
    return found;
}

} // namespace

QString QueryTemplate::fill(const QString& queryTemplate, const QStringList& parameters)
{
    const QVector<Placeholder> placeholders = findPlaceholders(queryTemplate);
    // Placeholder number -> parameter, lowest number first.
    QMap<int, QString> byNumber;
    for (const Placeholder& placeholder : placeholders) {
        byNumber.insert(placeholder.number, QString());
    }
    int next = 0;
    for (auto entry = byNumber.begin(); entry != byNumber.end();) {
        if (next < parameters.size()) {
            entry.value() = parameters.at(next++);
            ++entry;
        } else {
            entry = byNumber.erase(entry);
        }
    }
    QString filled;
    int copied = 0;
    for (const Placeholder& placeholder : placeholders) {
        const auto parameter = byNumber.constFind(placeholder.number);
        if (parameter == byNumber.constEnd()) {
            continue;
        }
        filled += queryTemplate.midRef(copied, placeholder.position - copied);
        filled += parameter.value();
        copied = placeholder.position + placeholder.length;
    }
    filled += queryTemplate.midRef(copied);
    return filled;
}
