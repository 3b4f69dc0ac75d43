/*
 * Answers directory questions from the simulated project's path list and collects version lines.
 * The path lookups read SimRuntime on each call and keep no state of their own; the version lines
 * sit in one shared list behind a mutex.
 */
#include "Resources.h"

#include "SimRuntime.h"

#include <QDir>
#include <QMutex>

namespace {
struct VersionLines
{
    QMutex mutex;
    QStringList lines; // guarded by mutex
};

VersionLines& versionLines()
{
    static VersionLines lines;
    return lines;
}

CharString directoryOf(const QString& base, const char* sub)
{
    // Without this check an empty base would yield "/bin/", a path at the file system root.
    if (base.isEmpty())
        return CharString();
    // cleanPath drops a trailing slash, so exactly one is added back.
    return CharString(QDir::cleanPath(base + QLatin1Char('/') + QLatin1String(sub)).toLocal8Bit() + '/');
}
} // namespace

ResourcePathTable Resources::pathes_;

int Resources::getNumberOfProjPaths()
{
    return pathes_.getNumberOfItems();
}

CharString Resources::getProjBinDir(int level)
{
    const QStringList& paths = SimRuntime::instance().project().projectPaths;
    if (level < 1 || level > paths.size())
        return CharString();
    return directoryOf(paths.at(level - 1), "bin");
}

CharString Resources::getColorDbDir(int level)
{
    const SimProject& project = SimRuntime::instance().project();
    if (level >= 1 && level <= project.projectPaths.size())
        return directoryOf(project.projectPaths.at(level - 1), "colorDB");
    // With two project paths, level 3 is the product installation and level 4 is empty.
    if (level == project.projectPaths.size() + 1)
        return directoryOf(project.productPath, "colorDB");
    return CharString();
}

void Resources::addVersionInfo(const char* line)
{
    VersionLines& lines = versionLines();
    QMutexLocker lock(&lines.mutex);
    lines.lines.append(QString::fromLatin1(line ? line : ""));
}

QStringList Resources::getVersionInfo()
{
    VersionLines& lines = versionLines();
    QMutexLocker lock(&lines.mutex);
    return lines.lines;
}
