/*
 * Binds the shared number body to unsigned int and UINTEGER_VAR, with zero as default.
 */
#pragma once

#include "OaStubExport.h"
#include "ScalarVar.h"

class OASTUB_EXPORT UIntegerVar : public ScalarVar<UIntegerVar, unsigned int, UINTEGER_VAR>
{
public:
    UIntegerVar(unsigned int value = 0)
        : ScalarVar(value)
    {
    }
    ~UIntegerVar() override;
};
