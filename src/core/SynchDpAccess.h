#pragma once

#include "AlarmModelsExport.h"
#include "MsgLoggingProducer.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class DpIdentList;
class DpMsgAnswer;

// Reads the current values of data point elements in a blocking call: sends one Manager::dpGet and dispatches the
// manager's events until the answer is complete, an error came back or the time limit (10 000 ms) has passed.
//
// Threads: the thread that runs the manager (the user-interface thread) only; nothing is locked. Other callbacks
// of the library run inside the wait. One of them may destroy the reader: the read then returns false at once and
// touches neither the reader nor `result` (which may have belonged to the same owner).
//
// One reader serves one request; values and error text of an earlier request are not cleared.
class ALARMMODELS_EXPORT SynchDpAccess : public MsgLoggingProducer
{
public:
    static constexpr int DefaultTimeLimitMs = 10000;

    explicit SynchDpAccess(const MsgLoggingProducer* parent);
    // A copy never shares the pending request of the original.
    SynchDpAccess(const SynchDpAccess& other);
    SynchDpAccess& operator=(const SynchDpAccess& other);
    ~SynchDpAccess() override;

    // One element; on success `result` is its value, on failure the error text.
    bool dpGet(const QString& dpeName, QVariant& result);
    // On success `result` is a QVariantList of the values in the order of the names; on failure the error text.
    bool dpGet(const QStringList& dpeNames, QVariant& result);
    bool dpGet(const DpIdentList& ids, QVariant& result);

    // Takes in one answer message of the pending request.
    void processCallbackData(DpMsgAnswer& answer);

    // Time limit of the reads started from now on, process-wide; lets tests avoid waiting 10 s.
    // A limit of 0 or less restores the default. User-interface thread only.
    static void setTimeLimit(int msecs);
    static int timeLimit();

protected:
    bool waitForCallback(QVariant& result, int timeLimitMs);
    QString dpeIdListToString(const DpIdentList& ids);

private:
    enum CallState { Idle = 0, Waiting = 1, Answered = 2, Failed = 3, TimedOut = 4 };

    class ResponceWait;

    // Cuts the link in both directions, so that a late answer is dropped and neither side outlives the other's
    // pointer: the manager deletes the waiter after its answer, the reader may be deleted before it.
    void detachWaiter();

    ResponceWait* m_pendingWaiter = nullptr; // not owned: the manager deletes it after its answer
    int m_callState = Idle;
    QList<QVariant> m_values;
    QString m_error;
    int m_expectedCount = 0;
    int m_receivedCount = 0;
    // False once the reader is destroyed; a read running on the reader keeps a copy to notice that after dispatch.
    std::shared_ptr<bool> m_alive;
};
