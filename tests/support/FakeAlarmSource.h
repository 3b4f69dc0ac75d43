#pragma once

#include "AbstractAlarmSource.h"
#include "AlarmSourceFactory.h"
#include "AlarmsModel.h"

#include <QSharedPointer>
#include <QStringList>

// An alarm source for model tests: connects whatever it is asked (unless told to refuse), records every call the
// models make as a line of text, and hands batches to its targets through the base class's updateAlarms. Its
// factory (create) reuses a live fake of the same mode and source configuration, except for the Oracle archive, and
// is installed as the models' source factory while a FakeAlarmSource::Install lives.
//
// UI thread only.
class FakeAlarmSource : public AbstractAlarmSource
{
public:
    // Installs the fake factory for the lifetime of the object and forgets the fakes made.
    class Install
    {
    public:
        Install();
        ~Install();
        Install(const Install&) = delete;
        Install& operator=(const Install&) = delete;

    private:
        AlarmSourceFactory::Function m_previous;
    };

    FakeAlarmSource(const AlarmSourceConfiguration& config, Constants::SourceMode mode);
    ~FakeAlarmSource() override;

    static QSharedPointer<AbstractAlarmSource> create(
        Constants::SourceMode mode, const AlarmModelConfiguration& config, const QMap<QString, QStringList>& params);
    // The newest fake made by create, null when none is alive.
    static QSharedPointer<FakeAlarmSource> last();

    // "connect Sys1", "connectAll Sys1 Sys2", "disconnect Sys1", "dps a,b", "disconnectDps", "applyFilter", "abort".
    QStringList calls;
    bool refuseConnections = false;
    bool filterResetsData = false;
    bool delayedPostFiltering = false;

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
    bool isRequireDelayedPostFiltering() const override;

protected:
    SourceAndFilter getFilter() const override;

private:
    QStringList disconnectForReconnect() override;
    void reconnect(const QStringList& systems) override;

    QStringList m_connected;
    SourceAndFilter m_filter;
};
