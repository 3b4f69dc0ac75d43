#include "AlarmSourceTarget.h"

AlarmSourceTarget::~AlarmSourceTarget() = default;
