/*
 * Passes the value's ownership on to WrappedVar, which stores it.
 */
#include "AnyTypeVar.h"

AnyTypeVar::AnyTypeVar(Variable* value)
    : WrappedVar(value)
{
}

AnyTypeVar::~AnyTypeVar() = default;
