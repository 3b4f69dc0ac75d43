#pragma once

#include "OaStubExport.h"

#include <QString>

// A value written in an alert query: a number, a double-quoted string or a bare text. The numeric and time readings
// are worked out once, when the query is parsed. Immutable value: safe on every thread.
class OASTUB_EXPORT AlertQueryLiteral
{
public:
    enum class Kind { Number, String, Bare };

    AlertQueryLiteral() = default;
    AlertQueryLiteral(Kind kind, const QString& text, int position);

    Kind kind() const { return m_kind; }
    const QString& text() const { return m_text; }
    int position() const { return m_position; }

    // True when the text reads as a number; "TRUE", "FALSE", "true" and "false" read as 1 and 0.
    bool isNumeric() const { return m_numeric; }
    double number() const { return m_number; }
    // True when the text is a local time "yyyy.MM.dd HH:mm:ss[.zzz]".
    bool isTime() const { return m_time; }
    qint64 timeMs() const { return m_timeMs; }

    // "5", "\"x\"" or "{Pump 3}" for a bare text: the form the query descriptions of the tests use.
    QString toString() const;

    static bool toNumber(const QString& text, double& value);
    static bool toTimeMs(const QString& text, qint64& ms);

private:
    Kind m_kind = Kind::Bare;
    QString m_text;
    int m_position = 0;
    bool m_numeric = false;
    double m_number = 0.0;
    bool m_time = false;
    qint64 m_timeMs = 0;
};
