#pragma once

#include "Constants.h"

#include <QColor>

// The background that shows the state of an alarm source, the same in the source panel and in its query state popup.
class SourceStateColor
{
public:
    // Light red for failures, light yellow while a query is on its way; invalid (no colouring) otherwise.
    static QColor of(Constants::SourceState state);

    SourceStateColor() = delete;
};
