#pragma once

#include "OaStubExport.h"

#include <QByteArray>
#include <QString>

class SimProject;
class SimSectionReader;

// Loads a simulated project from a JSON project file and installs it into the runtime. A file with an error is
// refused with a text that names the place ("dps[2].elements.state.value: ..."); nothing is half-loaded: the
// running project stays as it was. Top-level keys it does not know go to registered section readers.
// UI thread.
class OASTUB_EXPORT SimProjectLoader
{
public:
    // Relative project paths are taken from the file's directory.
    static bool loadFile(const QString& path, QString& error);
    static bool loadJson(const QByteArray& json, const QString& baseDir, QString& error);
    // Only reads (no section readers, no install).
    static bool parse(const QByteArray& json, const QString& baseDir, SimProject& project, QString& error);

    // `reader` is not owned and must outlive its registration.
    static void registerSectionReader(const QString& key, SimSectionReader* reader);
    static void unregisterSectionReader(const QString& key);
};
