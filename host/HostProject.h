#pragma once

#include <QString>
#include <QStringList>

// Loads a project file for the host: the project's own levels first, then one more level, the folder whose
// "bin/plugins" holds the plug-ins built (or installed) with the host, so that the project's configurations find
// them. Paths inside the file are relative to the file. UI thread.
class HostProject
{
public:
    // False with the reason in `error`. `pluginLevel` is left out when it has no "bin/plugins" folder.
    static bool load(const QString& file, const QString& pluginLevel, QString& error);
    // Why `name`, given with `option`, is no data point of type `typeName` on the own system, with the names of those
    // that are ("--set X: no such view set (the project's view sets: A, B)"); empty when it is one. `kind` and
    // `kinds` name such data points for a reader.
    static QString notOfType(
        const QString& option, const QString& name, const QString& typeName, const QString& kind, const QString& kinds);
    // The data points of type `typeName` on the own system, in project order.
    static QStringList dataPointsOfType(const QString& typeName);
    // The current value of the text element `dpe` ("FilterAll.FilterJSON"); null when there is no such element or it
    // holds no text.
    static QString textValue(const QString& dpe);

    HostProject() = delete;
};
