/*
 * Works out the numeric and time readings of a query value. The constructor tries both whatever
 * the kind, so a quoted "5" is numeric too. Both converters leave their output untouched on
 * failure, which keeps the members at 0.
 */
#include "AlertQueryLiteral.h"

#include <QDateTime>

#include <cmath>

AlertQueryLiteral::AlertQueryLiteral(Kind kind, const QString& text, int position)
    : m_kind(kind)
    , m_text(text)
    , m_position(position)
{
    m_numeric = toNumber(text, m_number);
    m_time = toTimeMs(text, m_timeMs);
}

QString AlertQueryLiteral::toString() const
{
    switch (m_kind) {
    case Kind::Number:
        return m_text;
    case Kind::String:
        return QLatin1Char('"') + m_text + QLatin1Char('"');
    case Kind::Bare:
        break;
    }
    return QLatin1Char('{') + m_text + QLatin1Char('}');
}

bool AlertQueryLiteral::toNumber(const QString& text, double& value)
{
    if (text == QLatin1String("TRUE") || text == QLatin1String("true")) {
        value = 1.0;
        return true;
    }
    if (text == QLatin1String("FALSE") || text == QLatin1String("false")) {
        value = 0.0;
        return true;
    }
    bool ok = false;
    const double number = text.toDouble(&ok);
    // "nan" and "inf" stay texts: they would compare unequal to themselves.
    if (!ok || !std::isfinite(number)) {
        return false;
    }
    value = number;
    return true;
}

bool AlertQueryLiteral::toTimeMs(const QString& text, qint64& ms)
{
    // Cheap pre-check: every number and most texts leave here without a date parse.
    if (text.size() < 19 || text.at(4) != QLatin1Char('.')) {
        return false;
    }
    // Each format has to match the whole text, hence a second attempt for times without
    // milliseconds. The text is read as local time and turned into milliseconds since 1970 UTC.
    QDateTime time = QDateTime::fromString(text, QStringLiteral("yyyy.MM.dd HH:mm:ss.zzz"));
    if (!time.isValid()) {
        time = QDateTime::fromString(text, QStringLiteral("yyyy.MM.dd HH:mm:ss"));
    }
    if (!time.isValid()) {
        return false;
    }
    ms = time.toMSecsSinceEpoch();
    return true;
}
