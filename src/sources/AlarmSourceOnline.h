#pragma once

#include "AlarmSourceProject.h"

#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

// The source of the current alerts of the project's systems: one permanent alert query connection per system, whose
// first answer brings the alerts present now and whose updates bring every change. One connection serves every
// target: a target that asks for a system already connected gets copies of another target's alarms of it, and a
// connection is closed only when no other target still wishes its system. In data-point-list mode the connections
// select only the alerts of given data points, and any connect or disconnect of a system first closes all of them.
//
// The targets drive it: a model sets its own wish before it connects (Connect) or disconnects (Disconnect) a system.
//
// Threads: UI thread only, except the parsing of answers on the inherited pool ("maxThreadCount" threads); the
// connection map and the mode flag are not locked.
//
// Ownership: each connection record owns its hot link, which the manager only borrows (delete flag 0); it is
// deleted once its connection is closed or with the source. A callback arriving later finds its source gone.
class ALARMMODELS_EXPORT AlarmSourceOnline : public AlarmSourceProject
{
    Q_OBJECT

public:
    AlarmSourceOnline(
        const AlarmSourceConfiguration& configuration, const QMap<QString, QStringList>& queryFilterParams);
    ~AlarmSourceOnline() override;

    // True when a connection was opened or the alarms of an open one were copied for the model.
    bool connectToSystem(const AlarmSourceTarget* model, const QString& system) override;
    // Tries every system; true only when each one succeeded.
    bool connectToSystems(const AlarmSourceTarget* model, const QStringList& systems) override;
    // True also when the connection stays because another target still wishes the system.
    bool disconnectFromSystem(const AlarmSourceTarget* model, const QString& system) override;
    // Systems with an open connection, sorted.
    QStringList getConnectedSystems() const override;
    // Closes every connection, then opens one per system of the names; false when none of them resolves.
    bool connectToDps(const AlarmSourceTarget* model, const QStringList& dpNames) override;
    // Closes every connection, whoever asked.
    bool disconnectFromDps(const AlarmSourceTarget* model) override;

    // The models filter online alarms themselves: every filter is valid and changes nothing here.
    QString validateFilter(const SourceAndFilter& filter) const override;
    bool newFilterWillResetData(const SourceAndFilter& filter) const override;
    QStringList tryFilter(const SourceAndFilter& filter) override;
    void applyFilter(const SourceAndFilter& filter) override;

protected:
    SourceAndFilter getFilter() const override;
    void processNewAlarms(const QString& system, AlarmMap& alarms) override;
    // Updates go alarm by alarm into the models.
    bool mergesUpdates() const override { return true; }
    // The system's alarms leave the targets; the connection stays and keeps delivering.
    void processRequestError(const QString& system) override;

private:
    struct Connection
    {
        QString system;
        QString queryText;
        unsigned connectionId = 0;
        QSharedPointer<AlarmsQueryHotLink> callback; // owned here; the manager only borrows it
    };

    QStringList disconnectForReconnect() override;
    // Whole systems, for the newest live target.
    void reconnect(const QStringList& systems) override;

    bool addConnectionToSystem(const AlarmSourceTarget* model, const QString& system, const QStringList& dpNames);
    QString getQueryText(const QString& system, const QStringList& dpNames) const;
    bool copySystemAlarms(const TargetPtr& model, const QString& system) const;
    bool disconnectFromSystem(const TargetPtr& target, const QString& system);
    // Closes the connection in the manager; the record stays.
    void closeConnection(const Connection& connection);
    bool removeSystem(const QString& system, bool finalDisconnect);
    QString targetsToString() const;

    QMap<QString, Connection> m_connections; // by system name
    bool m_dpListMode = false;
};
