#pragma once

class AlarmsModel;
class AlarmsModelRowObserver;

// Registers the views that take the shared model's batches at once, so that the model's installed header names no
// internal type in its public side.
class AlarmsModelRowObservers
{
public:
    // Not owned; each observer removes itself before it goes.
    static void add(AlarmsModel& model, AlarmsModelRowObserver* observer);
    static void remove(AlarmsModel& model, AlarmsModelRowObserver* observer);
};
