/*
 * Keeps one process-wide state object with the current project, its lock, the fault settings and a
 * borrowed query handler. Installing, resetting and modifying all act on that same project object,
 * and project() returns a reference to it. The channel, posting, dispatch and data point calls
 * hold no state: they return fixed results and run no callback.
 */
#include "SimRuntime.h"

#include "AnswerGroup.h"
#include "DpHLGroup.h"
#include "DpMsgAnswer.h"

#include <QThread>

class SimRuntime::Private
{
public:
    SimProject project;
    mutable QReadWriteLock lock;
    SimFaults faults;
    AlertQueryHandler* handler = nullptr; // not owned
};

SimRuntime& SimRuntime::instance()
{
    // Built on the first call; the language guarantees a single construction even when several
    // threads arrive together.
    static SimRuntime runtime;
    return runtime;
}

SimRuntime::SimRuntime()
    : d(new Private)
{
}

SimRuntime::~SimRuntime() = default;

void SimRuntime::installProject(const SimProject& project)
{
    // Assigns into the existing object, so a reference obtained earlier from project() stays bound
    // and sees the new content.
    d->project = project;
}
void SimRuntime::reset()
{
    // Only the project goes back to its default; the faults and the registered handler survive a
    // reset.
    d->project = SimProject();
}
const SimProject& SimRuntime::project() const
{
    return d->project;
}
QReadWriteLock& SimRuntime::projectLock() const
{
    return d->lock;
}
void SimRuntime::modifyProject(const std::function<void(SimProject&)>& change)
{
    // Runs the change at once, in place and on the caller's thread. An empty function makes
    // std::function throw std::bad_function_call.
    change(d->project);
}
int SimRuntime::addProjectInstalledHook(std::function<void()>)
{
    return 0;
}
void SimRuntime::removeProjectInstalledHook(int) { }
bool SimRuntime::setValue(const DpIdentifier&, Variable* value, QString*)
{
    // The call takes ownership of the value even though it reports failure, so the caller must not
    // use or delete it afterwards. Null is fine, as deleting it does nothing.
    delete value;
    return false;
}
bool SimRuntime::setValue(const QString&, const QVariant&, QString*)
{
    return false;
}
void SimRuntime::beginChange() { }
void SimRuntime::endChange() { }
QVariantMap SimRuntime::setSystemConnected(SystemNumType, bool)
{
    return QVariantMap();
}
QVariantMap SimRuntime::allDisconnectedNotification()
{
    return QVariantMap { { QStringLiteral("reason"), QStringLiteral("allDisconnected") } };
}
SimRuntime::ChannelId SimRuntime::openChannel(WaitForAnswer*, bool, ChannelKind)
{
    return 0;
}
bool SimRuntime::closeChannel(ChannelId)
{
    return false;
}
bool SimRuntime::isChannelOpen(ChannelId) const
{
    return false;
}
WaitForAnswer* SimRuntime::channelCallback(ChannelId) const
{
    return nullptr;
}
void SimRuntime::post(ChannelId, int, std::function<void(WaitForAnswer*)>, bool) { }
void SimRuntime::postCallBack(ChannelId, const DpMsgAnswer&, int, bool) { }
void SimRuntime::postHotLinkAnswer(ChannelId, const DpMsgAnswer&, int, bool) { }
void SimRuntime::postHotLinkGroup(ChannelId, const DpHLGroup&, int) { }
void SimRuntime::postShapedAnswer(SimCall, ChannelId, const DpMsgAnswer&, int, bool, bool) { }
void SimRuntime::postTask(int, std::function<void()>) { }
void SimRuntime::deleteRefusedCallback(WaitForAnswer*) { }
int SimRuntime::dispatch(double)
{
    return 0;
}
int SimRuntime::pendingEvents() const
{
    return 0;
}
qint64 SimRuntime::nowMs() const
{
    return 0;
}
void SimRuntime::setLatency(SimCall, int) { }
void SimRuntime::setElementLatency(const QString&, int) { }
int SimRuntime::latencyFor(SimCall, const QList<DpIdentifier>&) const
{
    return 0;
}
SimFaults& SimRuntime::faults()
{
    return d->faults;
}
void SimRuntime::setAlertQueryHandler(AlertQueryHandler* handler)
{
    // Replaces any earlier handler without deleting it. The pointer is kept until the next call,
    // so pass null before the handler is destroyed.
    d->handler = handler;
}
AlertQueryHandler* SimRuntime::alertQueryHandler() const
{
    return d->handler;
}
int SimRuntime::dpGet(const DpIdentList&, WaitForAnswer*, bool)
{
    return 0;
}
int SimRuntime::dpConnect(const DpIdentList&, HotLinkWaitForAnswer*, bool)
{
    return 0;
}
int SimRuntime::dpDisconnect(const DpIdentList&, HotLinkWaitForAnswer*)
{
    return 0;
}
int SimRuntime::checkIn(const CharString&)
{
    return -1;
}
ExecReturn SimRuntime::startFunc(int, const CharString&, const RecVar*, DoneCB*)
{
    return EXEC_ERROR;
}
QString SimRuntime::patternText(const DpIdentifier&) const
{
    return QString();
}
bool SimRuntime::isUiThread() const
{
    return true;
}
void SimRuntime::callbackDestroyed(WaitForAnswer*) { }
