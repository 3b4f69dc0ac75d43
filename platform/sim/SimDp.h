#pragma once

#include "DpIdentifier.h"
#include "SimElement.h"

#include <QMap>
#include <QString>

// One data point of the simulated project; elements carry state only where the project gave some.
struct SimDp
{
    SystemNumType system = 0; // the real system number, never 0
    DpIdType number = 0;
    QString name;
    DpTypeId type = 0;
    QMap<DpElementId, SimElement> elements;
};
