/*
 * Prints a reported error to stderr and appends it to one process-wide list. Readers get a copy of
 * that list, taken under the same mutex that guards appending and clearing.
 */
#include "ErrHdl.h"

#include <QMutex>
#include <cstdio>

namespace {
struct ErrorLog
{
    QMutex mutex;
    QVector<ErrClass> errors; // guarded by mutex
};

ErrorLog& errorLog()
{
    // Built on first use, so an error reported during static initialisation finds a constructed
    // log.
    static ErrorLog log;
    return log;
}
} // namespace

void ErrHdl::error(const ErrClass& error)
{
    std::fprintf(stderr, "ErrHdl: %d, %s\n", error.getErrorId(), error.toString().c_str());
    ErrorLog& log = errorLog();
    QMutexLocker lock(&log.mutex);
    log.errors.append(error);
}

QVector<ErrClass> ErrHdl::reported()
{
    ErrorLog& log = errorLog();
    QMutexLocker lock(&log.mutex);
    return log.errors;
}

void ErrHdl::clearReported()
{
    ErrorLog& log = errorLog();
    QMutexLocker lock(&log.mutex);
    log.errors.clear();
}
