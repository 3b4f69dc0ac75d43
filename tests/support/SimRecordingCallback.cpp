/*
 * Each delivery method turns its argument into text at once and passes it to record(), so the log
 * keeps no reference to the answer. The log is written through a plain pointer and has to outlive
 * the callback.
 */
#include "SimRecordingCallback.h"

#include "SimAnswerText.h"

#include <DpHLGroup.h>
#include <DpMsgAnswer.h>

SimRecordingCallback::SimRecordingCallback(const QString& name, QStringList* log)
    : m_name(name)
    , m_log(log)
    , m_alive(std::make_shared<bool>(true))
{
}

SimRecordingCallback::~SimRecordingCallback()
{
    *m_alive = false;
}

void SimRecordingCallback::callBack(DpMsgAnswer& answer)
{
    record(QStringLiteral("callBack: ") + SimAnswerText::of(answer));
}

void SimRecordingCallback::hotLinkCallBack(DpMsgAnswer& answer)
{
    record(QStringLiteral("answer: ") + SimAnswerText::of(answer));
}

void SimRecordingCallback::hotLinkCallBack(DpHLGroup& group)
{
    record(QStringLiteral("group: ") + SimAnswerText::of(group));
}

void SimRecordingCallback::record(const QString& text)
{
    m_log->append(m_name + QLatin1Char(' ') + text);
    // Runs after the append, so the handler already finds its delivery in the log.
    if (onDelivery)
        onDelivery(this);
}
