#include "CharVar.h"

// Out of line: the vtable and type info live in this library.
CharVar::~CharVar() = default;
