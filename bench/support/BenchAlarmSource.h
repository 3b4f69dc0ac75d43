#pragma once

#include "AbstractAlarmSource.h"

#include <QMap>
#include <QSharedPointer>
#include <QStringList>

// The alarm source of the benchmarks: connects whatever it is asked and costs nothing, so that the figures are the
// models' own. There is one at a time: every model of a case meets the source that feeds the first one, which the
// benchmark drives with updateAlarms.
//
// UI thread only.
class BenchAlarmSource : public AbstractAlarmSource
{
public:
    BenchAlarmSource(const AlarmSourceConfiguration& config, Constants::SourceMode mode);

    // The models' source factory (install): makes the source on the first call, then hands out
    // that one until forget().
    static QSharedPointer<AbstractAlarmSource> create(
        Constants::SourceMode mode, const AlarmModelConfiguration& config, const QMap<QString, QStringList>& params);
    // Makes create the models' source factory.
    static void install();
    // The source made by create; null before the first model or after forget().
    static BenchAlarmSource* current();
    static void forget();

    bool connectToSystem(const AlarmSourceTarget*, const QString&) override { return true; }
    bool connectToSystems(const AlarmSourceTarget*, const QStringList&) override { return true; }
    bool disconnectFromSystem(const AlarmSourceTarget*, const QString&) override { return true; }
    QStringList getConnectedSystems() const override { return QStringList(); }
    bool connectToDps(const AlarmSourceTarget*, const QStringList&) override { return true; }
    bool disconnectFromDps(const AlarmSourceTarget*) override { return true; }
    QString validateFilter(const SourceAndFilter&) const override { return QString(); }
    bool newFilterWillResetData(const SourceAndFilter&) const override { return false; }
    QStringList tryFilter(const SourceAndFilter&) override { return QStringList(); }
    void applyFilter(const SourceAndFilter&) override { }

protected:
    SourceAndFilter getFilter() const override { return m_filter; }

private:
    QStringList disconnectForReconnect() override { return QStringList(); }
    void reconnect(const QStringList&) override { }

    SourceAndFilter m_filter;
};
