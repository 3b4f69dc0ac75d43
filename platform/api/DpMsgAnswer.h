#pragma once

#include "AnswerGroup.h"
#include "OaStubExport.h"

#include <memory>
#include <vector>

// An answer message: a sequence of groups. The copy is deep, so that a copy outlives the callback that received
// the original. The first/next cursor is the only state a const answer changes.
class OASTUB_EXPORT DpMsgAnswer
{
public:
    DpMsgAnswer() = default;
    DpMsgAnswer(const DpMsgAnswer& other);
    DpMsgAnswer& operator=(const DpMsgAnswer& other);
    virtual ~DpMsgAnswer();

    // Takes the group over.
    void appendGroup(AnswerGroup* group);
    unsigned getNumberOfGroups() const { return unsigned(m_groups.size()); }
    // Group by index from 0; null out of range.
    AnswerGroup* getGroup(unsigned index) const;
    AnswerGroup* getFirstGroup() const;
    AnswerGroup* getNextGroup() const;

private:
    std::vector<std::unique_ptr<AnswerGroup>> m_groups; // owned
    mutable unsigned m_cursor = 0;
};
