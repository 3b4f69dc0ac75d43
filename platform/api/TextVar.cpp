/*
 * Implements a text value that is cloned, compared and formatted as stored, without conversion.
 */
#include "TextVar.h"

TextVar::TextVar(const char* text)
    : m_text(text)
{
}

TextVar::TextVar(const CharString& text)
    : m_text(text)
{
}

TextVar::~TextVar() = default;

Variable* TextVar::clone() const
{
    return new TextVar(m_text);
}

CharString TextVar::formatValue(const CharString& format) const
{
    CharString out;
    // Takes effect for a "%s" conversion; with "%d" the text comes back unformatted.
    if (formatText(format, m_text, out))
        return out;
    return m_text;
}

bool TextVar::isEqual(const Variable& other) const
{
    return other.isA() == TEXT_VAR && static_cast<const TextVar&>(other).m_text == m_text;
}
