#pragma once

#include "DpItemGroup.h"
#include "OaStubExport.h"

// One change delivered to a connection: the current values of its elements, or the changed alert rows.
class OASTUB_EXPORT DpHLGroup : public DpItemGroup
{
public:
    DpHLGroup() = default;
    DpHLGroup(const DpHLGroup& other) = default;
    DpHLGroup& operator=(const DpHLGroup& other) = default;
    DpHLGroup(DpHLGroup&& other) noexcept = default;
    DpHLGroup& operator=(DpHLGroup&& other) noexcept = default;
    ~DpHLGroup() override;
};
