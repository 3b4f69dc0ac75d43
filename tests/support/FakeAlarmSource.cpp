/*
 * Stands in for the real alarm sources by keeping its state in plain lists. Install swaps create
 * into the factory and restores the previous function at its end; create notes the fakes it makes
 * in madeFakes, where last finds the newest. Calls from the models append to the public calls
 * list, and the public switches decide some of the answers, so a test sets the switches first and
 * reads calls afterwards. The target argument is ignored: targets sharing a fake share its
 * connections.
 */
#include "FakeAlarmSource.h"

#include "AlarmModelConfiguration.h"

#include <QVector>
#include <QWeakPointer>

namespace {

// Weak pointers, so the list does not keep a fake alive once its models have let go of it.
QVector<QWeakPointer<FakeAlarmSource>>& madeFakes()
{
    static QVector<QWeakPointer<FakeAlarmSource>> fakes;
    return fakes;
}

} // namespace

FakeAlarmSource::Install::Install()
    : m_previous(AlarmSourceFactory::replace(&FakeAlarmSource::create))
{
    // Starts with an empty list, so that create cannot hand out a fake from an earlier
    // installation.
    madeFakes().clear();
}

FakeAlarmSource::Install::~Install()
{
    AlarmSourceFactory::replace(m_previous);
    madeFakes().clear();
}

FakeAlarmSource::FakeAlarmSource(const AlarmSourceConfiguration& config, Constants::SourceMode mode)
    : AbstractAlarmSource(config, QMap<QString, QStringList>(), mode)
    , m_filter(&config)
{
}

FakeAlarmSource::~FakeAlarmSource() = default;

QSharedPointer<AbstractAlarmSource> FakeAlarmSource::create(
    Constants::SourceMode mode, const AlarmModelConfiguration& config, const QMap<QString, QStringList>&)
{
    if (mode == Constants::None) {
        return QSharedPointer<AbstractAlarmSource>();
    }
    if (mode != Constants::ArchiveOracle) {
        // Searched from the newest back; entries whose fake is gone give null and are passed over.
        // A reused fake is not appended again, so it does not become the one last returns.
        for (auto it = madeFakes().crbegin(); it != madeFakes().crend(); ++it) {
            const QSharedPointer<FakeAlarmSource> fake = it->toStrongRef();
            if (fake && fake->getMode() == mode && fake->getConfiguration() == config.getSourceConfiguration()) {
                return fake;
            }
        }
    }
    const QSharedPointer<FakeAlarmSource> fake(new FakeAlarmSource(config.getSourceConfiguration(), mode));
    madeFakes().append(fake);
    return fake;
}

QSharedPointer<FakeAlarmSource> FakeAlarmSource::last()
{
    // Looks at the last entry only: once that fake is gone the result is null, even if an older
    // one still lives.
    return madeFakes().isEmpty() ? QSharedPointer<FakeAlarmSource>() : madeFakes().last().toStrongRef();
}

bool FakeAlarmSource::connectToSystem(const AlarmSourceTarget*, const QString& system)
{
    // Recorded before the refusal check, so refused attempts show up in calls too.
    calls << QStringLiteral("connect ") + system;
    if (refuseConnections) {
        return false;
    }
    m_connected << system;
    return true;
}

bool FakeAlarmSource::connectToSystems(const AlarmSourceTarget*, const QStringList& systems)
{
    calls << QStringLiteral("connectAll ") + systems.join(QLatin1Char(' '));
    if (refuseConnections) {
        return false;
    }
    m_connected << systems;
    return true;
}

bool FakeAlarmSource::disconnectFromSystem(const AlarmSourceTarget*, const QString& system)
{
    calls << QStringLiteral("disconnect ") + system;
    // Connecting twice lists a system twice; one disconnect removes both entries, and a second one
    // returns false.
    return m_connected.removeAll(system) > 0;
}

QStringList FakeAlarmSource::getConnectedSystems() const
{
    return m_connected;
}

bool FakeAlarmSource::connectToDps(const AlarmSourceTarget*, const QStringList& dpNames)
{
    calls << QStringLiteral("dps ") + dpNames.join(QLatin1Char(','));
    // Data point connections are only recorded; they do not appear in getConnectedSystems.
    return !refuseConnections;
}

bool FakeAlarmSource::disconnectFromDps(const AlarmSourceTarget*)
{
    calls << QStringLiteral("disconnectDps");
    return true;
}

QString FakeAlarmSource::validateFilter(const SourceAndFilter&) const
{
    return QString();
}

bool FakeAlarmSource::newFilterWillResetData(const SourceAndFilter&) const
{
    return filterResetsData;
}

QStringList FakeAlarmSource::tryFilter(const SourceAndFilter&)
{
    return QStringList();
}

void FakeAlarmSource::applyFilter(const SourceAndFilter& filter)
{
    calls << QStringLiteral("applyFilter");
    m_filter = filter;
}

void FakeAlarmSource::abortQuery()
{
    calls << QStringLiteral("abort");
}

bool FakeAlarmSource::isRequireDelayedPostFiltering() const
{
    return delayedPostFiltering;
}

SourceAndFilter FakeAlarmSource::getFilter() const
{
    return m_filter;
}

QStringList FakeAlarmSource::disconnectForReconnect()
{
    // Copied before the clearing, since the caller gets the list that reconnect later takes back.
    const QStringList systems = m_connected;
    m_connected.clear();
    return systems;
}

void FakeAlarmSource::reconnect(const QStringList& systems)
{
    // Replaces the whole list, without a line in calls and regardless of refuseConnections.
    m_connected = systems;
}
