#include "ULongVar.h"

// Out of line: the vtable and type info live in this library.
ULongVar::~ULongVar() = default;
