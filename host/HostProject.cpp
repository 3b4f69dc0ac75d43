#include "HostProject.h"

#include "SimAlerts.h"
#include "SimProjectLoader.h"
#include "SimRuntime.h"
#include "TextVar.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <climits>

bool HostProject::load(const QString& file, const QString& pluginLevel, QString& error)
{
    SimAlerts::instance(); // reads the project's alarm script and answers alert queries
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot load project %1: %2").arg(file, in.errorString());
        return false;
    }
    // The parser copies what it keeps, so a plant-size file is read through a mapping rather than copied whole
    // into memory first; the mapping goes once the text is parsed.
    const qint64 size = in.size();
    const uchar* mapped = size > 0 && size <= qint64(INT_MAX) ? in.map(0, size) : nullptr;
    QByteArray json = mapped ? QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), int(size)) : in.readAll();
    QJsonObject root = QJsonDocument::fromJson(json).object();
    // A text that is no JSON object goes to the loader as it is, which names the fault; a sound one goes as the
    // object read, so that a large project is neither written again nor parsed twice.
    const bool sound = !root.isEmpty();
    if (sound) {
        json.clear();
        if (mapped)
            in.unmap(const_cast<uchar*>(mapped));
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
        // A project is a JSON object: a file that does not start as one is some other file given by mistake.
        if (!sound && !json.trimmed().startsWith('{'))
            loadError = QStringLiteral("not a project file (a project is a JSON object): %1").arg(loadError);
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

QString HostProject::textValue(const QString& dpe)
{
    const SimProject& project = SimRuntime::instance().project();
    DpIdentifier id;
    if (!project.resolve(dpe, id))
        return QString();
    const SimElement* element = project.element(id);
    const auto* text = element ? dynamic_cast<const TextVar*>(element->value()) : nullptr;
    return text ? QString::fromUtf8(text->getValue()) : QString();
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
