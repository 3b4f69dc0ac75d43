#pragma once

#include "SystemConnectionsControl.h"

// Wishes the system for the whole of a case, so that a view leaving the model does not take the system's rows along.
class SystemKeeper : public SystemConnectionsControl
{
public:
    explicit SystemKeeper(const MsgLoggingProducer* producer);

protected:
    QString instanceTypeName() const override;
};
