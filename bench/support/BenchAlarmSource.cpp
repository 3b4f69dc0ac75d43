/*
 * Keeps one shared alarm source behind the factory function that install registers through
 * whichever factory interface the build finds. The first create fills the shared pointer, current
 * lends it out raw, and forget lets the next create start afresh.
 */
#include "BenchAlarmSource.h"

#include "AlarmModelConfiguration.h"

// Newer revisions give the factory a class of its own; the benchmarks also build against older ones
// (scripts/bench.sh --before).
#if __has_include("AlarmSourceFactory.h")
#include "AlarmSourceFactory.h"
#define BENCH_SOURCE_FACTORY_CLASS 1
#else
#include "AlarmsModel.h"
#endif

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
    // Only the call that makes the source uses mode and config; later calls get the same source
    // whatever they pass.
    if (!s_current) {
        s_current.reset(new BenchAlarmSource(config.getSourceConfiguration(), mode));
    }
    return s_current;
}

void BenchAlarmSource::install()
{
#ifdef BENCH_SOURCE_FACTORY_CLASS
    AlarmSourceFactory::replace(&create);
#else
    AlarmsModel::setSourceFactory(&create);
#endif
}

BenchAlarmSource* BenchAlarmSource::current()
{
    return s_current.data();
}

void BenchAlarmSource::forget()
{
    s_current.reset();
}
