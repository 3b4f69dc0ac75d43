#include "AlarmsModelRowObservers.h"

#include "AlarmsModel.h"

namespace {
// The model's protected registration, reached as a derived class does; never instantiated.
struct ObservedAlarmsModel : AlarmsModel
{
    using AlarmsModel::addRowObserver;
    using AlarmsModel::removeRowObserver;
};
} // namespace

void AlarmsModelRowObservers::add(AlarmsModel& model, AlarmsModelRowObserver* observer)
{
    (model.*(&ObservedAlarmsModel::addRowObserver))(observer);
}

void AlarmsModelRowObservers::remove(AlarmsModel& model, AlarmsModelRowObserver* observer)
{
    (model.*(&ObservedAlarmsModel::removeRowObserver))(observer);
}
