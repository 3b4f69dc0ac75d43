#pragma once

#include "AlarmModelsExport.h"
#include "Constants.h"
#include "MsgLoggingProducer.h"
#include "SourceAndFilter.h"
#include "TimeRange.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class AlarmScreenConfiguration;

// Base of the source part of the source-and-filter panel: where alarms come from (live or history), the time range
// and systems of a history query, and the state of the running query. Keeps the source mode, the time range and the
// connected systems and writes mode and time range into the filter to apply; a concrete panel shows them.
//
// The state timer belongs to the panel; a concrete panel connects and starts it. Logs into the configuration's
// buffer. UI thread only; nothing is locked.
class ALARMMODELS_EXPORT SourceUi : public QWidget, public MsgLoggingProducer
{
    Q_OBJECT

public:
    SourceUi(const AlarmScreenConfiguration& configuration, QWidget* parent);
    ~SourceUi() override;

    virtual Qt::TimeSpec getTimeSpec();
    virtual void setTimeSpec(Qt::TimeSpec spec);
    virtual void connectedSystemsChanged(const QStringList& systems);
    // Writes the source mode and the time range; the filter's source setters are const.
    virtual void addToFilter(const SourceAndFilter& filter) const;
    virtual void compareWithFilter(const SourceAndFilter& filter, bool applied) = 0;
    // Switches to a history query of [start, end]; an empty text on success, else why not. The base sets the range
    // only.
    virtual QString prepareArchiveMode(const QDateTime& start, const QDateTime& end, const QStringList& systems);
    virtual void prepareOnlineMode() = 0;
    // `equal`: the selection is the applied one.
    virtual void displayFilterModified(bool equal) = 0;
    virtual void displaySourceState(Constants::SourceState state) = 0;
    virtual void displaySourceCounts(unsigned int totalRead, unsigned int matching) = 0;
    virtual bool mayApplySettings() const;
    virtual void setMayApplySettings(bool may);

signals:
    void apply();
    void abortQuery();
    // Mode, time range or system selection changed.
    void changed();

protected:
    // Light red for failures, light yellow while a query is on its way, an invalid colour otherwise.
    QColor findStateColor(Constants::SourceState state);

    Constants::SourceMode m_sourceMode = Constants::Online;
    Constants::SourceState m_sourceState = Constants::Idle;
    // Invalid while no query runs.
    QDateTime m_queryStart;
    QTimer m_stateTimer;
    TimeRange m_timeRange;
    QStringList m_connectedSystems;
    bool m_mayApplySettings = false;
};
