#pragma once

#include "CharString.h"
#include "OaStubExport.h"

class HotLinkWaitForAnswer;

// Answers the alert queries of the simulated manager. Manager checks the thread, the addressee and injected
// refusals (SimCall::DpQueryConnectSingle, DpQueryDisconnect, DpQuery) and then forwards the call here with the
// same arguments and results as the Manager call. Register one with SimRuntime::setAlertQueryHandler.
// A refusal that the handler returns (0) with del = true leaves the callback to the caller of the handler:
// Manager then deletes it (deferred), as for every refused flag-1 request. UI thread only.
class OASTUB_EXPORT AlertQueryHandler
{
public:
    virtual ~AlertQueryHandler();

    virtual int dpQueryConnectSingle(
        const CharString& query, unsigned& connId, bool wantAnswer, HotLinkWaitForAnswer* callback, bool del)
        = 0;
    virtual int dpQueryDisconnect(unsigned connId, HotLinkWaitForAnswer* callback) = 0;
    virtual int dpQuery(const CharString& query, HotLinkWaitForAnswer* callback, bool del) = 0;
};
