#pragma once

#include <QObject>
#include <QTimer>

// Runs the platform's dispatch when it has something to deliver, and sleeps otherwise: the timer is armed for the
// due time of the next queued event and re-armed whenever an earlier one is queued, so an idle host does not wake
// and a queued answer is delivered when it falls due.
//
// UI thread only; one scheduler at a time (the runtime has one queue hook).
class DispatchScheduler : public QObject
{
    Q_OBJECT

public:
    explicit DispatchScheduler(QObject* parent = nullptr);
    ~DispatchScheduler() override;

    void start();
    void stop();
    // How often the timer woke the host; for the host's own checks.
    int wakeCount() const { return m_wakeCount; }

private:
    void dispatchDue();
    // Arms the timer for `dueMs` on the runtime's clock, unless it already fires earlier.
    void wakeAt(qint64 dueMs);

    QTimer m_timer;
    qint64 m_wakeAtMs = -1; // runtime clock; -1 while the timer is not armed
    int m_wakeCount = 0;
    bool m_running = false;
};
