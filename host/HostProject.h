#pragma once

#include <QString>

// Loads a project file for the host: the project's own levels first, then one more level, the folder whose
// "bin/plugins" holds the plug-ins built (or installed) with the host, so that the project's configurations find
// them. Paths inside the file are relative to the file. UI thread.
class HostProject
{
public:
    // False with the reason in `error`. `pluginLevel` is left out when it has no "bin/plugins" folder.
    static bool load(const QString& file, const QString& pluginLevel, QString& error);

    HostProject() = delete;
};
