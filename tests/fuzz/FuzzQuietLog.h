#pragma once

#include "MsgLoggingOwner.h"

#include <QCoreApplication>

// Log root of the fuzz targets: stores and prints only errors, so that every input runs at full speed. Hostile input
// makes an error in nearly every execution: CTest's runs discard the target's own standard error (-close_fd_mask=2;
// libFuzzer and the sanitizers still report). Also makes the application object that the log buffers expect to exist.
class FuzzQuietLog : public MsgLoggingOwner
{
public:
    FuzzQuietLog()
    {
        setLogThreshold(MsgLoggerEnums::Critical);
        setLogUserLogThreshold(MsgLoggerEnums::Critical);
    }

    static const FuzzQuietLog& instance(int* argc, char** argv)
    {
        static QCoreApplication* const application = new QCoreApplication(*argc, argv);
        Q_UNUSED(application);
        static const FuzzQuietLog log;
        return log;
    }
};
