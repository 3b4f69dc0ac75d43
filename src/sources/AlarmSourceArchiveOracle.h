#pragma once

#include "AbstractAlarmSource.h"
#include "AlarmIdent.h"
#include "AlarmMap.h"
#include "AlarmModelsExport.h"
#include "ArchiveSystemList.h"
#include "OracleQueryRunnable.h"
#include "PropertiesSet.h"
#include "SourceAndFilter.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QStringList>
#include <QTimer>

class OracleRdbSettings;

// The alarm source of the Oracle alarm archive: prepares the SQL of each applied filter, runs it through an
// OracleQueryRunnable on the application-wide pool, takes the converted alarms batch by batch on a single-shot
// timer, completes them (identity, derived and plug-in properties), holds back those that wait for late plug-in
// properties, applies the final filter and appends the survivors to its only target. It stops the query once more
// alarms than the builder's post-filter limit have passed.
//
// A new query never reuses a builder that a runner may still read or write: the builder is replaced by a clone
// while the previous runner has not ended, so a late batch or flag of that runner cannot count for the new query.
// Alarms still held back for the previous query are dropped with their wait.
//
// Threads: UI thread only (the models' calls, the timer, the plug-ins' late properties). The runner meets the source
// only in the builder (its locked queue and atomic flags); a cancel reaches the runner through its CancelHandle,
// which stays valid after the pool has deleted the runner.
//
// Ownership: made by the source registry and owned by its model; owns the timer and shares the builder and the
// cancel handle with the runner.
class ALARMMODELS_EXPORT AlarmSourceArchiveOracle : public QObject, public AbstractAlarmSource
{
    Q_OBJECT

public:
    ~AlarmSourceArchiveOracle() override;

    bool connectToSystem(const AlarmSourceTarget* model, const QString& system) override;
    bool connectToSystems(const AlarmSourceTarget* model, const QStringList& systems) override;
    bool disconnectFromSystem(const AlarmSourceTarget* model, const QString& system) override;
    QStringList getConnectedSystems() const override;
    bool connectToDps(const AlarmSourceTarget* model, const QStringList& dpNames) override;
    bool disconnectFromDps(const AlarmSourceTarget* model) override;
    QString validateFilter(const SourceAndFilter& filter) const override;
    bool newFilterWillResetData(const SourceAndFilter& filter) const override;
    QStringList tryFilter(const SourceAndFilter& filter) override;
    void applyFilter(const SourceAndFilter& filter) override;
    void abortQuery() override;

protected:
    friend class AbstractAlarmSource;
    AlarmSourceArchiveOracle(
        const AlarmSourceConfiguration& configuration, const QMap<QString, QStringList>& queryFilterParams);

    SourceAndFilter getFilter() const override;
    // The runner's connection from the archive settings.
    virtual OracleQueryRunnable::ConnectionParams connectionParams(const OracleRdbSettings& settings) const;

private slots:
    void timerTick();
    void applyExtendedProperties(const QList<AlarmIdent>& alarmIds, const PropertiesSet& alarmValues);

private:
    QStringList disconnectForReconnect() override;
    void reconnect(const QStringList& systems) override;

    bool executeQuery();
    // The runner queued a batch or ended: the next tick comes now rather than after a wait for the queue.
    void wakeForResults();
    QList<QSharedPointer<AlarmInstance>> getNextBatchOfQueryResults();
    bool isQueryFailedOrAborted();
    bool stillWaitingForDelayed();
    bool passAlarmsToModelCheckForCompletion(const TargetPtr& model, const AlarmMap& passed, int batchSize);
    // Stops the query, marks it failed and empties the queue and the held-back alarms.
    void failQuery();
    // A runner was started and has not left its run yet.
    bool runnerActive() const { return m_runnerCancel && !m_runnerCancel->isDone(); }

    ArchiveSystemList m_systemList;
    SourceAndFilter m_filter;
    QSharedPointer<OracleQueryRunnable::CancelHandle> m_runnerCancel; // of the latest runner
    QTimer m_timer;
    AlarmMap m_heldBack; // alarms waiting for late plug-in properties
    QDateTime m_waitStart;
};
