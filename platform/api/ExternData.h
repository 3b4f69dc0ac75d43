#pragma once

#include "CharString.h"
#include "OaStubExport.h"

class CtrlThread;
class Variable;

// Record attached to a script or function call that C++ code hands to the CTRL controller; names the place that
// started the call. Copyable.
class OASTUB_EXPORT ExternData
{
public:
    ExternData() = default;
    ExternData(const ExternData&) = default;
    ExternData& operator=(const ExternData&) = default;
    virtual ~ExternData();

    virtual int isA() const;
    virtual CharString getLocation(const CtrlThread* thread = nullptr) const;
    virtual CharString getFilename(int index = 0) const;
    virtual int getScopeId() const;
    // The CTRL "this" of the call; none by default.
    virtual Variable* getThisVariable() const;
    virtual void appendProperty(const CharString& name, const CharString& value);
};
