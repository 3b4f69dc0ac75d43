/*
 * Supplies neutral defaults for a request callback; destruction reports the object to the runtime,
 * which may still refer to it.
 */
#include "WaitForAnswer.h"

#include "SimRuntime.h"

WaitForAnswer::WaitForAnswer() = default;

WaitForAnswer::~WaitForAnswer()
{
    SimRuntime::instance().callbackDestroyed(this);
}

int WaitForAnswer::isA() const
{
    return 0;
}

bool WaitForAnswer::needRefresh() const
{
    return false;
}

int WaitForAnswer::getUserDefinedType() const
{
    return 0;
}

void WaitForAnswer::callBack(DpMsgAnswer&) { }
