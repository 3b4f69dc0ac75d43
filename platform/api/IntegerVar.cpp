#include "IntegerVar.h"

// Out of line: the vtable and type info live in this library.
IntegerVar::~IntegerVar() = default;
