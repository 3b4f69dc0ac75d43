/*
 * Owns the groups of an answer and walks them with a cursor that starts at the first group in
 * every copy.
 */
#include "DpMsgAnswer.h"

DpMsgAnswer::DpMsgAnswer(const DpMsgAnswer& other)
{
    m_groups.reserve(other.m_groups.size());
    for (const auto& group : other.m_groups)
        m_groups.emplace_back(new AnswerGroup(*group));
}

DpMsgAnswer& DpMsgAnswer::operator=(const DpMsgAnswer& other)
{
    if (this != &other) {
        // Copies first, then swaps: if copying throws, this answer keeps its groups. The old
        // groups are deleted with `copy`.
        DpMsgAnswer copy(other);
        m_groups.swap(copy.m_groups);
        m_cursor = 0;
    }
    return *this;
}

DpMsgAnswer::~DpMsgAnswer() = default;

void DpMsgAnswer::appendGroup(AnswerGroup* group)
{
    if (group)
        m_groups.emplace_back(group);
}

AnswerGroup* DpMsgAnswer::getGroup(unsigned index) const
{
    return index < m_groups.size() ? m_groups[index].get() : nullptr;
}

AnswerGroup* DpMsgAnswer::getFirstGroup() const
{
    m_cursor = 0;
    return getNextGroup();
}

AnswerGroup* DpMsgAnswer::getNextGroup() const
{
    AnswerGroup* group = getGroup(m_cursor);
    if (group)
        ++m_cursor;
    return group;
}
