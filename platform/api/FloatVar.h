/*
 * Instantiates ScalarVar for double; plain numbers convert implicitly, and no argument gives 0.0.
 */
#pragma once

#include "OaStubExport.h"
#include "ScalarVar.h"

class OASTUB_EXPORT FloatVar : public ScalarVar<FloatVar, double, FLOAT_VAR>
{
public:
    FloatVar(double value = 0.0)
        : ScalarVar(value)
    {
    }
    ~FloatVar() override;
};
