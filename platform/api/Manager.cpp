/*
 * Turns the static Manager calls into work on the one SimRuntime. Names, types and metadata are
 * looked up in its project and answered at once, while data point requests and queries hand over a
 * callback that is served later. Simulated faults can refuse a call that would otherwise succeed.
 * Requests turned down here pass their callback through refuse(), which settles who deletes it.
 * Alert queries go to the registered handler; without one they are accepted and answered with an
 * error.
 */
#include "Manager.h"

#include "AlertQueryHandler.h"
#include "AnswerGroup.h"
#include "DpIdentList.h"
#include "DpIdentification.h"
#include "DpMsgAnswer.h"
#include "HotLinkWaitForAnswer.h"
#include "LangText.h"
#include "SimRuntime.h"

#include <QtGlobal>

namespace {

SimRuntime& runtime()
{
    SimRuntime& instance = SimRuntime::instance();
    // The thread check vanishes in builds where Qt's asserts are disabled, so callers can't rely
    // on it to stop a wrong call.
    Q_ASSERT_X(instance.isUiThread(), "Manager", "platform requests come from the UI thread only");
    return instance;
}

// A refused request with flag 1 leaves its callback to the manager.
int refuse(WaitForAnswer* callback, bool del)
{
    // With del false the caller keeps its callback and nothing happens here. The fixed result 0
    // lets a request end with "return refuse(...)".
    if (del && callback)
        SimRuntime::instance().deleteRefusedCallback(callback);
    return 0;
}

QString patternOf(const DpIdentifier& id)
{
    return SimRuntime::instance().patternText(id);
}

// Metadata reads share their lookup: the element must exist; `read` copies one field.
int readElementText(
    SimCall call, const DpIdentifier& id, LangText& out, const std::function<LangText(const SimElement&)>& read)
{
    SimRuntime& sim = runtime();
    // Cleared before the checks, so a failed read leaves an empty text and not the caller's old
    // one.
    out = LangText();
    DpIdentifier element = id;
    element.setConfig(0);
    element.setDetail(0);
    element.setAttr(0);
    const SimProject& project = sim.project();
    // The order matters: an unknown element fails before takeRefusal is asked, so a planned
    // refusal is met just by calls that would have succeeded.
    if (!project.typeElement(element) || sim.faults().takeRefusal(call, { patternOf(element) }))
        return 1;
    // An element that its type knows but that has no state in the project still counts as read,
    // with an empty text.
    if (const SimElement* state = project.element(element))
        out = read(*state);
    return 0;
}

} // namespace

int Manager::dispatch(double seconds)
{
    return runtime().dispatch(seconds);
}

int Manager::getId(const char* name, DpIdentifier& id)
{
    SimRuntime& sim = runtime();
    const QString text = QString::fromLatin1(name ? name : "");
    // Resolved into a local first; the caller's id is written on success alone and keeps its old
    // value otherwise.
    DpIdentifier found;
    if (!sim.project().resolve(text, found) || sim.faults().takeRefusal(SimCall::GetId, { patternOf(found) }))
        return 0;
    id = found;
    return 1;
}

DpIdentification* Manager::dpIdentificationPtr()
{
    // One shared instance that lives until the program ends; callers must not delete it.
    static DpIdentification identification;
    return &identification;
}

int Manager::getSystemName(CharString& name)
{
    return getSystemName(DpIdentification::defaultSystem, name);
}

int Manager::getSystemName(SystemNumType system, CharString& name)
{
    SimRuntime& sim = runtime();
    const SimSystem* found = sim.project().system(system);
    if (!found || sim.faults().takeRefusal(SimCall::GetSystemName, { found->name })) {
        // Failure clears the name, whereas getSystemId leaves its output as it was.
        name = CharString();
        return 0;
    }
    name = CharString(found->name.toLatin1());
    return 1;
}

int Manager::getSystemId(const char* name, SystemNumType& system)
{
    SimRuntime& sim = runtime();
    const QString text = QString::fromLatin1(name ? name : "");
    const SimSystem* found = sim.project().systemByName(text);
    if (!found || sim.faults().takeRefusal(SimCall::GetSystemId, { found->name }))
        return 0;
    system = found->number;
    return 1;
}

int Manager::dpGet(const DpIdentList& ids, ManagerIdentifier manager, WaitForAnswer* waiter, bool del)
{
    SimRuntime& sim = runtime();
    if (manager != eventId || !waiter)
        return refuse(waiter, del);
    // From here sim.dpGet has the del flag, and its result goes back without another pass through
    // refuse().
    return sim.dpGet(ids, waiter, del);
}

int Manager::dpConnect(const DpIdentList& ids, ManagerIdentifier manager, HotLinkWaitForAnswer* callback, bool del)
{
    SimRuntime& sim = runtime();
    if (manager != eventId || !callback)
        return refuse(callback, del);
    return sim.dpConnect(ids, callback, del);
}

int Manager::dpConnect(const DpIdentifier& id, ManagerIdentifier manager, HotLinkWaitForAnswer* callback, bool del)
{
    // Wraps the identifier in a list of one. To close this connection, give dpDisconnect a list
    // with the same single identifier.
    DpIdentList ids;
    ids.append(id);
    return dpConnect(ids, manager, callback, del);
}

int Manager::dpDisconnect(const DpIdentList& ids, HotLinkWaitForAnswer* callback, ManagerIdentifier manager)
{
    SimRuntime& sim = runtime();
    if (manager != eventId)
        return 0;
    return sim.dpDisconnect(ids, callback);
}

int Manager::dpQueryConnectSingle(const CharString& query, unsigned& connId, bool wantAnswer, ManagerIdentifier manager,
    HotLinkWaitForAnswer* callback, bool del)
{
    SimRuntime& sim = runtime();
    if (manager != eventId || !callback || sim.faults().takeRefusal(SimCall::DpQueryConnectSingle))
        return refuse(callback, del);
    if (AlertQueryHandler* handler = sim.alertQueryHandler()) {
        const int result = handler->dpQueryConnectSingle(query, connId, wantAnswer, callback, del);
        // A handler that returns 0 must leave the callback alive, because refuse() still hands it
        // over for deletion when del is set.
        return result ? result : refuse(callback, del);
    }
    // Without a handler the request still succeeds: a connection is opened and its first answer,
    // queued like others, carries an error group. The caller learns of it in its callback, not
    // from the return value.
    const SimRuntime::ChannelId channel = sim.openChannel(callback, del, SimRuntime::ChannelKind::Connection);
    DpMsgAnswer answer;
    AnswerGroup* group = new AnswerGroup;
    group->setError(ErrClass(ErrClass::PRIO_SEVERE, 1, "alert queries are not simulated"));
    answer.appendGroup(group);
    sim.postHotLinkAnswer(channel, answer, sim.latencyFor(SimCall::DpQueryConnectSingle), false);
    // The channel number serves as the connection number; dpQueryDisconnect gives it back to
    // closeChannel.
    connId = channel;
    return 1;
}

int Manager::dpQueryDisconnect(unsigned connId, ManagerIdentifier manager, HotLinkWaitForAnswer* callback)
{
    SimRuntime& sim = runtime();
    if (manager != eventId || sim.faults().takeRefusal(SimCall::DpQueryDisconnect))
        return 0;
    // Connection numbers belong to whoever issued them. Registering or removing a handler between
    // opening and closing would send the number to the wrong side.
    if (AlertQueryHandler* handler = sim.alertQueryHandler())
        return handler->dpQueryDisconnect(connId, callback);
    return sim.closeChannel(connId) ? 1 : 0;
}

int Manager::dpQuery(const CharString& query, ManagerIdentifier manager, HotLinkWaitForAnswer* callback, bool del)
{
    SimRuntime& sim = runtime();
    if (manager != eventId || !callback || sim.faults().takeRefusal(SimCall::DpQuery))
        return refuse(callback, del);
    if (AlertQueryHandler* handler = sim.alertQueryHandler()) {
        const int result = handler->dpQuery(query, callback, del);
        return result ? result : refuse(callback, del);
    }
    // Same error answer as in dpQueryConnectSingle, but on a one-shot channel, and no connection
    // number goes back to the caller.
    const SimRuntime::ChannelId channel = sim.openChannel(callback, del, SimRuntime::ChannelKind::OneShot);
    DpMsgAnswer answer;
    AnswerGroup* group = new AnswerGroup;
    group->setError(ErrClass(ErrClass::PRIO_SEVERE, 1, "alert queries are not simulated"));
    answer.appendGroup(group);
    sim.postHotLinkAnswer(channel, answer, sim.latencyFor(SimCall::DpQuery), true);
    return 1;
}

int Manager::dpGetComment(const DpIdentifier& id, LangText& comment, int)
{
    return readElementText(SimCall::DpGetComment, id, comment, [](const SimElement& e) { return e.comment; });
}

int Manager::dpGetFormat(const DpIdentifier& id, LangText& format)
{
    return readElementText(SimCall::DpGetFormat, id, format, [](const SimElement& e) { return e.format; });
}

int Manager::dpGetUnit(const DpIdentifier& id, LangText& unit)
{
    return readElementText(SimCall::DpGetUnit, id, unit, [](const SimElement& e) { return e.unit; });
}

bool Manager::getTypeId(const char* typeName, DpTypeId& type, SystemNumType system)
{
    SimRuntime& sim = runtime();
    const QString name = QString::fromLatin1(typeName ? typeName : "");
    const SimDpType* found = sim.project().typeByName(name);
    // The system just has to exist; the type itself is looked up by name alone.
    if (!found || !sim.project().system(system) || sim.faults().takeRefusal(SimCall::GetTypeId, { name }))
        return false;
    type = found->id();
    return true;
}

bool Manager::getIdSet(const char* pattern, DpIdentifier*& ids, long& count, DpTypeId type)
{
    SimRuntime& sim = runtime();
    // Outputs are reset before the first exit, so after a refusal the caller holds null and 0, and
    // delete[] on null does nothing.
    ids = nullptr;
    count = 0;
    const QString wildcard = QString::fromLatin1(pattern ? pattern : "");
    if (sim.faults().takeRefusal(SimCall::GetIdSet, { wildcard }))
        return false;
    const SimProject& project = sim.project();
    const SystemNumType own = project.ownSystem();
    QVector<DpIdentifier> found;
    for (const SimDp& dp : project.dps) {
        if (dp.system != own || (type != 0 && dp.type != type) || !SimProject::wildcardMatch(wildcard, dp.name))
            continue;
        // The third argument, the element, stays 0 here, while getRoot sets it to RootElement.
        found.append(DpIdentifier(dp.system, dp.number, 0, 0, 0, 0, dp.type));
    }
    // No match is a success with null and count 0; false is kept for a refused call.
    if (found.isEmpty())
        return true;
    ids = new DpIdentifier[size_t(found.size())];
    for (int i = 0; i < found.size(); ++i)
        ids[i] = found.at(i);
    count = found.size();
    return true;
}

bool Manager::getRoot(const DpIdentifier& id, DpIdentifier& root)
{
    SimRuntime& sim = runtime();
    const SimDp* dp = sim.project().dp(id);
    if (!dp || sim.faults().takeRefusal(SimCall::GetRoot, { patternOf(id) }))
        return false;
    // Built from the project's record, so system and type come from there, and any config, detail
    // or attribute in id is dropped.
    root = DpIdentifier(dp->system, dp->number, DpIdentifier::RootElement, 0, 0, 0, dp->type);
    return true;
}
