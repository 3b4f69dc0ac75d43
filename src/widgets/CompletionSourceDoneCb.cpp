/*
 * Binds one call's answer to the consumer pointer given at construction and passes both to the
 * completion object.
 */
#include "CompletionSourceDoneCb.h"

CompletionSourceDoneCb::CompletionSourceDoneCb(FilterCompletions* completions, const QString& function, void* consumer)
    : MsgLoggingProducer(completions)
    , m_completions(completions)
    , m_consumer(consumer)
    , m_function(function)
{
}

CompletionSourceDoneCb::~CompletionSourceDoneCb() = default;

DoneCB* CompletionSourceDoneCb::clone() const
{
    return new CompletionSourceDoneCb(*this);
}

void CompletionSourceDoneCb::execute(const Variable* result)
{
    if (!m_completions)
        return;
    // Set before the answer is applied, because the messages logged while parsing it quote this
    // name.
    m_completions->setCtrlFunctionName(m_function);
    m_completions->applyCtrlCallReturnValue(m_consumer, result);
}
