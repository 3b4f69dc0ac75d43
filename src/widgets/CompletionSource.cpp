/*
 * Obtains value completions for filter properties, from fixed lists or by starting CTRL functions,
 * and hands them to consumers by signal. A request looks up the property's FilterCompletions
 * object, whose type decides whether it is answered at once, queued behind a running call or sent
 * to the master function. The object's requestCompleted signal leads to completionsUpdated, which
 * starts a further call for systems queued meanwhile and then emits completionsReady. Changed
 * filter texts go to the slave function instead. The CTRL library is loaded once, before the first
 * call.
 */
#include "CompletionSource.h"

#include "CompletionSourceDoneCb.h"
#include "converter.h"

#include <Controller.h>
#include <DynVar.h>
#include <RecVar.h>

#include <memory>

QList<QSharedPointer<CompletionSource>> CompletionSource::m_instances;

QSharedPointer<CompletionSource> CompletionSource::getInstance(
    const MsgLoggingProducer* producer, const FilterWidgetConfiguration& config)
{
    // The first match is taken. The list keeps a strong reference to each source, so one outlives
    // the panels that asked for it.
    for (const QSharedPointer<CompletionSource>& source : qAsConst(m_instances)) {
        if (source->canBeUsedForConfig(config)) {
            source->addLogProducer(producer);
            return source;
        }
    }
    QSharedPointer<CompletionSource> source(new CompletionSource(producer, config));
    m_instances.append(source);
    return source;
}

CompletionSource::CompletionSource(const MsgLoggingProducer* producer, const FilterWidgetConfiguration& config)
    : MsgLoggingMultiProducer(producer)
    , m_ctrlLib(config.getCompleterLib())
    , m_masterFunc(config.getMasterCompleterFunc())
    , m_slaveFunc(config.getSlaveCompleterFunc())
    , m_externData(QStringLiteral("CompletionSource"), QStringLiteral("CompletionSource"))
{
    const QMap<QString, QStringList>& fixed = config.getCompletions();
    for (auto it = fixed.constBegin(); it != fixed.constEnd(); ++it) {
        // Fixed lists need no CTRL call, so these objects are not connected to completionsUpdated,
        // unlike those made in requestCompletions.
        auto completions = QSharedPointer<FilterCompletions>::create(this, it.key(), QStringList());
        completions->setFixedList(it.value());
        m_completions.insert(it.key(), completions);
    }
}

CompletionSource::~CompletionSource() = default;

bool CompletionSource::canBeUsedForConfig(const FilterWidgetConfiguration& config) const
{
    // A script is loaded once per source and its function names never change, so all three names
    // must match.
    if (m_ctrlLib != config.getCompleterLib() || m_masterFunc != config.getMasterCompleterFunc()
        || m_slaveFunc != config.getSlaveCompleterFunc())
        return false;
    const QMap<QString, QStringList>& fixed = config.getCompletions();
    for (auto it = fixed.constBegin(); it != fixed.constEnd(); ++it) {
        const QSharedPointer<FilterCompletions> own = m_completions.value(it.key());
        // Each fixed list of the configuration must equal the one held here, in the same order. A
        // property not held yet, or one whose values depend on systems or filters, rules this
        // source out.
        if (!own
            || (own->getType() != FilterCompletions::NoCompletions && own->getType() != FilterCompletions::SingleList)
            || own->getCompletions() != it.value())
            return false;
    }
    return true;
}

bool CompletionSource::removeLogMsgConsumer(const MsgLoggingProducer* producer)
{
    return removeLogProducer(producer);
}

void CompletionSource::requestCompletions(void* consumer, const QString& propName, const QStringList& systems)
{
    QSharedPointer<FilterCompletions> completions = m_completions.value(propName);
    if (!completions) {
        completions = QSharedPointer<FilterCompletions>::create(this, propName, systems);
        connect(completions.data(), &FilterCompletions::requestCompleted, this, &CompletionSource::completionsUpdated);
        // Stored before the call is started, since completionsUpdated finds the object by its
        // property name and rejects an unknown one.
        m_completions.insert(propName, completions);
        // False means that no call is running and no answer will come, so the object is told of
        // the failure here.
        if (!queryMasterCompletions(consumer, completions, systems))
            completions->masterCallFailed(consumer);
        return;
    }
    switch (completions->getType()) {
    case FilterCompletions::NoCompletions:
    case FilterCompletions::SingleList:
    case FilterCompletions::DependsOnFilter:
        emit completionsReady(consumer, completions);
        break;
    case FilterCompletions::PerSystem: {
        // Only the gap is fetched. If the object has System1 and the request names System1 and
        // System2, missing is System2: it is queued while a call is running and queried alone
        // otherwise.
        const QStringList missing = completions->findMissingSystems(systems);
        if (missing.isEmpty())
            emit completionsReady(consumer, completions);
        else if (completions->isRequestPending())
            completions->addPendingSystems(missing);
        else if (!queryMasterCompletions(consumer, completions, missing))
            completions->masterCallFailed(consumer);
        break;
    }
    case FilterCompletions::NotKnown:
        // The answer of the first master call serves these too.
        completions->addPendingSystems(systems);
        break;
    // For the remaining types nothing held can be reused, so the master function is asked again
    // for all requested systems.
    default:
        if (!queryMasterCompletions(consumer, completions, systems))
            completions->masterCallFailed(consumer);
        break;
    }
}

void CompletionSource::filterChanged(void* consumer, const QString& propName, const QMap<QString, QString>& values)
{
    // Copied: a failing call may log, and a slot connected to the log may ask for completions.
    const QList<QSharedPointer<FilterCompletions>> all = m_completions.values();
    // Completions that do not depend on the changed property keep their values and cost no call.
    for (const QSharedPointer<FilterCompletions>& completions : all) {
        if (completions->dependsOnFilter(propName))
            querySlaveCompletions(consumer, completions, values);
    }
}

// Only completions kept per system, or whose type is still open, react to a change of systems; the
// others are skipped.
void CompletionSource::systemConnectionChanged(void* consumer, const QStringList& systems)
{
    // A copy, because a slot connected to completionsReady may call requestCompletions, which can
    // insert into m_completions during the loop.
    const QList<QSharedPointer<FilterCompletions>> all = m_completions.values();
    for (const QSharedPointer<FilterCompletions>& completions : all) {
        if (completions->getType() == FilterCompletions::PerSystem) {
            const QStringList missing = completions->findMissingSystems(systems);
            if (missing.isEmpty())
                emit completionsReady(consumer, completions);
            else if (completions->isRequestPending())
                completions->addPendingSystems(missing);
            else
                queryMasterCompletions(consumer, completions, missing); // a failure keeps what the object has
        } else if (completions->getType() == FilterCompletions::NotKnown) {
            // The type is known only after the first answer; completionsUpdated queries the queued
            // systems if it turns out to be PerSystem.
            completions->addPendingSystems(completions->findMissingSystems(systems));
        }
    }
}

void CompletionSource::completionsUpdated(void* consumer, const FilterCompletions* completion)
{
    // The signal carries a plain pointer, while completionsReady needs the shared one, so the
    // object is looked up again by property name.
    const QSharedPointer<FilterCompletions> stored = m_completions.value(completion->getPropName());
    if (!stored) {
        MSG_CRITICAL(this) << "Signal from unknown FilterCompletions for property " << completion->getPropName();
        return;
    }
    MSG_DEBUG(this) << "completionsUpdated() callback for property " << stored->getPropName() << ", type "
                    << int(stored->getType());
    if (stored->getType() == FilterCompletions::NoCompletions)
        return;
    // Example: while the call for System1 runs, a request for System2 is queued. When System1's
    // answer arrives, a call for System2 starts, the queue is cleared and completionsReady goes
    // out with the values so far; the answer for System2 leads here again.
    if (stored->getType() == FilterCompletions::PerSystem) {
        const QStringList pending = stored->getPendingSystems();
        if (!pending.isEmpty()) {
            MSG_DEBUG(this) << "query for pending systems: " << pending.join(QLatin1Char('|'));
            if (!queryMasterCompletions(consumer, stored, pending))
                stored->masterCallFailed(consumer);
        }
        // Without this the next answer would query the same systems once more.
        stored->clearPendingSystems();
    }
    // A failed call for the pending systems has emptied the object by now.
    if (stored->getType() == FilterCompletions::SingleList || stored->getType() == FilterCompletions::DependsOnFilter
        || stored->getType() == FilterCompletions::PerSystem)
        emit completionsReady(consumer, stored);
}

bool CompletionSource::loadCtrlLib()
{
    // A negative id means not loaded. A failed attempt leaves it negative, so the next query tries
    // again.
    if (m_scriptId >= 0)
        return true;
    if (m_ctrlLib.isEmpty()) {
        MSG_CRITICAL(this) << "Empty CTRL library name for requesting gilter completions";
        return false;
    }
    // The script consists of a single line that pulls in the library, for example #uses
    // "myLib.ctl"; startFunc then finds the library's functions through this script's id.
    const QByteArray script = QStringLiteral("#uses \"%1\"").arg(m_ctrlLib).toLatin1();
    m_scriptId = Controller::checkIn(CharString(script), DynVar(), &m_externData, nullptr, 0, 0, 0);
    if (m_scriptId < 0) {
        MSG_CRITICAL(this) << "Failed to check in script: " << QString::fromLatin1(script);
        return false;
    }
    return true;
}

// Returns true when the call has started, not when values are there. On false the caller decides:
// requestCompletions and completionsUpdated report masterCallFailed, while systemConnectionChanged
// leaves the object as it is.
bool CompletionSource::queryMasterCompletions(
    void* consumer, const QSharedPointer<FilterCompletions>& completions, const QStringList& systems)
{
    if (m_masterFunc.isEmpty()) {
        MSG_CRITICAL(this) << "Empty CTRL function name for requesting filter completions";
        return false;
    }
    if (!loadCtrlLib())
        return false;
    // The master function receives the property id and the list of systems, in this order.
    return startCall(consumer, completions, m_masterFunc, { completions->getPropName(), systems });
}

void CompletionSource::querySlaveCompletions(
    void* consumer, const QSharedPointer<FilterCompletions>& completions, const QMap<QString, QString>& values)
{
    if (m_slaveFunc.isEmpty()) {
        MSG_CRITICAL(this) << "Empty CTRL function name for requesting slave filter completions";
        return;
    }
    if (!loadCtrlLib())
        return;
    // The values are wrapped as QVariants because startCall converts a list of variants to CTRL
    // arguments.
    QVariantMap texts;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        texts.insert(it.key(), it.value());
    // The result is ignored on purpose of keeping the present values: a slave call that cannot
    // start does not touch the object.
    startCall(consumer, completions, m_slaveFunc, { completions->getPropName(), texts });
}

bool CompletionSource::startCall(void* consumer, const QSharedPointer<FilterCompletions>& completions,
    const QString& function, const QList<QVariant>& arguments)
{
    // The record belongs to this method and is freed on every return path; startFunc is only lent
    // the pointer.
    std::unique_ptr<RecVar> record(converter::nativeToCtrlArguments(this, arguments));
    if (!record) {
        MSG_CRITICAL(this) << "Conversion to CTRL arcguments for " << m_ctrlLib << ", function " << function
                           << "failed";
        return false;
    }
    // The callback gets a plain pointer to the completions. Entries are never removed from
    // m_completions, so the object lives at least as long as this source.
    auto* callback = new CompletionSourceDoneCb(completions.data(), function, consumer);
    const ExecReturn started
        = Controller::startFunc(m_scriptId, CharString(function.toLatin1()), record.get(), callback);
    // After a failed start the callback is still owned here and must be deleted. After a
    // successful one this method does not touch it again.
    if (started == EXEC_ERROR) {
        MSG_CRITICAL(this) << "call of function " << function << " in library " << m_ctrlLib << " failed";
        delete callback;
        return false;
    }
    // Reached only after a successful start, so a call that never ran is not recorded as started.
    completions->requestStarted();
    return true;
}
