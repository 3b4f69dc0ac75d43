#include "FloatVar.h"

// Out of line: the vtable and type info live in this library.
FloatVar::~FloatVar() = default;
