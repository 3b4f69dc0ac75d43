#pragma once

#include "CharString.h"
#include "OaStubExport.h"

// A platform error: priority, code and text. A value class; copies work on any thread.
class OASTUB_EXPORT ErrClass
{
public:
    enum Priority { PRIO_FATAL = 0, PRIO_SEVERE = 1, PRIO_WARNING = 2, PRIO_INFO = 3 };

    ErrClass() = default;
    ErrClass(Priority priority, int code, const CharString& text);

    Priority getPriority() const { return m_priority; }
    int getErrorId() const { return m_code; }
    // The error's text, as the library shows it.
    CharString toString() const;
    // The text in a language; -1 = the active one.
    CharString getErrorText(int language = -1) const;

private:
    Priority m_priority = PRIO_SEVERE;
    int m_code = 0;
    CharString m_text;
};
