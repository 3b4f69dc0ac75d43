#pragma once

#include <QJsonArray>
#include <QString>

// Copies of the demo project for tests that need a fixed set of alarms: the copy's folders are absolute, so it works
// from a temporary folder, and its alarm script is one the test chooses. A script without periodic steps ends: after
// its last step nothing changes, so a test that waits for its alarms never races the script.
namespace DemoProjectCopy {

// The demo script's history, and its timed steps up to `untilMs` (a periodic one with its first run only), each at
// its time divided by `speedUp`.
QJsonArray scriptUntil(const QString& demoFile, int untilMs, int speedUp = 1);
// Writes the demo project with `script` as its alarm script to `file`; false when the demo cannot be read or the copy
// not written.
bool write(const QString& demoFile, const QString& file, const QJsonArray& script);

} // namespace DemoProjectCopy
