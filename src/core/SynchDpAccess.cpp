/*
 * Makes an asynchronous manager query look like a plain function call. Names are resolved to ids
 * by the converter, a waiter object goes to Manager::dpGet, and waitForCallback() then dispatches
 * until m_callState leaves Waiting. The waiter passes answers to processCallbackData(), which
 * collects the values and sets the state that ends the loop. Reader and waiter point at each other
 * and either can go first, so detachWaiter() and the m_alive flag keep both from following a dead
 * pointer.
 */
#include "SynchDpAccess.h"

#include "converter.h"

#include <AnswerGroup.h>
#include <AnswerItem.h>
#include <CharString.h>
#include <DpIdentList.h>
#include <DpMsgAnswer.h>
#include <ErrClass.h>
#include <ErrHdl.h>
#include <Manager.h>
#include <WaitForAnswer.h>

#include <QElapsedTimer>

namespace {
// Read once as a read starts to wait, so a change made by a callback during that wait applies to
// later reads.
int s_timeLimitMs = SynchDpAccess::DefaultTimeLimitMs;
}

// Answer object of one request, handed to the manager, which deletes it after its answer.
class SynchDpAccess::ResponceWait : public WaitForAnswer
{
public:
    explicit ResponceWait(SynchDpAccess* reader)
        : m_reader(reader)
    {
    }

    ~ResponceWait() override
    {
        // The reader may already point at a newer waiter; deleting an old one must not cut that
        // link.
        if (m_reader && m_reader->m_pendingWaiter == this) {
            m_reader->m_pendingWaiter = nullptr;
        }
    }

    void callBack(DpMsgAnswer& answer) override
    {
        if (m_reader) {
            m_reader->processCallbackData(answer);
        }
    }

    SynchDpAccess* m_reader; // not owned; null once the link is cut
};

SynchDpAccess::SynchDpAccess(const MsgLoggingProducer* parent)
    : MsgLoggingProducer(parent)
    , m_alive(std::make_shared<bool>(true))
{
}

// The copy takes over state and values but gets its own alive flag: with a shared one, destroying
// either object would make a read running on the other give up.
SynchDpAccess::SynchDpAccess(const SynchDpAccess& other)
    : MsgLoggingProducer(other)
    , m_callState(other.m_callState)
    , m_values(other.m_values)
    , m_error(other.m_error)
    , m_expectedCount(other.m_expectedCount)
    , m_receivedCount(other.m_receivedCount)
    , m_alive(std::make_shared<bool>(true))
{
}

// m_alive and m_pendingWaiter are left out: they belong to this object's own lifetime and request,
// not to the values copied.
SynchDpAccess& SynchDpAccess::operator=(const SynchDpAccess& other)
{
    if (this != &other) {
        MsgLoggingProducer::operator=(other);
        m_callState = other.m_callState;
        m_values = other.m_values;
        m_error = other.m_error;
        m_expectedCount = other.m_expectedCount;
        m_receivedCount = other.m_receivedCount;
    }
    return *this;
}

SynchDpAccess::~SynchDpAccess()
{
    *m_alive = false;
    // A waiter still held by the manager would otherwise call into the destroyed reader.
    detachWaiter();
}

void SynchDpAccess::setTimeLimit(int msecs)
{
    s_timeLimitMs = msecs > 0 ? msecs : DefaultTimeLimitMs;
}

int SynchDpAccess::timeLimit()
{
    return s_timeLimitMs;
}

bool SynchDpAccess::dpGet(const QString& dpeName, QVariant& result)
{
    // On failure the list overload has already put the error text into result.
    if (!dpGet(QStringList { dpeName }, result)) {
        return false;
    }
    if (!result.canConvert<QVariantList>()) {
        result = QStringLiteral("Internal error: the result can't be converted to QList");
        return false;
    }
    const QVariantList values = result.toList();
    if (values.isEmpty()) {
        result = QStringLiteral("Internal error: the result is empty list");
        return false;
    }
    result = values.first();
    return true;
}

bool SynchDpAccess::dpGet(const QStringList& dpeNames, QVariant& result)
{
    if (dpeNames.isEmpty()) {
        const QString error = QStringLiteral("Empty list of DPE names passed to dpGet()");
        result = error;
        MSG_CRITICAL(this) << error;
        return false;
    }
    DpIdentList ids;
    QString error;
    if (!converter::getDpIds(this, dpeNames, ids, error)) {
        result = error;
        MSG_CRITICAL(this) << error;
        return false;
    }
    return dpGet(ids, result);
}

bool SynchDpAccess::dpGet(const DpIdentList& ids, QVariant& result)
{
    // An earlier request still unanswered is abandoned here, so that its answer is not counted
    // towards this one.
    detachWaiter();
    m_pendingWaiter = new ResponceWait(this);
    if (Manager::dpGet(ids, Manager::eventId, m_pendingWaiter, true) != 1) {
        // The manager owns the refused waiter as well and deletes it later.
        detachWaiter();
        const QString error = QStringLiteral("dpGet() call failed for DPE(s): %1").arg(dpeIdListToString(ids));
        result = error;
        MSG_CRITICAL(this) << error;
        return false;
    }
    // Set before the wait, because processCallbackData() compares the two counts to tell whether
    // the answer is complete.
    m_expectedCount = ids.getNumberOfItems();
    m_receivedCount = 0;
    // A callback may delete this object during the wait, so the flag is read through a local copy.
    // Once it is false no member may be touched, not even by detachWaiter().
    const std::shared_ptr<bool> alive = m_alive;
    const bool ok = waitForCallback(result, timeLimit());
    if (!*alive) {
        return false;
    }
    detachWaiter();
    return ok;
}

bool SynchDpAccess::waitForCallback(QVariant& result, int timeLimitMs)
{
    m_callState = Waiting;
    // Monotonic: a change of the wall clock neither ends nor stretches the wait.
    QElapsedTimer timer;
    timer.start();
    const std::shared_ptr<bool> alive = m_alive;
    while (m_callState == Waiting) {
        Manager::dispatch(0.1);
        if (!*alive) {
            return false; // destroyed by a callback that ran inside the dispatch
        }
        // Tested between dispatches, so a long callback can stretch the wait past the limit.
        if (timer.elapsed() > timeLimitMs) {
            m_callState = TimedOut;
        }
    }
    switch (m_callState) {
    case Answered:
        result = QVariant(m_values);
        return true;
    case Failed:
        result = m_error;
        return false;
    case TimedOut:
        // A late answer must reach neither this reader nor a later request.
        detachWaiter();
        result = QStringLiteral("Callback from EV did not arrive after %1 msec, timeout").arg(timeLimitMs);
        return false;
    default:
        result = QStringLiteral("Internal: unexpected m_callState %1").arg(m_callState);
        return false;
    }
}

// Adds up values over several messages: with 3 ids, a message with 2 values leaves the state at
// Waiting, and the next with 1 brings the count to 3 and ends the wait. The first error group or
// null value fails the whole request.
void SynchDpAccess::processCallbackData(DpMsgAnswer& answer)
{
    // Several messages may arrive in one dispatch; once the wait has ended, later ones must not change its outcome.
    if (m_callState != Waiting) {
        return;
    }
    for (AnswerGroup* group = answer.getFirstGroup(); group; group = answer.getNextGroup()) {
        if (const ErrClass* error = group->getErrorPtr()) {
            ErrHdl::error(*error);
            m_error = error->getErrorText(-1).toQString();
            m_callState = Failed;
            return;
        }
        for (AnswerItem* item = group->getFirstItem(); item; item = group->getNextItem()) {
            if (item->getFlags() != 0) {
                continue;
            }
            const Variable* value = item->getValuePtr();
            if (!value) {
                m_error = QStringLiteral("NULL value pointer in callback data");
                m_callState = Failed;
                return;
            }
            // A type the converter does not support gives an invalid QVariant, which is still
            // appended and counted, so the values after it keep their positions.
            m_values.append(converter::anyVariableToVariant(this, value));
            ++m_receivedCount;
        }
    }
    if (m_receivedCount >= m_expectedCount) {
        m_callState = Answered;
    }
}

QString SynchDpAccess::dpeIdListToString(const DpIdentList& ids)
{
    QStringList texts;
    for (int i = 0; i < ids.getNumberOfItems(); ++i) {
        CharString text;
        ids.getItem(i)->getDpIdentifier().convertToString(text);
        texts << text.toQString();
    }
    return texts.join(QStringLiteral(" | "));
}

void SynchDpAccess::detachWaiter()
{
    // The waiter is unlinked, not deleted, as the manager owns it. From here on its callBack() and
    // destructor leave the reader alone, and a second call finds null and does nothing.
    if (m_pendingWaiter) {
        m_pendingWaiter->m_reader = nullptr;
        m_pendingWaiter = nullptr;
    }
}
