#pragma once

#include "Controller.h"
#include "DpIdentifier.h"
#include "OaStubExport.h"
#include "SimCall.h"
#include "SimFaults.h"
#include "SimProject.h"

#include <QReadWriteLock>
#include <QVariantMap>
#include <functional>
#include <memory>

class AlertQueryHandler;
class DpHLGroup;
class DpIdentList;
class DpMsgAnswer;
class HotLinkWaitForAnswer;
class RecVar;
class WaitForAnswer;

// The simulated manager behind the platform calls: the installed project, the time-ordered delivery queue,
// connections, latencies, fault injection and the CTRL controller. One per process (instance()), never destroyed,
// so that callbacks may unregister from static destructors; reset() releases what it holds.
//
// Threads: everything runs in the UI thread (asserted), except reading the project from other threads, which must
// hold projectLock() for reading; the UI thread takes it for writing whenever it changes the project and reads
// without it (it is the only writer). Identifier look-ups (DpIdentifier::convertToString, DpIdentification) follow
// this rule themselves.
//
// Delivery: every answer, hot link, CTRL result and deferred deletion is an event in one queue ordered by due time
// (FIFO for equal times), due at now + latency. dispatch() delivers one event at a time, those due when it began and
// queued before it began, and may be re-entered from a callback. Events reach callbacks through channels: a channel
// ties one callback to its queued events.
//  - Closing a channel drops its queued events. A one-shot channel closes after the event posted as its last.
//  - A callback the manager owns (flag 1) is deleted once its last channel has closed, after the delivery that
//    is running returns (never during it).
//  - Destroying a callback (WaitForAnswer destructor) closes its channels; an open connection is forgotten with a
//    warning.
class OASTUB_EXPORT SimRuntime
{
public:
    using ChannelId = unsigned;
    enum class ChannelKind { OneShot, Connection };

    static SimRuntime& instance();

    // ---- Project ----
    // Replaces the project: every channel closes (owned callbacks are deleted at the next dispatch), the active
    // language is set, project-installed hooks run.
    void installProject(const SimProject& project);
    // The same without a copy of the project.
    void installProject(SimProject&& project);
    // Back to an empty project with default latencies and no faults; the alert query handler stays.
    void reset();
    // UI thread: read freely. Other threads: hold projectLock() for reading.
    const SimProject& project() const;
    QReadWriteLock& projectLock() const;
    // Changes the project in place under the write lock (UI thread). Value changes made this way fire no hot
    // links; use setValue for that.
    void modifyProject(const std::function<void(SimProject&)>& change);
    // Hooks run after each installProject/reset (e.g. to reset alert tables). Returns an id for removal.
    int addProjectInstalledHook(std::function<void()> hook);
    void removeProjectInstalledHook(int id);

    // ---- Value changes ----
    // Sets an element's value (taken over) and queues one DpHLGroup per value connection that holds the element.
    // Inside beginChange/endChange all changes form one transaction: one group per affected connection at the end.
    bool setValue(const DpIdentifier& element, Variable* value, QString* error = nullptr);
    // Element name as SimProjectBuilder takes it; the value is converted to the element's type.
    bool setValue(const QString& element, const QVariant& value, QString* error = nullptr);
    void beginChange();
    void endChange();

    // ---- Systems ----
    // Changes the connection state, updates the own system's _DistManager.State.SystemNums (hot link) and returns
    // the notification map for SysConnectMonitor::processSysConnectDist ("reason" "connected"/"disconnected",
    // "system", "systemName"); empty when the system is unknown or the state did not change.
    QVariantMap setSystemConnected(SystemNumType system, bool connected);
    static QVariantMap allDisconnectedNotification(); // {"reason": "allDisconnected"}

    // ---- Delivery ----
    ChannelId openChannel(WaitForAnswer* callback, bool managerOwnsCallback, ChannelKind kind);
    // Drops the channel's queued events; false when it was not open.
    bool closeChannel(ChannelId channel);
    bool isChannelOpen(ChannelId channel) const;
    WaitForAnswer* channelCallback(ChannelId channel) const;
    // Runs `deliver` with the channel's callback at now + latencyMs, unless the channel has closed by then.
    void post(ChannelId channel, int latencyMs, std::function<void(WaitForAnswer*)> deliver, bool lastDelivery = false);
    // Answer to callback->callBack (dpGet).
    void postCallBack(ChannelId channel, const DpMsgAnswer& answer, int latencyMs, bool lastDelivery);
    // Answer to hotLinkCallBack(DpMsgAnswer&) (first answer of a connection, one-shot query answer).
    void postHotLinkAnswer(ChannelId channel, const DpMsgAnswer& answer, int latencyMs, bool lastDelivery);
    // Change to hotLinkCallBack(DpHLGroup&); applies latency and HotLink faults (never answer, delay).
    void postHotLinkGroup(ChannelId channel, const DpHLGroup& group, int latencyMs);
    // The same taking the group over: a flood posts tens of thousands, and a deep copy each costs more than making it.
    void postHotLinkGroup(ChannelId channel, DpHLGroup&& group, int latencyMs);
    // Applies the answer faults of `call` (error group, null/flagged/missing items, split, delay, never answer) and
    // posts the answer through callBack or hotLinkCallBack(DpMsgAnswer&). With lastDelivery the channel closes
    // after the last message; an answer that is never sent closes a one-shot channel at once, so that an owned
    // callback is released.
    void postShapedAnswer(
        SimCall call, ChannelId channel, const DpMsgAnswer& answer, int latencyMs, bool viaHotLink, bool lastDelivery);
    // An event not tied to a callback. `discard` runs instead of `task` when reset() drops the event.
    void postTask(int latencyMs, std::function<void()> task, std::function<void()> discard = nullptr);
    // A flag-1 callback of a refused request: deleted during the next dispatch.
    void deleteRefusedCallback(WaitForAnswer* callback);
    // See Manager::dispatch.
    int dispatch(double maxWaitSeconds);
    int pendingEvents() const;
    // When dispatch has work next, on the nowMs() clock: the due time of the first queued event, now while callbacks
    // wait for deletion, -1 when nothing waits. What a dispatch is delivering counts as waiting.
    qint64 nextDueMs() const;
    // Called (UI thread) whenever an event is queued, with its due time on the nowMs() clock, so that a host that
    // sleeps until nextDueMs() can wake earlier. One hook; an empty function removes it.
    void setEventQueuedHook(std::function<void(qint64 dueMs)> hook);
    // Milliseconds on the runtime's monotonic clock.
    qint64 nowMs() const;
    // Tests: the clock stands at `ms` from now on, moved only by the next call, until reset(). What is due then
    // depends on the test alone, not on how fast the machine runs it.
    void holdClockAt(qint64 ms);

    // Latency per call kind (default 0) and per element (Unix wildcard over the element text without config);
    // a request waits for the largest latency that applies.
    void setLatency(SimCall call, int ms);
    void setElementLatency(const QString& elementPattern, int ms);
    int latencyFor(SimCall call, const QList<DpIdentifier>& ids = QList<DpIdentifier>()) const;

    SimFaults& faults();

    // ---- Alert queries ----
    // Not owned. Without a handler an alert query is accepted and answered with one error group.
    void setAlertQueryHandler(AlertQueryHandler* handler);
    AlertQueryHandler* alertQueryHandler() const;

    // ---- Requests behind Manager (UI thread) ----
    int dpGet(const DpIdentList& ids, WaitForAnswer* waiter, bool del);
    int dpConnect(const DpIdentList& ids, HotLinkWaitForAnswer* callback, bool del);
    int dpDisconnect(const DpIdentList& ids, HotLinkWaitForAnswer* callback);
    int checkIn(const CharString& script);
    // The function's result passes SimFaults::takeCtrlResult: Nothing delivers null, WrongType a TextVar (an
    // IntegerVar when the function returned a text).
    ExecReturn startFunc(int scriptId, const CharString& function, const RecVar* args, DoneCB* callback);

    // Element text without config part for fault and latency patterns ("Sys1:pump1.state"); empty when unknown.
    QString patternText(const DpIdentifier& id) const;
    bool isUiThread() const;
    // WaitForAnswer destructor.
    void callbackDestroyed(WaitForAnswer* callback);

private:
    SimRuntime();
    ~SimRuntime();
    SimRuntime(const SimRuntime&) = delete;
    SimRuntime& operator=(const SimRuntime&) = delete;

    class Private;
    std::unique_ptr<Private> d; // owned
};
