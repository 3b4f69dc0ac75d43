#pragma once

#include "FilterCompletions.h"
#include "MsgLoggingProducer.h"

#include <DoneCB.h>

#include <QPointer>
#include <QString>

// The result callback of one CTRL completion call: hands the function's return value to its completion object, or
// drops it when that object is gone. Owned by the CTRL controller once the call started, which runs it in the UI
// thread. Logs into the buffer of the completion object.
class CompletionSourceDoneCb : public DoneCB, public MsgLoggingProducer
{
public:
    // `completions` must not be null.
    CompletionSourceDoneCb(FilterCompletions* completions, const QString& function, void* consumer);
    ~CompletionSourceDoneCb() override;

    // The clone answers to the same completion object: an answer given to it must not be lost.
    DoneCB* clone() const override;
    void execute(const Variable* result) override;

private:
    QPointer<FilterCompletions> m_completions;
    void* m_consumer; // opaque, handed back with the answer
    QString m_function;
};
