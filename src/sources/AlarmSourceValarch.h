#pragma once

#include "AlarmIdent.h"
#include "AlarmMap.h"
#include "AlarmSourceProject.h"
#include "ArchiveSystemList.h"
#include "PropertiesSet.h"
#include "SourceAndFilter.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QTimer>

// The source of historical alarms from the value archive. Applying a filter sends one alert query over the
// filter's time range per system (Manager::dpQuery, answered once); each answer is parsed on the source's pool and
// comes back to processNewAlarms. There the part of the filter the query could not express is applied, at once or
// after late plug-in properties arrived, at most the system's limit of alarms is kept when the query itself was not
// limited, and the alarms go to the one target without CAME/WENT analysis. Each system's query has a state; the
// source state shown to the user is derived from all of them (findOverallState). "Connecting" a system only records
// it: queries run when a filter is applied.
//
// Every new set of queries raises the builder's query id, so answers of an earlier filter never arrive here
// (AlarmSourceProject checks the id); when a system's query cannot be prepared, the systems already sent are marked
// Failed for that reason. Late properties are matched to the pending alarms of their system; identities of a system
// without a query record, or not pending, are passed over, and a list that matches nothing (it was meant for another
// source: every source hears every plug-in) changes nothing.
//
// Threads: UI thread only (answers arrive queued, the timer and the plug-in signal in the UI thread); nothing is
// locked. Made only by AbstractAlarmSource::getInstance; owns its timer. The hot link of each query is handed to
// the manager, which deletes it after the answer (or at once when it refuses the query).
class ALARMMODELS_EXPORT AlarmSourceValarch : public AlarmSourceProject
{
    Q_OBJECT

public:
    enum SysQueryState : qint32 {
        NotStarted = 0,
        PrepareFailed = 1,
        SendFailed = 2,
        Sent = 3,
        Failed = 4,
        Processing = 5,
        WaitingForProperties = 6,
        Completed = 8,
    };

    // The query of one system.
    struct SysQueryInfo
    {
        SysQueryState state = NotStarted;
        quint32 limit = 0; // alarms kept at most; 0 = no limit
        quint32 count = 0; // alarms that passed the filter
        AlarmMap pendingAlarms; // waiting for late plug-in properties
        QDateTime waitStart; // when the current wait for late properties began; null when none
    };

    ~AlarmSourceValarch() override;

    bool connectToSystem(const AlarmSourceTarget* model, const QString& system) override;
    bool connectToSystems(const AlarmSourceTarget* model, const QStringList& systems) override;
    bool disconnectFromSystem(const AlarmSourceTarget* model, const QString& system) override;
    QStringList getConnectedSystems() const override;
    // Not available for this source: false with a Warning.
    bool connectToDps(const AlarmSourceTarget* model, const QStringList& dpNames) override;
    bool disconnectFromDps(const AlarmSourceTarget* model) override;
    QString validateFilter(const SourceAndFilter& filter) const override;
    // Always true: every filter starts a new set of queries.
    bool newFilterWillResetData(const SourceAndFilter& filter) const override;
    // Never queries; logs what validateFilter finds and answers nothing.
    QStringList tryFilter(const SourceAndFilter& filter) override;
    void applyFilter(const SourceAndFilter& filter) override;

    // The state of a system's query; NotStarted for a system without one.
    SysQueryState getSysQueryState(const QString& system) const;

protected:
    SourceAndFilter getFilter() const override;
    void processNewAlarms(const QString& system, AlarmMap& alarms) override;
    void processRequestError(const QString& system) override;

private slots:
    void timerTick();
    void applyExtendedProperties(QList<AlarmIdent> alarmIds, PropertiesSet alarmValues);

private:
    friend class AbstractAlarmSource;
    AlarmSourceValarch(
        const AlarmSourceConfiguration& configuration, const QMap<QString, QStringList>& queryFilterParams);

    QStringList disconnectForReconnect() override;
    void reconnect(const QStringList& systems) override;

    bool executeQuery();
    bool executeQueryForSystems();
    bool executeQueryForDps();
    // Makes the system's record, prepares its query and sends it; false to stop querying further systems
    // (prepareFailed set) or when the query was not sent.
    bool prepareAndStart(const QString& system, bool& prepareFailed);
    bool startQuery(const QString& system);
    // Final filter, count and limit for one alarm of the system; true when the limit is reached now.
    bool passAlarm(SysQueryInfo& info, const QSharedPointer<AlarmInstance>& alarm, AlarmMap& passed);
    // Hands the passed alarms, if any, to the target (target null: dropped with the Warning) and pushes the counts.
    void deliver(const AlarmMap& passed, const TargetPtr& target, const char* noTargetWarning);
    void setSysQueryState(const QString& system, SysQueryState state, bool updateSourceState);
    Constants::SourceState findOverallState() const;

    ArchiveSystemList m_systemList;
    SourceAndFilter m_filter;
    QMap<QString, SysQueryInfo> m_systems;
    QTimer m_timer; // single shot; runs only while a system waits for late properties
};
