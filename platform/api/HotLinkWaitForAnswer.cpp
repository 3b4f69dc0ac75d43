/*
 * Both callbacks do nothing by default, so a subclass overrides just the deliveries it handles.
 */
#include "HotLinkWaitForAnswer.h"

HotLinkWaitForAnswer::HotLinkWaitForAnswer() = default;

HotLinkWaitForAnswer::~HotLinkWaitForAnswer() = default;

int HotLinkWaitForAnswer::isA() const
{
    return 1;
}

void HotLinkWaitForAnswer::hotLinkCallBack(DpMsgAnswer&) { }

void HotLinkWaitForAnswer::hotLinkCallBack(DpHLGroup&) { }
