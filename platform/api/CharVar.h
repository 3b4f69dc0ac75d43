/*
 * Binds ScalarVar to unsigned char and CHAR_VAR, with 0 as the default.
 */
#pragma once

#include "OaStubExport.h"
#include "ScalarVar.h"

class OASTUB_EXPORT CharVar : public ScalarVar<CharVar, unsigned char, CHAR_VAR>
{
public:
    CharVar(unsigned char value = 0)
        : ScalarVar(value)
    {
    }
    ~CharVar() override;
};
