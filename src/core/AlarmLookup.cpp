/*
 * Anchors the interface's virtual destructor, and with it the vtable, here.
 */
#include "AlarmLookup.h"

AlarmLookup::~AlarmLookup() = default;
