#include "SimElementAlertConfig.h"

const SimElementAlertConfig::Range* SimElementAlertConfig::range(int detail) const
{
    for (const Range& range : ranges) {
        if (range.detail == detail)
            return &range;
    }
    return nullptr;
}
