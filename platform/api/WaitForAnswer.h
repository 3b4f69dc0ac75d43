#pragma once

#include "OaStubExport.h"

class DpMsgAnswer;

// Callback object of a request. The manager calls callBack during Manager::dispatch in the UI thread.
// Destroying the object unregisters it: its queued deliveries are dropped and an open connection is forgotten.
class OASTUB_EXPORT WaitForAnswer
{
public:
    WaitForAnswer();
    WaitForAnswer(const WaitForAnswer&) = delete;
    WaitForAnswer& operator=(const WaitForAnswer&) = delete;
    virtual ~WaitForAnswer();

    virtual int isA() const;
    virtual bool needRefresh() const;
    virtual int getUserDefinedType() const;
    // Answer of a dpGet.
    virtual void callBack(DpMsgAnswer& answer);
};
