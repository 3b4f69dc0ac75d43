/*
 * The constructor hands the value's pointer on to WrappedVar without copying the value.
 */
#include "MixedVar.h"

MixedVar::MixedVar(Variable* value)
    : WrappedVar(value)
{
}

MixedVar::~MixedVar() = default;
