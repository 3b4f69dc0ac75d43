/*
 * Keeps an ordered list of system names without duplicates and, when the list is given up, clears
 * those systems' rows from the targets. Connect and disconnect requests only edit the list;
 * release() does the clearing and hands the names back.
 */
#include "ArchiveSystemList.h"

#include "AlarmSourceTarget.h"
#include "MsgLoggingMessage.h"

void ArchiveSystemList::connect(const AlarmSourceTarget* model, const QString& system)
{
    MSG_DEBUG(model->targetLogProducer()) << "request to connect to system: " << system;
    // A repeated request changes nothing: asking for A, B, A leaves A, B.
    if (!m_systems.contains(system)) {
        m_systems.append(system);
    }
}

void ArchiveSystemList::connectAll(const AlarmSourceTarget* model, const QStringList& systems)
{
    MSG_DEBUG(model->targetLogProducer())
        << "request to connect to " << systems.size() << " systems: " << systems.join(QLatin1Char(' '));
    for (const QString& system : systems) {
        connect(model, system);
    }
}

void ArchiveSystemList::disconnect(const AlarmSourceTarget* model, const QString& system)
{
    MSG_DEBUG(model->targetLogProducer()) << "request to disconnect from system: " << system;
    m_systems.removeAll(system);
}

QStringList ArchiveSystemList::release(const QVector<QSharedPointer<AlarmSourceTarget>>& targets)
{
    for (const QString& system : qAsConst(m_systems)) {
        for (const QSharedPointer<AlarmSourceTarget>& target : targets) {
            target->removeSystem(system, false);
        }
    }
    QStringList released;
    // The swap empties the member and moves the names out without copying them.
    released.swap(m_systems);
    return released;
}
