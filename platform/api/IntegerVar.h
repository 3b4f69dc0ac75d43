/*
 * Instantiates ScalarVar for int; plain numbers convert implicitly, and no argument gives 0.
 */
#pragma once

#include "OaStubExport.h"
#include "ScalarVar.h"

class OASTUB_EXPORT IntegerVar : public ScalarVar<IntegerVar, int, INTEGER_VAR>
{
public:
    IntegerVar(int value = 0)
        : ScalarVar(value)
    {
    }
    ~IntegerVar() override;
};
