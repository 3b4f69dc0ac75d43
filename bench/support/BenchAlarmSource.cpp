#include "BenchAlarmSource.h"

#include "AlarmModelConfiguration.h"

namespace {
QSharedPointer<BenchAlarmSource> s_current;
}

BenchAlarmSource::BenchAlarmSource(const AlarmSourceConfiguration& config, Constants::SourceMode mode)
    : AbstractAlarmSource(config, QMap<QString, QStringList>(), mode)
    , m_filter(&config)
{
}

QSharedPointer<AbstractAlarmSource> BenchAlarmSource::create(
    Constants::SourceMode mode, const AlarmModelConfiguration& config, const QMap<QString, QStringList>&)
{
    if (!s_current) {
        s_current.reset(new BenchAlarmSource(config.getSourceConfiguration(), mode));
    }
    return s_current;
}

BenchAlarmSource* BenchAlarmSource::current()
{
    return s_current.data();
}

void BenchAlarmSource::forget()
{
    s_current.reset();
}
