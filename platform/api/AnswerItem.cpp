/*
 * Holds an identifier, flags and an owned value; copying clones the value, so two items do not
 * share one.
 */
#include "AnswerItem.h"

AnswerItem::AnswerItem(const DpIdentifier& id, Variable* value, quint32 flags)
    : m_id(id)
    , m_value(value)
    , m_flags(flags)
{
}

AnswerItem::AnswerItem(const AnswerItem& other)
    : m_id(other.m_id)
    , m_value(other.m_value ? other.m_value->clone() : nullptr)
    , m_flags(other.m_flags)
{
}

AnswerItem& AnswerItem::operator=(const AnswerItem& other)
{
    if (this != &other) {
        m_id = other.m_id;
        m_value.reset(other.m_value ? other.m_value->clone() : nullptr);
        m_flags = other.m_flags;
    }
    return *this;
}

AnswerItem::~AnswerItem() = default;

// Takes ownership of value and drops the one held before; null leaves the item without a value.
void AnswerItem::setValuePtr(Variable* value)
{
    m_value.reset(value);
}
