#pragma once

#include "AlarmMap.h"
#include "AlarmModelsExport.h"
#include "AlarmSourceTarget.h"
#include "Constants.h"
#include "MsgLoggingMultiProducer.h"
#include "SourceAndFilter.h"

#include <QDateTime>
#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <QWeakPointer>

class AlarmModelConfiguration;
class AlarmSourceConfiguration;
class QueryBuilder;

// Base of every alarm source: runs the queries of one source mode for one source configuration and pushes the
// resulting batches into the models that use it (its targets). Sources are made or reused through getInstance, from a
// process-wide registry of weak references; targets are held as weak references too, newest last. Every walk over
// the registry or the targets goes from the newest entry to the oldest and drops entries whose object is gone.
//
// A source is shared by models of an equal source configuration and equal query filter parameters, as long as one of
// its live targets may share a source with the new model; an Oracle-archive source is never shared.
//
// Threads: UI thread only (the models call in, the concrete sources call updateAlarms after a queued signal or a
// timer); nothing is locked. The query builder is shared with pool threads that only read it.
//
// Ownership: models own their source through QSharedPointer; the registry and the target list hold only
// QWeakPointers. The source owns its query builder through a QSharedPointer that it shares with its workers.
class ALARMMODELS_EXPORT AbstractAlarmSource : public MsgLoggingMultiProducer
{
public:
    using TargetPtr = QSharedPointer<AlarmSourceTarget>;

    static const QString StatsKeyQueryPrepare;
    static const QString StatsKeyQueryStart;
    static const QString StatsKeyQueryData;
    static const QString StatsKeyQueryFinish;
    static const QString StatsKeyInFilters;
    static const QString StatsKeyQueryFilters;
    static const QString StatsKeyDelayedFiltering;
    static const QString StatsKeyOutOfQueryLimit;

    ~AbstractAlarmSource() override;

    AbstractAlarmSource(const AbstractAlarmSource&) = delete;
    AbstractAlarmSource& operator=(const AbstractAlarmSource&) = delete;

    // A registered source that may serve the configuration and parameters, or a new registered one; null for an
    // unusable mode.
    static QSharedPointer<AbstractAlarmSource> getInstance(Constants::SourceMode mode,
        const AlarmModelConfiguration& configuration, const QMap<QString, QStringList>& queryFilterParams);
    // A new unregistered source without parameters, to validate and try filters only.
    static QSharedPointer<AbstractAlarmSource> getTestInstance(
        Constants::SourceMode mode, const AlarmModelConfiguration& configuration);

    // The live target of an equal configuration; always null for an Oracle-archive source.
    TargetPtr getTarget(const AlarmModelConfiguration& configuration);
    void addTarget(const TargetPtr& model);
    // Disconnects the systems the model reports as connected, then forgets the model.
    void removeTarget(const AlarmSourceTarget* model);
    // One batch of one system to every live target: the newest takes the alarm objects, every older one copies.
    void updateAlarms(const QString& system, const AlarmMap& alarms);

    virtual bool connectToSystem(const AlarmSourceTarget* model, const QString& system) = 0;
    virtual bool connectToSystems(const AlarmSourceTarget* model, const QStringList& systems) = 0;
    virtual bool disconnectFromSystem(const AlarmSourceTarget* model, const QString& system) = 0;
    virtual QStringList getConnectedSystems() const = 0;
    virtual bool connectToDps(const AlarmSourceTarget* model, const QStringList& dpNames) = 0;
    virtual bool disconnectFromDps(const AlarmSourceTarget* model) = 0;
    // Empty when the window can be queried.
    virtual QString validateArchiveQueryParms(
        const QDateTime& start, const QDateTime& end, Constants::SourceMode mode) const;
    virtual QString validateFilter(const SourceAndFilter& filter) const = 0;
    // True when applying the filter replaces all data.
    virtual bool newFilterWillResetData(const SourceAndFilter& filter) const = 0;
    // The problems of the filter; empty when it can be used.
    virtual QStringList tryFilter(const SourceAndFilter& filter) = 0;
    virtual void applyFilter(const SourceAndFilter& filter) = 0;
    // Closes the connections, stores the parameters here and in the builder, and reconnects the same systems.
    virtual void setQueryFilterParams(const QString& key, const QStringList& values);
    virtual void abortQuery();
    virtual bool isRequireDelayedPostFiltering() const;

    QSharedPointer<QueryBuilder> getQueryBuilder() const { return m_queryBuilder; }
    // The builder is the source's configuration.
    const AlarmSourceConfiguration& getConfiguration() const;
    Constants::SourceMode getMode() const;
    Constants::SourceState getState() const { return m_state; }
    QMap<QString, QVariant> getStatistics() const { return m_statistics; }
    QMap<QString, QStringList> getQueryFilterParams() const { return m_queryFilterParams; }

protected:
    AbstractAlarmSource(const AlarmSourceConfiguration& configuration,
        const QMap<QString, QStringList>& queryFilterParams, Constants::SourceMode mode);

    virtual SourceAndFilter getFilter() const = 0;
    // A new builder for the next query, while a worker may still hold the old one.
    void setQueryBuilder(const QSharedPointer<QueryBuilder>& builder) { m_queryBuilder = builder; }

    // Every call notifies every live target, changed or not.
    void setState(Constants::SourceState state);
    void setCounts(uint received, uint passed);
    void resetStatistics();
    uint getReceivedCount() const { return m_receivedCount; }
    uint getPassedCount() const { return m_passedCount; }
    QMap<QString, QVariant>& statistics() { return m_statistics; }

    // False when the source's filter rejects the alarm; otherwise puts it into out (a held alarm of the same
    // identity is replaced, with an Info) and answers true.
    bool applyFinalFilter(const QSharedPointer<AlarmInstance>& alarm, AlarmMap& out);
    bool canBeUsedTogetherWithMode(Constants::SourceMode mode) const;

    TargetPtr findTarget(const AlarmSourceTarget* model) const;
    // The newest live target; null with a Warning when there is none.
    TargetPtr findTheOnlyTarget();
    // The live targets, newest first; dead entries are dropped on the way.
    QVector<TargetPtr> liveTargets() const;
    // Every target entry, newest first, null for a gone model; the gone ones are dropped from the list.
    QVector<TargetPtr> targetEntries() const;

    static QSharedPointer<AbstractAlarmSource> findInstance(const AbstractAlarmSource* source);
    static QVector<QWeakPointer<AbstractAlarmSource>>& getAllInstances();

private:
    // Closes every connection; returns the systems that were connected.
    virtual QStringList disconnectForReconnect() = 0;
    virtual void reconnect(const QStringList& systems) = 0;

    static QSharedPointer<AbstractAlarmSource> createSource(Constants::SourceMode mode,
        const AlarmModelConfiguration& configuration, const QMap<QString, QStringList>& queryFilterParams);
    // The live registered sources, newest first; dead entries are dropped on the way.
    static QVector<QSharedPointer<AbstractAlarmSource>> liveInstances();

    QSharedPointer<QueryBuilder> m_queryBuilder;
    mutable QVector<QWeakPointer<AlarmSourceTarget>> m_targets; // newest last
    QMap<QString, QVariant> m_statistics;
    QMap<QString, QStringList> m_queryFilterParams;
    Constants::SourceState m_state = Constants::Idle;
    uint m_receivedCount = 0;
    uint m_passedCount = 0;
};
