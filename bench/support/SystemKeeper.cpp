/*
 * Hands the log producer to the base and names the type.
 */
#include "SystemKeeper.h"

SystemKeeper::SystemKeeper(const MsgLoggingProducer* producer)
    : SystemConnectionsControl(producer)
{
}

QString SystemKeeper::instanceTypeName() const
{
    return QStringLiteral("SystemKeeper");
}
