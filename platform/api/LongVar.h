/*
 * Instantiates ScalarVar for qint64; plain numbers convert implicitly, and no argument gives 0.
 */
#pragma once

#include "OaStubExport.h"
#include "ScalarVar.h"

class OASTUB_EXPORT LongVar : public ScalarVar<LongVar, qint64, LONG_VAR>
{
public:
    LongVar(qint64 value = 0)
        : ScalarVar(value)
    {
    }
    ~LongVar() override;
};
