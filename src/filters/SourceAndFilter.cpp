/*
 * Joins a shared, possibly null rule container with the description of where alarms are read from,
 * and compares both parts separately. Filter questions are passed to the container after a null
 * check, where no container means no restriction. The source part is either a list of systems or a
 * list of data point names; the setter called last decides which one counts. Source comparison
 * looks only at the settings that matter for the current mode.
 */
#include "SourceAndFilter.h"

#include "AlarmInstance.h"

SourceAndFilter::SourceAndFilter(FilterRuleContainer* filter)
    : QSharedPointer<FilterRuleContainer>(filter)
    , MsgLoggingProducer(filter)
    , m_timeRange(this, Qt::LocalTime)
{
}

SourceAndFilter::SourceAndFilter(const MsgLoggingProducer* producer)
    : MsgLoggingProducer(producer)
    , m_timeRange(this, Qt::LocalTime)
{
}

SourceAndFilter::SourceAndFilter(const SourceAndFilter& other) = default;
SourceAndFilter::SourceAndFilter(SourceAndFilter&& other) = default;
SourceAndFilter& SourceAndFilter::operator=(const SourceAndFilter& other) = default;
SourceAndFilter& SourceAndFilter::operator=(SourceAndFilter&& other) = default;
SourceAndFilter::~SourceAndFilter() = default;

void SourceAndFilter::setSystems(const QStringList& systems) const
{
    // m_dpNames keeps its old content, but isSourceEqual() ignores it while m_useDpList is false.
    m_systems = systems;
    m_useDpList = false;
}

void SourceAndFilter::setDpNames(const QStringList& dpNames) const
{
    m_dpNames = dpNames;
    m_useDpList = true;
}

bool SourceAndFilter::alarmMatches(const QSharedPointer<AlarmInstance>& alarm) const
{
    // The null test has to come first, as data() is a null pointer without a filter part.
    if (isNull() || data()->isEmpty())
        return true;
    return data()->alarmMatches(alarm);
}

bool SourceAndFilter::isEmpty() const
{
    return isNull() || data()->isEmpty();
}

int SourceAndFilter::getFilterCount() const
{
    return isNull() ? 0 : data()->getFilterCount();
}

bool SourceAndFilter::isFilterEqual(const SourceAndFilter& other) const
{
    // Covers copies that share one container as well as two objects without any, and saves
    // comparing the rules.
    if (data() == other.data())
        return true;
    if (!isNull() && !other.isNull())
        return data()->isFilterEqual(*other.data());
    // Exactly one side is null here, since two null sides have equal data() and returned above. A
    // missing filter equals one that is present but empty.
    return isNull() ? other.data()->isEmpty() : data()->isEmpty();
}

bool SourceAndFilter::isSourceEqual(const SourceAndFilter& other) const
{
    if (m_sourceMode != other.m_sourceMode)
        return false;
    // Other modes do not compare the time range, so two online queries with different ranges count
    // as the same source.
    if (m_sourceMode == Constants::ArchiveOracle) {
        const TimeRange& range = m_timeRange;
        const TimeRange& otherRange = other.m_timeRange;
        if (range.getType() != otherRange.getType())
            return false;
        // Arbitrary ranges are compared by their instants. The other kinds move with the clock, so
        // their settings are compared instead. The frozen flag counts here, unlike in
        // TimeRange::operator==: a frozen "last 3 hours" differs from a running one.
        if (range.getType() == TimeRange::Arbitrary) {
            if (range.getStartTime() != otherRange.getStartTime() || range.getEndTime() != otherRange.getEndTime())
                return false;
        } else if (range.getValueCount() != otherRange.getValueCount()
            || range.isRangeFrozen() != otherRange.isRangeFrozen()) {
            return false;
        }
    }
    if (m_useDpList != other.m_useDpList)
        return false;
    if (m_useDpList)
        return areTwoNameListsEqual(m_dpNames, other.m_dpNames);
    // Systems are compared for the archive only; in the other modes two queries without a data
    // point list are equal even if their system lists differ.
    if (m_sourceMode == Constants::ArchiveOracle)
        return areTwoNameListsEqual(m_systems, other.m_systems);
    return true;
}

bool SourceAndFilter::isEqual(const SourceAndFilter& other) const
{
    return isFilterEqual(other) && isSourceEqual(other);
}

bool SourceAndFilter::areTwoNameListsEqual(const QStringList& a, QStringList b) const
{
    if (a.size() != b.size())
        return false;
    // For lists without repeated names, equal length and containment together mean the same names
    // in any order: A, B equals B, A. Names compare with case.
    for (const QString& name : a) {
        if (!b.contains(name))
            return false;
    }
    return true;
}

QString SourceAndFilter::toString() const
{
    const int setCount = isNull() ? 0 : data()->getRuleSets().size();
    QString text = QStringLiteral("SourceAndFilter: contains %1 filters in %2 rules sets")
                       .arg(QString::number(getFilterCount()), QString::number(setCount));
    if (!isNull()) {
        for (const FilterRuleSet& ruleSet : data()->getRuleSets())
            text += QStringLiteral("###############################################\n%1").arg(ruleSet.toString());
    }
    // All seven values go into one arg() call, which fills the markers in a single pass, so a
    // percent sign in a system or data point name is not taken for a marker.
    text += QStringLiteral("\nthe mode is: %1, time range %2, useDpList %3 system(s) %4 (%5) DP(s) %6 (%7)")
                .arg(QString::number(m_sourceMode), m_timeRange.getDescription(), m_useDpList ? "1" : "0",
                    QString::number(m_systems.size()), m_systems.join(QLatin1Char('|')),
                    QString::number(m_dpNames.size()), m_dpNames.join(QLatin1Char('|')));
    return text;
}
