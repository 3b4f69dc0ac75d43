/*
 * Prints one figure with its ratio, turned round for rates: 200 rows/s against a baseline of 100
 * gives 0.50.
 */
#include "BenchReport.h"

#include <cstdio>
#include <cstring>

void BenchReport::line(const QString& id, const QString& what, double ours, double baseline, const char* unit)
{
    const bool rate = std::strcmp(unit, "rows/s") == 0;
    // Stays 0 unless both figures are positive.
    double ratio = 0;
    if (baseline > 0 && ours > 0) {
        ratio = rate ? baseline / ours : ours / baseline;
    }
    std::printf("@ %-26s | %-60s | %12.3f | %12.3f | %-6s | %8.2f\n", qPrintable(id), qPrintable(what), ours, baseline,
        unit, ratio);
    std::fflush(stdout);
}
