#pragma once

#include "OaStubExport.h"
#include "WrappedVar.h"

// Holds one value of any type, or none.
class OASTUB_EXPORT AnyTypeVar : public WrappedVar
{
public:
    // Takes `value` over (may be null).
    explicit AnyTypeVar(Variable* value = nullptr);
    AnyTypeVar(const AnyTypeVar& other) = default;
    AnyTypeVar& operator=(const AnyTypeVar& other) = default;
    ~AnyTypeVar() override;

    VariableType isA() const override { return ANYTYPE_VAR; }
    Variable* clone() const override { return new AnyTypeVar(*this); }
};
