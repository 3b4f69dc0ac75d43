#pragma once

#include <QString>

// One figure of a benchmark as a line that scripts/bench.sh collects:
// "@ id | what | ours | baseline | unit | ratio". The ratio is ours over the baseline in time or bytes, so below 1 is
// better; for a rate (unit "rows/s") it is the baseline's rate over ours, the same sense. A baseline of 0 means none.
class BenchReport
{
public:
    static void line(const QString& id, const QString& what, double ours, double baseline, const char* unit);
};
