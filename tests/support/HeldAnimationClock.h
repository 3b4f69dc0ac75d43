#pragma once

#include <QAnimationDriver>

// Qt's animation clock, held by the test while this object lives: animations advance only when the test advances
// the clock, never with the time that passes. Installed on construction, uninstalled on destruction; at most one
// at a time. UI thread.
class HeldAnimationClock : public QAnimationDriver
{
public:
    HeldAnimationClock();
    ~HeldAnimationClock() override;

    qint64 elapsed() const override { return m_elapsedMs; }

    // Moves the clock on by `ms` and lets every running animation take that step.
    void advanceBy(qint64 ms);
    // Advances the clock in frames until no animation runs any more, at most `limitMs`, then deletes the animations
    // that delete themselves when they stop. False when some still run.
    bool finishAnimations(qint64 limitMs = 10000);

private:
    qint64 m_elapsedMs = 0;
};
