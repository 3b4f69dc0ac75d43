#pragma once

#include "OaStubExport.h"
#include "WaitForAnswer.h"

class DpHLGroup;

// Callback object of a connection or of a one-shot alert query: the first answer (or the one-shot answer) arrives
// through hotLinkCallBack(DpMsgAnswer&), every later change through hotLinkCallBack(DpHLGroup&).
class OASTUB_EXPORT HotLinkWaitForAnswer : public WaitForAnswer
{
public:
    HotLinkWaitForAnswer();
    ~HotLinkWaitForAnswer() override;

    int isA() const override;
    virtual void hotLinkCallBack(DpMsgAnswer& answer);
    virtual void hotLinkCallBack(DpHLGroup& group);
};
