/*
 * Implements a value that wraps at most one other value and forwards text, formatting and
 * comparison to it. An empty wrapper is legal throughout: it has empty text and copies as empty.
 */
#include "WrappedVar.h"

WrappedVar::WrappedVar(Variable* value)
    : m_inner(value)
{
}

WrappedVar::WrappedVar(const WrappedVar& other)
    : Variable(other)
    , m_inner(other.m_inner ? other.m_inner->clone() : nullptr)
{
}

WrappedVar& WrappedVar::operator=(const WrappedVar& other)
{
    if (this != &other)
        m_inner.reset(other.m_inner ? other.m_inner->clone() : nullptr);
    return *this;
}

WrappedVar::~WrappedVar() = default;

void WrappedVar::setVar(Variable* value)
{
    m_inner.reset(value);
}

CharString WrappedVar::toText() const
{
    return m_inner ? m_inner->toText() : CharString();
}

CharString WrappedVar::formatValue(const CharString& format) const
{
    return m_inner ? m_inner->formatValue(format) : CharString();
}

bool WrappedVar::isEqual(const Variable& other) const
{
    // Wrappers of different type codes are unequal even when their contents match.
    if (other.isA() != isA())
        return false;
    const Variable* otherInner = static_cast<const WrappedVar&>(other).getVar();
    // Two empty wrappers are equal; an empty one never equals a filled one.
    if (!m_inner || !otherInner)
        return !m_inner && !otherInner;
    return m_inner->isEqual(*otherInner);
}
