/*
 * Checks and quotes values before they are joined into alert query text, refusing what cannot be
 * represented rather than altering it. Template filling hands QueryTemplate a callback that
 * decides, for each placeholder, how its value is written according to the quote around it. The
 * quoting helpers report failure by returning false and leave their result untouched, so the
 * caller has to test the return value before using it.
 */
#include "AlertQueryText.h"

#include "QueryTemplate.h"

#include <QRegularExpression>

namespace {

bool holdsNul(const QString& text)
{
    // A QString keeps its length separately, so it can carry a NUL in the middle that a
    // zero-terminated reader would take for the end.
    return text.contains(QChar(QChar::Null));
}

// A NUL made visible, so that a message stays whole wherever it is printed.
QString shown(QString text)
{
    return text.replace(QChar(QChar::Null), QLatin1String("\\0"));
}

} // namespace

bool AlertQueryText::fillTemplate(const QString& text, const QStringList& values, QString& result, QString& error)
{
    if (holdsNul(text)) {
        error = QStringLiteral("the query filter template %1 holds a NUL character").arg(shown(text));
        return false;
    }
    const QueryTemplate::Writer write = [](const QString& value, QChar quote, QString& written, QString& refusal) {
        if (holdsNul(value)) {
            refusal = QStringLiteral("the query filter value %1 holds a NUL character").arg(shown(value));
            return false;
        }
        if (quote.isNull()) {
            // Numbers are tried first, as anything else gets quoted: 12.5 goes in as 12.5, abc as
            // "abc".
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
    if (name.contains(QLatin1Char('\'')) || holdsNul(name))
        return false;
    result = QLatin1Char('\'') + name + QLatin1Char('\'');
    return true;
}

bool AlertQueryText::quotedString(const QString& value, QString& result)
{
    if (value.contains(QLatin1Char('"')) || holdsNul(value))
        return false;
    result = QLatin1Char('"') + value + QLatin1Char('"');
    return true;
}

bool AlertQueryText::isNumber(const QString& value)
{
    // Accepts -3 and 1.5e-7, but not +3, .5, 1. or an empty text; fillTemplate() writes those as
    // strings.
    static const QRegularExpression number(QStringLiteral("^-?\\d+(\\.\\d+)?([eE][+-]?\\d+)?$"));
    return number.match(value).hasMatch();
}

QString AlertQueryText::refusal(const QString& what, const QString& value, QChar quote)
{
    // NUL is tested first, so a value with both problems is reported for the NUL.
    if (holdsNul(value)) {
        return QStringLiteral("%1 %2 holds a NUL character").arg(what, shown(value));
    }
    return QStringLiteral("%1 %2 holds a %3")
        .arg(what, value, quote == QLatin1Char('\'') ? QLatin1String("single quote") : QLatin1String("double quote"));
}
