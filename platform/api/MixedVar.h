#pragma once

#include "OaStubExport.h"
#include "WrappedVar.h"

// A value of mixed type as CTRL functions return it: holds one value, or none.
class OASTUB_EXPORT MixedVar : public WrappedVar
{
public:
    // Takes `value` over (may be null).
    explicit MixedVar(Variable* value = nullptr);
    MixedVar(const MixedVar& other) = default;
    MixedVar& operator=(const MixedVar& other) = default;
    ~MixedVar() override;

    VariableType isA() const override { return MIXED_VAR; }
    Variable* clone() const override { return new MixedVar(*this); }
};
