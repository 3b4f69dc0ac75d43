/*
 * Turns a demo project into a larger one by copying one data point many times and scheduling an
 * alert for each copy. The write method reads the JSON, takes the pattern, appends the renamed
 * copies and their script steps to what is already there, makes the folders absolute and saves the
 * result. The helpers take JSON objects by value and return changed copies, so the pattern stays
 * the same for every point.
 */
#include "SimFloodProject.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

// The demo's pump on the own system: the pattern of every flood data point.
QJsonObject demoPump(const QJsonArray& dps)
{
    // An entry with a "system" key is passed over even if its name matches; the empty object
    // returned at the end tells write that there is no pattern.
    for (const QJsonValue& dp : dps) {
        const QJsonObject object = dp.toObject();
        if (object.value(QStringLiteral("name")).toString() == QLatin1String("pump1")
            && !object.contains(QStringLiteral("system")))
            return object;
    }
    return QJsonObject();
}

// A range without the keys that only repeat what the loader takes when they are left out: "detail" (the range's
// place from 1), "ackable" true, "sum" false, "dest", "prior" and "ackType" 0. A plant-size
// project carries tens of thousands of ranges, and each key left out is parse time saved.
QJsonObject withoutDefaults(QJsonObject range, int index)
{
    // The place counts from 1 and the index from 0: at index 0 a detail of 1 is dropped, while a
    // detail of 2 is kept.
    if (range.value(QStringLiteral("detail")) == QJsonValue(index + 1))
        range.remove(QStringLiteral("detail"));
    if (range.value(QStringLiteral("ackable")) == QJsonValue(true))
        range.remove(QStringLiteral("ackable"));
    if (range.value(QStringLiteral("sum")) == QJsonValue(false))
        range.remove(QStringLiteral("sum"));
    for (const QString& number : { QStringLiteral("dest"), QStringLiteral("prior"), QStringLiteral("ackType") }) {
        if (range.value(number) == QJsonValue(0))
            range.remove(number);
    }
    return range;
}

// The pattern's texts that name it, renamed.
QJsonObject renamed(QJsonObject pump, const QString& name, int point)
{
    pump.insert(QStringLiteral("name"), name);
    QJsonObject elements = pump.value(QStringLiteral("elements")).toObject();
    QJsonObject root = elements.value(QStringLiteral(".")).toObject();
    // Point 42 gets the alias F-00042, so the copies do not share the pattern's alias.
    root.insert(QStringLiteral("alias"), QStringLiteral("F-%1").arg(point, 5, 10, QLatin1Char('0')));
    QJsonObject comment = root.value(QStringLiteral("comment")).toObject();
    // Goes through every entry of the comment object, whatever its key, and replaces each
    // occurrence of the pattern's name.
    for (auto it = comment.begin(); it != comment.end(); ++it)
        it.value() = it.value().toString().replace(QLatin1String("pump1"), name);
    root.insert(QStringLiteral("comment"), comment);
    elements.insert(QStringLiteral("."), root);
    for (auto element = elements.begin(); element != elements.end(); ++element) {
        QJsonObject object = element.value().toObject();
        QJsonObject alert = object.value(QStringLiteral("alert")).toObject();
        QJsonArray ranges = alert.value(QStringLiteral("ranges")).toArray();
        // Elements without alert ranges stay as they are; inserting the edited alert here would
        // give them one.
        if (ranges.isEmpty())
            continue;
        for (int i = 0; i < ranges.size(); ++i) {
            QJsonObject range = withoutDefaults(ranges.at(i).toObject(), i);
            if (range.contains(QStringLiteral("panelParams")))
                range.insert(QStringLiteral("panelParams"), QJsonArray { QStringLiteral("$dp:") + name });
            ranges.replace(i, range);
        }
        // The objects and arrays taken out above are copies, so each level must be put back into
        // its parent for the edits to reach the pump.
        alert.insert(QStringLiteral("ranges"), ranges);
        object.insert(QStringLiteral("alert"), alert);
        element.value() = object;
    }
    pump.insert(QStringLiteral("elements"), elements);
    return pump;
}

} // namespace

QString SimFloodProject::dpName(int point)
{
    // Five digits are a minimum width: point 100000 gives flood100000, still a unique name.
    return QStringLiteral("flood%1").arg(point, 5, 10, QLatin1Char('0'));
}

bool SimFloodProject::write(const QString& demoProject, int points, const QString& file, QString& error)
{
    QFile in(demoProject);
    if (!in.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1: %2").arg(demoProject, in.errorString());
        return false;
    }
    QJsonObject root = QJsonDocument::fromJson(in.readAll()).object();
    QJsonArray dps = root.value(QStringLiteral("dps")).toArray();
    const QJsonObject pump = demoPump(dps);
    if (pump.isEmpty()) {
        error = QStringLiteral("%1: no data point pump1 on the own system to copy").arg(demoProject);
        return false;
    }
    QJsonArray script = root.value(QStringLiteral("alarmScript")).toArray();
    const int spanMs = LastAlertMs - FirstAlertMs;
    for (int point = 0; point < points; ++point) {
        const QString name = dpName(point);
        dps.append(renamed(pump, name, point));
        // With 4 points the steps fall at 2000, 3250, 4500 and 5750 ms, so even the last one comes
        // before LastAlertMs. The product is taken in 64 bits because 5000 * point would overflow
        // a 32-bit int from point 429497 on.
        script.append(QJsonObject { { QStringLiteral("came"), name + QStringLiteral(".state") },
            { QStringLiteral("range"), 1 }, { QStringLiteral("at"), FirstAlertMs + qint64(spanMs) * point / points } });
    }
    root.insert(QStringLiteral("dps"), dps);
    root.insert(QStringLiteral("alarmScript"), script);

    // Relative paths are resolved against the demo project's folder, not the working directory or
    // the output's folder.
    const QDir demoDir = QFileInfo(demoProject).absoluteDir();
    QJsonArray levels;
    for (const QJsonValue& level : root.value(QStringLiteral("projectPaths")).toArray())
        levels.append(QDir::cleanPath(demoDir.absoluteFilePath(level.toString())));
    root.insert(QStringLiteral("projectPaths"), levels);
    root.insert(QStringLiteral("productPath"),
        QDir::cleanPath(demoDir.absoluteFilePath(root.value(QStringLiteral("productPath")).toString())));

    // The data goes to a temporary file that takes the target's name only on commit, so a failed
    // write leaves an earlier file in place.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(root).toJson(QJsonDocument::Compact)) < 0
        || !out.commit()) {
        error = QStringLiteral("cannot write %1: %2").arg(file, out.errorString());
        return false;
    }
    return true;
}
