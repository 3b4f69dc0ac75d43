#pragma once

#include "ErrClass.h"
#include "OaStubExport.h"

#include <QVector>

// Platform error report: prints to stderr and keeps a log that tests and the host can read.
// Thread-safe (a mutex guards the log).
class OASTUB_EXPORT ErrHdl
{
public:
    static void error(const ErrClass& error);

    // Simulation: the errors reported so far, oldest first.
    static QVector<ErrClass> reported();
    static void clearReported();
};
