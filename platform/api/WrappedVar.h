#pragma once

#include "OaStubExport.h"
#include "Variable.h"

#include <memory>

// Shared body of AnyTypeVar and MixedVar: owns one inner value or none.
class OASTUB_EXPORT WrappedVar : public Variable
{
public:
    ~WrappedVar() override;

    // The inner value (null when empty); stays owned by the wrapper.
    Variable* getVar() const { return m_inner.get(); }
    // Takes `value` over; the previous inner value is deleted.
    void setVar(Variable* value);
    // Hands the inner value to the caller and leaves the wrapper empty.
    Variable* takeVar() { return m_inner.release(); }

    bool isTrue() const override { return m_inner && m_inner->isTrue(); }
    CharString toText() const override;
    CharString formatValue(const CharString& format) const override;
    bool isEqual(const Variable& other) const override;

protected:
    explicit WrappedVar(Variable* value);
    WrappedVar(const WrappedVar& other);
    WrappedVar& operator=(const WrappedVar& other);

private:
    std::unique_ptr<Variable> m_inner; // owned
};
