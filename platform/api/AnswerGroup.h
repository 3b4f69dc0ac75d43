#pragma once

#include "DpItemGroup.h"
#include "OaStubExport.h"

// One group of an answer message (DpMsgAnswer).
class OASTUB_EXPORT AnswerGroup : public DpItemGroup
{
public:
    AnswerGroup() = default;
    AnswerGroup(const AnswerGroup& other) = default;
    AnswerGroup& operator=(const AnswerGroup& other) = default;
    ~AnswerGroup() override;
};
