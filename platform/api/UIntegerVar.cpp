#include "UIntegerVar.h"

// Out of line: the vtable and type info live in this library.
UIntegerVar::~UIntegerVar() = default;
