#include "AlarmsModelRowObservers.h"

#include "AlarmsModel.h"

void AlarmsModelRowObservers::add(AlarmsModel& model, AlarmsModelRowObserver* observer)
{
    model.addRowObserver(observer);
}

void AlarmsModelRowObservers::remove(AlarmsModel& model, AlarmsModelRowObserver* observer)
{
    model.removeRowObserver(observer);
}
