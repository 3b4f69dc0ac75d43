/*
 * Derives a test's project file from the demo: scriptUntil selects and retimes the steps, and
 * write swaps in the given script, makes the paths absolute and keeps the other keys. Both read
 * the demo through readDemo, which gives an empty object for an unreadable file or broken JSON.
 */
#include "DemoProjectCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QJsonObject readDemo(const QString& demoFile)
{
    QFile in(demoFile);
    return in.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(in.readAll()).object() : QJsonObject();
}

} // namespace

QJsonArray DemoProjectCopy::scriptUntil(const QString& demoFile, int untilMs, int speedUp)
{
    QJsonArray script;
    for (const QJsonValue& value : readDemo(demoFile).value(QStringLiteral("alarmScript")).toArray()) {
        QJsonObject step = value.toObject();
        if (step.contains(QStringLiteral("ago"))) {
            script.append(step); // history, made at once
            continue;
        }
        const bool periodic = step.contains(QStringLiteral("every"));
        const int at = step.value(periodic ? QStringLiteral("start") : QStringLiteral("at")).toInt();
        // The limit applies to demo time, before the division: with untilMs 6000 and speedUp 4, a
        // step at 5000 is kept and lands at 1250, while one at 7000 is dropped.
        if (at > untilMs)
            continue;
        // Without its period keys a repeating step runs once, at its start time.
        step.remove(QStringLiteral("every"));
        step.remove(QStringLiteral("start"));
        step.remove(QStringLiteral("times"));
        step.insert(QStringLiteral("at"), at / qMax(1, speedUp));
        script.append(step);
    }
    return script;
}

bool DemoProjectCopy::write(const QString& demoFile, const QString& file, const QJsonArray& script)
{
    QJsonObject project = readDemo(demoFile);
    if (project.isEmpty())
        return false;
    const QDir demoDir = QFileInfo(demoFile).absoluteDir();
    QJsonArray projectPaths;
    // Relative entries count from the demo's folder; absolute ones stay unchanged.
    for (const QJsonValue& path : project.value(QStringLiteral("projectPaths")).toArray())
        projectPaths.append(demoDir.absoluteFilePath(path.toString()));
    project.insert(QStringLiteral("projectPaths"), projectPaths);
    project.insert(QStringLiteral("productPath"),
        demoDir.absoluteFilePath(project.value(QStringLiteral("productPath")).toString()));
    project.insert(QStringLiteral("alarmScript"), script);
    QFile out(file);
    return out.open(QIODevice::WriteOnly) && out.write(QJsonDocument(project).toJson()) > 0;
}
