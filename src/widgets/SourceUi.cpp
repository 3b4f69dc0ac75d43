/*
 * Keeps the settings common to source parts and writes the mode and time range into a filter on
 * request. The time spec has no field of its own: it lives in the time range, so both change
 * together.
 */
#include "SourceUi.h"

#include "AlarmScreenConfiguration.h"
#include "SourceStateColor.h"

SourceUi::SourceUi(const AlarmScreenConfiguration& configuration, QWidget* parent)
    : QWidget(parent)
    , MsgLoggingProducer(&configuration)
    , m_timeRange(&configuration, Qt::LocalTime)
{
}

SourceUi::~SourceUi() = default;

Qt::TimeSpec SourceUi::getTimeSpec()
{
    return m_timeRange.getTimeSpec();
}

void SourceUi::setTimeSpec(Qt::TimeSpec spec)
{
    m_timeRange.setTimeSpec(spec);
}

void SourceUi::connectedSystemsChanged(const QStringList& systems)
{
    m_connectedSystems = systems;
}

void SourceUi::addToFilter(const SourceAndFilter& filter) const
{
    filter.setSourceMode(m_sourceMode);
    filter.setTimeRange(m_timeRange);
}

// Changes only the time range; the source mode and the systems passed in are left alone.
QString SourceUi::prepareArchiveMode(const QDateTime& start, const QDateTime& end, const QStringList&)
{
    m_timeRange.setType(TimeRange::Arbitrary);
    // Whole seconds, with the date and time fields read in local time and then taken in the panel's time spec.
    const Qt::TimeSpec spec = m_timeRange.getTimeSpec();
    // A start of 10:00:00.750 local time becomes 10:00:00 here. With a UTC panel, setTimeSpec()
    // then keeps those fields and yields 10:00:00 UTC, a different instant; toTimeSpec() would
    // convert the hour instead.
    QDateTime from = QDateTime::fromSecsSinceEpoch(start.toSecsSinceEpoch(), Qt::LocalTime);
    QDateTime to = QDateTime::fromSecsSinceEpoch(end.toSecsSinceEpoch(), Qt::LocalTime);
    from.setTimeSpec(spec);
    to.setTimeSpec(spec);
    m_timeRange.setStartTime(from);
    m_timeRange.setEndTime(to);
    return QString();
}

bool SourceUi::mayApplySettings() const
{
    return m_mayApplySettings;
}

void SourceUi::setMayApplySettings(bool may)
{
    m_mayApplySettings = may;
}

QColor SourceUi::findStateColor(Constants::SourceState state)
{
    return SourceStateColor::of(state);
}
