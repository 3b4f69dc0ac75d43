// Feeds arbitrary text to the reader of filter documents, then writes, reads back, compares and matches what it read.
#include "AlarmInstance.h"
#include "AlarmLookup.h"
#include "FilterRuleContainer.h"
#include "FuzzQuietLog.h"
#include "SourceAndFilter.h"

#include <cstddef>
#include <cstdint>

namespace {

const FuzzQuietLog* g_log = nullptr;
int g_argc = 1;
char g_name[] = "fuzz_filter_document";
char* g_argv[] = { g_name, nullptr };

// The model the alarms belong to: rules on partner properties ask it for the partner, which none of them has. Without
// a model every such request logs a critical message, which would bury real findings.
class FuzzAlarmTable : public AlarmLookup
{
public:
    const QSharedPointer<AlarmInstance> getAlarmByIdent(const AlarmIdent& /*ident*/) const override { return {}; }
    const QVector<AlarmProp> getAlarmProperties() const override { return {}; }
};

// Alarms with the properties the seed documents filter on, with and without old values.
QList<QSharedPointer<AlarmInstance>> makeAlarms()
{
    static const FuzzAlarmTable table;
    QList<QSharedPointer<AlarmInstance>> alarms;
    for (Constants::SourceMode mode : { Constants::Online, Constants::ArchiveOracle }) {
        QSharedPointer<AlarmInstance> alarm(new AlarmInstance(g_log, mode));
        alarm->setProperty(QStringLiteral("Text"), QStringLiteral("pump 1 failure"), Qt::DisplayRole, false);
        alarm->setProperty(QStringLiteral("Priority"), 60, Qt::DisplayRole, false);
        alarm->setProperty(QStringLiteral("Priority"), 20, Qt::DisplayRole, true);
        alarm->setProperty(QStringLiteral("Comment"), QStringLiteral("checked"), Qt::DisplayRole, false);
        alarm->setProperty(
            QStringLiteral("AckTime"), QDateTime(QDate(2024, 3, 13), QTime(10, 0)), Qt::DisplayRole, false);
        alarms.append(alarm);
        alarms.append(QSharedPointer<AlarmInstance>(new AlarmInstance(g_log, mode)));
    }
    for (const QSharedPointer<AlarmInstance>& alarm : alarms)
        alarm->setModel(&table);
    return alarms;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    g_log = &FuzzQuietLog::instance(&g_argc, g_argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QList<QSharedPointer<AlarmInstance>> alarms = makeAlarms();
    static const WildcardConfig config(g_log);

    QString error;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    const SourceAndFilter definition = FilterRuleContainer::createFromJson(config, text, error);
    for (const QSharedPointer<AlarmInstance>& alarm : alarms)
        (void)definition.alarmMatches(alarm);
    (void)definition.toString().size();
    if (definition.isNull())
        return 0;

    // What was read can be written; what was written reads back (a fixed filter without kind may not).
    const QJsonValue written = definition->toJson({ QStringLiteral("<root>") });
    if (written.isObject()) {
        const QString writtenText = QString::fromUtf8(QJsonDocument(written.toObject()).toJson());
        const SourceAndFilter again = FilterRuleContainer::createFromJson(config, writtenText, error);
        (void)definition.isEqual(again);
        (void)again.isFilterEqual(definition);
    }
    const SourceAndFilter copy(definition);
    copy->setMatchCase(!copy->isMatchCase());
    for (const QSharedPointer<AlarmInstance>& alarm : alarms)
        (void)copy.alarmMatches(alarm);
    return 0;
}
