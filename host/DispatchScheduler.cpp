/*
 * Works by one single-shot timer: start() hooks the runtime's queue, and each newly queued event
 * and each finished dispatch passes a due time to wakeAt().
 */
#include "DispatchScheduler.h"

#include "Manager.h"
#include "SimRuntime.h"

DispatchScheduler::DispatchScheduler(QObject* parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    // A coarse timer may fire up to 5 % late; answers are due within milliseconds.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &DispatchScheduler::dispatchDue);
}

DispatchScheduler::~DispatchScheduler()
{
    stop();
}

void DispatchScheduler::start()
{
    m_running = true;
    SimRuntime::instance().setEventQueuedHook([this](qint64 dueMs) { wakeAt(dueMs); });
    wakeAt(SimRuntime::instance().nextDueMs());
}

void DispatchScheduler::stop()
{
    if (!m_running)
        return;
    m_running = false;
    // The hook captures this object, so it must be gone before the object is.
    SimRuntime::instance().setEventQueuedHook(nullptr);
    m_timer.stop();
    m_wakeAtMs = -1;
}

void DispatchScheduler::dispatchDue()
{
    ++m_wakeCount;
    m_wakeAtMs = -1;
    Manager::dispatch(0);
    if (m_running)
        wakeAt(SimRuntime::instance().nextDueMs());
}

void DispatchScheduler::wakeAt(qint64 dueMs)
{
    if (!m_running || dueMs < 0)
        return;
    // Armed for 500, a request for 800 changes nothing, while one for 200 restarts the timer.
    if (m_timer.isActive() && m_wakeAtMs >= 0 && m_wakeAtMs <= dueMs)
        return;
    m_wakeAtMs = dueMs;
    // An overdue event gives a delay of 0, not a negative interval.
    const qint64 delay = qBound<qint64>(0, dueMs - SimRuntime::instance().nowMs(), INT_MAX);
    m_timer.start(int(delay));
}
