/*
 * Copies, formats and compares multi-language texts; formatting works on the active language's
 * text, while comparison covers every language slot.
 */
#include "LangTextVar.h"

LangTextVar::LangTextVar(const LangText& text)
    : m_text(text)
{
}

LangTextVar::~LangTextVar() = default;

Variable* LangTextVar::clone() const
{
    return new LangTextVar(m_text);
}

CharString LangTextVar::formatValue(const CharString& format) const
{
    CharString out;
    // When formatText returns false, its output is discarded and the plain text is returned.
    if (formatText(format, toText(), out))
        return out;
    return toText();
}

bool LangTextVar::isEqual(const Variable& other) const
{
    return other.isA() == LANGTEXT_VAR && static_cast<const LangTextVar&>(other).m_text == m_text;
}
