/*
 * Holds what the filter editors share: storing the property id, side and wildcard configuration,
 * the answers of an editor that overrides nothing, and the check that a filter belongs here.
 */
#include "WFilter.h"

WFilter::WFilter(
    const WildcardConfig& wildcards, const QString& columnId, Constants::ValueSource source, QWidget* parent)
    : QWidget(parent)
    , MsgLoggingProducer(&wildcards)
    , m_wildcardConfig(wildcards)
    , m_columnId(columnId)
    , m_source(source)
{
}

WFilter::~WFilter() = default;

void WFilter::setCompletionStrings(const QStringList&) { }

QString WFilter::getInputError() const
{
    return QString();
}

QString WFilter::getColumnId() const
{
    return m_columnId;
}

Constants::ValueSource WFilter::getSource()
{
    return m_source;
}

bool WFilter::isPropertyMatch(const QSharedPointer<ValueFilter>& filter, QString& error)
{
    // Null is refused without a text in error, unlike the two mismatches below.
    if (filter.isNull())
        return false;
    // Both checks ask the virtual getters instead of the fields, so an editor that overrides them
    // is matched by its own answer.
    if (filter->getValueId() != getColumnId()) {
        error = tr("attempt to set filter for value '%1' to widget for column '%2'")
                    .arg(filter->getValueId(), getColumnId());
        return false;
    }
    if (filter->getSource() != getSource()) {
        error = tr("attempt to set filter for value '%1' source %2 to widget for source '%3'")
                    .arg(filter->getValueId())
                    .arg(int(filter->getSource()))
                    .arg(int(getSource()));
        return false;
    }
    return true;
}
