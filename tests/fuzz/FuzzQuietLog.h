#pragma once

#include "MsgLoggingOwner.h"

#include <QCoreApplication>

// Log root of the fuzz targets: stores nothing and prints only errors, so that every input runs at full speed.
// Also makes the application object that the log buffers expect to exist.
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
