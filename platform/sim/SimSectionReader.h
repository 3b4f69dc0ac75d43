#pragma once

#include "OaStubExport.h"

#include <QJsonValue>
#include <QString>

class SimProject;

// Reader of a top-level section of the JSON project file that the project loader does not know itself (e.g.
// "alarmScript"). Register with SimProjectLoader::registerSectionReader. A load calls read for its section; only
// when the whole file was read does the loader install the project and then call apply, otherwise discard.
class OASTUB_EXPORT SimSectionReader
{
public:
    virtual ~SimSectionReader();

    // Checks and keeps `value` without changing anything yet. `project` is the project being loaded; `place`
    // names the section for error texts. false with `error` naming the place inside the section.
    virtual bool read(const QJsonValue& value, const QString& place, const SimProject& project, QString& error) = 0;
    // The project was installed: take over what read kept.
    virtual void apply() = 0;
    // The load failed: forget what read kept.
    virtual void discard();
};
