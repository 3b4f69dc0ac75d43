/*
 * Forwards the static calls to the one SimRuntime; of checkIn's arguments only the script counts.
 */
#include "Controller.h"

#include "SimRuntime.h"

int Controller::checkIn(const CharString& script, const DynVar&, const ExternData*, Variable*, int, int, int)
{
    return SimRuntime::instance().checkIn(script);
}

ExecReturn Controller::startFunc(int scriptId, const CharString& function, RecVar* args, DoneCB* callback)
{
    return SimRuntime::instance().startFunc(scriptId, function, args, callback);
}

Controller* Controller::thisPtr()
{
    // Created on the first call and kept; callers must not delete it.
    static Controller controller;
    return &controller;
}
