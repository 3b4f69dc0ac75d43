#include "HostProject.h"

#include "SimAlerts.h"
#include "SimProjectLoader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

bool HostProject::load(const QString& file, const QString& pluginLevel, QString& error)
{
    SimAlerts::instance(); // reads the project's alarm script and answers alert queries
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot load project %1: %2").arg(file, in.errorString());
        return false;
    }
    QByteArray json = in.readAll();
    QJsonObject root = QJsonDocument::fromJson(json).object();
    if (!root.isEmpty() && QDir(pluginLevel).exists(QStringLiteral("bin/plugins"))) {
        QJsonArray levels = root.value(QStringLiteral("projectPaths")).toArray();
        levels.append(QDir(pluginLevel).absolutePath());
        root.insert(QStringLiteral("projectPaths"), levels);
        json = QJsonDocument(root).toJson();
    }
    // A text that is no JSON object goes to the loader as it is, which names the fault.
    QString loadError;
    if (!SimProjectLoader::loadJson(json, QFileInfo(file).absolutePath(), loadError)) {
        error = QStringLiteral("cannot load project %1: %2").arg(file, loadError);
        return false;
    }
    return true;
}
