/*
 * Creates the action table that the base class then holds and shares.
 */
#include "ActionAccessOwner.h"

ActionAccessOwner::ActionAccessOwner()
    : ActionAccessUser(new ActionAccess())
{
}

ActionAccessOwner::~ActionAccessOwner() = default;
