#include "LongVar.h"

// Out of line: the vtable and type info live in this library.
LongVar::~LongVar() = default;
