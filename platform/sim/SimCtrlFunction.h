#pragma once

#include <functional>

class RecVar;
class Variable;

// A function of a simulated CTRL library: returns a new value (owned by the caller) or null for "no return value".
// The result is delivered delayMs after the start.
struct SimCtrlFunction
{
    std::function<Variable*(const RecVar& args)> handler;
    int delayMs = 0;
};
