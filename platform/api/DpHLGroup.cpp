/*
 * Defines the destructor; the items are released by the DpItemGroup base.
 */
#include "DpHLGroup.h"

DpHLGroup::~DpHLGroup() = default;
