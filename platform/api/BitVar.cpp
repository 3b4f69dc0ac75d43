#include "BitVar.h"

// Out of line: the vtable and type info live in this library.
BitVar::~BitVar() = default;
