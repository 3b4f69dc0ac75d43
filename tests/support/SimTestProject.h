#pragma once

#include <SimProjectBuilder.h>

// The small project of the platform tests: own system System1 (1), System2 (2, connected), System3 (3, not
// connected); type Pump { state int, speed float, info.text text }; System1: pump1 (state 1, speed 1450.5),
// pump2 (state 0); System2: pump1 (state 7); System3: pump9.
class SimTestProject
{
public:
    static SimProjectBuilder builder();
    // Installs builder() into the runtime after a reset.
    static void install();
};
