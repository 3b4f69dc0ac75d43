/*
 * Refuses every request: the two load calls and parse set the error text and return false, no
 * project object is touched, and section reader registration keeps nothing.
 */
#include "SimProjectLoader.h"

#include "SimProject.h"

bool SimProjectLoader::loadFile(const QString&, QString& error)
{
    error = QStringLiteral("not yet");
    return false;
}
bool SimProjectLoader::loadJson(const QByteArray&, const QString&, QString& error)
{
    error = QStringLiteral("not yet");
    return false;
}
bool SimProjectLoader::parse(const QByteArray&, const QString&, SimProject&, QString& error)
{
    error = QStringLiteral("not yet");
    return false;
}
void SimProjectLoader::registerSectionReader(const QString&, SimSectionReader*) { }
void SimProjectLoader::unregisterSectionReader(const QString&) { }
