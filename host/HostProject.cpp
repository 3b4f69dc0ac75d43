#include "HostProject.h"

#include "SimAlerts.h"
#include "SimProjectLoader.h"
#include "SimRuntime.h"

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
    // A text that is no JSON object goes to the loader as it is, which names the fault; a sound one goes as the
    // object read, so that a large project is neither written again nor parsed twice.
    const bool sound = !root.isEmpty();
    if (sound) {
        json.clear();
        if (QDir(pluginLevel).exists(QStringLiteral("bin/plugins"))) {
            QJsonArray levels = root.value(QStringLiteral("projectPaths")).toArray();
            levels.append(QDir(pluginLevel).absolutePath());
            root.insert(QStringLiteral("projectPaths"), levels);
        }
    }
    const QString baseDir = QFileInfo(file).absolutePath();
    QString loadError;
    if (!(sound ? SimProjectLoader::loadJson(root, baseDir, loadError)
                : SimProjectLoader::loadJson(json, baseDir, loadError))) {
        error = QStringLiteral("cannot load project %1: %2").arg(file, loadError);
        return false;
    }
    return true;
}

QStringList HostProject::dataPointsOfType(const QString& typeName)
{
    const SimProject& project = SimRuntime::instance().project();
    const SimDpType* type = project.typeByName(typeName);
    QStringList names;
    for (const SimDp& dp : project.dps) {
        if (type && dp.system == project.ownSystem() && dp.type == type->id())
            names.append(dp.name);
    }
    return names;
}

QString HostProject::notOfType(
    const QString& option, const QString& name, const QString& typeName, const QString& kind, const QString& kinds)
{
    const QStringList names = dataPointsOfType(typeName);
    if (names.contains(name))
        return QString();
    const QString known = names.isEmpty() ? QStringLiteral("the project has none")
                                          : QStringLiteral("the project's %1: %2").arg(kinds, names.join(", "));
    const SimProject& project = SimRuntime::instance().project();
    for (const SimDp& dp : project.dps) {
        if (dp.system == project.ownSystem() && dp.name == name) {
            const SimDpType* other = project.type(dp.type);
            const QString article
                = QStringLiteral("aeiou").contains(kind.at(0)) ? QStringLiteral("an") : QStringLiteral("a");
            return QStringLiteral("%1 %2: a data point of type %3, not %4 %5 (%6)")
                .arg(option, name, other ? other->name() : QStringLiteral("?"), article, kind, known);
        }
    }
    return QStringLiteral("%1 %2: no such %3 (%4)").arg(option, name, kind, known);
}
