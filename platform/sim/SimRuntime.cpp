/*
 * Stands in for a running control system inside one process: requests read the installed project,
 * and their answers are queued with a due time. A request opens a channel to the caller's
 * callback, lets the configured faults and latencies shape the answer, and posts it; dispatch()
 * later takes due events from the queue and calls the callbacks. Value changes are collected
 * between beginChange() and endChange() and then go to the connected callbacks as groups of cloned
 * values. A channel must be open before something is posted to it, and owned callbacks are deleted
 * late, when no delivery of them is still on the stack.
 */
#include "SimRuntime.h"

#include "AnswerGroup.h"
#include "DoneCB.h"
#include "DpHLGroup.h"
#include "DpIdentList.h"
#include "DpMsgAnswer.h"
#include "DynVar.h"
#include "HotLinkWaitForAnswer.h"
#include "IntegerVar.h"
#include "RecVar.h"
#include "SimEventQueue.h"
#include "SimValueCodec.h"
#include "TextVar.h"
#include "UIntegerVar.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QThread>
#include <QtDebug>
#include <algorithm>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

namespace {

using ElementKey = std::tuple<SystemNumType, DpIdType, DpElementId>;

const char* const NotConnectedText = "system %1 is not connected";

} // namespace

// Holds the state and the event mechanics. Channels point to callbacks, and one callback may serve
// several channels; its record counts them, so openChannels must change together with the entries
// in channels. Code that calls a callback or a hook must expect these containers to be changed on
// return.
class SimRuntime::Private
{
public:
    // Nested, not in the anonymous namespace: the members below use them, and Private has external linkage.
    struct Event
    {
        ChannelId channel = 0; // 0: a task
        std::function<void(WaitForAnswer*)> deliver;
        std::function<void()> task;
        // Runs instead of the task when the event is dropped undelivered, so that something the
        // task would have freed does not leak. Channel events leave it empty.
        std::function<void()> discard;
        // The channel is closed after this delivery, which also lets an owned callback go.
        bool last = false;
    };

    struct Channel
    {
        WaitForAnswer* callback = nullptr; // owned when the callback record says so
        ChannelKind kind = ChannelKind::OneShot;
    };

    // Bookkeeping for one callback pointer, shared by its channels. It lives from the first
    // openChannel() or a refused request until the callback is released, deleted or reported
    // destroyed.
    struct CallbackRecord
    {
        // Tells this record from a later one at the same address: memory of a destroyed callback
        // can be reused for a new one while deliver() is still returning.
        quint64 serial = 0;
        bool owned = false;
        int openChannels = 0;
        int running = 0; // deliveries of this callback on the stack (dispatch is re-entrant)
        // True while the pointer stands in pendingDeletes; keeps it from being entered, and so
        // deleted, twice.
        bool deletePending = false;
    };

    struct ValueConnection
    {
        DpIdentList ids; // as requested
        HotLinkWaitForAnswer* callback = nullptr; // not owned (the callback record knows)
    };

    SimProject project;
    // Writes to the project in this file hold it for writing. The reads here take no lock, which
    // works because reads and writes share the UI thread.
    mutable QReadWriteLock lock;
    SimFaults faults;
    AlertQueryHandler* handler = nullptr; // not owned
    QElapsedTimer clock;
    qint64 heldClockMs = -1; // tests: the clock stands here; -1 while it runs

    SimEventQueue<Event> queue;
    QHash<ChannelId, int> queuedPerChannel; // spares closing channels a walk over the whole queue
    QHash<ChannelId, Channel> channels;
    // Starts at 1 because 0 marks a task in the queue and is also what openChannel() returns for a
    // null callback.
    ChannelId nextChannel = 1;
    QHash<WaitForAnswer*, CallbackRecord> callbacks;
    quint64 nextSerial = 1;
    QList<WaitForAnswer*> pendingDeletes;
    std::function<void(qint64)> eventQueuedHook;
    QMap<ChannelId, ValueConnection> valueConnections; // by age: changes reach older connections first

    QHash<int, int> callLatency;
    QVector<QPair<QString, int>> elementLatency;

    int changeDepth = 0;
    // Elements changed since the outermost beginChange(). As a set it holds an element once,
    // however often it was written.
    std::set<ElementKey> changed;

    // The id is the list index, so entries are only appended; taking one out would give the later
    // scripts other ids.
    QStringList scripts; // script id -> library
    QMap<int, std::function<void()>> installedHooks;
    int nextHook = 1;

    qint64 now() const { return heldClockMs >= 0 ? heldClockMs : clock.elapsed(); }

    // Uses the number of the system the project finds, so ids that lead to the same system compare
    // equal; an unknown system keeps the number it came with. Config and attribute are left out on
    // purpose: a change of the element concerns a connection whichever of them it names.
    ElementKey keyOf(const DpIdentifier& id) const
    {
        const SimSystem* system = project.system(id.getSystem());
        return ElementKey(system ? system->number : id.getSystem(), id.getDp(), id.getEl());
    }

    // The channel is counted before the event is moved away, and the hook runs last, when the
    // event is already in the queue, so a hook that asks for nextDueMs() sees it.
    void addEvent(qint64 due, Event&& event)
    {
        if (event.channel != 0)
            ++queuedPerChannel[event.channel];
        queue.push(due, std::move(event));
        if (eventQueuedHook)
            eventQueuedHook(due);
    }

    // Counterpart of the counting in addEvent(), due for every event that leaves the queue. The
    // entry goes at zero, so contains() answers whether the channel still has events waiting.
    void forgetQueued(const Event& event)
    {
        if (event.channel != 0 && --queuedPerChannel[event.channel] <= 0)
            queuedPerChannel.remove(event.channel);
    }

    // Takes the first event the running dispatch sees out of the queue.
    Event takeFirstEvent()
    {
        Event event = queue.takeFirstVisible();
        forgetQueued(event);
        return event;
    }

    // Removes events; runs their discard action.
    template <typename Predicate> void dropEvents(Predicate matches)
    {
        // The events leave the queue and the counters are corrected for all of them before the
        // first discard action runs. Such an action may delete a callback and come back here
        // through callbackDestroyed(), and must then find consistent state.
        std::vector<Event> dropped = queue.removeIf(matches);
        for (const Event& event : dropped)
            forgetQueued(event);
        for (const Event& event : dropped) {
            if (event.discard)
                event.discard();
        }
    }

    // Lets a callback go once its last channel is closed; with channels still open it does
    // nothing. An owned callback is put down for deletion, not deleted here, because it may be the
    // one now running. One that is not owned merely loses its record, and during a delivery even
    // that waits until deliver() calls here again.
    void releaseCallback(WaitForAnswer* callback)
    {
        auto record = callbacks.find(callback);
        if (record == callbacks.end() || record->openChannels > 0)
            return;
        if (record->owned) {
            if (!record->deletePending) {
                record->deletePending = true;
                pendingDeletes.append(callback);
                // A deletion needs a dispatch just as an event does, so whoever drives the loop is
                // told that there is work now.
                if (eventQueuedHook)
                    eventQueuedHook(now());
            }
        } else if (record->running == 0) {
            callbacks.erase(record);
        }
    }

    // Returns false for an unknown or already closed channel, so closing twice does no harm.
    // Undelivered events of the channel are dropped.
    bool closeChannel(ChannelId id)
    {
        const auto found = channels.find(id);
        if (found == channels.end())
            return false;
        // Copied first, because erasing the channel invalidates the iterator.
        WaitForAnswer* callback = found->callback;
        channels.erase(found);
        valueConnections.remove(id);
        if (queuedPerChannel.contains(id))
            dropEvents([id](const Event& event) { return event.channel == id; });
        auto record = callbacks.find(callback);
        if (record != callbacks.end()) {
            --record->openChannels;
            releaseCallback(callback);
        }
        return true;
    }

    // Deletes the callbacks put down by releaseCallback(). One that is still running further up
    // the stack, as in a nested dispatch, is stepped over and stays in the list for a later call.
    void processDeletes()
    {
        for (int i = 0; i < pendingDeletes.size();) {
            WaitForAnswer* callback = pendingDeletes.at(i);
            const auto record = callbacks.constFind(callback);
            if (record != callbacks.constEnd() && record->running > 0) {
                ++i;
                continue;
            }
            pendingDeletes.removeAt(i);
            if (record == callbacks.constEnd())
                continue; // destroyed by someone else meanwhile
            // List entry and record are both gone before the delete, so a callbackDestroyed() for
            // this pointer during its destruction finds nothing left to do.
            callbacks.remove(callback);
            delete callback;
        }
    }

    // Runs one event that has already been taken out of the queue. For a channel event it raises
    // the running count around the call, which keeps processDeletes() from deleting the callback
    // under its own feet.
    void deliver(Event& event)
    {
        if (event.channel == 0) {
            if (event.task)
                event.task();
            return;
        }
        const auto channel = channels.constFind(event.channel);
        if (channel == channels.constEnd())
            return;
        WaitForAnswer* callback = channel->callback;
        quint64 serial = 0;
        {
            auto record = callbacks.find(callback);
            if (record == callbacks.end())
                return;
            // The iterator is confined to this block: the callback may open or close channels and
            // so change the hash. Only the serial number is carried across the call.
            serial = record->serial;
            ++record->running;
        }
        event.deliver(callback);
        // Looked up afresh after the call. If the callback was destroyed and a new one registered
        // at the same address, the pointer is found but the serial differs, and the new record's
        // running count must not be lowered.
        auto record = callbacks.find(callback);
        if (record == callbacks.end() || record->serial != serial)
            return; // the callback was destroyed during its delivery
        --record->running;
        // The callback may have closed the channel itself; closeChannel() then just returns false.
        if (event.last)
            closeChannel(event.channel);
        // Catches up on a release that was held back while running was above zero, for example
        // when the callback closed its own last channel. If closeChannel() has already removed the
        // record, this finds nothing.
        releaseCallback(callback);
    }
};

SimRuntime& SimRuntime::instance()
{
    // Never destroyed: callbacks may unregister from static destructors.
    static SimRuntime* runtime = new SimRuntime;
    return *runtime;
}

SimRuntime::SimRuntime()
    : d(new Private)
{
    // Due times and nowMs() count milliseconds from here, not wall-clock time.
    d->clock.start();
}

SimRuntime::~SimRuntime() = default;

void SimRuntime::installProject(const SimProject& project)
{
    installProject(SimProject(project));
}

// Replaces the whole project. Channels are closed first, since their ids and connections belong to
// the old project; queued tasks are not touched and still run. The hooks come last and see the new
// project with its language set.
void SimRuntime::installProject(SimProject&& project)
{
    // A copy of the keys, because closeChannel() changes the hash during the loop.
    const QList<ChannelId> open = d->channels.keys();
    for (ChannelId id : open)
        d->closeChannel(id);
    {
        QWriteLocker lock(&d->lock);
        // Swapping keeps the time under the write lock short, whatever the size of the projects.
        std::swap(d->project, project);
    }
    project = SimProject(); // the old one goes outside the lock
    d->changed.clear();
    // Script ids handed out earlier lose their meaning here; libraries have to be checked in
    // again.
    d->scripts.clear();
    LangText::setActiveLanguage(d->project.activeLanguage);
    // A copy, so a hook may add or remove hooks. One removed during this round still runs in it,
    // and one added waits for the next install.
    const auto hooks = d->installedHooks;
    for (const auto& hook : hooks)
        hook();
}

// Drops the queue first, which runs the discard actions of waiting tasks, then installs an empty
// project, which closes the channels and puts owned callbacks down for deletion, and finally
// deletes them. Registered hooks and the alert query handler stay, and the install hooks run once
// for the empty project.
void SimRuntime::reset()
{
    d->dropEvents([](const Private::Event&) { return true; });
    d->faults.clear();
    d->callLatency.clear();
    d->elementLatency.clear();
    d->changeDepth = 0;
    d->heldClockMs = -1;
    installProject(SimProject());
    d->processDeletes();
}

const SimProject& SimRuntime::project() const
{
    return d->project;
}

// A reader on another thread has to hold this for reading as long as it uses project(), since
// values are changed and the project is swapped in place.
QReadWriteLock& SimRuntime::projectLock() const
{
    return d->lock;
}

// The write lock is held while `change` runs, so it must not call setValue(), installProject() or
// anything else here that takes the lock: QReadWriteLock is not recursive by default and would
// block for ever. No connection is notified of what it changes.
void SimRuntime::modifyProject(const std::function<void(SimProject&)>& change)
{
    Q_ASSERT(isUiThread());
    QWriteLocker lock(&d->lock);
    change(d->project);
}

int SimRuntime::addProjectInstalledHook(std::function<void()> hook)
{
    const int id = d->nextHook++;
    d->installedHooks.insert(id, std::move(hook));
    return id;
}

void SimRuntime::removeProjectInstalledHook(int id)
{
    d->installedHooks.remove(id);
}

// Takes over `value` in every case, also when it returns false. The type must be exactly that of
// the element; nothing is converted here, that is the part of the overload taking a QVariant.
bool SimRuntime::setValue(const DpIdentifier& element, Variable* value, QString* error)
{
    Q_ASSERT(isUiThread());
    std::unique_ptr<Variable> owned(value);
    const SimDpType::Element* typeElement = d->project.typeElement(element);
    QString problem;
    if (!typeElement)
        problem = QStringLiteral("no such element");
    else if (typeElement->valueType == NOTYPE_VAR)
        problem = QStringLiteral("element %1 holds no value").arg(d->project.elementName(element));
    else if (!owned || owned->isA() != typeElement->valueType)
        problem
            = QStringLiteral("element %1 takes values of type %2")
                  .arg(d->project.elementName(element), QLatin1String(Variable::getTypeName(typeElement->valueType)));
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return false;
    }
    {
        QWriteLocker lock(&d->lock);
        d->project.element(element)->setValue(owned.release(), QDateTime::currentMSecsSinceEpoch());
    }
    // The bracket makes a lone call notify at once, while a call inside a caller's own bracket
    // only adds to the collected changes. It stands after the lock is released, because
    // endChange() may run the queue hook.
    beginChange();
    d->changed.insert(d->keyOf(element));
    endChange();
    return true;
}

// Resolves the name, converts the value to the type of the element and passes it on. The converted
// variable belongs to the other overload from then on.
bool SimRuntime::setValue(const QString& element, const QVariant& value, QString* error)
{
    DpIdentifier id;
    if (!d->project.resolve(element, id)) {
        if (error)
            *error = QStringLiteral("unknown element %1").arg(element);
        return false;
    }
    const SimDpType::Element* typeElement = d->project.typeElement(id);
    QString problem;
    Variable* converted = typeElement ? SimValueCodec::fromVariant(typeElement->valueType, value, problem) : nullptr;
    if (!converted) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(element, problem);
        return false;
    }
    return setValue(id, converted, error);
}

// Brackets may nest. Setting two elements between beginChange() and endChange() gives a connection
// to both of them one group; without the bracket it would get two.
void SimRuntime::beginChange()
{
    ++d->changeDepth;
}

void SimRuntime::endChange()
{
    // With two open brackets the inner call lowers the depth from 2 to 1 and returns; the outer
    // one reaches 0 and goes on. A call without an open bracket is ignored, so the depth cannot
    // become negative, also after reset() has cleared it inside a bracket.
    if (d->changeDepth == 0 || --d->changeDepth > 0)
        return;
    // Taken over and cleared before anything is posted, so changes made from the queue hook start
    // a new collection.
    const std::set<ElementKey> changed = d->changed;
    d->changed.clear();
    if (changed.empty())
        return;
    // Iterates over a copy, since posting runs the queue hook, which may open or close
    // connections.
    const auto connections = d->valueConnections;
    for (auto it = connections.constBegin(); it != connections.constEnd(); ++it) {
        const DpIdentList& ids = it->ids;
        bool affected = false;
        QList<DpIdentifier> idList;
        for (int i = 0; i < ids.getNumberOfItems(); ++i) {
            const DpIdentifier& id = ids.getItem(i)->getDpIdentifier();
            idList.append(id);
            affected = affected || changed.count(d->keyOf(id)) > 0;
        }
        if (!affected)
            continue;
        // One changed element is enough for the group to carry all elements of the connection, in
        // the order they were requested.
        DpHLGroup group;
        for (const DpIdentifier& id : idList) {
            const SimElement* element = d->project.element(id);
            const Variable* value = element ? element->value() : nullptr;
            // Cloned now, not at delivery: if an element goes to 1 and then to 2 before the next
            // dispatch, the callback gets both groups with their own values.
            group.appendItem(id, value ? value->clone() : nullptr);
        }
        postHotLinkGroup(it.key(), std::move(group), latencyFor(SimCall::HotLink, idList));
    }
}

// Returns an empty map when nothing changes: unknown system, the own system, or a state it already
// has. Otherwise the caller gets the notification to pass on; here only the flag and the list of
// connected systems are updated.
QVariantMap SimRuntime::setSystemConnected(SystemNumType system, bool connected)
{
    SimSystem* found = d->project.system(system);
    if (!found || found->own || found->connected == connected)
        return QVariantMap();
    {
        QWriteLocker lock(&d->lock);
        found->connected = connected;
    }
    const QVariantMap notification {
        { QStringLiteral("reason"), connected ? QStringLiteral("connected") : QStringLiteral("disconnected") },
        { QStringLiteral("system"), uint(found->number) },
        { QStringLiteral("systemName"), found->name },
    };
    DpIdentifier numbers;
    if (d->project.resolve(QStringLiteral("_DistManager.State.SystemNums"), numbers)) {
        DynVar* list = new DynVar(UINTEGER_VAR);
        // The list is built anew from the flags, so it includes the system just connected and
        // lacks the one just disconnected. The own system is left out. Setting it through
        // setValue() also notifies connections to this element.
        for (const SimSystem& entry : d->project.systems) {
            if (!entry.own && entry.connected)
                list->append(new UIntegerVar(unsigned(entry.number)));
        }
        setValue(numbers, list);
    }
    return notification;
}

QVariantMap SimRuntime::allDisconnectedNotification()
{
    return QVariantMap { { QStringLiteral("reason"), QStringLiteral("allDisconnected") } };
}

// Returns 0 for a null callback; posting to 0 or closing it has no effect. Apart from that the ids
// are never reused, so a late post to a closed channel cannot reach a newer one.
SimRuntime::ChannelId SimRuntime::openChannel(WaitForAnswer* callback, bool managerOwnsCallback, ChannelKind kind)
{
    Q_ASSERT(isUiThread());
    if (!callback)
        return 0;
    const ChannelId id = d->nextChannel++;
    d->channels.insert(id, Private::Channel { callback, kind });
    auto record = d->callbacks.find(callback);
    if (record == d->callbacks.end())
        record = d->callbacks.insert(callback, Private::CallbackRecord { d->nextSerial++, false, 0, 0, false });
    // Ownership sticks: once one request has handed the callback over, a later one with
    // managerOwnsCallback false does not take it back.
    record->owned = record->owned || managerOwnsCallback;
    ++record->openChannels;
    if (record->deletePending) {
        // Opened again before its deferred deletion ran.
        record->deletePending = false;
        d->pendingDeletes.removeAll(callback);
    }
    return id;
}

bool SimRuntime::closeChannel(ChannelId channel)
{
    return d->closeChannel(channel);
}

bool SimRuntime::isChannelOpen(ChannelId channel) const
{
    return d->channels.contains(channel);
}

// Null for a channel that is not open.
WaitForAnswer* SimRuntime::channelCallback(ChannelId channel) const
{
    return d->channels.value(channel).callback;
}

// Drops the delivery silently when the channel is already closed. Otherwise it is queued and never
// called from here, even with latency 0, so the caller has returned from its request before the
// callback runs.
void SimRuntime::post(ChannelId channel, int latencyMs, std::function<void(WaitForAnswer*)> deliver, bool lastDelivery)
{
    if (!d->channels.contains(channel))
        return;
    Private::Event event;
    event.channel = channel;
    event.deliver = std::move(deliver);
    event.last = lastDelivery;
    d->addEvent(nowMs() + qMax(0, latencyMs), std::move(event));
}

void SimRuntime::postCallBack(ChannelId channel, const DpMsgAnswer& answer, int latencyMs, bool lastDelivery)
{
    // The message is copied because the caller's may be gone by delivery. Sharing the copy keeps
    // copies of the std::function cheap.
    auto shared = std::make_shared<DpMsgAnswer>(answer);
    post(
        channel, latencyMs, [shared](WaitForAnswer* callback) { callback->callBack(*shared); }, lastDelivery);
}

void SimRuntime::postHotLinkAnswer(ChannelId channel, const DpMsgAnswer& answer, int latencyMs, bool lastDelivery)
{
    auto shared = std::make_shared<DpMsgAnswer>(answer);
    post(
        channel, latencyMs,
        [shared](WaitForAnswer* callback) {
            if (HotLinkWaitForAnswer* hotLink = dynamic_cast<HotLinkWaitForAnswer*>(callback))
                hotLink->hotLinkCallBack(*shared);
            else
                callback->callBack(*shared);
        },
        lastDelivery);
}

namespace {

// Item faults of one group: missing items left out, null values, flags.
void spoilItems(
    DpItemGroup& group, const SimAnswerFault& fault, const std::function<QString(const DpIdentifier&)>& name)
{
    // Runs from the back so that removing an item does not move those still to be visited. An
    // empty group never enters the loop.
    for (unsigned i = group.getNumberOfItems(); i-- > 0;) {
        AnswerItem* item = group.getItem(i);
        const QString text = name(item->getDpIdentifier());
        auto matches = [&text](const QString& pattern) {
            // An empty pattern means the fault is not set and matches nothing.
            return !pattern.isEmpty() && SimProject::wildcardMatch(pattern, text);
        };
        // A missing item is gone, so the null and flag faults are skipped for it. Those two can
        // both hit the same item.
        if (matches(fault.missingElements)) {
            group.removeItem(i);
            continue;
        }
        if (matches(fault.nullValueElements))
            item->setValuePtr(nullptr);
        if (matches(fault.flaggedElements))
            item->setFlags(fault.flagValue);
    }
}

AnswerGroup* errorGroup(const SimAnswerFault& fault)
{
    AnswerGroup* group = new AnswerGroup;
    group->setError(ErrClass(ErrClass::PRIO_SEVERE, fault.errorCode, fault.errorText));
    return group;
}

// Copies items [from, to) of `source` into a new group (the source's error goes with its first item).
AnswerGroup* sliceOf(const AnswerGroup& source, unsigned from, unsigned to)
{
    AnswerGroup* group = new AnswerGroup;
    if (from == 0 && source.getErrorPtr())
        group->setError(*source.getErrorPtr());
    for (unsigned i = from; i < to; ++i)
        group->appendItem(new AnswerItem(*source.getItem(i)));
    return group;
}

// Spreads the groups of `answer` over `parts` messages by items; group errors stay with their first part.
std::vector<DpMsgAnswer> splitAnswer(const DpMsgAnswer& answer, int parts)
{
    unsigned total = 0;
    for (unsigned g = 0; g < answer.getNumberOfGroups(); ++g)
        total += answer.getGroup(g)->getNumberOfItems();
    // Never more parts than items, so each message gets at least one, and never fewer than one
    // part: an answer without items still goes out as one message.
    parts = qMax(1, qMin(parts, int(total)));
    std::vector<DpMsgAnswer> messages(static_cast<size_t>(parts));
    unsigned index = 0; // running item number
    for (unsigned g = 0; g < answer.getNumberOfGroups(); ++g) {
        const AnswerGroup& group = *answer.getGroup(g);
        const unsigned count = group.getNumberOfItems();
        if (count == 0) {
            // A group without items has no share of its own and goes to where the running number
            // stands. With 5 items, 2 parts and the empty group at the end that is 5 * 2 / 5 = 2,
            // past the last message, hence the limit to 1. qMax avoids a division by zero when no
            // group has items.
            messages[size_t(qMin<unsigned>(index * unsigned(parts) / qMax(1u, total), unsigned(parts - 1)))]
                .appendGroup(new AnswerGroup(group));
            continue;
        }
        unsigned from = 0;
        while (from < count) {
            // With 5 items and 2 parts, items 0 to 2 give 0 * 2 / 5, 1 * 2 / 5 and 2 * 2 / 5, all
            // 0, and items 3 and 4 give 6 / 5 and 8 / 5, both 1: the messages get 3 and 2 items.
            const unsigned part = (index + from) * unsigned(parts) / total;
            unsigned to = from;
            // The item at `from` always meets the condition, so each round advances by at least
            // one. A group that crosses a message boundary is cut there into several groups.
            while (to < count && (index + to) * unsigned(parts) / total == part)
                ++to;
            messages[part].appendGroup(sliceOf(group, from, to));
            from = to;
        }
        index += count;
    }
    return messages;
}

// Puts the error group first, last, or between the middle message's items.
void insertErrorGroup(std::vector<DpMsgAnswer>& messages, const SimAnswerFault& fault)
{
    // Builds a new message with the inserted group before the one at `position`; a position at or
    // behind the end appends it, which also covers a message without groups.
    auto rebuild = [](DpMsgAnswer& message, int position, AnswerGroup* inserted) {
        DpMsgAnswer result;
        for (unsigned g = 0; g < message.getNumberOfGroups(); ++g) {
            if (int(g) == position)
                result.appendGroup(inserted);
            result.appendGroup(new AnswerGroup(*message.getGroup(g)));
        }
        if (position >= int(message.getNumberOfGroups()))
            result.appendGroup(inserted);
        message = result;
    };
    switch (fault.errorGroup) {
    case SimAnswerFault::ErrorGroup::None:
        return;
    case SimAnswerFault::ErrorGroup::First:
        rebuild(messages.front(), 0, errorGroup(fault));
        return;
    case SimAnswerFault::ErrorGroup::Last:
        rebuild(messages.back(), int(messages.back().getNumberOfGroups()), errorGroup(fault));
        return;
    case SimAnswerFault::ErrorGroup::Middle: {
        // The later of two middle messages: index 1 for two or three messages, 0 for a single one.
        DpMsgAnswer& message = messages[messages.size() / 2];
        // Split the group holding the middle item so that items stand before and after the error.
        unsigned total = 0;
        for (unsigned g = 0; g < message.getNumberOfGroups(); ++g)
            total += message.getGroup(g)->getNumberOfItems();
        DpMsgAnswer result;
        unsigned seen = 0;
        bool inserted = false;
        for (unsigned g = 0; g < message.getNumberOfGroups(); ++g) {
            const AnswerGroup& group = *message.getGroup(g);
            const unsigned count = group.getNumberOfItems();
            // Rounded up, so the larger half stands before the error. Groups of 2 and 3 items give
            // middle 3: the first group passes unchanged, the second is cut after 3 - 2 = 1 item,
            // and the error stands after three items and before two. A single item gets the error
            // behind it.
            const unsigned middle = (total + 1) / 2;
            if (!inserted && seen + count >= middle && total > 0) {
                const unsigned cut = middle - seen;
                if (cut > 0)
                    result.appendGroup(sliceOf(group, 0, cut));
                result.appendGroup(errorGroup(fault));
                if (cut < count || cut == 0)
                    result.appendGroup(cut == 0 ? new AnswerGroup(group) : sliceOf(group, cut, count));
                inserted = true;
            } else {
                result.appendGroup(new AnswerGroup(group));
            }
            seen += count;
        }
        // Without items there is no middle, so the error goes to the end.
        if (!inserted)
            result.appendGroup(errorGroup(fault));
        message = result;
        return;
    }
    }
}

} // namespace

void SimRuntime::postHotLinkGroup(ChannelId channel, const DpHLGroup& group, int latencyMs)
{
    postHotLinkGroup(channel, DpHLGroup(group), latencyMs);
}

void SimRuntime::postHotLinkGroup(ChannelId channel, DpHLGroup&& group, int latencyMs)
{
    SimAnswerFault fault;
    auto shared = std::make_shared<DpHLGroup>(std::move(group));
    // Here a fault shapes a single group: an error is set on the group itself beside its items,
    // and nothing is split. With neverAnswer only this change is lost; the connection stays open.
    if (d->faults.takeAnswerFault(SimCall::HotLink, fault)) {
        if (fault.neverAnswer)
            return;
        latencyMs += fault.delayMs;
        spoilItems(*shared, fault, [this](const DpIdentifier& id) { return patternText(id); });
        if (fault.errorGroup != SimAnswerFault::ErrorGroup::None)
            shared->setError(ErrClass(ErrClass::PRIO_SEVERE, fault.errorCode, fault.errorText));
    }
    post(channel, latencyMs, [shared](WaitForAnswer* callback) {
        // A callback that is not a HotLinkWaitForAnswer gets nothing, as it has no entry point for
        // a group.
        if (HotLinkWaitForAnswer* hotLink = dynamic_cast<HotLinkWaitForAnswer*>(callback))
            hotLink->hotLinkCallBack(*shared);
    });
}

// Sends the answer unchanged when no fault is taken for this call. Otherwise items are spoiled
// first, then split, and the error group is inserted last, so removed items and the error do not
// count in the split.
void SimRuntime::postShapedAnswer(
    SimCall call, ChannelId channel, const DpMsgAnswer& answer, int latencyMs, bool viaHotLink, bool lastDelivery)
{
    auto send = [&](const DpMsgAnswer& message, int latency, bool last) {
        if (viaHotLink)
            postHotLinkAnswer(channel, message, latency, last);
        else
            postCallBack(channel, message, latency, last);
    };
    SimAnswerFault fault;
    if (!d->faults.takeAnswerFault(call, fault)) {
        send(answer, latencyMs, lastDelivery);
        return;
    }
    if (fault.neverAnswer) {
        // A request that is never answered must still end: closing lets an owned callback be
        // deleted without having been called. A connection passes lastDelivery as false and stays
        // open for later changes.
        if (lastDelivery)
            closeChannel(channel);
        return;
    }
    DpMsgAnswer spoiled(answer);
    for (unsigned g = 0; g < spoiled.getNumberOfGroups(); ++g)
        spoilItems(*spoiled.getGroup(g), fault, [this](const DpIdentifier& id) { return patternText(id); });
    std::vector<DpMsgAnswer> messages = splitAnswer(spoiled, fault.splitMessages);
    insertErrorGroup(messages, fault);
    // Only the final part may be marked as last, since closing the channel with an earlier one
    // would drop the parts still queued.
    for (size_t i = 0; i < messages.size(); ++i)
        send(messages[i], latencyMs + fault.delayMs, lastDelivery && i + 1 == messages.size());
}

// A task has no channel, so closing channels does not remove it. Of `task` and `discard` one runs:
// the first from dispatch(), the second when reset() drops the event.
void SimRuntime::postTask(int latencyMs, std::function<void()> task, std::function<void()> discard)
{
    Private::Event event;
    event.task = std::move(task);
    event.discard = std::move(discard);
    d->addEvent(nowMs() + qMax(0, latencyMs), std::move(event));
}

// For a callback handed over with a request that was refused. It goes through the deferred
// deletion because the request may come from this callback's own delivery. If it still has open
// channels, it is only marked as owned and goes with the last of them.
void SimRuntime::deleteRefusedCallback(WaitForAnswer* callback)
{
    if (!callback)
        return;
    auto record = d->callbacks.find(callback);
    if (record == d->callbacks.end())
        record = d->callbacks.insert(callback, Private::CallbackRecord { d->nextSerial++, true, 0, 0, false });
    record->owned = true;
    d->releaseCallback(callback);
}

// Delivers what is due and returns the number of events delivered. Only if nothing was due does it
// wait, up to maxWaitSeconds, and then tries once more.
int SimRuntime::dispatch(double maxWaitSeconds)
{
    Q_ASSERT(isUiThread());
    d->processDeletes();
    // Events posted while this call delivers wait for the next call: a callback that requests again cannot keep
    // one dispatch busy for ever. A nested dispatch takes its own snapshot. So do events that fall due meanwhile: in
    // a flood they fall due faster than a busy UI thread delivers them, and the caller's event loop (the models'
    // hand-over, painting) would not run until the flood ends.
    d->queue.beginSnapshot();
    auto deliverDue = [this]() {
        // Fixed once per round, so events that fall due during the deliveries are left for later.
        const qint64 until = nowMs();
        int delivered = 0;
        for (;;) {
            const qint64 due = d->queue.firstVisibleDue();
            if (due < 0 || due > until)
                return delivered;
            // Out of the queue before it is delivered, because a callback may post, close channels
            // or dispatch again.
            Private::Event event = d->takeFirstEvent();
            d->deliver(event);
            d->processDeletes();
            ++delivered;
        }
    };
    int delivered = deliverDue();
    if (delivered == 0 && maxWaitSeconds > 0) {
        const qint64 deadline = nowMs() + qint64(maxWaitSeconds * 1000.0);
        const qint64 next = d->queue.firstVisibleDue();
        // Sleeps to the next event or the deadline, whichever is earlier: with 0.05 seconds and an
        // event due in 20 ms it sleeps 20 ms, with no event the full 50 ms. The thread is blocked
        // meanwhile.
        const qint64 wake = next < 0 ? deadline : qMin(deadline, next);
        const qint64 wait = wake - nowMs();
        if (wait > 0)
            QThread::msleep(static_cast<unsigned long>(wait));
        delivered = deliverDue();
    }
    d->queue.endSnapshot();
    return delivered;
}

int SimRuntime::pendingEvents() const
{
    return d->queue.size();
}

qint64 SimRuntime::nextDueMs() const
{
    // A waiting deletion counts as due now; a caller that sleeps until the returned time would
    // otherwise leave the callback alive until some later event.
    if (!d->pendingDeletes.isEmpty())
        return nowMs();
    return d->queue.firstDue();
}

// Called for each queued event and for each callback put down for deletion, so an event loop can
// set its timer. There is one hook; a new one replaces it.
void SimRuntime::setEventQueuedHook(std::function<void(qint64 dueMs)> hook)
{
    d->eventQueuedHook = std::move(hook);
}

qint64 SimRuntime::nowMs() const
{
    return d->now();
}

void SimRuntime::holdClockAt(qint64 ms)
{
    // Negative values are raised to 0, as -1 stands for the running clock. An event posted with
    // latency 100 while the clock is held at 0 is delivered by the first dispatch after
    // holdClockAt(100). Only reset() lets the clock run again.
    d->heldClockMs = qMax<qint64>(0, ms);
}

void SimRuntime::setLatency(SimCall call, int ms)
{
    d->callLatency[int(call)] = qMax(0, ms);
}

// Rules add up and none replaces another, so a later rule with a smaller value does not shorten an
// earlier one that matches the same element.
void SimRuntime::setElementLatency(const QString& elementPattern, int ms)
{
    d->elementLatency.append(qMakePair(elementPattern, qMax(0, ms)));
}

// The largest value wins, not the sum: with 10 ms for the call and matching rules of 50 and 30 ms
// the result is 50, as one answer for several elements has to wait for the slowest.
int SimRuntime::latencyFor(SimCall call, const QList<DpIdentifier>& ids) const
{
    int latency = d->callLatency.value(int(call), 0);
    if (d->elementLatency.isEmpty())
        return latency;
    for (const DpIdentifier& id : ids) {
        const QString text = patternText(id);
        for (const auto& rule : d->elementLatency) {
            if (SimProject::wildcardMatch(rule.first, text))
                latency = qMax(latency, rule.second);
        }
    }
    return latency;
}

SimFaults& SimRuntime::faults()
{
    return d->faults;
}

void SimRuntime::setAlertQueryHandler(AlertQueryHandler* handler)
{
    d->handler = handler;
}

AlertQueryHandler* SimRuntime::alertQueryHandler() const
{
    return d->handler;
}

namespace {

QList<DpIdentifier> toList(const DpIdentList& ids)
{
    QList<DpIdentifier> list;
    for (int i = 0; i < ids.getNumberOfItems(); ++i)
        list.append(ids.getItem(i)->getDpIdentifier());
    return list;
}

} // namespace

int SimRuntime::dpGet(const DpIdentList& ids, WaitForAnswer* waiter, bool del)
{
    const QList<DpIdentifier> list = toList(ids);
    QStringList names;
    for (const DpIdentifier& id : list)
        names.append(patternText(id));
    // An empty list is refused before the faults are asked. A callback handed over with `del` must
    // be disposed of here, since the caller no longer does it.
    if (list.isEmpty() || d->faults.takeRefusal(SimCall::DpGet, names)) {
        if (del)
            deleteRefusedCallback(waiter);
        return 0;
    }
    DpMsgAnswer answer;
    AnswerGroup* group = new AnswerGroup;
    for (const DpIdentifier& id : list) {
        const SimSystem* system = d->project.system(id.getSystem());
        // One disconnected system turns the whole answer into an error, whatever the other
        // elements are.
        if (system && !system->connected) {
            group->setError(ErrClass(ErrClass::PRIO_SEVERE, 2,
                CharString(QString::fromLatin1(NotConnectedText).arg(system->name).toLatin1())));
            break;
        }
        // Values live at the element itself and at its "_online.._value".
        const bool valueConfig = id.getConfig() == 0
            || (id.getConfig() == DpIdentifier::ConfigOnline && id.getAttr() == DpIdentifier::AttrValue);
        // Other configs and elements without a value stay in the answer as items with a null
        // value, so the items keep matching the request.
        const SimElement* element = valueConfig ? d->project.element(id) : nullptr;
        const Variable* value = element ? element->value() : nullptr;
        group->appendItem(id, value ? value->clone() : nullptr);
    }
    // Items read before the disconnected system was met must not go out with the error, so the
    // group is replaced by an empty one. The error is copied first because it lives in the group
    // being deleted.
    if (group->getErrorPtr()) {
        const ErrClass error = *group->getErrorPtr();
        delete group;
        group = new AnswerGroup;
        group->setError(error);
    }
    answer.appendGroup(group);
    const ChannelId channel = openChannel(waiter, del, ChannelKind::OneShot);
    postShapedAnswer(SimCall::DpGet, channel, answer, latencyFor(SimCall::DpGet, list), false, true);
    return 1;
}

int SimRuntime::dpConnect(const DpIdentList& ids, HotLinkWaitForAnswer* callback, bool del)
{
    const QList<DpIdentifier> list = toList(ids);
    QStringList names;
    bool known = !list.isEmpty();
    for (const DpIdentifier& id : list) {
        names.append(patternText(id));
        // One unknown element refuses the whole connection; there are no partial ones.
        known = known && d->project.typeElement(id);
    }
    if (!known || d->faults.takeRefusal(SimCall::DpConnect, names)) {
        if (del)
            deleteRefusedCallback(callback);
        return 0;
    }
    const ChannelId channel = openChannel(callback, del, ChannelKind::Connection);
    // Entered before the first answer is posted, so a change made before that answer is delivered
    // is queued for the callback too.
    d->valueConnections.insert(channel, Private::ValueConnection { ids, callback });
    DpMsgAnswer answer;
    AnswerGroup* group = new AnswerGroup;
    for (const DpIdentifier& id : list) {
        const SimSystem* system = d->project.system(id.getSystem());
        // Unlike in dpGet() the loop goes on, and the items stay in the group beside the error.
        if (system && !system->connected)
            group->setError(ErrClass(ErrClass::PRIO_SEVERE, 2,
                CharString(QString::fromLatin1(NotConnectedText).arg(system->name).toLatin1())));
        const SimElement* element = d->project.element(id);
        const Variable* value = element ? element->value() : nullptr;
        group->appendItem(id, value ? value->clone() : nullptr);
    }
    answer.appendGroup(group);
    // Not the last delivery: the channel stays open for the groups from endChange() until
    // dpDisconnect() or another close.
    postShapedAnswer(SimCall::DpConnect, channel, answer, latencyFor(SimCall::DpConnect, list), true, false);
    return 1;
}

int SimRuntime::dpDisconnect(const DpIdentList& ids, HotLinkWaitForAnswer* callback)
{
    QStringList names;
    for (const DpIdentifier& id : toList(ids))
        names.append(patternText(id));
    if (d->faults.takeRefusal(SimCall::DpDisconnect, names))
        return 0;
    // Both the callback and the id list must match the request. The same connection made twice
    // needs two disconnects, the older going first. Closing removes the entry, so the loop must
    // end there.
    for (auto it = d->valueConnections.constBegin(); it != d->valueConnections.constEnd(); ++it) {
        if (it->callback == callback && it->ids == ids)
            return d->closeChannel(it.key()) ? 1 : 0;
    }
    return 0;
}

// Accepts a script that consists of a uses line alone: #uses "lib.ctl" yields the library lib.ctl.
// The library must be in the project, and checking it in again returns the same id. Everything
// else gives -1.
int SimRuntime::checkIn(const CharString& script)
{
    Q_ASSERT(isUiThread());
    static const QRegularExpression uses(QStringLiteral("^#uses \"([^\"]+)\"$"));
    const QRegularExpressionMatch match = uses.match(QString::fromLatin1(script.c_str()));
    if (!match.hasMatch())
        return -1;
    const QString library = match.captured(1);
    if (!d->project.ctrlLibraries.contains(library) || d->faults.takeRefusal(SimCall::CheckIn, { library }))
        return -1;
    const int known = d->scripts.indexOf(library);
    if (known >= 0)
        return known;
    d->scripts.append(library);
    return d->scripts.size() - 1;
}

ExecReturn SimRuntime::startFunc(int scriptId, const CharString& function, const RecVar* args, DoneCB* callback)
{
    Q_ASSERT(isUiThread());
    const QString name = QString::fromLatin1(function.c_str());
    // On every EXEC_ERROR the callback is left alone and remains with the caller; with EXEC_OK it
    // passes to the queued task.
    if (!callback || scriptId < 0 || scriptId >= d->scripts.size())
        return EXEC_ERROR;
    const auto library = d->project.ctrlLibraries.constFind(d->scripts.at(scriptId));
    if (library == d->project.ctrlLibraries.constEnd() || !library->contains(name)
        || d->faults.takeRefusal(SimCall::StartFunc, { name }))
        return EXEC_ERROR;
    // Function and arguments are copied, since the project may be replaced and the caller's
    // arguments may be gone before the task runs.
    const SimCtrlFunction ctrlFunction = library->value(name);
    auto arguments = std::make_shared<RecVar>(args ? *args : RecVar());
    // Taken at the start of the call, not when the task runs, so with different delays the
    // override still belongs to the call that took it.
    const SimFaults::CtrlResult override = d->faults.takeCtrlResult(name);
    const int latency = ctrlFunction.delayMs + latencyFor(SimCall::CtrlResult);
    // The callback has two possible ends: the task deletes it after execute(), or the discard
    // action does when the event is dropped.
    postTask(
        latency,
        [ctrlFunction, arguments, override, callback]() {
            std::unique_ptr<Variable> result(ctrlFunction.handler ? ctrlFunction.handler(*arguments) : nullptr);
            // Nothing removes the result, so the callback gets null. WrongType turns a text into
            // an integer and everything else, also a missing result, into a text, so the type
            // differs from the real one.
            if (override == SimFaults::CtrlResult::Nothing)
                result.reset();
            else if (override == SimFaults::CtrlResult::WrongType)
                result.reset(result && result->isA() == TEXT_VAR ? static_cast<Variable*>(new IntegerVar(0))
                                                                 : new TextVar("wrong type"));
            // The controller owns the callback: it runs once, then goes with its result.
            callback->execute(result.get());
            result.reset();
            delete callback;
        },
        [callback]() { delete callback; });
    return EXEC_OK;
}

// The text that fault and latency patterns are matched against: system name, colon, element name.
// Config and attribute are stripped, so one pattern covers all of them. An unknown system or
// element gives an empty text.
QString SimRuntime::patternText(const DpIdentifier& id) const
{
    const SimSystem* system = d->project.system(id.getSystem());
    const QString name = d->project.elementName(DpIdentifier(id.getSystem(), id.getDp(), id.getEl()));
    if (!system || name.isEmpty())
        return QString();
    return system->name + QLatin1Char(':') + name;
}

bool SimRuntime::isUiThread() const
{
    const QCoreApplication* application = QCoreApplication::instance();
    // Without an application object there is no UI thread to compare with, so every thread passes,
    // for instance after the application has ended.
    return !application || QThread::currentThread() == application->thread();
}

// Forgets a callback that is going away by other means than processDeletes(). The pointer serves
// only as a key here and is not dereferenced. An unknown callback is ignored.
void SimRuntime::callbackDestroyed(WaitForAnswer* callback)
{
    auto record = d->callbacks.find(callback);
    if (record == d->callbacks.end())
        return;
    // Collected first, because the second loop removes entries from the hash this one walks.
    QList<ChannelId> own;
    for (auto it = d->channels.constBegin(); it != d->channels.constEnd(); ++it) {
        if (it->callback == callback)
            own.append(it.key());
    }
    for (ChannelId id : own) {
        // After the application has ended, process-wide objects go with their connections as the process does.
        if (d->channels.value(id).kind == ChannelKind::Connection && QCoreApplication::instance())
            qWarning("platform: a callback was destroyed with its connection open; the connection is forgotten");
        // Does not go through closeChannel(), which could put an owned callback down for deletion
        // although it is already being destroyed.
        d->channels.remove(id);
        d->valueConnections.remove(id);
        if (d->queuedPerChannel.contains(id))
            d->dropEvents([id](const Private::Event& event) { return event.channel == id; });
    }
    d->pendingDeletes.removeAll(callback);
    // deliver() recognizes by the missing record that the callback it has just called no longer
    // exists.
    d->callbacks.remove(callback);
}
