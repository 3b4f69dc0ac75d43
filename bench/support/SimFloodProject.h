#pragma once

#include <QString>

// Writes a plant-size flood for the panel host: the demo project with `points` extra data points of the demo's pump
// type ("flood00000", ...), each with its alarm script step "came" on its state, spread evenly over 2 to 7 s after
// the project is installed. Every alert of the flood is due by 7 s, so a host that keeps pace shows all of them
// (beside the demo's own) at 10 s. The demo's folders are written as absolute paths: the file may lie anywhere.
class SimFloodProject
{
public:
    static const int FirstAlertMs = 2000;
    static const int LastAlertMs = 7000;

    // False with the reason in `error`.
    static bool write(const QString& demoProject, int points, const QString& file, QString& error);
    // "flood00042".
    static QString dpName(int point);

    SimFloodProject() = delete;
};
