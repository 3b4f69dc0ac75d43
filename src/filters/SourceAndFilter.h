#pragma once

#include "AlarmModelsExport.h"
#include "Constants.h"
#include "FilterRuleContainer.h"
#include "MsgLoggingProducer.h"
#include "TimeRange.h"

#include <QSharedPointer>
#include <QString>
#include <QStringList>

class AlarmInstance;

// One query and filter definition as views, models and sources pass it around: the filter part (a shared
// FilterRuleContainer, may be null: no filter) and the source part (source mode, time range of archive queries,
// systems or data point names). Copies share one container, so a change through one copy is seen by all. The
// source part is mutable: its setters are const.
//
// Threads: user-interface thread only; nothing is locked.
class ALARMMODELS_EXPORT SourceAndFilter : public QSharedPointer<FilterRuleContainer>, public MsgLoggingProducer
{
public:
    // Takes ownership of filter, which must not be null, and logs into its buffer.
    explicit SourceAndFilter(FilterRuleContainer* filter);
    // No filter part.
    explicit SourceAndFilter(const MsgLoggingProducer* producer);
    SourceAndFilter(const SourceAndFilter& other);
    SourceAndFilter(SourceAndFilter&& other);
    SourceAndFilter& operator=(const SourceAndFilter& other);
    SourceAndFilter& operator=(SourceAndFilter&& other);
    ~SourceAndFilter() override;

    Constants::SourceMode getSourceMode() const { return m_sourceMode; }
    void setSourceMode(Constants::SourceMode mode) const { m_sourceMode = mode; }
    const TimeRange& getTimeRange() const { return m_timeRange; }
    TimeRange& getTimeRange() { return m_timeRange; }
    void setTimeRange(const TimeRange& timeRange) const { m_timeRange = timeRange; }
    QStringList getSystems() const { return m_systems; }
    QStringList getDpNames() const { return m_dpNames; }
    // Selects the query by systems.
    void setSystems(const QStringList& systems) const;
    // Selects the query by data point names.
    void setDpNames(const QStringList& dpNames) const;
    bool isUseDpList() const { return m_useDpList; }

    // True without filter part or with an empty one.
    bool alarmMatches(const QSharedPointer<AlarmInstance>& alarm) const;
    bool isEmpty() const;
    int getFilterCount() const;

    bool isFilterEqual(const SourceAndFilter& other) const;
    // Mode, time range (Oracle archive only), data point names or (Oracle archive only) systems.
    bool isSourceEqual(const SourceAndFilter& other) const;
    bool isEqual(const SourceAndFilter& other) const;

    QString toString() const;

private:
    // Same length and every name of a is in b; order does not count.
    bool areTwoNameListsEqual(const QStringList& a, QStringList b) const;

    mutable TimeRange m_timeRange;
    mutable QStringList m_systems;
    mutable QStringList m_dpNames;
    mutable Constants::SourceMode m_sourceMode = Constants::Online;
    mutable bool m_useDpList = false;
};
