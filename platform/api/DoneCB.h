#pragma once

#include "OaStubExport.h"

class Variable;

// Result callback of a CTRL function started with Controller::startFunc. The controller owns it once the start
// succeeded, calls execute in the UI thread during Manager::dispatch, then deletes it. It never calls clone.
class OASTUB_EXPORT DoneCB
{
public:
    DoneCB() = default;
    virtual ~DoneCB();

    virtual DoneCB* clone() const = 0;
    // `result` is the function's return value (null: none); the controller deletes it after the call.
    virtual void execute(const Variable* result) = 0;
};
