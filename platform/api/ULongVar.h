/*
 * Binds the shared number body to quint64 and ULONG_VAR, defaulting to zero.
 */
#pragma once

#include "OaStubExport.h"
#include "ScalarVar.h"

class OASTUB_EXPORT ULongVar : public ScalarVar<ULongVar, quint64, ULONG_VAR>
{
public:
    ULongVar(quint64 value = 0)
        : ScalarVar(value)
    {
    }
    ~ULongVar() override;
};
