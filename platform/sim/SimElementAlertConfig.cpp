/*
 * Finds an alert range by its number, the first match or null, and picks the colours for an
 * alert's state.
 */
#include "SimElementAlertConfig.h"

const SimElementAlertConfig::Range* SimElementAlertConfig::range(int detail) const
{
    for (const Range& range : ranges) {
        if (range.detail == detail)
            return &range;
    }
    return nullptr;
}

const SimElementAlertConfig::StateColors& SimElementAlertConfig::Range::colors(bool came, bool waitsForAck) const
{
    if (came)
        return waitsForAck ? cameUnack : cameAck;
    return waitsForAck ? wentUnack : wentAck;
}
