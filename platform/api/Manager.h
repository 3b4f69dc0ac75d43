#pragma once

#include "CharString.h"
#include "DpIdentifier.h"
#include "OaStubExport.h"

class DpIdentList;
class DpIdentification;
class HotLinkWaitForAnswer;
class LangText;
class WaitForAnswer;

// Addressee of a request.
using ManagerIdentifier = int;

// The simulated manager: static calls of the UI thread (asserted). Answers, hot links and CTRL results are queued
// and delivered only inside dispatch(), never inside the request call.
//
// Callback ownership (last argument `del` of the requests): false: the caller owns the callback and keeps it alive
// until the connection is closed; true: the manager owns it and deletes it after its one-shot answer, after the
// connection is closed, or (deferred to the next dispatch) when the request is refused. Never while it runs.
// Destroying a callback drops its queued deliveries.
class OASTUB_EXPORT Manager
{
public:
    // The Event manager, addressee of every request; other addressees are refused.
    static constexpr ManagerIdentifier eventId = 3;

    // Delivers every event that is due when it begins (or, when none is, when the wait ends); when none is due,
    // waits for the next one at most `seconds`. Events that fall due while it delivers wait for the next call, so
    // that the caller's event loop runs between batches of a flood. Re-entrant: a callback may call dispatch again.
    // Returns the number of events delivered.
    static int dispatch(double seconds);

    // "Sys:dp.a.b:_online.._value" and shorter forms; non-zero when resolved.
    static int getId(const char* name, DpIdentifier& id);
    static DpIdentification* dpIdentificationPtr();
    // 1 when found; names without ":".
    static int getSystemName(CharString& name);
    static int getSystemName(SystemNumType system, CharString& name);
    static int getSystemId(const char* name, SystemNumType& system);

    // 1: sent. One item per identifier, in request order, through waiter->callBack.
    static int dpGet(const DpIdentList& ids, ManagerIdentifier manager, WaitForAnswer* waiter, bool del);
    // 1: connected. First answer: one group with one item per identifier in order (hotLinkCallBack(DpMsgAnswer&));
    // then per change one DpHLGroup with the current values of all identifiers (hotLinkCallBack(DpHLGroup&)).
    static int dpConnect(const DpIdentList& ids, ManagerIdentifier manager, HotLinkWaitForAnswer* callback, bool del);
    static int dpConnect(const DpIdentifier& id, ManagerIdentifier manager, HotLinkWaitForAnswer* callback, bool del);
    // 1: the connection of this list and callback is closed; nothing more is delivered to it.
    static int dpDisconnect(const DpIdentList& ids, HotLinkWaitForAnswer* callback, ManagerIdentifier manager);

    // Alert queries; answered by the registered AlertQueryHandler (SimRuntime::setAlertQueryHandler).
    // Non-zero: open, `connId` set. First answer, then one DpHLGroup per alert change.
    static int dpQueryConnectSingle(const CharString& query, unsigned& connId, bool wantAnswer,
        ManagerIdentifier manager, HotLinkWaitForAnswer* callback, bool del);
    // 1: closed.
    static int dpQueryDisconnect(unsigned connId, ManagerIdentifier manager, HotLinkWaitForAnswer* callback);
    // Non-zero: sent; one answer through hotLinkCallBack(DpMsgAnswer&).
    static int dpQuery(const CharString& query, ManagerIdentifier manager, HotLinkWaitForAnswer* callback, bool del);

    // 0 = read (an empty comment too); config, detail and attribute of `id` are ignored.
    static int dpGetComment(const DpIdentifier& id, LangText& comment, int detail = -2);
    // 0 = found; an element without format or unit answers 0 and an empty text.
    static int dpGetFormat(const DpIdentifier& id, LangText& format);
    static int dpGetUnit(const DpIdentifier& id, LangText& unit);

    // true when found.
    static bool getTypeId(const char* typeName, DpTypeId& type, SystemNumType system = 0);
    // Data points of `type` (0: any) whose name matches the wildcard `pattern` ("*", "?", "[...]"), own system.
    // `ids` is made with new[] (null when none); the caller delete[]s it.
    static bool getIdSet(const char* pattern, DpIdentifier*& ids, long& count, DpTypeId type = 0);
    // The root element (element 1) of the data point of `id`.
    static bool getRoot(const DpIdentifier& id, DpIdentifier& root);
};
