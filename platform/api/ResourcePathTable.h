#pragma once

#include "CharString.h"
#include "OaStubExport.h"

// The project path table (Resources::pathes_): level 1 first. Holds no data itself, it reads the simulated
// project, so it is ready before any static initialiser runs. UI thread.
class OASTUB_EXPORT ResourcePathTable
{
public:
    constexpr ResourcePathTable() = default;

    int getNumberOfItems() const;
    // Project directory of a level from 1; empty out of range.
    CharString getItem(int level) const;
};
