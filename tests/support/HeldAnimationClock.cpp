#include "HeldAnimationClock.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

const qint64 FrameMs = 16;

// An animation reaches the clock, and the clock starts and stops, through chains of queued calls, each posting the
// next; one pass of the posted events delivers only those posted before it.
void deliverQueuedCalls()
{
    for (int pass = 0; pass < 4; ++pass)
        QCoreApplication::sendPostedEvents();
}

} // namespace

HeldAnimationClock::HeldAnimationClock()
{
    install();
}

HeldAnimationClock::~HeldAnimationClock()
{
    uninstall();
}

void HeldAnimationClock::advanceBy(qint64 ms)
{
    m_elapsedMs += ms;
    advance();
}

bool HeldAnimationClock::finishAnimations(qint64 limitMs)
{
    const qint64 end = m_elapsedMs + limitMs;
    deliverQueuedCalls();
    while (isRunning() && m_elapsedMs < end) {
        advanceBy(FrameMs);
        deliverQueuedCalls();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return !isRunning();
}
