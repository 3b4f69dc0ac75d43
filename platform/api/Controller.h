#pragma once

#include "CharString.h"
#include "OaStubExport.h"

class DoneCB;
class DynVar;
class ExternData;
class RecVar;
class Variable;

// Result of Controller::startFunc: 1 is a failure, anything else a started call.
enum ExecReturn { EXEC_OK = 0, EXEC_ERROR = 1 };

// The CTRL controller of the simulated manager. Static calls; UI thread only. Libraries and their functions are
// those of the simulated project (SimProject::addCtrlFunction).
class OASTUB_EXPORT Controller
{
public:
    // `script` must be exactly `#uses "<lib>"`. The script id (>= 0) when <lib> is a known library, else -1.
    static int checkIn(const CharString& script, const DynVar& args, const ExternData* origin, Variable* thisVar,
        int flags1, int flags2, int flags3);
    // Starts `function` of the script's library. EXEC_ERROR (1): unknown script or function, or refused; the caller
    // keeps `callback`. Otherwise the controller owns `callback`; `args` stays the caller's (copied here). The
    // return value reaches callback->execute during a later Manager::dispatch; result and callback are then deleted.
    static ExecReturn startFunc(int scriptId, const CharString& function, RecVar* args, DoneCB* callback);

    // The controller object, for callers that reach the calls through it.
    static Controller* thisPtr();

private:
    Controller() = default;
};
