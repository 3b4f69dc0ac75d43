/*
 * Keeps a map of systems by number, filled at start from the system table and the own system, then
 * changed by data point callbacks and by connection notifications. Changes arriving that way run
 * between beginUpdate() and endUpdate(), which compare the map before and after and emit
 * systemListChanged() only for a real difference. A full list first resets the connected flags and
 * then sets those it names, so the comparison also hides this intermediate state from listeners.
 */
#include "SysConnectMonitor.h"

#include "converter.h"

#include <AnswerGroup.h>
#include <CharString.h>
#include <DpHLGroup.h>
#include <DpIdentification.h>
#include <DpMsgAnswer.h>
#include <DynVar.h>
#include <Manager.h>
#include <UIntegerVar.h>

namespace {

// Follows the own system's name directly, hence the leading colon: for a system "System1" the
// element starts with "System1:_DistManager".
const char* const SystemNumsElement = ":_DistManager.State.SystemNums:_online.._value";

// The numbers of a dyn_uint value; false for any other value.
bool readSystemNumbers(const Variable* value, QList<uint>& numbers)
{
    // The type checks here and for each item must come before the static casts, which check
    // nothing themselves. On false, numbers may already hold the items before the bad one, so the
    // caller must not use it.
    if (!value->isDynVar()) {
        return false;
    }
    const auto* list = static_cast<const DynVar*>(value);
    for (unsigned i = 0; i < list->getNumberOfItems(); ++i) {
        const Variable* item = list->getAt(i);
        if (item == nullptr || item->isA() != UINTEGER_VAR) {
            return false;
        }
        numbers.append(static_cast<const UIntegerVar*>(item)->getValue());
    }
    return true;
}

} // namespace

SysConnectMonitor* SysConnectMonitor::s_instance = nullptr;

SysConnectMonitor::SysConnectMonitor(const MsgLoggingProducer* producer)
    : QObject(nullptr)
    , MsgLoggingMultiProducer(producer)
{
}

SysConnectMonitor::~SysConnectMonitor()
{
    // Lets a later getInstance() build a new monitor instead of returning a dangling pointer.
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

SysConnectMonitor* SysConnectMonitor::getInstance(const MsgLoggingProducer* producer)
{
    // The setup runs once, in this order: the own system replaces its entry from the system table,
    // and the connection comes last, when the record is filled. Later calls only add their
    // producer; an error of the connection setup stays readable through getError().
    if (s_instance == nullptr) {
        s_instance = new SysConnectMonitor(producer);
        s_instance->readSystemTable();
        s_instance->addOwnSystem();
        s_instance->connectToSystemList();
    }
    s_instance->addLogProducer(producer);
    return s_instance;
}

bool SysConnectMonitor::removeConsumer(const MsgLoggingProducer* producer)
{
    return s_instance != nullptr && s_instance->removeLogProducer(producer);
}

bool SysConnectMonitor::isSystemKnown(const QString& name) const
{
    if (name.isEmpty()) {
        return false;
    }
    // The map is keyed by number, so a name needs a scan. A system counts as known whether it is
    // connected or not.
    for (const SystemInfo& system : m_systems) {
        if (system.getName() == name) {
            return true;
        }
    }
    return false;
}

void SysConnectMonitor::readSystemTable()
{
    // getAllSystems() sets these to arrays that this method must release; delete[] accepts null if
    // none were set.
    SystemNumType* numbers = nullptr;
    CharString* names = nullptr;
    int count = 0;
    Manager::dpIdentificationPtr()->getAllSystems(numbers, names, count);
    if (count != 0 && numbers != nullptr && names != nullptr) {
        for (int i = 0; i < count; ++i) {
            const QString name = converter::decodeText(names[i]);
            if (!name.isEmpty()) {
                // Entered as not connected: the table tells which systems exist, and the connected
                // flag comes later from the list or a notification.
                m_systems.insert(numbers[i], SystemInfo(numbers[i], name, false));
            }
        }
    }
    MSG_INFO(this) << "got " << count << " systems, initial system list contains " << m_systems.size();
    delete[] numbers;
    delete[] names;
}

void SysConnectMonitor::addOwnSystem()
{
    CharString name;
    if (Manager::getSystemName(name) != 1) {
        MSG_CRITICAL(this) << "Failed to get name of current system";
        return;
    }
    SystemNumType id = 0;
    if (Manager::getSystemId(name, id) != 1) {
        MSG_CRITICAL(this) << "Failed to get ID of current system " << converter::decodeText(name);
        return;
    }
    SystemInfo own(id, converter::decodeText(name), true);
    // This mark keeps the own system connected whenever a full list or "allDisconnected" resets
    // the flags.
    own.m_current = true;
    m_systems.insert(id, own);
}

void SysConnectMonitor::connectToSystemList()
{
    CharString ownName;
    Manager::getSystemName(ownName);
    const QString element = converter::decodeText(ownName) + QLatin1String(SystemNumsElement);
    DpIdentifier id;
    if (!Manager::getId(converter::encodeText(element).constData(), id)) {
        m_error = QStringLiteral("Failed to get DP identifier for %1").arg(element);
        MSG_CRITICAL(this) << m_error;
        return;
    }
    // Registers this object as the receiver of the hotLinkCallBack() calls, which deliver the
    // connected system numbers.
    if (Manager::dpConnect(id, Manager::eventId, this, false) != 1) {
        m_error = QStringLiteral("Failed dpConnect to %1").arg(element);
        MSG_CRITICAL(this) << m_error;
    }
}

void SysConnectMonitor::beginUpdate()
{
    // QMap shares its data until one side is modified, so the copy costs little if the update
    // changes nothing.
    m_previousSystems = m_systems;
}

void SysConnectMonitor::endUpdate()
{
    // With equal sizes, finding every current number with an equal value in the old map proves
    // both the same; the loop ends at the first difference.
    bool changed = m_systems.size() != m_previousSystems.size();
    for (auto system = m_systems.constBegin(); !changed && system != m_systems.constEnd(); ++system) {
        const auto previous = m_previousSystems.constFind(system.key());
        changed = previous == m_previousSystems.constEnd() || previous.value() != system.value();
    }
    if (changed) {
        emit systemListChanged();
    }
}

void SysConnectMonitor::recordSystem(uint id, const QString& name, bool connected)
{
    const auto existing = m_systems.find(id);
    if (existing != m_systems.end()) {
        // Changes the entry in place, because a fresh SystemInfo would lose m_current and with it
        // the protection of the own system.
        existing->m_name = name;
        existing->m_connected = connected;
    } else {
        m_systems.insert(id, SystemInfo(id, name, connected));
    }
}

void SysConnectMonitor::processSystemList(const Variable* value)
{
    if (value == nullptr) {
        MSG_WARNING(this) << "NULL value arrived in callback for system list";
        return;
    }
    QList<uint> numbers;
    // Returns before the flags are reset, so an unusable value leaves the record as it was.
    if (!readSystemNumbers(value, numbers)) {
        return;
    }
    // A whole list: every system it leaves out is disconnected, the own one excepted.
    for (SystemInfo& system : m_systems) {
        system.m_connected = system.m_current;
    }
    // If system 1 is the own one, 2 and 3 are known and the list holds only 3, then 1 and 3 end up
    // connected and 2 does not. A number not yet in the record is added.
    for (const uint number : numbers) {
        CharString name;
        if (Manager::getSystemName(SystemNumType(number), name) == 1) {
            recordSystem(number, converter::decodeText(name), true);
        } else {
            MSG_CRITICAL(this) << "Failed to get system name for ID " << number;
            // The number stays in the record, but with an empty name and not connected;
            // isSystemKnown() can never match such an entry.
            recordSystem(number, QString(), false);
        }
    }
}

void SysConnectMonitor::hotLinkCallBack(DpMsgAnswer& answer)
{
    // One update spans all groups of the answer, so listeners get at most one systemListChanged()
    // for it. A group with an error is skipped and the others still count.
    beginUpdate();
    for (unsigned g = 0; g < answer.getNumberOfGroups(); ++g) {
        const AnswerGroup* group = answer.getGroup(g);
        if (group->getErrorPtr() != nullptr) {
            MSG_WARNING(this) << "error in hotLinkCallBack (answer) for system list: "
                              << converter::decodeText(group->getErrorPtr()->toString());
            continue;
        }
        for (unsigned i = 0; i < group->getNumberOfItems(); ++i) {
            processSystemList(group->getItem(i)->getValuePtr());
        }
    }
    endUpdate();
}

void SysConnectMonitor::hotLinkCallBack(DpHLGroup& group)
{
    // A group with an error ends the call before beginUpdate(), leaving the record alone and
    // emitting nothing.
    if (group.getErrorPtr() != nullptr) {
        MSG_WARNING(this) << "error in hotLinkCallBack (group) for system list: "
                          << converter::decodeText(group.getErrorPtr()->toString());
        return;
    }
    beginUpdate();
    for (unsigned i = 0; i < group.getNumberOfItems(); ++i) {
        processSystemList(group.getItem(i)->getValuePtr());
    }
    endUpdate();
}

void SysConnectMonitor::processSysConnectDist(const QMap<QString, QVariant>& data)
{
    static const QString reasonKey = QStringLiteral("reason");
    static const QString systemNameKey = QStringLiteral("systemName");
    static const QString systemKey = QStringLiteral("system");
    if (!data.contains(reasonKey)) {
        MSG_WARNING(this) << "callback data for sysConnect does not contain " << reasonKey;
        return;
    }
    const QString reason = data.value(reasonKey).toString();
    const bool connected = reason == QLatin1String("connected");
    if (connected || reason == QLatin1String("disconnected")) {
        // A notification is about one system; the others keep the state the last full list gave them.
        if (!data.contains(systemNameKey)) {
            MSG_WARNING(this) << "callback data for sysConnect does not contain " << systemNameKey;
            return;
        }
        if (!data.contains(systemKey)) {
            MSG_WARNING(this) << "callback data for sysConnect does not contain " << systemKey;
            return;
        }
        // Both keys were checked before this point, so an incomplete notification changes nothing.
        beginUpdate();
        recordSystem(data.value(systemKey).toUInt(), data.value(systemNameKey).toString(), connected);
        endUpdate();
    } else if (reason == QLatin1String("allDisconnected")) {
        beginUpdate();
        for (SystemInfo& system : m_systems) {
            system.m_connected = system.m_current;
        }
        // Emitted between the change and endUpdate(): receivers already see the new flags and get
        // this signal before any systemListChanged(). It is sent even if no flag changed.
        emit allDisconnected();
        endUpdate();
    } else {
        MSG_CRITICAL(this) << "unexpected reason '" << reason << "' in callback data for sysConnect()";
    }
}
