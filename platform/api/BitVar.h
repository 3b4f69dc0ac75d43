/*
 * Binds ScalarVar to bool and BIT_VAR, with false as the default.
 */
#pragma once

#include "OaStubExport.h"
#include "ScalarVar.h"

class OASTUB_EXPORT BitVar : public ScalarVar<BitVar, bool, BIT_VAR>
{
public:
    BitVar(bool value = false)
        : ScalarVar(value)
    {
    }
    ~BitVar() override;
};
