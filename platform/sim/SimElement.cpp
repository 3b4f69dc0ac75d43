/*
 * Gives each element sole ownership of its value, so copying an element clones the value, and a
 * missing value stays missing in the copy.
 */
#include "SimElement.h"

SimElement::SimElement(const SimElement& other)
    : comment(other.comment)
    , alias(other.alias)
    , format(other.format)
    , unit(other.unit)
    , alert(other.alert)
    , m_value(other.m_value ? other.m_value->clone() : nullptr)
    , m_valueTimeMs(other.m_valueTimeMs)
{
}

SimElement& SimElement::operator=(const SimElement& other)
{
    if (this != &other) {
        comment = other.comment;
        alias = other.alias;
        format = other.format;
        unit = other.unit;
        alert = other.alert;
        m_value.reset(other.m_value ? other.m_value->clone() : nullptr);
        m_valueTimeMs = other.m_valueTimeMs;
    }
    return *this;
}

SimElement::~SimElement() = default;

// Deletes the previous value, so `value` must not be the pointer that value() returned; null
// leaves the element without one.
void SimElement::setValue(Variable* value, qint64 timeMs)
{
    m_value.reset(value);
    m_valueTimeMs = timeMs;
}
