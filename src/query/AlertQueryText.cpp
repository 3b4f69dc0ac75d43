#include "AlertQueryText.h"

#include "QueryTemplate.h"

#include <QRegularExpression>

bool AlertQueryText::fillTemplate(const QString& text, const QStringList& values, QString& result, QString& error)
{
    const QueryTemplate::Writer write = [](const QString& value, QChar quote, QString& written, QString& refusal) {
        if (quote.isNull()) {
            if (isNumber(value)) {
                written = value;
            } else if (!quotedString(value, written)) {
                refusal = QStringLiteral("the query filter value %1 holds a double quote").arg(value);
                return false;
            }
        } else if (value.contains(quote)) {
            refusal = QStringLiteral("the query filter value %1 holds the quote that encloses it").arg(value);
            return false;
        } else {
            written = value;
        }
        return true;
    };
    return QueryTemplate::fill(text, values, write, result, error);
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
