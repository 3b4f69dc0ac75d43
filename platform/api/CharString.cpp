/*
 * Builds and extends the byte text, treating a null C string as empty text. Only the QString
 * conversions deal with an encoding.
 */
#include "CharString.h"

CharString::CharString(const char* text)
    : m_bytes(text ? text : "")
{
}

// Takes `length` bytes, zero bytes included; null text ignores the length.
CharString::CharString(const char* text, int length)
    : m_bytes(text ? QByteArray(text, length) : QByteArray())
{
}

CharString::CharString(const QByteArray& bytes)
    : m_bytes(bytes)
{
}

QString CharString::toQString() const
{
    return QString::fromUtf8(m_bytes);
}

CharString CharString::fromQString(const QString& text)
{
    return CharString(text.toUtf8());
}

CharString& CharString::operator+=(const char* text)
{
    m_bytes += text ? text : "";
    return *this;
}

CharString& CharString::operator+=(const CharString& text)
{
    m_bytes += text.m_bytes;
    return *this;
}
