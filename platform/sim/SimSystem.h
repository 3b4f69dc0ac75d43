#pragma once

#include "DpIdentifier.h"

#include <QString>

// One system of the simulated project.
struct SimSystem
{
    SystemNumType number = 0;
    QString name; // without ":"
    bool connected = true;
    bool own = false;
};
