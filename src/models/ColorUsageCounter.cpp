/*
 * Keeps a use count per colour name and tells the final target only when a name goes from unused
 * to used or back. The target therefore counts counters, not single uses: two models showing Red
 * in ten rows each give it a count of 2.
 */
#include "ColorUsageCounter.h"

ColorUsageCounter::ColorUsageCounter(const MsgLoggingProducer* parent)
    : MsgLoggingProducer(parent)
{
}

ColorUsageCounter::~ColorUsageCounter()
{
    // One decrement per name, whatever its count here, because the target was given just one
    // increment for it.
    if (m_finalTarget) {
        for (auto it = m_usage.constBegin(); it != m_usage.constEnd(); ++it)
            m_finalTarget->decrementColorUsage(it.key());
    }
}

void ColorUsageCounter::setFinalTarget(QSharedPointer<ColorUsageCounter> target)
{
    // Setting the same target again releases and retakes each name, so its counts end as they
    // began.
    if (m_finalTarget) {
        for (auto it = m_usage.constBegin(); it != m_usage.constEnd(); ++it)
            m_finalTarget->decrementColorUsage(it.key());
    }
    m_finalTarget = target;
    if (m_finalTarget) {
        for (auto it = m_usage.constBegin(); it != m_usage.constEnd(); ++it)
            m_finalTarget->incrementColorUsage(it.key());
    }
}

void ColorUsageCounter::incrementColorUsage(const QString& colorName)
{
    if (colorName.isEmpty())
        return;
    const auto it = m_usage.find(colorName);
    if (it != m_usage.end()) {
        it.value().ref();
        return;
    }
    MSG_DEBUG(this) << QStringLiteral("New color %1 for %2 color counter").arg(colorName, counterKind());
    if (m_finalTarget)
        m_finalTarget->incrementColorUsage(colorName);
    // New names start at 1; a name without an entry is unused.
    m_usage.insert(colorName, QAtomicInt(1));
}

void ColorUsageCounter::decrementColorUsage(const QString& colorName)
{
    if (colorName.isEmpty())
        return;
    const auto it = m_usage.find(colorName);
    if (it == m_usage.end()) {
        MSG_WARNING(this)
            << QStringLiteral("Decrement usage for unknown color %1 in %2 color counter").arg(colorName, counterKind());
        return;
    }
    // deref returns false only on reaching zero: from 2 to 1 ends here, from 1 to 0 goes on.
    if (it.value().deref())
        return;
    MSG_DEBUG(this) << QStringLiteral("Color disappeared %1 in %2 color counter").arg(colorName, counterKind());
    // Removing the entry at zero lets isColorUsed and getColors rely on the keys alone.
    m_usage.erase(it);
    if (m_finalTarget)
        m_finalTarget->decrementColorUsage(colorName);
}

bool ColorUsageCounter::isColorUsed(const QString& colorName) const
{
    return m_usage.contains(colorName);
}

QStringList ColorUsageCounter::getColors() const
{
    return m_usage.keys();
}

QString ColorUsageCounter::counterKind() const
{
    return m_finalTarget ? QStringLiteral("model") : QStringLiteral("engine");
}
