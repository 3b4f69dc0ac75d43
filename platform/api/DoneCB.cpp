/*
 * Anchors the virtual destructor, through which the controller deletes derived callbacks.
 */
#include "DoneCB.h"

DoneCB::~DoneCB() = default;
