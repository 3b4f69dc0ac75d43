#pragma once

#include "OaStubExport.h"

#include <QByteArray>
#include <QString>

// Zero-terminated byte text of the platform. Values, names and scripts travel as Latin-1 bytes, alert queries in the
// local 8-bit encoding; toQString() decodes UTF-8. A value class without shared state: copies work on any thread.
class OASTUB_EXPORT CharString
{
public:
    CharString() = default;
    CharString(const char* text);
    CharString(const char* text, int length);
    explicit CharString(const QByteArray& bytes);

    // The platform hands texts out as C strings; never null.
    operator const char*() const { return m_bytes.constData(); }
    const char* c_str() const { return m_bytes.constData(); }
    int len() const { return m_bytes.size(); }
    bool isEmpty() const { return m_bytes.isEmpty(); }
    const QByteArray& toByteArray() const { return m_bytes; }

    QString toQString() const;
    static CharString fromQString(const QString& text); // UTF-8

    CharString& operator+=(const char* text);
    CharString& operator+=(const CharString& text);

    friend bool operator==(const CharString& a, const CharString& b) { return a.m_bytes == b.m_bytes; }
    friend bool operator==(const CharString& a, const char* b) { return a.m_bytes == QByteArray(b ? b : ""); }
    friend bool operator!=(const CharString& a, const CharString& b) { return !(a == b); }
    friend bool operator!=(const CharString& a, const char* b) { return !(a == b); }
    friend bool operator<(const CharString& a, const CharString& b) { return a.m_bytes < b.m_bytes; }

private:
    QByteArray m_bytes;
};
