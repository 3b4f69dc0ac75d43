/*
 * Both text getters return the one stored text, whatever language is asked for.
 */
#include "ErrClass.h"

ErrClass::ErrClass(Priority priority, int code, const CharString& text)
    : m_priority(priority)
    , m_code(code)
    , m_text(text)
{
}

CharString ErrClass::toString() const
{
    return m_text;
}

CharString ErrClass::getErrorText(int) const
{
    return m_text;
}
