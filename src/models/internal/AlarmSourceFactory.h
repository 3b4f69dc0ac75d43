#pragma once

#include "AlarmModelConfiguration.h"
#include "AlarmModelsExport.h"
#include "Constants.h"

#include <QMap>
#include <QSharedPointer>
#include <QStringList>

class AbstractAlarmSource;

// How the shared alarm models obtain a source (AlarmsModel::getInstance, setSourceMode): AbstractAlarmSource::
// getInstance, unless the tests or benchmarks put a source of their own in its place.
//
// UI thread only, like the models.
class ALARMMODELS_INTERNAL_EXPORT AlarmSourceFactory
{
public:
    using Function = QSharedPointer<AbstractAlarmSource> (*)(
        Constants::SourceMode mode, const AlarmModelConfiguration& config, const QMap<QString, QStringList>& params);

    static Function current();
    // Returns the previous function; null restores the default.
    static Function replace(Function function);

private:
    static Function& installed();
};
