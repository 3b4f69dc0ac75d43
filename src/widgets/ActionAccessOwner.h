#pragma once

#include "ActionAccessUser.h"
#include "AlarmModelsExport.h"

// The holder of a screen's action table for the alarm-screen EWO: made with a new, empty table; copies share it.
// UI thread only.
class ALARMMODELS_EXPORT ActionAccessOwner : public ActionAccessUser
{
public:
    ActionAccessOwner();
    ActionAccessOwner(const ActionAccessOwner& other) = default;
    ActionAccessOwner(ActionAccessOwner&& other) = default;
    ActionAccessOwner& operator=(const ActionAccessOwner& other) = default;
    ActionAccessOwner& operator=(ActionAccessOwner&& other) = default;
    ~ActionAccessOwner() override;
};
